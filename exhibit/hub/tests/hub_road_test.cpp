// The hub's main road in process on the demo data: the opening skipped, the
// receptionist given items 1, 17 and 0, her story, the board opened from the
// doorway and the press on cell 9 that saves the state file and ends the run
// with 5. A driver called at every read of the mouse plays the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/game/tests/demo_run.h"
#include "exhibit/hub/hub.h"
#include "exhibit/hub/tests/hub_player.h"
#include "exhibit/hub/state.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;
using roadhub::Player;

const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/hub/tests/golden/";

TEST(HubRoad, ItemsStoryBoardAndCellNine) {
    if (!fs::exists(testing::kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::DemoRun run("vestro_road");
    const fs::path& user = run.user;
    ModuleTable[0] = HubEntry;
    Player player;
    std::vector<std::string> shots;
    player.shot = [&](const char* name) {
        EXPECT_TRUE(run.Matches(kGolden + name + ".png")) << name;
        shots.emplace_back(name);
    };
    testing::g_player = std::ref(player);
    EXPECT_EQ(VestroMain({"VESTRO", "-g0"}), 5);
    testing::g_player = nullptr;
    EXPECT_EQ(player.phase, 7);
    EXPECT_EQ(shots, (std::vector<std::string>{"item_panel_road", "board"}));
    EXPECT_GE(player.storyClicks, 3);
    // The opening until ESC, then the hall, her story and the hall again.
    ASSERT_GE(player.views.size(), 4u);
    EXPECT_EQ(player.views.front(), 9);
    EXPECT_EQ(std::vector<int>(player.views.end() - 3, player.views.end()), (std::vector<int>{21, 23, 21}));
    ASSERT_TRUE(fs::exists(user / "vestro.tmp"));
    EXPECT_EQ(fs::file_size(user / "vestro.tmp"), kStateFileSize);
    // The saved state: her whole chain done, the items she took gone.
    EXPECT_EQ(ModuleState[kHubProgress] & 0x0F, 0x0F);
    EXPECT_EQ(ModuleState[kHubItems + 1], 0);
    EXPECT_EQ(ModuleState[kHubItems + 17], 0);
    EXPECT_EQ(ExitChoice, 5);
}

}  // namespace
}  // namespace exhibit
