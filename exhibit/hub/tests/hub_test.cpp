// The hub end to end on the demo data, headless: the opening skipped into
// the hall, the quit question and the closing screens, a resume after both
// exhibits, and state files that must not keep the hall from opening.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host.h"
#include "platform/host/testing/golden.h"
#include "tools/datatool/testing.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(CLASSICS_BINARY_DIR) + "/data/vestro";
const std::string kGolden = std::string(CLASSICS_SOURCE_DIR) + "/exhibit/hub/tests/golden/";

struct HubRun {
    fs::path dir;
    explicit HubRun(const std::string& name) {
        dir = fs::temp_directory_path() / ("vestro_hub_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
    }
    ~HubRun() { fs::remove_all(dir); }
    // Runs VESTRO with the script; gives the exit code.
    int operator()(const std::string& script, const std::string& args, int runMs) const {
        std::ofstream(dir / "run.script") << script;
        const auto r = classics::testing::runCommand(
            "cd " + dir.string() + " && " + classics::testing::builtProgram("vestro") + " --headless --data " + kData +
            " --user user --script run.script --run-ms " + std::to_string(runMs) + " " + args + " 2>&1");
        return r.status;
    }
    ::testing::AssertionResult shot(const std::string& name) const {
        host::Image image;
        if (!host::readPng((dir / (name + ".png")).string(), image))
            return ::testing::AssertionFailure() << "no shot " << name;
        return host::testing::MatchesGolden(image, kGolden + name + ".png");
    }
    void writeState(const std::string& bytes) const {
        std::ofstream(dir / "user" / "vestro.tmp", std::ios::binary) << bytes;
    }
};

// A state file of the 100 module-state entries and the 25 completion entries.
std::string StateFile(const std::array<int32_t, 100>& state, const std::array<int32_t, 25>& done) {
    std::string out;
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    for (int32_t v : state) put(v);
    for (int32_t v : done) put(v);
    return out;
}

bool DemoBuilt() { return fs::exists(kData + "/vestro.NDX"); }

TEST(Hub, OpeningSkippedToTheHallThenQuitThroughTheClosingScreens) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    HubRun run("quit");
    // ESC in the opening goes to the hall, where the receptionist greets;
    // ESC there asks text 100, whose first answer ends the visit.
    const std::string script =
        "wait 3000\nshot title\n"
        "wait 1000\nkey Esc\nwait 5000\nshot greeting\n"
        "click 160 120\nwait 1000\nshot hall\n"
        "key Esc\nwait 1000\nshot question\n"
        "key Space\nwait 2000\nshot closing\n"
        "key Esc\nwait 1500\nkey Esc\nwait 1000\n";
    std::string s = script;
    for (const char* name : {"title", "greeting", "hall", "question", "closing"}) {
        const std::string from = std::string("shot ") + name + "\n";
        s.replace(s.find(from), from.size(), from.substr(0, from.size() - 1) + ".png\n");
    }
    EXPECT_EQ(run(s, "-g0", 30000), 255);
    for (const char* name : {"title", "greeting", "hall", "question", "closing"}) EXPECT_TRUE(run.shot(name)) << name;
    EXPECT_TRUE(fs::is_empty(run.dir / "user")) << "the hub saves only for an exhibit";
}

TEST(Hub, BothExhibitsDoneEndsTheGameAtTheHall) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    HubRun run("over");
    std::array<int32_t, 100> state{};
    state[2] = 21;
    std::array<int32_t, 25> done{};
    done[9] = 1;
    run.writeState(StateFile(state, done));
    // Exhibit 4 completed: entry 8 joins 9, and the closing screens follow.
    EXPECT_EQ(run("wait 4000\nkey Esc\nwait 1500\nkey Esc\nwait 1000\n", "-g0 -r21 -v4 -e1", 20000), 255);
    // Not completed: the game goes on in the hall until the run is ended.
    run.writeState(StateFile(state, done));
    EXPECT_EQ(run("wait 3000\n", "-g0 -r21 -v5 -e0", 4000), 124);
    // ... and the state file still records exhibit 5 done (entry 9).
    std::ifstream in(run.dir / "user" / "vestro.tmp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 500u);
    EXPECT_EQ(bytes.substr(400 + 4 * 9, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(400 + 4 * 8, 4), std::string(4, '\0'));
}

TEST(Hub, DamagedOrHostileStateFilesStillReachTheHall) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    std::array<int32_t, 100> hostile{};
    hostile.fill(0x7FFFFFFF);
    hostile[81] = 0x0F;  // her story told, but the exhibits not done
    std::array<int32_t, 25> done{};
    done[0] = -5;
    done[24] = 0x7FFFFFFF;
    const std::string good = StateFile(hostile, done);
    struct Case {
        const char* what;
        std::string bytes;
        const char* golden;
    } cases[] = {
        {"499 bytes: as no file", std::string(499, '\x01'), "resumed"},
        {"501 bytes: as no file", std::string(501, '\x01'), "resumed"},
        {"views, items, sets and counts out of range", good, "resumed_hostile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubRun run("hostile");
        run.writeState(c.bytes);
        EXPECT_EQ(run("wait 4000\nshot " + std::string(c.golden) + ".png\n", "-g0 -r21 -v5 -e0", 5000), 124);
        EXPECT_TRUE(run.shot(c.golden));
    }
}

}  // namespace
