// The machine hall's main road in process on the demo data: the crate's
// float, the Light Hall's lamps and spark plugs, the magnet in the dock, the
// cart's power cut, the float drifting to its dock, the bucket hung in the
// beam, the wheel run into its dock, the ball rolled to the Rope Hall, tied
// and swung; all four machines running for 24 frames end the run with 1. A
// driver called at every read of the mouse plays the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <sstream>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "exhibit/exhibit4/exhibit4.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";
const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/exhibit4/tests/golden/";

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

int32_t ms(int i) { return ModuleState[static_cast<size_t>(i)]; }

// One step of the road: what to do, and when it is done.
struct Step {
    const char* what;
    std::function<bool()> act;  // true: done, go on to the next step
};

struct Player {
    std::vector<Step> steps;
    size_t step = 0;
    uint32_t since = 0, ticks = 0;
    int pressed = 0;  // presses made in this step
    std::vector<int> views;
    std::vector<std::string> log;
    std::function<void(const char*)> shot;
    std::function<void()> watch;  // called at every read of the mouse outside texts and the bag

    void operator()() {
        ticks = Ticks();
        // A road that cannot go on ends the run (about 15 minutes of play).
        if (ticks > 16000 && !QuitRequested) {
            std::printf("gave up at tick %u\n", ticks);
            QuitRequested = 1;
        }
        int view = ms(kMsCurrentView);
        if (views.empty() || views.back() != view) views.push_back(view);
        // Every text is read and closed with a press.
        if (DialogLevel() > 0) {
            if (ticks - since > 6) {
                AddButtons(0x0100);
                since = ticks;
            }
            return;
        }
        if (const std::vector<PanelEntry>* panel = OpenItemPanel()) {
            panelStep(*panel);
            return;
        }
        if (watch) watch();
        if (step >= steps.size() || ticks - since < 4) return;
        if (steps[step].act()) {
            log.emplace_back(steps[step].what);
            ++step;
            pressed = 0;
        }
        since = ticks;
    }

    // ---- in the bag ----
    int wanted = -1;  // the item to take out of the bag
    uint16_t press = 0x0100;  // how: a press, or 1100 hex a double-click
    uint32_t hovered = 0;
    void panelStep(const std::vector<PanelEntry>& panel) {
        if (wanted < 0 || ms(kCarriedItem) != -1) {
            MoveCursor(160, 150);  // out of the panel, which closes it
            wanted = -1;
            return;
        }
        for (const PanelEntry& e : panel) {
            if (e.item != wanted) continue;
            if (!hovered) {
                MoveCursor(e.x, e.y - 10);
                hovered = ticks;
            } else if (ticks - hovered > 3) {
                MoveCursor(e.x, e.y - 10);
                AddButtons(press);
                hovered = 0;
                // The hook may keep the pointer: the panel closes all the same.
                if (press != 0x0100) wanted = -1;
            }
        }
    }
};

// ---- the player's moves ----

Player* g_player = nullptr;

// A press at (x, y) once the pointer has rested there a moment (so the
// pointer's shape is the one the place offers).
bool PressAt(int x, int y) {
    Player& p = *g_player;
    if (p.pressed == 0) {
        MoveCursor(x, y);
        p.pressed = 1;
        return false;
    }
    MoveCursor(x, y);
    AddButtons(0x0100);
    return true;
}

// An item taken out of the bag: the pointer at the top edge opens it.
bool Take(int itemEntry, int item = -1, uint16_t press = 0x0100) {
    Player& p = *g_player;
    if (ms(kCarriedItem) == itemEntry) return true;
    p.wanted = item >= 0 ? item : itemEntry - kHallItems;
    p.press = press;
    MoveCursor(160, 0);
    return false;
}

// The carried thing put back with the right button.
bool PutBack() {
    if (ms(kCarriedItem) == -1) return true;
    MoveCursor(160, 100);
    AddButtons(0x0200);
    return false;
}

// Through the door on that side, with a double-click, into `view`.
bool Door(bool right, int view) {
    if (ms(kMsCurrentView) == view) return true;
    Player& p = *g_player;
    if (p.pressed == 0) {
        MoveCursor(right ? 310 : 8, 170);
        p.pressed = 1;
    } else if (p.pressed == 1) {
        AddButtons(0x1100);
        p.pressed = 2;
    }
    return false;
}

