// The whole exhibit game through the launcher, headless on the demo data:
// the hub's road to cell 9, exhibit 5 played to its end, the hub again and
// cell 8, the machine hall played to its end, and the hub's game over with
// both exhibits done, through the closing screens. The modules' own road
// players play each run at every read of the mouse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/exhibit4/tests/hall_player.h"
#include "exhibit/exhibit5/tests/road_player.h"
#include "exhibit/hub/state.h"
#include "exhibit/hub/tests/hub_player.h"
#include "exhibit/hub/vestro.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"
#include "tools/datatool/testing.h"
#include "tools/vlaunch/vlaunch.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;

const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/tools/vlaunch/tests/golden/";

// Who plays the run that is on: chosen by the run's options.
struct Chain {
    roadhub::Player hub;       // the first hub run, to cell 9
    road5::Player five;        // exhibit 5
    roadhub::Player hubAgain;  // back from exhibit 5, to cell 8
    road4::Player hall;        // exhibit 4
    int run = -1;
    // The closing screens: reads of the mouse since the game ended, and the
    // screens shot so far.
    int closingReads = 0;
    std::vector<std::string> shots;

    Chain() {
        hubAgain.phase = 4;
        hubAgain.cellY = 67;  // cell 8: column 1, row 3
        hall.steps = road4::MainRoad(hall);
    }

    void start() {
        ++run;
        closingReads = 0;
        testing::g_keys.clear();
        road4::g_player = &hall;
    }

    void shot(const std::string& name) {
        shots.push_back(name);
        EXPECT_TRUE(host::testing::MatchesGolden(host::renderScreen(host::screen()), kGolden + name + ".png")) << name;
    }

    // The game over: the closing text, then the first exhibit picture, each
    // shot and left with ESC.
    void closing() {
        if (!QuitRequested) return;
        ++closingReads;
        if (closingReads == 20 && shots.empty()) {
            shot("closing_text");
            testing::g_keys.push_back(0x011B);
        } else if (shots.size() == 1 && LastKey == 0 && closingReads > 40) {
            shot("closing_picture");
            testing::g_keys.push_back(0x011B);
        }
    }

    void operator()() {
        // A road that stops somewhere ends the runs instead of hanging.
        if (host::nowMs() > 3'600'000) QuitRequested = 1;
        switch (run) {
        case 0: hub(); break;
        case 1: five(); break;
        case 2: hubAgain(); break;
        case 3: hall(); break;
        case 4: closing(); break;
        default: break;
        }
        // The players' keys are typed on the machine's keyboard.
        while (!testing::g_keys.empty() && dos::bios::storeKey(testing::g_keys.front())) testing::g_keys.pop_front();
    }
};

// A file the game made in `dir`, whatever the case of its name.
std::string ReadGameFile(const fs::path& dir, const std::string& lowerName) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != lowerName) continue;
        std::ifstream in(e.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return {};
}

TEST(VlaunchChain, HubFiveHubFourAndTheGameOver) {
    if (!fs::exists(testing::kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    const fs::path dir = fs::temp_directory_path() / ("vlaunch_chain_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    std::ofstream(dir / "user" / "VESTRO.CFG") << "-sSBPRO -p220 -i7 -d1 -m1 -w1";

    host::Options options;
    options.headless = true;
    options.dataDir = testing::kDemo;
    options.userDir = (dir / "user").string();
    options.audioOut = (dir / "out.wav").string();
    host::startHeadlessForTest(options);
    Chain chain;
    dos::registerProgram("VESTRO", [&](const std::vector<std::string>& args) {
        chain.start();
        return RunVestro(args);
    });
    SetMouseReadWatcher(std::ref(chain));
    int code = 0;
    std::string log;
    {
        dos::Machine machine(dos::configFromSession("VLAUNCH"));
        ASSERT_EQ(machine.start(), "");
        ::testing::internal::CaptureStdout();
        code = dos::runOnMachine(machine, vlaunch::VlaunchMain, {});
        log = ::testing::internal::GetCapturedStdout();
    }
    SetMouseReadWatcher(nullptr);
    road4::g_player = nullptr;
    host::endSessionForTest();

    EXPECT_EQ(log,
              "-g0 -> 5\n-g5 -> 1\n-g0 -r21 -v5 -e1 -> 4\n-g4 -> 1\n-g0 -r21 -v4 -e1 -> 255\n");
    EXPECT_EQ(code, 255);
    EXPECT_EQ(chain.hub.phase, 7);
    EXPECT_EQ(chain.five.step, 29);
    EXPECT_EQ(chain.hall.step, chain.hall.steps.size());
    EXPECT_EQ(chain.shots, (std::vector<std::string>{"closing_text", "closing_picture"}));
    // The state file: exhibit 5 (entry 9) done, as the hub saved it for exhibit 4.
    std::string state = ReadGameFile(dir / "user", "vestro.tmp");
    ASSERT_EQ(state.size(), kStateFileSize);
    EXPECT_EQ(state.substr(400 + 4 * 9, 4), std::string("\x01\0\0\0", 4));
    // Heard: the songs and the effects of the runs.
    EXPECT_GT(classics::testing::waveLoudness(dir / "out.wav"), 50.0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace exhibit
