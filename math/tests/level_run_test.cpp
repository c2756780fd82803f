// Levels end to end on the demo data: a saved game opened from the title
// starts its level; the dog walks where it is clicked, creatures come and are
// frimbulated on the calculator, a chamber's answers place its reward.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "math/actors.h"
#include "math/config.h"
#include "math/crossover.h"
#include "math/encounters.h"
#include "math/gamerecord.h"
#include "math/level.h"
#include "math/levelmap.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"
#include "platform/host/testing/golden.h"
#include "tools/datatool/testing.h"

namespace {

using frimble::CFrimGame;
using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::click;
using frimble_test::key;
using frimble_test::kTitleUp;
using frimble_test::levelGame;
using frimble_test::openGame;
using frimble_test::saveAs;
using frimble_test::shotOf;
using frimble_test::type;
using frimble_test::wait;

const std::string kChamberAnswer = "9";

struct LevelRun : FrimbleRun {
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
};

::testing::AssertionResult matches(const std::string& file, const std::string& golden) {
    host::Image img;
    if (!host::readPng(file, img)) return ::testing::AssertionFailure() << "no shot " << file;
    return host::testing::MatchesGolden(img, kGolden + golden);
}

// Level 1 from a saved game: Zoruviz's opening text; the first group of
// three arrives and is frimbulated with T, "1+2", T: the creatures vanish
// and the score gains 1,111.
TEST_F(LevelRun, AGroupIsFrimbulated) {
    put("ONE.GAM", levelGame(1, 1));
    std::string script = kTitleUp + openGame("one.gam") + wait(1000) + shotOf(path("level_start.png"));
    script += wait(12500) + shotOf(path("level_encounter.png"));
    script += key("Space") + type("1+2") + key("Space") + wait(1500) + shotOf(path("level_frimbulated.png"));
    EXPECT_EQ(run(script, 36000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(matches(path("level_start.png"), "level_start.png"));
    EXPECT_TRUE(matches(path("level_encounter.png"), "level_encounter.png"));
    EXPECT_TRUE(matches(path("level_frimbulated.png"), "level_frimbulated.png"));
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.score, 1111);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.encounterActive, 0);
    EXPECT_EQ(g.sceneType, frimble::kSceneLevel);
}

// The button pressed in the play field and released over the calculator is
// up: moving over the field afterwards leaves the dog where it stopped (it
// followed the pointer with no button down). So does a press whose release
// the window missed while another program had the focus.
TEST_F(LevelRun, TheDogFollowsOnlyAHeldButton) {
    put("ONE.GAM", levelGame(1, 1));
    const std::string start = kTitleUp + openGame("one.gam") + wait(1000);
    const std::string away[] = {"down 320 250\n" + wait(300) + "up 500 200\n",
                                "down 320 250\n" + wait(300) + "focus out\n" + "up 500 200\n" + "focus in\n"};
    for (const std::string& release : away) {
        EXPECT_EQ(run(start + release + wait(1500) + "move 90 380\n" + wait(3000), 14000), 124);
        frimble::CWrldScn* level = frimble::CurrentLevel();
        ASSERT_TRUE(level && level->playField() && level->playField()->dog());
        const frimble::CSpDog& dog = *level->playField()->dog();
        EXPECT_GE(dog.x, 200) << release;
        EXPECT_LE(dog.y, 160) << release;
        EXPECT_FALSE(level->playField()->mouseHeld);
        host::endSessionForTest();
        afterTest();
    }
}

// The right button walks the dog as the left one does: pressed left of it,
// the dog heads left.
TEST_F(LevelRun, TheRightButtonWalksTheDog) {
    put("ONE.GAM", levelGame(1, 1));
    EXPECT_EQ(run(kTitleUp + openGame("one.gam") + wait(1000) + "rclick 120 240\n" + wait(2000), 12000), 124);
    frimble::CWrldScn* level = frimble::CurrentLevel();
    ASSERT_TRUE(level && level->playField() && level->playField()->dog());
    EXPECT_LT(level->playField()->dog()->x, 180);
}

// P pauses the level: the calculator shows "Game paused. Click to
// continue." on the screen. A click on its 7 key resumes the game and types
// the 7 as any click would.
TEST_F(LevelRun, APauseShowsAndAClickOnTheCalculatorEndsIt) {
    put("ONE.GAM", levelGame(1, 1));
    std::string script = kTitleUp + openGame("one.gam") + wait(9000) + key("P") + wait(1000);
    script += shotOf(path("paused.png")) + click(483, 289) + wait(500);
    EXPECT_EQ(run(script, 26000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(matches(path("paused.png"), "level_paused.png"));
    EXPECT_TRUE(program().timer->running());
    EXPECT_FALSE(program().pausedByPlayer);
    frimble::CWrldScn* level = frimble::CurrentLevel();
    ASSERT_TRUE(level && level->Calculator());
    EXPECT_EQ(level->Calculator()->entry(), "7");
}

// A level minimised is paused as by the player (the calculator says so)
// and restored it runs again; inside a puzzle chamber the Pause command is
// grey and does nothing.
TEST_F(LevelRun, MinimisedALevelPausesAndAChamberCannotPause) {
    put("ONE.GAM", levelGame(1, 1));
    const std::string start = kTitleUp + openGame("one.gam") + wait(1000);
    EXPECT_EQ(run(start + click(567, 48) + wait(2000), 12000), 124);
    EXPECT_FALSE(program().timer->running());
    EXPECT_TRUE(program().pausedByPlayer);
    ASSERT_TRUE(frimble::CurrentLevel() && frimble::CurrentLevel()->Calculator());
    EXPECT_EQ(frimble::CurrentLevel()->Calculator()->message(), "Game paused. Click to continue.");
    host::endSessionForTest();
    afterTest();

    // A click on the icon restores the window.
    EXPECT_EQ(run(start + click(567, 48) + wait(2000) + click(40, 440) + wait(1000), 14000), 124);
    EXPECT_TRUE(program().timer->running());
    EXPECT_FALSE(program().pausedByPlayer);
    host::endSessionForTest();
    afterTest();

    EXPECT_EQ(run(start + click(366, 198, 100) + wait(3000) + key("Alt+G") + key("P") + key("Esc") + key("Esc") + wait(500), 14000), 124);
    ASSERT_TRUE(frimble::CurrentLevel() && frimble::CurrentLevel()->puzzleOpen());
    EXPECT_TRUE(program().timer->running());
    EXPECT_FALSE(program().pausedByPlayer);
}

// The level's clock stands still while another program has the focus and
// runs on when the focus comes back.
TEST_F(LevelRun, TheClockStopsWhileTheFocusIsAway) {
    put("ONE.GAM", levelGame(1, 1));
    const std::string start = kTitleUp + openGame("one.gam") + wait(1000);
    const std::string scripts[] = {start + "focus out\n" + wait(5000),
                                   start + "focus out\n" + wait(5000) + "focus in\n" + wait(2000), start + wait(7000)};
    int32_t clocks[3];
    bool running[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run(scripts[i], 14000), 124);
        clocks[i] = program().timer->clock();
        running[i] = program().timer->running();
        host::endSessionForTest();
        afterTest();
    }
    EXPECT_FALSE(running[0]);
    EXPECT_TRUE(running[1]);
    EXPECT_TRUE(running[2]);
    // Away five seconds and back two, the clock gained about two seconds,
    // far less than the seven it gains with the focus kept.
    EXPECT_GT(clocks[1], clocks[0]);
    EXPECT_LT(clocks[1] - clocks[0], (clocks[2] - clocks[0]) / 2);
}

// The way on is open once the goal was found (highest level 2): the dog
// walks along row 10 into the forward door and jumps through it to the
// crossover, which leads into level 2.
TEST_F(LevelRun, ThroughTheForwardDoor) {
    put("ONE.GAM", levelGame(1, 2));
    std::string script = kTitleUp + openGame("one.gam") + wait(500) + click(67 + 330, 95 + 170, 100) + wait(1500);
    script += "keydown Right\n" + wait(2500) + "keyup Right\n" + wait(3000);
    EXPECT_EQ(run(script + wait(8000), 28000), 124);
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(g.score, 555);
    EXPECT_EQ(g.sceneType, frimble::kSceneLevel);
    EXPECT_EQ(g.sceneId, 2000);
}

// The last life lost to a creature: the score is offered to the heroes'
// list, then the title comes back.
TEST_F(LevelRun, TheLastLifeEndsTheGame) {
    put("ONE.GAM", levelGame(1, 1, 1, 4321));
    std::string script = kTitleUp + openGame("one.gam") + wait(40000) + shotOf(path("last_life.png"));
    script += key("End") + type("o") + key("Enter") + wait(1500);
    EXPECT_EQ(run(script, 52000), 124);
    host::endSessionForTest();
    EXPECT_TRUE(matches(path("last_life.png"), "level_last_life.png"));
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.lives, 0);
    EXPECT_EQ(g.sceneType, frimble::kSceneTitle);
    EXPECT_NE(file("FRIMBLE.INI").find("Pipo"), std::string::npos);
}

// The frames of a scripted stretch of level 1 on both draw paths (the full
// draw over backdrop cells and the faster graphics' changed rectangles over
// a plain colour): the dog walks right and down while the world scrolls;
// each frame's hash equals the stored one.
TEST_F(LevelRun, FramesOnBothDrawPaths) {
    for (int bland : {0, 1}) {
        put("ONE.GAM", levelGame(1, 2));
        std::ofstream(path("FRIMBLE.INI"), std::ios::binary)
            << "[Game Configuration]\r\nBlandFlag=" << bland << "\r\nGradeLevel=100\r\n";
        std::string script = kTitleUp + openGame("one.gam") + wait(300) + "keydown Right\n";
        for (int i = 0; i < 16; ++i) {
            if (i == 6) script += "keyup Right\nkeydown Down\n";
            if (i == 11) script += "keyup Down\nkeydown Left\n";
            script += wait(150) + shotOf(path("frame" + std::to_string(i) + ".png"));
        }
        script += "keyup Left\n";
        EXPECT_EQ(run(script, 12000), 124);
        host::endSessionForTest();
        std::string hashes;
        for (int i = 0; i < 16; ++i) {
            host::Image img;
            ASSERT_TRUE(host::readPng(path("frame" + std::to_string(i) + ".png"), img));
            uint64_t h = 1469598103934665603ull;
            for (uint8_t b : img.rgb) h = (h ^ b) * 1099511628211ull;
            char line[32];
            std::snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(h));
            hashes += line;
        }
        const std::string golden = kGolden + (bland ? "level_frames_fast.txt" : "level_frames_full.txt");
        if (std::getenv("CLASSICS_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << hashes;
        std::ifstream in(golden, std::ios::binary);
        const std::string stored((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(hashes, stored) << (bland ? "faster graphics" : "full draw");
        if (bland == 0) ASSERT_TRUE(matches(path("frame15.png"), "level_frames_full.png"));
        else ASSERT_TRUE(matches(path("frame15.png"), "level_frames_fast.png"));
        afterTest();
    }
}

// The main road of a new game, one seeded script on the demo data with
// GradeLevel=100: the title, New Game with a name, the crossover (Esc), level
// 1 with Zoruviz's opening text; the first group arrives and is frimbulated
// with T, "1+2", T; the dog walks into the first chamber's door.
TEST_F(LevelRun, TheMainRoad) {
    std::ofstream(path("FRIMBLE.INI"), std::ios::binary) << "[Game Configuration]\r\nGradeLevel=100\r\n";
    std::string script = kTitleUp + key("Alt+F") + key("N") + type("Ada") + key("Enter") + wait(1500) +
                         shotOf(path("road_crossover.png")) + key("Escape") + wait(1000) + shotOf(path("road_level.png"));
    script += wait(9000) + shotOf(path("road_encounter.png"));
    script += key("Space") + type("1+2") + key("Space") + wait(1500) + shotOf(path("road_frimbulated.png"));
    script += wait(3000) + click(363, 199, 100) + wait(2500) + shotOf(path("road_chamber.png"));
    for (int i = 0; i < 3; ++i) script += type("9") + key("Space") + wait(1500);
    script += shotOf(path("road_reward.png")) + click(384, 341, 100) + wait(1500) + shotOf(path("road_goal.png"));
    script += click(285, 273, 100) + wait(2500) + shotOf(path("road_taken.png"));
    script += click(397, 265, 100) + wait(1500) + "keydown Right\n" + wait(2500) + "keyup Right\n" + wait(3000);
    script += shotOf(path("road_crossover2.png")) + key("Escape") + wait(1500) + shotOf(path("road_level2.png"));
    EXPECT_EQ(run(script, 50500), 124);
    host::endSessionForTest();
    for (const char* f : {"road_crossover.png", "road_level.png", "road_encounter.png", "road_frimbulated.png",
                          "road_chamber.png", "road_reward.png", "road_goal.png", "road_taken.png", "road_crossover2.png",
                          "road_level2.png"})
        EXPECT_TRUE(matches(path(f), f));
    const CFrimGame& g = *program().game;
    EXPECT_STREQ(g.name.data(), "Ada");
    EXPECT_EQ(g.gradeLevel, 100);
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(g.highestLevel, 2);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.sceneType, frimble::kSceneLevel);
    EXPECT_EQ(g.sceneId, 2000);
    EXPECT_EQ(g.score, 1111 + 3 * 1111 + 200 + 555);
}

// The end of the game from a saved game of level 8 written by the tools: the
// dog walks along to the third chamber and answers its three problems
// (grade 1: 4 + 5 frogs each time); leaving it brings the villain and clears
// the way to the forward door. The dog steps through it: the villain's
// finale, Zoruviz's last words, then the heroes' dialog (the name kept in
// FRIMBLE.INI) and the heroes' list.
TEST_F(LevelRun, TheFinale) {
    ASSERT_EQ(classics::testing::runDatatool("qbl game " + path("EIGHT.GAM") + " 8 Pip 100").status, 0);
    std::string script = kTitleUp + openGame("eight.gam") + wait(500) + shotOf(path("finale_start.png"));
    // Along row 9 to the third chamber's column, then up into its door.
    script += click(450, 248, 100) + wait(2500) + click(455, 248, 100) + wait(2000) + click(373, 201, 100) + wait(2500);
    for (int i = 0; i < 3; ++i) script += type(kChamberAnswer) + key("Space") + wait(1500);
    script += shotOf(path("finale_chamber.png"));
    script += click(384, 341, 100) + wait(1500) + shotOf(path("finale_villain.png"));
    script += click(437, 217, 100) + wait(2000) + click(405, 217, 100) + wait(4500) + shotOf(path("finale_balloon.png"));
    script += wait(3500) + shotOf(path("finale_words.png")) + wait(6000) + shotOf(path("finale_hero.png"));
    script += key("End") + type("o") + key("Enter") + wait(1500) + shotOf(path("finale_heroes.png"));
    EXPECT_EQ(run(script, 46000), 124);
    host::endSessionForTest();
    for (const char* f : {"finale_start.png", "finale_chamber.png", "finale_villain.png", "finale_balloon.png",
                          "finale_words.png", "finale_hero.png", "finale_heroes.png"})
        EXPECT_TRUE(matches(path(f), f));
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.highestLevel, 9);
    EXPECT_EQ(g.chamberStages[2], 3);
    EXPECT_EQ(g.sceneType, frimble::kSceneHiScores);
    EXPECT_STREQ(g.name.data(), "Pipo");
    EXPECT_NE(file("FRIMBLE.INI").find("Pipo"), std::string::npos);
}

// A game saved inside a level keeps where the level's figures stood: the dog,
// the biscuits and the stuck items as the level holds them. Opened again, the
// record holds the same, and the level is populated afresh from its start.
TEST_F(LevelRun, ALevelSavedAndOpenedAgain) {
    put("ONE.GAM", levelGame(1, 2));
    const std::string start = kTitleUp + openGame("one.gam") + wait(500);
    EXPECT_EQ(run(start + click(300, 300, 100) + wait(2500) + saveAs("kept") +
                      wait(300),
                  12000),
              124);
    const std::string saved = fileNoCase("KEPT.GAM");
    ASSERT_EQ(saved.size(), frimble::kSavedGameSize);
    CFrimGame kept;
    int16_t bland = 0;
    std::string message;
    ASSERT_EQ(frimble::LoadImage(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), kept, bland, message), 0);
    frimble::CWrldScn* level = frimble::CurrentLevel();
    ASSERT_TRUE(level);
    const frimble::CSpDog* dog = level->playField()->dog();
    EXPECT_EQ(kept.dogPosition, frimble::PackPosition(dog->x, dog->y));
    EXPECT_NE(dog->x, 200);  // it walked from the start
    std::set<int32_t> biscuits, stuck;
    frimble::CWorldMap* map = level->map();
    for (int i = 0; i < frimble::kMapObjects; ++i) {
        const frimble::CSprite* o = map->object(i);
        if (!o) continue;
        if (o->id() == frimble::kBiscuitKind) biscuits.insert(frimble::PackPosition(o->x, o->y));
        if (frimble::IsStuckKind(o->id())) stuck.insert(frimble::PackPosition(o->x, o->y));
    }
    EXPECT_EQ(kept.biscuitCount, static_cast<int>(biscuits.size()));
    EXPECT_EQ(std::set<int32_t>(kept.biscuitPositions.begin(), kept.biscuitPositions.begin() + kept.biscuitCount),
              biscuits);
    EXPECT_EQ(kept.stuckCount, 3);
    EXPECT_EQ(std::set<int32_t>(kept.stuckPositions.begin(), kept.stuckPositions.begin() + kept.stuckCount), stuck);
    EXPECT_EQ(kept.savedCreatureCount, 0);
    host::endSessionForTest();
    afterTest();

    EXPECT_EQ(run(kTitleUp + openGame("kept.gam") + wait(500), 8000), 124);
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.dogPosition, kept.dogPosition);
    EXPECT_EQ(g.biscuitPositions, kept.biscuitPositions);
    EXPECT_EQ(g.stuckPositions, kept.stuckPositions);
    level = frimble::CurrentLevel();
    ASSERT_TRUE(level);
    dog = level->playField()->dog();
    EXPECT_EQ(frimble::PackPosition(dog->x, dog->y), frimble::PackPosition(200, 152));
    int fresh = 0;
    map = level->map();
    for (int i = 0; i < frimble::kMapObjects; ++i) fresh += map->object(i) && map->object(i)->id() == frimble::kBiscuitKind;
    EXPECT_EQ(fresh, 50);
}

