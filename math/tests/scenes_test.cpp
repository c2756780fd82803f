// The scenes around the levels end to end on the headless back end: the
// crossover into a level, the hi-score list with its holidays, the status
// bar, a puzzle chamber and the intro with its tutorial.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "math/crossover.h"
#include "math/figures.h"
#include "math/panes.h"
#include "math/intro.h"
#include "math/frimpane.h"
#include "math/chamber.h"
#include "math/gamerecord.h"
#include "math/level.h"
#include "math/levelmap.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"
#include "platform/host/testing/golden.h"

namespace {

using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::shot;
using frimble_test::click;
using frimble_test::key;
using frimble_test::kTitleUp;
using frimble_test::levelGame;
using frimble_test::shotOf;
using frimble_test::type;

// The title is up after the splash; its new-game button on the screen.
constexpr int kNewGameX = 64 + 295 + 28, kNewGameY = 77 + 237 + 22;

// New Game: the crossover shows the figures of level 1 rising and the
// parachute falling; once it has fallen the level of map 1000 starts.
TEST_F(FrimbleRun, CrossoverIntoTheFirstLevel) {
    const std::string script = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + "wait 1500\n" +
                               shotOf(path("crossover.png")) + "wait 200\n";
    EXPECT_EQ(run(script, 8800), 124);
    ASSERT_EQ(program().game->sceneType, frimble::kSceneCrossover);
    auto* scene = dynamic_cast<frimble::CXovrScn*>(program().scenes->current());
    ASSERT_TRUE(scene);
    frimble::CSpriteWorld* world = scene->pane().world();
    int risers = 0;
    for (frimble::CSprite* s = world->head(); s; s = s->next) risers += s->id() == 7001;
    EXPECT_EQ(risers, 5);
    EXPECT_EQ(world->spriteCount(), 9);
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("crossover.png")), kGolden + "crossover.png"));
    // Left alone, the faller lands and the level begins.
    const std::string longer = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + "wait 9000\n";
    EXPECT_EQ(run(longer, 16000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneLevel);
    EXPECT_EQ(program().game->sceneId, 1000);
    host::endSessionForTest();
    afterTest();
}

// The crossover is stepped while the game clock is stopped (the window
// minimised): its world draws frame after frame, though its figures, timed
// by the game clock, wait.
TEST_F(FrimbleRun, TheCrossoverStepsWithTheClockStopped) {
    const std::string script = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + click(567, 48);
    uint32_t frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string whole = script + "wait " + std::to_string(500 + 2000 * i) + "\n";
        EXPECT_EQ(run(whole, frimble_test::scriptMs(whole)), 124);
        EXPECT_FALSE(program().timer->running());
        auto* scene = dynamic_cast<frimble::CXovrScn*>(program().scenes->current());
        ASSERT_TRUE(scene);
        frames[i] = scene->pane().world()->frameCount();
        host::endSessionForTest();
        afterTest();
    }
    EXPECT_GT(frames[1], frames[0] + 60);
}