// Runs VESTRO -g4 on the demo data with `player` at the mouse; the exit code.
int PlayHall(Player& player) {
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
    StartGameRoutines();
    ModuleTable[4] = ExhibitFourEntry;
    g_player = &player;
    player.shot = [&](const char* name) {
        vga.present();
        std::vector<uint8_t> rgb;
        for (uint8_t p : screen.pixels) {
            const host::Rgb& c = screen.palette[p];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
        EXPECT_TRUE(host::testing::MatchesGolden(host::Image{320, 200, rgb}, kGolden + name + ".png")) << name;
    };
    g_driver = std::ref(player);
    int code = VestroMain({"VESTRO", "-g4"});
    g_driver = nullptr;
    g_player = nullptr;
    ModuleTable[4] = nullptr;
    SetFileOpener(nullptr);
    BindInputDevices(InputDevices{});
    BindVga(nullptr);
    return code;
}

// What the player did, and the state where the road stopped.
std::string Trace(const Player& player) {
    std::ostringstream trace;
    for (const std::string& s : player.log) trace << s << "; ";
    trace << "stopped at " << (player.step < player.steps.size() ? player.steps[player.step].what : "the end")
          << " tasks " << ms(kTaskBits) << " power " << ms(kPowerBits) << " lit " << ms(kLitBits) << " blocked "
          << ms(kBlockedBits) << " carried " << ms(kCarriedItem) << " views";
    for (int v : player.views) trace << " " << v;
    return trace.str();
}

Step ShotStep(Player& player, const char* name) {
    return Step{name, [&player, name] {
                    player.shot(name);
                    return true;
                }};
}

TEST(HallRoad, AllFourMachinesRunTogether) {
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    Player player;
    auto shotStep = [&](const char* name) { return ShotStep(player, name); };
    auto bit = [](int entry, int b) { return (ms(entry) >> b) & 1; };
    uint32_t mark = 0;
    player.steps = {
        {"the hall is shown", [] { return ms(kMsPreviousView) == 1 && ms(kLitBits) == 9; }},
        shotStep("hall_view1"),
        {"item 6 by a press: its first end", [] { return Take(kCarryItem7, 6); }},
        {"put back", [] { return PutBack(); }},
        {"item 6 by a double-click: its second end", [] { return Take(kCarryItem8, 6, 0x1100); }},
        {"put back again", [] { return PutBack(); }},
        {"to view 2", [] { return Door(true, 2); }},
        {"the crate", [] { return PressAt(128, 112); }},
        {"the float found", [] { return ms(kPickupState) == 2 && ms(kCarryItem8) == 1; }},
        {"to view 3", [] { return Door(true, 3); }},
        {"switch 1 on", [] { return PressAt(37, 64); }},
        {"switch 2 on", [&] { return bit(kPowerBits, 1) && PressAt(283, 64); }},
        {"both lamps lit", [&] { return (ms(kLitBits) & 6) == 6; }},
        shotStep("hall_view3_lit"),
        {"spark plug 1", [] { return PressAt(85, 110); }},
        {"spark plug 2", [&] { return bit(kFoundBits, 1) && PressAt(245, 110); }},
        {"circuits 1 and 2 free", [] { return (ms(kBlockedBits) & 6) == 0; }},
        {"to view 2", [] { return Door(false, 2); }},
        {"the magnet", [] { return Take(kCarryItem10); }},
        {"into the dock", [] { return PressAt(290, 110); }},
        {"the magnet used", [] { return ms(kCarryItem10) == 0; }},
        {"to view 3", [] { return Door(true, 3); }},
        {"to view 4", [] { return Door(true, 4); }},
        {"the ticket", [] { return Take(kHallItems + 4); }},
        {"on the cart", [] { return PressAt(180, 110); }},
        {"the guide aboard", [] { return ms(kMsGuideBoosted) == 1 && ms(kMsDoorsOff) == 1; }},
        {"the cart's power off", [] { return PressAt(107, 58); }},
        {"the cart's line free", [&] { return !bit(kBlockedBits, 3) && ms(kMsGuideBoosted) == 0; }},
        {"the power on again", [] { return PressAt(107, 40); }},
        {"the float", [] { return Take(kCarryItem8); }},
        {"on its stand", [] { return PressAt(120, 118); }},
        {"switch 4 on", [] { return PressAt(283, 64); }},
        {"the bucket", [] { return PressAt(270, 118); }},
        {"hung on the rail", [] { return ms(kCarriedItem) == kCarryBucket && PressAt(150, 50); }},
        {"selector B to 2", [] { return ms(kCarriedItem) == -1 && PressAt(64, 60); }},
        {"the wheel turned", [&] { return ++mark > 12; }},
        {"selector A to 3", [] { return PressAt(78, 42); }},
        {"float, bucket and wheel", [] { return (ms(kTaskBits) & 14) == 14; }},
        shotStep("hall_view4_running"),
        {"to view 3", [] { return Door(false, 3); }},
        {"to view 2", [] { return Door(false, 2); }},
        {"to view 1", [] { return Door(false, 1); }},
        {"switch 0 off", [] { return PressAt(37, 82); }},
        {"to view 2", [] { return Door(true, 2); }},
        {"to view 3", [] { return Door(true, 3); }},
        {"to view 4", [] { return Door(true, 4); }},
        {"the ball", [] { return Take(kCarryItem5); }},
        {"on the floor", [] { return PressAt(200, 100); }},
        {"to view 3", [] { return Door(false, 3); }},
        {"to view 2", [] { return Door(false, 2); }},
        {"to view 1", [] { return Door(false, 1); }},
        {"the ball comes and stops", [&] {
             const Actor* ball = nullptr;
             for (const Actor& a : Actors)
                 if (a.kind == 11) ball = &a;
             return ball && (ball->x >> 16) < 310 && (ball->x >> 16) > 120 && ball->sequence == 11;
         }},
        {"the rope's end", [] { return PressAt(114, 20); }},
        {"tied to the ball", [] {
             const Actor* ball = nullptr;
             for (const Actor& a : Actors)
                 if (a.kind == 11) ball = &a;
             return ms(kCarriedItem) == kCarryRope && PressAt(ball->x >> 16, (ball->y >> 16) - 6);
         }},
        {"switch 0 on", [] { return ms(kCarriedItem) == -1 && PressAt(37, 64); }},
        {"all four", [] { return (ms(kTaskBits) & 15) == 15; }},
        shotStep("hall_view1_swinging"),
    };
    int code = PlayHall(player);
    EXPECT_EQ(code, 1) << Trace(player);
    EXPECT_EQ(player.step, player.steps.size()) << Trace(player);
    EXPECT_EQ(ModuleResult, 1);
}

// The tracker reads the mouse once a frame: at each read the lamps as the
// frames before left them.
TEST(HallRoad, LampsZeroAndThreeLightOneFrameAfterTheFirst) {
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    Player player;
    std::vector<int32_t> lit;
    player.watch = [&] {
        lit.push_back(ms(kLitBits));
        if (lit.size() >= 5) QuitRequested = 1;
    };
    EXPECT_EQ(PlayHall(player), 0);
    EXPECT_EQ(lit, (std::vector<int32_t>{0, 0, 9, 9, 9}));
}

TEST(HallRoad, TheCartTakesTheGuideOutWithNothingDone) {
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    Player player;
    player.steps = {
        {"the hall is shown", [] { return ms(kMsPreviousView) == 1 && ms(kLitBits) == 9; }},
        {"to view 2", [] { return Door(true, 2); }},
        {"to view 3", [] { return Door(true, 3); }},
        {"to view 4", [] { return Door(true, 4); }},
        {"the ticket", [] { return Take(kHallItems + 4); }},
        {"on the cart", [] { return PressAt(180, 110); }},
        {"the guide aboard", [] { return ms(kMsGuideBoosted) == 1 && ms(kMsDoorsOff) == 1; }},
    };
    EXPECT_EQ(PlayHall(player), 0) << Trace(player);
    EXPECT_EQ(player.step, player.steps.size()) << Trace(player);
    EXPECT_EQ(ModuleResult, 0);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(ms(kTaskBits), 0);
}

}  // namespace
}  // namespace exhibit
