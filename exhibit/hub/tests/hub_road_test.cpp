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
#include "exhibit/hub/state.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;
using testing::ClickAt;
using testing::g_keys;

const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/hub/tests/golden/";

struct Player {
    int phase = 0;
    uint32_t since = 0;
    std::vector<int> views;  // the views seen, in order
    int storyClicks = 0;
    uint32_t arrived = 0;  // when the view was entered
    int giving = -1;       // the item being fetched from the bag for her
    uint32_t hovered = 0;  // when the pointer came over it in the panel
    std::function<void(const char*)> shot;

    void operator()() {
        uint32_t now = Ticks();
        int view = ModuleState[kMsCurrentView];
        if (views.empty() || views.back() != view) {
            views.push_back(view);
            arrived = now;
        }
        // Every text the hub shows is read and closed with a press.
        if (DialogLevel() > 0) {
            if (now - since > 12) {
                AddButtons(0x0100);
                since = now;
            }
            return;
        }
        // In the item panel: the item wanted is pointed at, then taken.
        if (const std::vector<PanelEntry>* panel = OpenItemPanel()) {
            if (giving < 0 || ModuleState[kCarriedItem] == kHubItems + giving) {
                MoveCursor(160, 150);  // out of the panel, which closes it
                return;
            }
            for (const PanelEntry& e : *panel) {
                if (e.item != giving) continue;
                if (!hovered) {
                    MoveCursor(e.x, e.y - 10);
                    hovered = now;
                } else if (now - hovered > 3) {
                    if (giving == 1 && shot) shot("item_panel_road");
                    ClickAt(e.x, e.y - 10);
                    hovered = 0;
                }
            }
            return;
        }
        bool waitingForBag = giving >= 0 && ModuleState[kCarriedItem] == -1;
        // Away from the top edge, where the bag opens, between the presses.
        if (!waitingForBag) MoveCursor(160, 150);
        if (now - since < 8) return;
        int32_t progress = ModuleState[kHubProgress];
        bool hall = view == kHallView && HallFrames > 6;
        // The item from the bag (the pointer at the top edge opens it), then
        // a press on her.
        auto give = [&](int item) {
            if (ModuleState[kCarriedItem] == kHubItems + item) {
                ClickAt(220, 130);
                since = now;
                giving = -1;
                ++phase;
            } else if (ModuleState[kCarriedItem] == -1) {
                giving = item;
                MoveCursor(160, 0);
                since = now;
            }
        };
        switch (phase) {
        case 0:
            if (view == 3 || view == 8) {
                g_keys.push_back(0x011B);  // ESC skips the opening
                ++phase;
            }
            break;
        case 1:
            if (hall) give(1);
            break;
        case 2:
            if (hall && (progress & kGaveEntryItem)) give(17);
            break;
        case 3:
            if (hall && (progress & kGaveSecondItem)) give(0);
            break;
        case 4:
            if (view == 23 && now - since > 20) {
                AddButtons(0x0100);
                since = now;
                ++storyClicks;
            } else if (view == kHallView && (progress & kStoryDone) && now - arrived > 20) {
                ClickAt(160, 80);  // the doorway
                since = now;
                ++phase;
            }
            break;
        case 5:
            if (ModuleState[kMsCloseUpOpen] && ModuleState[kBoardGreeted]) {
                if (shot) shot("board");
                MoveCursor(122, 77);
                since = now;
                ++phase;
            }
            break;
        case 6:
            ClickAt(122, 77);  // cell 9: column 1, row 4
            since = now;
            ++phase;
            break;
        default: break;
        }
    }
};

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
