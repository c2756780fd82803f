// The game end to end on the headless back end: the splash, the living
// title, the intro after two idle minutes, and a title that stands still
// while the window is minimised or a menu is open; the screen border.
#include <gtest/gtest.h>

#include <fstream>

#include "math/config.h"
#include "math/figures.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "platform/host/testing/golden.h"

namespace {

using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::shot;

TEST_F(FrimbleRun, SplashThenALivingTitle) {
    const std::string script = "wait 1000\nshot " + path("splash.png") + "\nwait 6000\nshot " + path("title.png") +
                               "\nwait 400\nshot " + path("title2.png") + "\n";
    EXPECT_EQ(run(script, 8000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("splash.png")), kGolden + "splash.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("title.png")), kGolden + "title.png"));
    // The decorations move on.
    EXPECT_NE(shot(path("title.png")).rgb, shot(path("title2.png")).rgb);
    EXPECT_EQ(frimble::program().game->sceneType, frimble::kSceneTitle);
}

TEST_F(FrimbleRun, TwoIdleMinutesBringTheIntro) {
    // 7500 game ticks of about 16 ms after the title came up: one run, the
    // screen taken just before the time-out and once more after it.
    const std::string script = "wait " + std::to_string(6000 + 7400 * 16) + "\nshot " + path("before.png") + "\n";
    EXPECT_EQ(run(script + "wait " + std::to_string(200 * 16) + "\nshot " + path("after.png") + "\n",
                  6000 + 7600 * 16),
              124);
    host::endSessionForTest();
    EXPECT_EQ(frimble::program().game->sceneType, frimble::kSceneIntro);
    EXPECT_EQ(frimble::program().game->sceneId, frimble::kIntroScene);
    // Before the time-out the title's still parts were on the screen; after
    // it they are gone.
    const host::Image title = shot(kGolden + "title.png");
    auto sameAsTitle = [&](const host::Image& img) {
        size_t same = 0;
        for (size_t i = 0; i + 2 < img.rgb.size() && i + 2 < title.rgb.size(); i += 3)
            same += img.rgb[i] == title.rgb[i] && img.rgb[i + 1] == title.rgb[i + 1] && img.rgb[i + 2] == title.rgb[i + 2];
        return same * 3 * 10 / title.rgb.size();  // in tenths of the screen
    };
    EXPECT_GE(sameAsTitle(shot(path("before.png"))), 9u);
    EXPECT_LE(sameAsTitle(shot(path("after.png"))), 5u);
}

TEST_F(FrimbleRun, TheTitleStandsStillMinimisedOrInAMenu) {
    // The minimise button of the caption.
    EXPECT_EQ(run("wait 6000\nclick 567 48\nwait 3000\n", 9000), 124);
    const int32_t atMinimise = frimble::program().timer->clock();
    EXPECT_FALSE(frimble::program().timer->running());
    EXPECT_LT(atMinimise, 6100 / 16);
    frimble::Shutdown();
    host::endSessionForTest();

    // A menu held open for three seconds: the clock stops, the picture
    // stays; closing the menu starts the clock again.
    const std::string script = "wait 6000\nkey Alt+G\nwait 200\nshot " + path("menu1.png") + "\nwait 3000\nshot " +
                               path("menu2.png") + "\nkey Esc\nkey Esc\nwait 1000\n";
    EXPECT_EQ(run(script, 10500), 124);
    host::endSessionForTest();
    EXPECT_EQ(shot(path("menu1.png")).rgb, shot(path("menu2.png")).rgb);
    EXPECT_TRUE(frimble::program().timer->running());
    // About 3 s of the run went by with the clock stopped.
    EXPECT_LT(frimble::program().timer->clock(), (10500 - 2500) / 16);
}

// A title button shows its pressed look only while the pointer is over it;
// released away from it nothing happens, dragged back over it first its
// action runs (the heroes' list).
TEST_F(FrimbleRun, TitleButtonsActOnlyWhenReleasedOverThem) {
    const int x = 64 + 216 + 28, y = 77 + 306 + 22, away = x + 150;
    auto at = [](const char* what, int px, int py) {
        return std::string(what) + " " + std::to_string(px) + " " + std::to_string(py) + "\nwait 100\n";
    };
    auto look = [] {
        frimble::CTitlePane* title = frimble::TitlePane();
        frimble::CSpButton* heroes = title ? title->button(603) : nullptr;
        return heroes ? std::abs(heroes->sequence) : -1;
    };
    const std::string pressed = "wait 6500\n" + at("down", x, y);
    const struct {
        std::string then;
        int look, scene;
    } cases[] = {
        {"", 1, frimble::kSceneTitle},
        {at("move", away, y), 0, frimble::kSceneTitle},
        {at("move", away, y) + at("up", away, y) + "wait 300\n", 0, frimble::kSceneTitle},
        {at("move", away, y) + at("move", x, y), 1, frimble::kSceneTitle},
        {at("move", away, y) + at("move", x, y) + at("up", x, y) + "wait 300\n", -1, frimble::kSceneHiScores},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(pressed + c.then, 6500 + 1000), 124);
        EXPECT_EQ(frimble::program().game->sceneType, c.scene) << c.then;
        EXPECT_EQ(look(), c.look) << c.then;
        host::endSessionForTest();
        afterTest();
    }
}

// Screen Border on: the border window covers the whole screen behind the
// game; minimised the game leaves the desktop bare, restored the border is
// back. The setting off, or switched off in the Settings dialog, leaves the
// desktop as it is.
TEST_F(FrimbleRun, TheScreenBorder) {
    std::ofstream(path("FRIMBLE.INI"), std::ios::binary) << "[Game Configuration]\r\nBorderFlag=1\r\n";
    const std::string start = "wait 6500\n" + std::string("shot ") + path("border.png") + "\n";
    EXPECT_EQ(run(start, 6600), 124);
    win16::HWND border = frimble::gConfig->borderWindow();
    ASSERT_TRUE(border);
    EXPECT_TRUE(win16::IsWindowVisible(border));
    win16::RECT r{};
    win16::GetWindowRect(border, &r);
    EXPECT_TRUE(r.left <= 0 && r.top <= 0 && r.right >= 640 && r.bottom >= 480);
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("border.png")), kGolden + "border.png"));
    afterTest();

    EXPECT_EQ(run(start + "click 567 48\nwait 500\n", 7200), 124);
    EXPECT_FALSE(win16::IsWindowVisible(frimble::gConfig->borderWindow()));
    host::endSessionForTest();
    afterTest();
    EXPECT_EQ(run(start + "click 567 48\nwait 500\nclick 40 440\nwait 500\n", 7800), 124);
    EXPECT_TRUE(win16::IsWindowVisible(frimble::gConfig->borderWindow()));
    host::endSessionForTest();
    afterTest();

    // Off in the Settings dialog (its Screen Border box), and saved so.
    EXPECT_EQ(run(start + "key Alt+G\nwait 100\nkey E\nwait 300\nkey Space\nwait 100\nkey Enter\nwait 300\n", 7500), 124);
    EXPECT_FALSE(win16::IsWindowVisible(frimble::gConfig->borderWindow()));
    EXPECT_NE(file("FRIMBLE.INI").find("BorderFlag=0"), std::string::npos);
    host::endSessionForTest();
    afterTest();
}

}  // namespace
