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
#include <memory>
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
#include "exhibit/exhibit4/tests/hall_player.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;
using namespace road4;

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

// Runs VESTRO -g4 on the demo data with `player` at the mouse; the exit code.
int PlayHall(Player& player) {
    testing::MemoryRig memory(0x8000, 0);
    dos::Vga vga;
    host::Screen screen;
    vga.setScreen(&screen);
    BindVga(&vga);
    dos::Mouse mouse(true);
    mouse.setFollowHost(true);  // as the program sets its driver up
    testing::g_hand = testing::Hand{};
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

TEST(HallRoad, AllFourMachinesRunTogether) {
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    Player player;
    player.steps = MainRoad(player);
    int code = PlayHall(player);
    EXPECT_EQ(code, 1) << Trace(player);
    EXPECT_EQ(player.step, player.steps.size()) << Trace(player);
    EXPECT_EQ(ModuleResult, 1);
}

// The ball rolls from the machine hall to the Rope Hall while the player
// walks back; however long the player stays in each hall on the way, it
// comes to rest wholly in sight (its middle 8 pixels or more inside the
// view's picture, x 24 to 296), where the rope can reach it.
TEST(HallRoad, TheBallRestsInSightHoweverLongThePlayerLingers) {
    if (!fs::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    for (int linger : {0, 10, 30, 80}) {
        SCOPED_TRACE(linger);
        Player player;
        std::vector<Step> road = MainRoad(player);
        std::vector<Step> steps;
        bool dropped = false;
        for (Step& step : road) {
            const std::string what = step.what;
            if (dropped && what.rfind("to view", 0) == 0) {
                auto waited = std::make_shared<int>(0);
                steps.push_back({"linger", [waited, linger] { return ++*waited > linger; }});
            }
            dropped = dropped || what == "on the floor";
            steps.push_back(std::move(step));
            if (what == "the ball comes and stops") break;
        }
        int restX = -1;
        steps.push_back({"where it rests", [&restX] {
                             restX = Ball()->x >> 16;
                             QuitRequested = 1;
                             return true;
                         }});
        player.steps = std::move(steps);
        PlayHall(player);
        EXPECT_EQ(player.step, player.steps.size()) << Trace(player);
        EXPECT_GE(restX, 32);
        EXPECT_LE(restX, 288);
    }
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
