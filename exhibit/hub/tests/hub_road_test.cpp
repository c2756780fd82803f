// The hub's main road in process on the demo data: the opening skipped, the
// receptionist given items 1, 17 and 0, her story, the board opened from the
// doorway and the press on cell 9 that saves the state file and ends the run
// with 5. A driver called at every read of the mouse plays the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/hub/hub.h"
#include "exhibit/hub/state.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";
const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/hub/tests/golden/";

std::deque<uint16_t> g_keys;
std::function<void()> g_driver;
bool keyWaiting() {
    if (std::function<void()> driver = g_driver) driver();
    return !g_keys.empty();
}
uint16_t readKey() {
    uint16_t k = g_keys.front();
    g_keys.pop_front();
    return k;
}

void ClickAt(int x, int y) {
    MoveCursor(x, y);
    AddButtons(0x0100);
}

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
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    const fs::path user = fs::temp_directory_path() / ("vestro_road_" + std::to_string(getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    testing::MemoryRig memory(0x8000, 0);
    dos::Vga vga;
    host::Screen screen;
    vga.setScreen(&screen);
    BindVga(&vga);
    dos::Mouse mouse(true);
    InputDevices d;
    d.mouse = &mouse;
    d.keyWaiting = keyWaiting;
    d.readKey = readKey;
    BindInputDevices(d);
    SetFileOpener([](const std::string& name) -> std::unique_ptr<ByteFile> { return HostFile::open(kDemo + name); });
    auto file = [&](const std::string& name) { return (user / name).string(); };
    SetGameFiles(GameFiles{[&](const std::string& name) -> std::optional<std::string> {
                               std::ifstream in(file(name), std::ios::binary);
                               if (!in) return std::nullopt;
                               return std::string(std::istreambuf_iterator<char>(in), {});
                           },
                           [&](const std::string& name, const std::string& bytes) {
                               std::ofstream(file(name), std::ios::binary) << bytes;
                               return true;
                           }});
    StartGameRoutines();
    ModuleTable[0] = HubEntry;
    Player player;
    std::vector<std::string> shots;
    player.shot = [&](const char* name) {
        vga.present();
        std::vector<uint8_t> rgb;
        for (uint8_t p : screen.pixels) {
            const host::Rgb& c = screen.palette[p];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
        EXPECT_TRUE(host::testing::MatchesGolden(host::Image{320, 200, rgb}, kGolden + name + ".png")) << name;
        shots.emplace_back(name);
    };
    g_driver = std::ref(player);
    EXPECT_EQ(VestroMain({"VESTRO", "-g0"}), 5);
    g_driver = nullptr;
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

    ModuleTable[0] = nullptr;
    SetGameFiles(GameFiles{});
    SetFileOpener(nullptr);
    BindInputDevices(InputDevices{});
    BindVga(nullptr);
    fs::remove_all(user);
}

}  // namespace
}  // namespace exhibit
