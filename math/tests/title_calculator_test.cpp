// The title's stand-alone calculator end to end: opened through the
// "Frimbulator" dialog, worked by keys and clicks in its four modes (a sum
// with memory, frimbulating against 10, energizing, Zoruviz on the
// telephone with her speech at 7,418 samples a second), and closed again.
#include <gtest/gtest.h>

#include <fstream>

#include "math/frimpane.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "platform/host/testing/golden.h"

namespace {

using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::shot;

// A script and the script time it reaches: waits, and 1 ms for each key press and click.
struct Script {
    std::string text;
    int ms = 0;
    Script& wait(int n) {
        text += "wait " + std::to_string(n) + "\n";
        ms += n;
        return *this;
    }
    Script& key(const std::string& k) {
        text += "key " + k + "\n";
        ms += 1;
        return wait(200);
    }
    Script& type(const std::string& t) {
        text += "type " + t + "\n";
        ms += static_cast<int>(t.size());
        return wait(200);
    }
    Script& click(int x, int y) {
        text += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
        ms += 1;
        return wait(200);
    }
    Script& shot(const std::string& file) {
        text += "shot " + file + "\n";
        return *this;
    }
};

// The title pane's corner on the screen, and the calculator's.
constexpr int kPaneX = 64, kPaneY = 77;
constexpr int kCalculatorX = kPaneX + 67 + 28, kCalculatorY = kPaneY + 306 + 22;
constexpr int kPanelX = kPaneX - 1 + 399, kPanelY = kPaneY - 1;

// The middle of a key of the panel on the screen.
std::pair<int, int> keyPoint(int index) {
    const frimble::KeyRect r = frimble::KeyPlace(index);
    return {kPanelX + (r.left + r.right) / 2, kPanelY + (r.top + r.bottom) / 2};
}

TEST_F(FrimbleRun, TheTitlesCalculator) {
    // 12+3 = 15, then 15 into the memory by a click on D; T, an equation
    // of 10, T again; E and a wait for the clock; E ends it; P calls Zoruviz.
    Script sc;
    const auto [dx, dy] = keyPoint(26);
    sc.wait(6500).click(kCalculatorX, kCalculatorY).shot(path("dialog.png")).key("Enter").wait(300);
    sc.type("12+3").key("Enter").click(dx, dy).shot(path("sum.png"));
    sc.key("Space").type("4+6").shot(path("frimbulate.png")).key("Space").shot(path("judged.png"));
    sc.key("]").wait(1100).shot(path("energize.png")).key("]");
    const int at = sc.ms;
    sc.key("'").wait(300).shot(path("phone.png")).wait(8000);
    sc.click(kCalculatorX, kCalculatorY).wait(300).shot(path("closed.png"));
    const std::string script = sc.text;
    const int runMs = sc.ms + 500;
    EXPECT_EQ(run(script, runMs), 124);
    host::endSessionForTest();
    // The dialog's caption names the calculator.
    EXPECT_NE(shot(path("dialog.png")).rgb, shot(kGolden + "newgame.png").rgb);
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("sum.png")), kGolden + "calculator_sum.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("frimbulate.png")), kGolden + "calculator_frimbulate.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("judged.png")), kGolden + "calculator_judged.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("energize.png")), kGolden + "calculator_energize.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("phone.png")), kGolden + "calculator_phone.png"));
    // The hit against 10 scored; the calculator is gone again.
    EXPECT_EQ(program().game->score, 1111);
    ASSERT_TRUE(frimble::TitlePane());
    EXPECT_EQ(frimble::TitlePane()->mode(), 0);
    EXPECT_EQ(frimble::TitlePane()->calculator(), nullptr);
    EXPECT_EQ(shot(path("closed.png")).rgb.size(), shot(kGolden + "title.png").rgb.size());
    // Her speech (sound 2303, a 500 Hz tone written for 7,418 samples a
    // second) sounds at 500 Hz.
    EXPECT_NEAR(frimble_test::renderedPitch(at + 100, at + 1500), 500, 15);
}

// RemainderFlag=1 in FRIMBLE.INI: the title's calculator, opened before
// any New Game, gives 7÷2 as 3r1; without it as 3.5.
TEST_F(FrimbleRun, TheRemainderModeOfTheSettings) {
    const struct {
        const char* flag;
        const char* result;
    } cases[] = {{"1", "3r1"}, {"0", "3.5"}};
    for (const auto& c : cases) {
        std::ofstream(path("FRIMBLE.INI"), std::ios::binary)
            << "[Game Configuration]\r\nGradeLevel=340\r\nRemainderFlag=" << c.flag << "\r\n";
        Script sc;
        sc.wait(6500).click(kCalculatorX, kCalculatorY).key("Enter").wait(300).type("7/2").key("Enter");
        EXPECT_EQ(run(sc.text, sc.ms + 300), 124);
        host::endSessionForTest();
        ASSERT_TRUE(frimble::TitlePane() && frimble::TitlePane()->calculator());
        EXPECT_EQ(frimble::TitlePane()->calculator()->entry(), c.result) << c.flag;
        afterTest();
    }
}

}  // namespace