// Esc ends the crossover at once.
TEST_F(FrimbleRun, CrossoverEscStartsTheLevel) {
    const std::string script = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + key("Esc") +
                               "wait 100\n";
    EXPECT_EQ(run(script, 8000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneLevel);
    EXPECT_EQ(program().game->sceneId, 1000);
    host::endSessionForTest();
    afterTest();
}

TEST(StatusBar, HolidaysAndChargeStrokes) {
    struct Day {
        int month, day, holiday;
    } days[] = {{2, 10, 0}, {2, 11, 1}, {2, 14, 1}, {2, 15, 0}, {7, 1, 2}, {7, 4, 2},
                {7, 5, 0},  {10, 26, 0}, {10, 27, 3}, {10, 31, 3}, {11, 1, 0}, {12, 25, 0}};
    for (const Day& d : days) EXPECT_EQ(frimble::HolidayOn(d.month, d.day), d.holiday) << d.month << "/" << d.day;
    // 3 lives and 24 units: the fourth cell holds 12 rows of two strokes.
    const frimble::CelRect cell{104, 1, 131, 32};
    const auto strokes = frimble::ChargeStrokes(cell, 3, 24);
    ASSERT_EQ(strokes.size(), 24u);
    EXPECT_EQ(strokes[0], (frimble::CelRect{105, 26, 115, 27}));
    EXPECT_EQ(strokes[1], (frimble::CelRect{115, 26, 125, 27}));
    EXPECT_EQ(strokes[23], (frimble::CelRect{115, 15, 125, 16}));
    EXPECT_EQ(frimble::ChargeStrokes(cell, 3, 1).size(), 1u);
    EXPECT_TRUE(frimble::ChargeStrokes(cell, 0, 24).empty());
    EXPECT_TRUE(frimble::ChargeStrokes(cell, 5, 24).empty());
    EXPECT_EQ(frimble::ChargeStrokes(cell, 4, 99).size(), 49u);
}

// The title's hi-score button on 14 February: the list with its hearts and
// stars, a score of 0 shown as three spaces; a click goes back to the title.
TEST_F(FrimbleRun, HiScoresOnAHoliday) {
    std::ofstream(path("FRIMBLE.INI")) << "[High Scores]\nnumentries=3\nhsname0=Dee\nhscore0=12500\nhsname1=Ann Marie "
                                          "Longname\nhscore1=4021\nhsname2=Bo\nhscore2=0\n";
    startTime = 824299200;  // 14 February 1996, 12:00
    constexpr int kHeroesX = 64 + 216 + 28, kHeroesY = 77 + 306 + 22;
    const std::string script = kTitleUp + click(kHeroesX, kHeroesY) + "wait 1500\n" + shotOf(path("heroes.png"));
    EXPECT_EQ(run(script, 8400), 124);
    auto* scene = dynamic_cast<frimble::CHslistScn*>(program().scenes->current());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->pane().holiday(), 1);
    char text[8];
    scene->pane().scoreBox(2).GetText(text, sizeof text);
    EXPECT_STREQ(text, "   ");
    scene->pane().scoreBox(0).GetText(text, 4);
    EXPECT_EQ(std::string(text, 4), "    ");
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("heroes.png")), kGolden + "heroes.png"));
    // A day later: no holiday; a click returns to the title.
    startTime = 824299200 + 86400;
    EXPECT_EQ(run(kTitleUp + click(kHeroesX, kHeroesY) + "wait 500\n", 7400), 124);
    scene = dynamic_cast<frimble::CHslistScn*>(program().scenes->current());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->pane().holiday(), 0);
    host::endSessionForTest();
    afterTest();
    EXPECT_EQ(run(kTitleUp + click(kHeroesX, kHeroesY) + "wait 500\n" + click(300, 300) + "wait 300\n", 7800), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneTitle);
    host::endSessionForTest();
    afterTest();
}

// The dog walks into the first chamber's door: the chamber's picture, its
// problem and the exit button replace the play field; a wrong answer counts;
// the exit button pressed and released on it closes the chamber.
TEST_F(FrimbleRun, APuzzleChamber) {
    std::ofstream(path("ONE.GAM"), std::ios::binary) << levelGame(1, 1);
    const std::string open = kTitleUp + key("Alt+F") + key("O") + type("one.gam") + key("Enter") + "wait 1000\n" +
                             click(366, 198) + "wait 3000\n";
    EXPECT_EQ(run(open + shotOf(path("chamber.png")) + type("99999") + key("Space") + "wait 300\n" +
                      shotOf(path("wrong.png")) + type("9") + key("Space") + "wait 300\n" + shotOf(path("right.png")),
                  16000),
              124);
    auto* level = dynamic_cast<frimble::CWrldScn*>(program().scenes->current());
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->puzzle());
    EXPECT_EQ(level->puzzle()->chamber(), 0);
    // 4 + 5 frogs: 99999 is wrong, 9 right; the chamber moves to stage 1.
    EXPECT_EQ(level->puzzle()->wrongCount(), 0);
    EXPECT_EQ(level->puzzle()->stagePicture(), 1503);
    EXPECT_EQ(program().game->chamberStages[0], 1);
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("chamber.png")), kGolden + "chamber.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("right.png")), kGolden + "chamber_stage1.png"));
    // The exit button at (282, 247) of the chamber, which sits at (4, 3) of
    // the main window's client area (64 + 4, 77 + 3 on the screen).
    const int exitX = 68 + 282 + 20, exitY = 80 + 247 + 10;
    EXPECT_EQ(run(open + "down " + std::to_string(exitX) + " " + std::to_string(exitY) + "\nwait 100\nmove " +
                      std::to_string(exitX + 200) + " " + std::to_string(exitY) + "\nwait 100\nup " +
                      std::to_string(exitX + 200) + " " + std::to_string(exitY) + "\nwait 300\n",
                  16000),
              124);
    level = dynamic_cast<frimble::CWrldScn*>(program().scenes->current());
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->puzzle());
    host::endSessionForTest();
    afterTest();
    EXPECT_EQ(run(open + click(exitX, exitY) + "wait 300\n", 16000), 124);
    level = dynamic_cast<frimble::CWrldScn*>(program().scenes->current());
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->puzzle());
    host::endSessionForTest();
    afterTest();
}

