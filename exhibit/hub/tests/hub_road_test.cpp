// The hub's main road in process on the demo data: the opening skipped, the
// receptionist given items 1, 17 and 0, her story, the board opened from the
// doorway and the press on cell 9 that saves the state file and ends the run
// with 5. A driver called at every read of the mouse plays the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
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
    EXPECT_EQ(player.asked, 17);  // the one of the accepted items her bag holds
    EXPECT_EQ(ModuleState[kHubItems + 17], 0);
    EXPECT_EQ(ExitChoice, 5);
}

// The board as the pointer goes over it: every cell in turn and back shows
// the board with one outline (the cell under the pointer) and its name in the
// strip; off the cells the board is as it was opened, with no trace left.
TEST(HubRoad, HoveringTheBoardOutlinesOneCellAndLeavesNoTrace) {
    if (!fs::exists(testing::kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::DemoRun run("vestro_hover");
    ModuleTable[0] = HubEntry;
    Player player;
    // The centres of the cells as the board shows them: columns 22 pixels
    // wide from these left edges, rows 8 high every 10 pixels from y 33.
    const int left[5] = {77, 111, 146, 182, 218};
    std::vector<std::pair<int, int>> route;
    for (int c = 0; c < 25; ++c) route.emplace_back(left[c / 5] + 11, 37 + 10 * (c % 5));
    for (int c = 24; c >= 0; --c) route.emplace_back(left[c / 5] + 11, 37 + 10 * (c % 5));
    size_t next = 0;
    uint32_t since = 0;
    int checks = 0;
    testing::g_player = [&] {
        if (player.phase < 6) return player();
        uint32_t now = Ticks();
        if (now - since < 3) return;
        since = now;
        if (next < route.size()) {
            testing::MoveTo(route[next].first, route[next].second);
            ++next;
        } else if (checks == 0) {
            testing::MoveTo(122, 77);  // cell 9
            ++checks;
        } else if (checks == 1) {
            EXPECT_TRUE(run.Matches(kGolden + "board_hover.png"));
            testing::MoveTo(160, 150);  // off the cells
            ++checks;
        } else if (checks == 2) {
            EXPECT_TRUE(run.Matches(kGolden + "board.png"));
            ++checks;
            QuitRequested = 1;
        }
    };
    VestroMain({"VESTRO", "-g0"});
    testing::g_player = nullptr;
    EXPECT_EQ(checks, 3);
}

// The hub resumed after exhibit 4 and left again through cell 9: the state
// file it saves records cell 8 only when the exhibit ended completed (1);
// an exhibit left with 0 (ESC, or the exit vehicle) leaves the cell open.
TEST(HubRoad, TheMachineHallLeftWithZeroRecordsNothingForCellEight) {
    if (!fs::exists(testing::kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::DemoRun run("vestro_cell8");
    const fs::path file = run.user / "vestro.tmp";
    auto readFile = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Completion entry `cell`, little-endian after the 100 module-state entries.
    auto entry = [](const std::string& bytes, size_t cell) {
        uint32_t v = 0;
        for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<uint8_t>(bytes[400 + 4 * cell + i]);
        return static_cast<int32_t>(v);
    };
    ModuleTable[0] = HubEntry;
    Player first;
    testing::g_player = std::ref(first);
    ASSERT_EQ(VestroMain({"VESTRO", "-g0"}), 5);
    const std::string saved = readFile();
    ASSERT_EQ(saved.size(), kStateFileSize);
    struct Case {
        const char* exit;
        int32_t cell8;
    } cases[] = {{"-e0", 0}, {"-e1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        std::ofstream(file, std::ios::binary) << saved;
        Player again;
        again.phase = 4;
        testing::g_player = std::ref(again);
        EXPECT_EQ(VestroMain({"VESTRO", "-g0", "-r21", "-v4", c.exit}), 5);
        EXPECT_EQ(again.phase, 7);
        const std::string bytes = readFile();
        ASSERT_EQ(bytes.size(), kStateFileSize);
        EXPECT_EQ(entry(bytes, 8), c.cell8);
        EXPECT_EQ(entry(bytes, 9), 0);
    }
    testing::g_player = nullptr;
}

}  // namespace
}  // namespace exhibit
