// The shell game played headless on the demo data: its programs as a table,
// then the game opened at place 4000 (the picture sign stands in for the
// conversation that books it) for shows 1, 2 and 3.
#include <gtest/gtest.h>

#include <vector>

#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/tests/demo_run.h"
#include "trail/game/game_context.h"
#include "trail/game/screens.h"
#include "trail/game/shell_game_screen.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

TEST(ShellGame, ProgramsOfTheShows) {
    struct Case {
        uint16_t show;
        int roll;
        std::vector<uint8_t> program;
    };
    const Case cases[] = {
        {0, 0, {6}},
        {1, 5, {6, 12, 0, 1, 11, 5}},
        {2, 0, {9, 6, 12, 2, 0, 0, 1, 2, 13}},
        {3, 4, {10, 7, 12, 0, 2, 0, 1, 1, 13}},
        {2, 8, {11, 8, 12, 1, 0, 2, 0, 2, 13}},
        {4, 0, {9, 3, 14}},
        {6, 0, {11, 5, 14}},
        {7, 1, {10, 3, 6, 4, 14}},  // odd: the first list
        {7, 2, {11, 3, 6, 5, 14}},
        {9, 3, {9, 5, 8, 3, 14}},
        {9, 0, {10, 5, 8, 4, 14}},
    };
    for (const Case& c : cases) EXPECT_EQ(shellProgram(c.show, c.roll), c.program) << c.show << " " << c.roll;
    // Every show but 2 and 3 that reveals the ball lifts the cup it was put under.
    for (uint16_t show = 4; show <= 9; ++show)
        for (int roll : {0, 1}) {
            const auto p = shellProgram(show, roll);
            EXPECT_EQ(p.back(), 14);
        }
}

struct Ended {
    uint16_t show;
    Point ball;
    int16_t cash;
    int16_t payout;
    uint32_t at;  // the clock when it went
};
std::vector<Ended> gEnded;
uint16_t gShow = 0;

struct RecordingShellGame : ShellGameScreen {
    explicit RecordingShellGame(uint16_t value) : ShellGameScreen(value) {}
    ~RecordingShellGame() override {
        const GameContext& g = *gGameContext;
        gEnded.push_back({show(), figure(0) ? Point(figure(0)->bounds.left, figure(0)->bounds.top) : Point(),
                          g.supply(kCash), g.wagerPayout(7), win16::GetTickCount()});
    }
};

int shellEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gEnded.clear();
    registerScreenClass(1700, [](uint16_t, uint16_t) -> Screen* {
        gGameContext->setWagerStake(7, 25);
        auto* s = new RecordingShellGame(0);
        s->setShow(gShow);
        return s;
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

struct ShellGameRun : DemoRun {
    static std::string toTheTable() { return toTheLanding() + pictureSign() + wait(300); }
    static std::string end() { return quitWithoutSaving(); }
};

// The table's left edge (the picture is centred) and the spots on it.
constexpr int kX0 = (600 - 440) / 2, kY0 = 220;
std::string clickCup(int k) { return clickAt(kX0 + 99 + 80 * k + 30, kY0 + 51 + 35); }
Point ballSpot(int k) { return Point(static_cast<int16_t>(kX0 + 105 + 80 * k), kY0 + 83); }

TEST_F(ShellGameRun, ShowTwoWinsUnderTheClickedCupAndShuffleClicksDoNothing) {
    gShow = 2;
    std::string script = toTheTable() + wait(300) + clickCup(0);  // during the shuffle: nothing
    script += wait(6000) + clickCup(1) + wait(5000) + end();
    run(script, 60000, shellEntry);
    ASSERT_EQ(gEnded.size(), 1u);
    EXPECT_EQ(gEnded[0].show, 5);  // cup 1 chosen
    EXPECT_EQ(gEnded[0].ball.h, ballSpot(1).h);
    EXPECT_EQ(gEnded[0].ball.v, ballSpot(1).v);
    EXPECT_EQ(gEnded[0].cash, 375);
    EXPECT_EQ(gEnded[0].payout, 25);
}

TEST_F(ShellGameRun, ShowThreeLosesUnderAnotherCup) {
    gShow = 3;
    std::string script = toTheTable() + wait(6000) + clickCup(0) + wait(5000) + end();
    run(script, 60000, shellEntry);
    ASSERT_EQ(gEnded.size(), 1u);
    EXPECT_EQ(gEnded[0].show, 7);
    EXPECT_NE(gEnded[0].ball.h, ballSpot(0).h);
    EXPECT_EQ(gEnded[0].ball.v, ballSpot(0).v);
    EXPECT_EQ(gEnded[0].cash, 325);
    EXPECT_EQ(gEnded[0].payout, -25);
}

TEST_F(ShellGameRun, ShowOneClosesByItself) {
    gShow = 1;
    std::string script = toTheTable() + wait(8000) + end();
    run(script, 60000, shellEntry);
    ASSERT_EQ(gEnded.size(), 1u);
    EXPECT_EQ(gEnded[0].show, 1);
    EXPECT_EQ(gEnded[0].cash, 350);  // a demonstration costs nothing
}

}  // namespace
}  // namespace trail
