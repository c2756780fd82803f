// Exhibit 5's main road in process on the demo data: the keepers' talks,
// the gift and puzzle A in the first room; the holders and the dials; puzzle
// B, a wrong pair and then the pair of parts 2 and 3, the small part and the
// crank; the link pieces and the link board; the keepers' return after the
// third task and the end with 1. A player called at every read of the mouse
// plays it; shots of the rooms and the boards are checked against goldens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exhibit/engine/startup.h"
#include "exhibit/exhibit5/tests/road_player.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;
using road5::ms;
using road5::Player;

const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/exhibit5/tests/golden/";

TEST(ExhibitFiveRoad, EveryTaskThenBothKeepersComeBackAndTheModuleEndsCompleted) {
    if (!fs::exists(testing::kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::DemoRun run("vestro_five", true);
    ModuleTable[5] = ExhibitFiveEntry;
    Player player;
    player.shot = [&](const std::string& name) {
        EXPECT_TRUE(run.Matches(kGolden + name + ".png")) << name;
        player.shots.push_back(name);
    };
    testing::g_player = std::ref(player);
    EXPECT_EQ(VestroMain({"VESTRO", "-g5"}), 1);
    testing::g_player = nullptr;
    EXPECT_EQ(player.step, 30);
    EXPECT_TRUE(player.escWhileRunning);
    EXPECT_EQ(player.shots, (std::vector<std::string>{"view1", "puzzle_a_solved", "view2", "puzzle_b_solved",
                                                      "workbench", "view3", "bag_reopened", "link_board",
                                                      "view4_finale"}));
    EXPECT_EQ(player.views, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ms(kTasksDone), 3);
    EXPECT_EQ(ms(kPairItem), kRightPair);
    EXPECT_EQ(ms(kLinkBits) & 0xF0, 0xF0);
    EXPECT_EQ(ModuleResult, 1);
}

}  // namespace
}  // namespace exhibit
