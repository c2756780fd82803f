// The machine hall run as a user runs it: VESTRO -g4 headless on the demo
// data with a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/datatool/testing.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(CLASSICS_BINARY_DIR) + "/data/vestro";

struct HallRun {
    fs::path dir;
    explicit HallRun(const std::string& name) {
        dir = fs::temp_directory_path() / ("vestro_hall_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
    }
    ~HallRun() { fs::remove_all(dir); }
    int operator()(const std::string& script, int runMs, const std::string& options = "") const {
        std::ofstream(dir / "run.script") << script;
        return classics::testing::runCommand("cd " + dir.string() + " && " + classics::testing::builtProgram("vestro") +
                                             " --headless --data " + kData + " --user user --script run.script --run-ms " +
                                             std::to_string(runMs) + " " + options + " -g4 2>&1")
            .status;
    }
};

// The introduction's two texts and the first visit's, each closed with a press.
const std::string kPastTheTexts = "wait 2000\nclick 160 100\nwait 1000\nclick 160 100\nwait 1000\nclick 160 100\n"
                                  "wait 1000\nclick 160 100\nwait 1500\n";

TEST(HallRun, EscAnsweredYesLeavesWithNothingDone) {
    if (!fs::exists(kData + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    HallRun run("esc_yes");
    EXPECT_EQ(run(kPastTheTexts + "key Esc\nwait 1500\nkey Enter\nwait 1000\n", 20000), 0);
}

TEST(HallRun, EscAnsweredNoKeepsTheHall) {
    if (!fs::exists(kData + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    HallRun run("esc_no");
    // ESC closes the question as No; the hall goes on until ESC and Yes.
    EXPECT_EQ(run(kPastTheTexts + "key Esc\nwait 1500\nkey Esc\nwait 3000\nshot still.png\nkey Esc\nwait 1500\n"
                                  "key Enter\nwait 1000\n",
                  20000),
              0);
    EXPECT_TRUE(fs::exists(run.dir / "still.png"));
}

// The hall's song, and the guide's steps through the door: heard with the
// demo configuration, silent with music and effects off.
TEST(HallRun, TheHallIsHeard) {
    if (!fs::exists(kData + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "music and effects on" : "both off");
        HallRun run(on ? "sound_on" : "sound_off");
        std::ofstream(run.dir / "user" / "VESTRO.CFG") << (on ? "-sSBPRO -p220 -i7 -d1 -m1 -w1" : "-sSBPRO -p220 -i7 -d1 -m0 -w0");
        EXPECT_EQ(run(kPastTheTexts + "click 310 170\nwait 2000\n", 8000, "--audio-out out.wav"), 124);
        double rms = classics::testing::waveLoudness(run.dir / "out.wav");
        if (on) EXPECT_GT(rms, 50.0);
        else EXPECT_EQ(rms, 0.0);
    }
}

}  // namespace
