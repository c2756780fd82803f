// The launcher's chain of runs: which run follows which exit, and the chain
// played headless on the demo data (VESTRO started through exec).
#include "tools/vlaunch/vlaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/datatool/testing.h"

namespace vlaunch {
namespace {

namespace fs = std::filesystem;
using Options = std::vector<std::string>;

// The same code means different things after different runs: 5 from the hub starts exhibit 5, but
// from exhibit 4 it ends the chain; 1 brings the hub back after an exhibit but ends the chain
// after the hub. An empty list stands for the end.
TEST(Vlaunch, EachExitStartsTheNextRunOrEndsTheChain) {
    struct Case {
        Options options;
        int code;
        Options next;
    } cases[] = {
        {{"-g0"}, 5, {"-g5"}},
        {{"-g0"}, 4, {"-g4"}},
        {{"-g5"}, 1, {"-g0", "-r21", "-v5", "-e1"}},
        {{"-g4"}, 0, {"-g0", "-r21", "-v4", "-e0"}},
        {{"-g0", "-r21", "-v5", "-e1"}, 4, {"-g4"}},
        {{"-g0", "-r21", "-v4", "-e1"}, 255, {}},
        {{"-g0"}, 0, {}},
        {{"-g0"}, 1, {}},
        {{"-g5"}, 128, {}},
        {{"-g4"}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + std::to_string(c.code));
        EXPECT_EQ(NextRun(c.options, c.code), c.next);
    }
}

// Plays the built launcher as a separate process with scripted keys, and is skipped where the demo
// data has not been built.
TEST(Vlaunch, TheHubQuitEndsTheChainWithItsCode) {
    const std::string data = std::string(CLASSICS_BINARY_DIR) + "/data/vestro";
    if (!fs::exists(data + "/vestro.NDX")) GTEST_SKIP() << "demo data not built";
    const fs::path dir = fs::temp_directory_path() / ("vlaunch_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    // The command changes into this directory first, so the script and the user directory are
    // given by relative names. The waits add up to 15.5 seconds, within the 30000 of --run-ms.
    std::ofstream(dir / "run.script") << "wait 4000\nkey Esc\nwait 5000\nclick 160 120\nwait 1000\nkey Esc\nwait 1000\n"
                                         "key Space\nwait 2000\nkey Esc\nwait 1500\nkey Esc\nwait 1000\n";
    const auto r = classics::testing::runCommand("cd " + dir.string() + " && " +
                                                 classics::testing::builtProgram("vlaunch") + " --headless --data " +
                                                 data + " --user user --script run.script --run-ms 30000 2>&1");
    EXPECT_EQ(r.status, 255) << r.output;
    // Only the first hub run has -g0 as its whole option list, so this line shows that no exhibit
    // was played before the end.
    EXPECT_NE(r.output.find("-g0 -> 255"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vlaunch
