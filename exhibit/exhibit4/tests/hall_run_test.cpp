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
    int operator()(const std::string& script, int runMs) const {
        std::ofstream(dir / "run.script") << script;
        return classics::testing::runCommand("cd " + dir.string() + " && " + classics::testing::builtProgram("vestro") +
                                             " --headless --data " + kData + " --user user --script run.script --run-ms " +
                                             std::to_string(runMs) + " -g4 2>&1")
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
    // The second button is No: the run goes on until the script's time is up.
    EXPECT_EQ(run(kPastTheTexts + "key Esc\nwait 1500\nkey Esc\nwait 1000\n", 12000), 124);
}

}  // namespace
