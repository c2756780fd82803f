// An in-process run of the game on the demo data: a DOS machine, the VGA
// and its screen, the mouse, the keys a player pushes, the demo directory as
// the archive's files and a user directory of its own. A player called at
// every look for input drives the run.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/routines.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"

namespace exhibit::testing {

inline const std::string kDemo = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";

inline std::deque<uint16_t> g_keys;
inline std::function<void()> g_player;
inline void (*g_tick)() = nullptr;
inline bool demoKeyWaiting() {
    if (std::function<void()> player = g_player) player();
    return !g_keys.empty();
}
inline uint16_t demoReadKey() {
    uint16_t k = g_keys.front();
    g_keys.pop_front();
    return k;
}

// The player's hand on the mouse as a window reports it: absolute moves in
// screen pixels and button changes, fed to the mouse driver the game reads
// and delivered one by one (each reaches the game's handler, as at the
// machine's entry points). The game sees only what the driver makes of them.
struct Hand {
    int x = 160, y = 100;
};
inline Hand g_hand;

inline void MoveTo(int x, int y) {
    g_hand.x = x;
    g_hand.y = y;
    if (dos::Mouse* mouse = BoundMouse()) {
        mouse->hostMove(x, y);
        mouse->deliver();
    }
}

// A press and release where the pointer is (button 1 left, 2 right): the
// window's pointer is where the game last put it, if it moved it.
inline void Click(int button = 1) {
    dos::Mouse* mouse = BoundMouse();
    if (!mouse) return;
    for (bool down : {true, false}) {
        mouse->hostButton(button, down);
        mouse->deliver();
    }
}

inline void ClickAt(int x, int y) {
    MoveTo(x, y);
    Click();
}

// Two clicks at once: the second press is a double press.
inline void DoubleClickAt(int x, int y) {
    ClickAt(x, y);
    Click();
}

// Where the item bag shows slot p of a panel of `rows` rows: its picture's
// middle, 10 pixels above the point the picture stands on. The panel is
// centred across the screen from its top edge, 5 slots a row 32 pixels
// apart, rows 33 pixels apart.
inline std::pair<int, int> BagSlot(int p) { return {96 + (p % 5) * 32, (p / 5 + 1) * 33 - 10}; }
// The slot the bag shows an item in: the bag packs the items found in their
// order (module-state flags from `firstIndex`, as the player sees them).
inline int BagRank(int firstIndex, int item) {
    int p = 0;
    for (int j = 0; j < item; ++j) p += ModuleState[static_cast<size_t>(firstIndex + j)] != 0;
    return p;
}

struct DemoRun {
    std::filesystem::path user;
    MemoryRig memory{0x8000, 0};
    dos::Vga vga;
    host::Screen screen;
    dos::Mouse mouse{true};
    bool clockMoves_ = false;

    // With `clockMoves` every timer tick the game waits for moves the machine's
    // clock on by a tick (54.9 ms), so what it times in seconds comes due.
    explicit DemoRun(const std::string& name, bool clockMoves = false)
        : user(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        vga.setScreen(&screen);
        // As the program sets its driver up: in a window the drawn pointer
        // and the host's are one.
        mouse.setFollowHost(true);
        g_hand = Hand{};
        BindVga(&vga);
        InputDevices d;
        d.mouse = &mouse;
        d.keyWaiting = demoKeyWaiting;
        d.readKey = demoReadKey;
        if (clockMoves) {
            host::startHeadlessForTest(host::Options{});
            d.hookTick = [](void (*handler)()) { g_tick = handler; };
            d.unhookTick = [] { g_tick = nullptr; };
            d.waitTick = [] {
                host::waitUntil(host::nowUs() + 54925);
                if (g_tick) g_tick();
            };
        }
        clockMoves_ = clockMoves;
        BindInputDevices(d);
        g_keys.clear();
        SetFileOpener([](const std::string& file) -> std::unique_ptr<ByteFile> { return HostFile::open(kDemo + file); });
        SetGameFiles(GameFiles{[this](const std::string& file) -> std::optional<std::string> {
                                   std::ifstream in(user / file, std::ios::binary);
                                   if (!in) return std::nullopt;
                                   return std::string(std::istreambuf_iterator<char>(in), {});
                               },
                               [this](const std::string& file, const std::string& bytes) {
                                   std::ofstream(user / file, std::ios::binary) << bytes;
                                   return true;
                               }});
        StartGameRoutines();
    }
    ~DemoRun() {
        g_player = nullptr;
        ModuleTable.fill(nullptr);
        SetGameFiles(GameFiles{});
        SetFileOpener(nullptr);
        BindInputDevices(InputDevices{});
        BindVga(nullptr);
        if (clockMoves_) host::endSessionForTest();
        std::filesystem::remove_all(user);
    }
    // The screen as shown against a stored picture.
    bool Matches(const std::string& golden) {
        vga.present();
        std::vector<uint8_t> rgb;
        for (uint8_t p : screen.pixels) {
            const host::Rgb& c = screen.palette[p];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
        return host::testing::MatchesGolden(host::Image{320, 200, rgb}, golden);
    }
};

}  // namespace exhibit::testing