// A chamber left at its second stage shows picture 5 when entered again; its
// third right answer places the reward 64 pixels left of and 80 below the
// dog: the goal item when this chamber holds it, else an energy crystal.
TEST_F(LevelRun, AChamberEnteredAgainAndItsReward) {
    put("ONE.GAM", levelGame(1, 1));
    const int exitX = 68 + 282 + 20, exitY = 80 + 247 + 10;
    std::string script = kTitleUp + openGame("one.gam") + wait(1000) + click(366, 198, 100) + wait(3000);
    for (int i = 0; i < 2; ++i) script += type(kChamberAnswer) + key("Space") + wait(1500);
    script += click(exitX, exitY, 100) + wait(2000) + click(357, 201, 100) + wait(3000);
    EXPECT_EQ(run(script, 24000), 124);
    frimble::CWrldScn* level = frimble::CurrentLevel();
    ASSERT_TRUE(level && level->puzzle());
    EXPECT_EQ(level->puzzle()->chamber(), 0);
    EXPECT_EQ(level->puzzle()->stagePicture(), 1505);
    host::endSessionForTest();
    afterTest();

    script += type(kChamberAnswer) + key("Space") + wait(1500);
    EXPECT_EQ(run(script, 27000), 124);
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.chamberStages[0], 3);
    level = frimble::CurrentLevel();
    ASSERT_TRUE(level);
    const frimble::CSpDog* dog = level->playField()->dog();
    const int reward = g.goalChoiceA == 1 ? 1522 : frimble::kCrystalKind;
    int placed = 0;
    for (int i = 0; i < frimble::kMapObjects; ++i) {
        const frimble::CSprite* o = level->map()->object(i);
        if (o && o->id() == reward && o->x == dog->x - 64 && o->y == dog->y + 80) ++placed;
    }
    EXPECT_EQ(placed, 1) << "goal chamber " << g.goalChoiceA;
}

