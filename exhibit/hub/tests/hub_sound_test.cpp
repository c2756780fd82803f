// The hub's sound on each driver of VESTRO.CFG, measured in the headless
// run's --audio-out: the songs play on every card, the effects (the guide's
// footsteps in the title) on the cards with a sample channel, and nothing
// sounds without a driver or with music and effects switched off; exhibit
// 5's first room likewise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/datatool/testing.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(CLASSICS_BINARY_DIR) + "/data/vestro";

TEST(HubSound, EachDriverPlaysAndNoDriverIsSilent) {
    if (!fs::exists(kData + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    struct Case {
        const char* config;
        bool heard;
    } cases[] = {
        {"-sADLIB -m1 -w1", true},
        {"-sSBL -p220 -i7 -d1 -m1 -w0", true},
        {"-sSBPRO -p220 -i7 -d1 -m1 -w0", true},
        {"-sSPEAKER -m1 -w0", true},
        {"-sSBL -p220 -i7 -d1 -m0 -w1", true},
        {"-sSBPRO -p220 -i7 -d1 -m0 -w1", true},
        {"-sSPEAKER -m0 -w1", true},
        {"-sNODRV -m1 -w1", false},
        {"-sSBPRO -p220 -i7 -d1 -m0 -w0", false},
        {"-sADLIB -m0 -w0", false},
    };
    const fs::path dir = fs::temp_directory_path() / ("vestro_sound_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
        std::ofstream(dir / "user" / "VESTRO.CFG") << c.config;
        const auto r = classics::testing::runCommand("cd " + dir.string() + " && " +
                                                     classics::testing::builtProgram("vestro") + " --headless --data " +
                                                     kData + " --user user --run-ms 4000 --audio-out out.wav -g0 2>&1");
        EXPECT_EQ(r.status, 124) << r.output;
        double rms = classics::testing::waveLoudness(dir / "out.wav");
        if (c.heard) EXPECT_GT(rms, 50.0);
        else EXPECT_EQ(rms, 0.0);
    }
    fs::remove_all(dir);
}


// Exhibit 5 (a run of its own, as the launcher starts it): the keepers of
// the first room and the module's song are heard; without a driver nothing.
TEST(ExhibitFiveSound, TheFirstRoomIsHeardOnTheCardAndSilentWithoutOne) {
    if (!fs::exists(kData + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    const fs::path dir = fs::temp_directory_path() / ("vestro_five_sound_" + std::to_string(getpid()));
    for (const char* config : {"-sSBPRO -p220 -i7 -d1 -m0 -w1", "-sSBPRO -p220 -i7 -d1 -m1 -w1", "-sNODRV -m1 -w1"}) {
        SCOPED_TRACE(config);
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
        std::ofstream(dir / "user" / "VESTRO.CFG") << config;
        std::ofstream(dir / "run.script") << "wait 3000\nclick 206 100\nwait 2000\n";
        const auto r = classics::testing::runCommand("cd " + dir.string() + " && " +
                                                     classics::testing::builtProgram("vestro") + " --headless --data " +
                                                     kData + " --user user --script run.script --run-ms 5000 "
                                                     "--audio-out out.wav -g5 2>&1");
        EXPECT_EQ(r.status, 124) << r.output;
        double rms = classics::testing::waveLoudness(dir / "out.wav");
        if (std::string(config).find("NODRV") == std::string::npos) EXPECT_GT(rms, 50.0);
        else EXPECT_EQ(rms, 0.0);
    }
    fs::remove_all(dir);
}

}  // namespace
