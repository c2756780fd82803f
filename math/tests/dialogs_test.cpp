// The maths game's dialogs end to end on the headless back end: a new game
// from the menu and the title, the progress report, the settings with the
// heroes' list, the About box and the 16-colour warning; and the grade
// scroll bar's moves.
#include <gtest/gtest.h>

#include <fstream>

#include "math/config.h"
#include "math/dialogs.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"
#include "platform/host/testing/golden.h"
#include "platform/win16/help.h"

namespace {

using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::shot;
using frimble_test::click;
using frimble_test::key;
using frimble_test::kTitleUp;
using frimble_test::type;


// The title's buttons on the screen: the pane's corner is at (64, 77).
constexpr int kNewGameX = 64 + 295 + 28, kNewGameY = 77 + 237 + 22;
constexpr int kCalculatorX = 64 + 67 + 28, kCalculatorY = 77 + 306 + 22;

TEST(GradeScrollBar, MovesByTenthsAndWholeGrades) {
    using namespace win16;
    struct Case {
        int pos, code, thumb, want;
    } cases[] = {
        {35, SB_PAGERIGHT, 0, 40}, {40, SB_PAGERIGHT, 0, 50}, {35, SB_PAGELEFT, 0, 30}, {30, SB_PAGELEFT, 0, 20},
        {10, SB_PAGELEFT, 0, 10},  {65, SB_PAGERIGHT, 0, 69}, {60, SB_PAGERIGHT, 0, 69}, {10, SB_LINELEFT, 0, 10},
        {69, SB_LINERIGHT, 0, 69}, {33, SB_LINERIGHT, 0, 34}, {33, SB_LINELEFT, 0, 32}, {33, SB_THUMBTRACK, 47, 47},
        {33, SB_THUMBPOSITION, 5, 10}, {33, SB_ENDSCROLL, 0, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frimble::NextGradePosition(c.pos, c.code, c.thumb), c.want) << c.pos << " code " << c.code;
}

// New Game from the menu: the name and the grade start a game and its first
// crossover; the report then shows the name, grade and points only.
TEST_F(FrimbleRun, NewGameThenItsReport) {
    const std::string script = kTitleUp + key("Alt+F") + key("N") + "shot " + path("newgame.png") + "\n" +
                               type("Ada") + key("Tab") + key("PgDn") + key("Right") + key("Enter") + key("Alt+F") +
                               key("R") + "shot " + path("report.png") + "\n" + key("Enter");
    EXPECT_EQ(run(script, 11000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("newgame.png")), kGolden + "newgame.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("report.png")), kGolden + "report.png"));
    const frimble::CFrimGame& g = *program().game;
    EXPECT_STREQ(g.name.data(), "Ada");
    EXPECT_EQ(g.gradeLevel, 410);
    EXPECT_EQ(g.gameStarted, 1);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.sceneType, frimble::kSceneCrossover);
    EXPECT_EQ(g.sceneId, frimble::kCrossoverScene);
    EXPECT_NE(file("FRIMBLE.INI").find("GradeLevel=410"), std::string::npos);
}

// The title's new-game button asks the same; its calculator button asks for
// the grade only, under another caption, and keeps the game.
TEST_F(FrimbleRun, TitleButtonsAskForANewGame) {
    const std::string script = kTitleUp + click(kCalculatorX, kCalculatorY) + "shot " + path("calc.png") + "\n" +
                               key("Esc") + click(kCalculatorX, kCalculatorY) + key("Enter") +
                               "wait 500\nshot " + path("calcshown.png") + "\n" + click(kCalculatorX, kCalculatorY) +
                               "wait 500\nshot " + path("calcclosed.png") + "\n" + click(kNewGameX, kNewGameY) +
                               type("Cy") + key("Enter");
    EXPECT_EQ(run(script, 11000), 124);
    host::endSessionForTest();
    EXPECT_NE(shot(path("calc.png")).rgb, shot(path("calcshown.png")).rgb);
    const host::Image shown = shot(path("calcshown.png")), closed = shot(path("calcclosed.png"));
    EXPECT_NE(shown.rgb, closed.rgb);
    const frimble::CFrimGame& g = *program().game;
    EXPECT_STREQ(g.name.data(), "Cy");
    EXPECT_EQ(g.sceneType, frimble::kSceneCrossover);
    EXPECT_EQ(g.gameStarted, 1);
}

TEST_F(FrimbleRun, SettingsAndTheHeroesList) {
    std::ofstream(path("FRIMBLE.INI")) << "[High Scores]\nnumentries=1\nname0=Dee\nscore0=500\n";
    // Screen Border on; the heroes cleared (asked first); then cleared again
    // (nothing to ask).
    const std::string settings = key("Alt+G") + key("E");
    const std::string script = kTitleUp + settings + "shot " + path("settings.png") + "\n" + key("Space") +
                               key("Tab") + key("Tab") + key("Space") + key("Enter") + key("Enter") + key("Enter") +
                               settings + key("Tab") + key("Tab") + key("Space") + key("Enter") + key("Esc") +
                               key("Alt+H") + key("A") + "shot " + path("about.png") + "\n" + key("Enter");
    EXPECT_EQ(run(script, 12000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("settings.png")), kGolden + "settings.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("about.png")), kGolden + "about.png"));
    const auto& boxes = win16::messageBoxLog();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "You are about to erase all entries from the list.  Are you sure?");
    EXPECT_EQ(boxes[1].text, "The High Score list is now empty.");
    EXPECT_EQ(boxes[2].text, "The High Score list is now empty.");
    EXPECT_EQ(frimble::gConfig->hiScores.count, 0);
    EXPECT_EQ(frimble::gConfig->borderFlag, 1);
    const std::string ini = file("FRIMBLE.INI");
    EXPECT_EQ(ini.find("Dee"), std::string::npos);
    EXPECT_NE(ini.find("BorderFlag=1"), std::string::npos);
}

// With 16 colours the warning shows until its box is ticked; with 24-bit
// colour it never shows.
TEST_F(FrimbleRun, SixteenColourWarning) {
    bitsPixel = 4;
    EXPECT_EQ(run("wait 1500\nshot " + path("warning.png") + "\n" + key("Space") + key("Enter") + "wait 5000\nshot " +
                      path("title.png") + "\n",
                  7500),
              124);
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("warning.png")), kGolden + "warning.png"));
    EXPECT_NE(file("FRIMBLE.INI").find("VideoWarnFlag=0"), std::string::npos);
    frimble::Shutdown();
    for (int bits : {4, 24}) {
        bitsPixel = bits;
        EXPECT_EQ(run("wait 1500\nshot " + path("nowarning.png") + "\n", 2000), 124);
        host::endSessionForTest();
        EXPECT_NE(shot(path("nowarning.png")).rgb, shot(path("warning.png")).rgb) << bits;
        frimble::Shutdown();
    }
}

}  // namespace