// A game saved at the crossover into level 4: the rising figures are of cel
// set 7004, and Esc starts the level of map 4000.
TEST_F(LevelRun, TheCrossoverIntoLevelFour) {
    std::string bytes = levelGame(4, 4);
    CFrimGame g;
    int16_t bland = 0;
    std::string message;
    ASSERT_EQ(frimble::LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), g, bland, message), 0);
    g.sceneType = frimble::kSceneCrossover;
    g.sceneId = frimble::kCrossoverScene;
    const auto image = frimble::SaveImage(g, 0);
    put("FOUR.GAM", std::string(image.begin(), image.end()));
    EXPECT_EQ(run(kTitleUp + openGame("four.gam") + wait(500), 9000), 124);
    auto* crossover = dynamic_cast<frimble::CXovrScn*>(program().scenes->current());
    ASSERT_TRUE(crossover);
    int risers = 0;
    for (frimble::CSprite* s = crossover->pane().world()->head(); s; s = s->next) risers += s->id() == 7004;
    EXPECT_EQ(risers, 5);
    host::endSessionForTest();
    afterTest();
    EXPECT_EQ(run(kTitleUp + openGame("four.gam") + wait(500) + key("Esc") + wait(500), 9500), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneLevel);
    EXPECT_EQ(program().game->sceneId, 4000);
}

}  // namespace
