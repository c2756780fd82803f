// The status bar under a level end to end: the sounds its parts play when
// clicked, and its button that shows the time of day in place of the score;
// and the heroes' list that gives way to the title after two idle minutes.
#include <gtest/gtest.h>

#include <fstream>

#include "math/actors.h"
#include "math/frimpane.h"
#include "math/level.h"
#include "math/panes.h"
#include "math/scenes.h"
#include "math/sound.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"

namespace {

using frimble::program;
using namespace frimble_test;

// The status bar's corner on the screen: the main window's client area
// starts at (64, 77), the bar at (0, 317) of it.
std::string barClick(int x, int y) { return click(64 + x, 394 + y, 30); }

struct StatusBarRun : FrimbleRun {
    // Level 4 of a saved game with three lives.
    std::string atLevelFour() {
        std::ofstream(path("FOUR.GAM"), std::ios::binary) << levelGame(4, 4, 3, 2500);
        return kTitleUp + openGame("four.gam") + wait(1500);
    }
    frimble::CInfoPane* bar() {
        auto* level = dynamic_cast<frimble::CWrldScn*>(program().scenes->current());
        return level ? level->statusBar() : nullptr;
    }
};

TEST_F(StatusBarRun, ClickedPartsPlayTheirSounds) {
    const struct {
        const char* part;
        int x, y, sound;
    } cases[] = {
        {"text", 200, 32, 1089},
        {"cell 1", 30, 16, 1098},
        {"cell 3", 86, 16, 1098},
        {"cell 4 (no life)", 114, 16, -1},
        {"level 1", 287, 20, 1090},
        {"level 3", 301, 20, 1092},
        {"level 4", 308, 20, 1093},
        {"level 5 (ahead)", 315, 20, -1},
        {"between the parts", 160, 40, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(atLevelFour() + barClick(c.x, c.y), 12000), 124);
        ASSERT_TRUE(bar()) << c.part;
        EXPECT_EQ(frimble::CurrentSoundId(), c.sound) << c.part;
        host::endSessionForTest();
        afterTest();
    }
}

// 1996-02-14 13:05 on the layer's clock: the button shows "1:05" (no
// leading zero, 12-hour); clicked again, the score comes back.
TEST_F(StatusBarRun, TheButtonSwitchesBetweenScoreAndTimeOfDay) {
    startTime = 824299200 + 3900;
    const struct {
        int clicks;
        bool clock;
        const char* text;
    } cases[] = {{0, false, "2500"}, {1, true, "1:05"}, {2, false, "2500"}};
    for (const auto& c : cases) {
        std::string script = atLevelFour();
        for (int i = 0; i < c.clicks; ++i) script += barClick(250, 15) + wait(200);
        EXPECT_EQ(run(script, 14000), 124);
        ASSERT_TRUE(bar());
        EXPECT_EQ(bar()->showClock(), c.clock) << c.clicks;
        EXPECT_EQ(bar()->Text(), c.text) << c.clicks;
        host::endSessionForTest();
        afterTest();
    }
}

// Left alone for 7500 ticks of about 16 ms the heroes' list returns to the
// title; a little before, it is still up.
TEST_F(FrimbleRun, TheHeroesListGoesBackToTheTitleWhenLeftAlone) {
    const int heroesX = 64 + 216 + 28, heroesY = 77 + 306 + 22;
    const std::string heroes = kTitleUp + click(heroesX, heroesY);
    const struct {
        int ticks, scene;
    } cases[] = {{7400, frimble::kSceneHiScores}, {7600, frimble::kSceneTitle}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(heroes + wait(c.ticks * 16), 6700 + c.ticks * 16 + 100), 124);
        EXPECT_EQ(program().game->sceneType, c.scene) << c.ticks;
        host::endSessionForTest();
        afterTest();
    }
}

}  // namespace

// A click on the play field sends the dog there, except while Zoruviz is on
// the calculator's telephone (its state 4, called by the P key, "'" on the
// keyboard): then the click is ignored.
TEST_F(FrimbleRun, AFieldClickIsIgnoredWhileZoruvizIsOnThePhone) {
    std::ofstream(path("ONE.GAM"), std::ios::binary) << levelGame(1, 1);
    const std::string level = kTitleUp + openGame("one.gam") + wait(1000);
    const std::string fieldClick = click(67 + 330, 95 + 170, 100);
    int clickedX = 0, clickedY = 0;
    for (bool phone : {false, true}) {
        EXPECT_EQ(run(level + (phone ? key("'") : "") + fieldClick, 12000), 124);
        auto* scene = dynamic_cast<frimble::CWrldScn*>(program().scenes->current());
        ASSERT_TRUE(scene && scene->playField() && scene->playField()->dog());
        const frimble::CSpDog& dog = *scene->playField()->dog();
        EXPECT_EQ(scene->Calculator()->State(), phone ? 4 : 1);
        if (!phone) {
            clickedX = dog.targetX;
            clickedY = dog.targetY;
        } else {
            EXPECT_FALSE(dog.targetX == clickedX && dog.targetY == clickedY);
        }
        host::endSessionForTest();
        afterTest();
    }
}