constexpr int kIntroX = 64 + 370 + 28, kIntroY = 77 + 306 + 22;
// A click on the intro's picture away from its buttons: it skips a wait.
std::string skipClick() { return click(64 + 40, 77 + 40); }

// Esc leaves the intro for the title at any moment.
TEST_F(FrimbleRun, IntroEscReturnsToTheTitle) {
    EXPECT_EQ(run(kTitleUp + click(kIntroX, kIntroY) + "wait 800\n" + key("Esc") + "wait 200\n", 8000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneTitle);
    host::endSessionForTest();
    afterTest();
}

// Clicks skip the opening and the narration up to the question; No (or a
// release of Yes outside it) goes on without the tutorial; the narration
// ends with Play into "Start a New Game" and its OK into the crossover.
TEST_F(FrimbleRun, IntroNoThenPlay) {
    std::string script = kTitleUp + click(kIntroX, kIntroY) + "wait 600\n";
    for (int i = 0; i < 8; ++i) script += skipClick();
    script += shotOf(path("question.png"));
    EXPECT_EQ(run(script, 12000), 124);
    auto* intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->pane().state(), 6);
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("question.png")), kGolden + "intro_question.png"));
    const int noX = 64 + 360 + 40, noY = 77 + 310 + 18;
    script += click(noX, noY) + "wait 300\n";
    for (int i = 0; i < 5; ++i) script += skipClick();
    script += "wait 6000\n";
    EXPECT_EQ(run(script, 21000), 124);
    intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->pane().state(), 11);
    EXPECT_FALSE(intro->pane().calculator());
    host::endSessionForTest();
    afterTest();
    script += click(64 + 390 + 50, 77 + 310 + 20) + "wait 300\n" + type("Ada") + key("Enter") + "wait 300\n";
    EXPECT_EQ(run(script, 23000), 124);
    EXPECT_STREQ(program().game->name.data(), "Ada");
    EXPECT_EQ(program().game->gameStarted, 1);
    EXPECT_EQ(program().game->level, 1);
    EXPECT_NE(program().game->sceneType, frimble::kSceneIntro);
    host::endSessionForTest();
    afterTest();
}

// Yes: the tutorial works the panel itself; the player's "4+6" sent with T
// is a hit; Zoruviz is called, the panel energizes and "=" moves the
// energize answers on; the narration resumes and the grade found comes back.
TEST_F(FrimbleRun, IntroTutorial) {
    std::ofstream(path("FRIMBLE.INI")) << "[Game Configuration]\nGradeLevel=100\n";
    std::string script = kTitleUp + click(kIntroX, kIntroY) + "wait 600\n";
    for (int i = 0; i < 8; ++i) script += skipClick();
    const int yesX = 64 + 360 + 40, yesY = 77 + 247 + 18;
    script += click(yesX, yesY) + "wait 500\n";
    for (int i = 0; i < 3; ++i) script += key("Space");
    script += "wait 300\n" + shotOf(path("tutorial.png")) + type("4+6") + key("Space") + "wait 300\n" +
              shotOf(path("hit.png"));
    EXPECT_EQ(run(script, 20000), 124);
    auto* intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->pane().state(), 7);
    EXPECT_EQ(intro->pane().tutorialStep(), 5);
    EXPECT_EQ(program().game->gradeLevel, 340);
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("tutorial.png")), kGolden + "intro_tutorial.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("hit.png")), kGolden + "intro_tutorial_hit.png"));
    // On: Zoruviz (step 99 after the hit's words), energize, three answers by "=".
    for (int i = 0; i < 5; ++i) script += skipClick() + "wait 300\n";
    script += shotOf(path("energize.png"));
    EXPECT_EQ(run(script, 24000), 124);
    intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->pane().tutorialStep(), 12);
    ASSERT_TRUE(intro->pane().calculator());
    EXPECT_EQ(intro->pane().calculator()->State(), 3);
    host::endSessionForTest();
    afterTest();
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("energize.png")), kGolden + "intro_tutorial_energize.png"));
    // Three answers ended by "=" each move the energize part on at once.
    for (int i = 0; i < 3; ++i) script += type("1") + key("=");
    EXPECT_EQ(run(script, 26000), 124);
    intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->pane().tutorialStep(), 15);
    host::endSessionForTest();
    afterTest();
    script += key("Esc") + "wait 300\n";
    EXPECT_EQ(run(script, 27000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneTitle);
    EXPECT_EQ(program().game->gradeLevel, 100);
    host::endSessionForTest();
    afterTest();
}

}  // namespace
