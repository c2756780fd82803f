// The scenes around the levels end to end on the headless back end: the
// crossover into a level, the hi-score list with its holidays, the status
// bar, a puzzle chamber and the intro with its tutorial.
#include <gtest/gtest.h>

#include <fstream>

#include "math/crossover.h"
#include "math/figures.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "platform/host/testing/golden.h"

namespace {

using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::shot;

// The title is up after the splash; its new-game button on the screen.
const std::string kTitleUp = "wait 6500\n";
std::string key(const std::string& k) { return "key " + k + "\nwait 200\n"; }
std::string type(const std::string& text) { return "type " + text + "\nwait 200\n"; }
std::string click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 200\n"; }
std::string shotAt(const std::string& file) { return "shot " + file + "\n"; }
constexpr int kNewGameX = 64 + 295 + 28, kNewGameY = 77 + 237 + 22;

TEST(Crossover, LevelsGoToTheirMaps) {
    const int maps[] = {0, 1000, 2000, 3000, 4000, 3000, 2000, 1000, 5000, 0};
    for (int level = 0; level <= 9; ++level) EXPECT_EQ(frimble::MapOfLevel(level), maps[level]) << level;
}

// New Game: the crossover shows the figures of level 1 rising and the
// parachute falling; once it has fallen the level of map 1000 starts.
TEST_F(FrimbleRun, CrossoverIntoTheFirstLevel) {
    const std::string script = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + "wait 1500\n" +
                               shotAt(path("crossover.png")) + "wait 200\n";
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
    EXPECT_TRUE(host::testing::MatchesGolden(shot(path("crossover.png")), kGolden + "crossover.png"));
    // Left alone, the faller lands and the level begins.
    const std::string longer = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + "wait 9000\n";
    EXPECT_EQ(run(longer, 16000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneLevel);
    EXPECT_EQ(program().game->sceneId, 1000);
    host::endSessionForTest();
}

// Esc ends the crossover at once.
TEST_F(FrimbleRun, CrossoverEscStartsTheLevel) {
    const std::string script = kTitleUp + click(kNewGameX, kNewGameY) + type("Ada") + key("Enter") + key("Esc") +
                               "wait 100\n";
    EXPECT_EQ(run(script, 8000), 124);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneLevel);
    EXPECT_EQ(program().game->sceneId, 1000);
    host::endSessionForTest();
}

}  // namespace
