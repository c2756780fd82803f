// The reef game end to end on its demo data, headless: the splash, the title,
// a click into a practice game, the fish carried into the next screen, the
// pause, and the click that comes too soon after the program is switched back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/testing/golden.h"

namespace {

namespace fs = std::filesystem;

struct PelkoProcess {
    fs::path dir;
    int code = -1;
    explicit PelkoProcess(const std::string& name, const std::string& script, int ms) {
        dir = fs::path(CLASSICS_BINARY_DIR) / ("pelko_run_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Shots land in the run's directory.
        std::string text = script;
        for (size_t at = 0; (at = text.find("shot ", at)) != std::string::npos; at += 5) text.insert(at + 5, dir.string() + "/");
        std::ofstream(dir / "run.script") << text;
        const std::string cmd = std::string(CLASSICS_BINARY_DIR) + "/bin/pelko --headless --seed 7 --data " +
                                CLASSICS_BINARY_DIR + "/data/pelko --user " + (dir / "user").string() + " --script " +
                                (dir / "run.script").string() + " --run-ms " + std::to_string(ms) + " --audio-out " +
                                (dir / "run.wav").string() + " > " + (dir / "log").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~PelkoProcess() { fs::remove_all(dir); }
    host::Image shot(const std::string& name) const {
        host::Image i;
        EXPECT_TRUE(host::readPng((dir / name).string(), i)) << name;
        return i;
    }
    std::string golden(const std::string& name) const { return std::string(CLASSICS_TEST_DIR) + "/" + name; }
};

// The client area's origin on the 640 x 480 screen.
constexpr int kLeft = 64, kTop = 88;

TEST(PelkoRun, SplashTitleReefAndTheNextScreen) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string script =
        "wait 3990\nshot splash.png\nwait 20\nshot title.png\n"
        "wait 1000\nclick " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200) + "\n"
        "wait 1500\nshot reef.png\n"
        "move " + std::to_string(kLeft + 510) + " " + std::to_string(kTop + 150) + "\n"
        "wait 9000\nshot next.png\n"
        "key Esc\nwait 100\nshot pause1.png\nwait 1000\nshot pause2.png\n";
    PelkoProcess run("main", script, 18000);
    EXPECT_EQ(run.code, 124);
    const host::Image splash = run.shot("splash.png"), title = run.shot("title.png");
    EXPECT_NE(splash.rgb, title.rgb);  // the splash closed at 4,000 ms
    EXPECT_TRUE(host::testing::MatchesGolden(title, run.golden("golden_title.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("reef.png"), run.golden("golden_reef.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("next.png"), run.golden("golden_next_screen.png")));
    EXPECT_EQ(run.shot("pause1.png").rgb, run.shot("pause2.png").rgb);  // the reef stands still
    EXPECT_GT(fs::file_size(run.dir / "run.wav"), 44u);
}

TEST(PelkoRun, AClickSoonAfterTheFocusReturnsIsIgnored) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string at = std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200);
    const std::string script = "wait 5000\nshot before.png\nfocus out\nwait 300\nfocus in\nwait 200\nclick " + at +
                               "\nwait 400\nshot ignored.png\nclick " + at + "\nwait 400\nshot playing.png\n";
    PelkoProcess run("focus", script, 7000);
    const host::Image before = run.shot("before.png");
    EXPECT_EQ(run.shot("ignored.png").rgb, before.rgb);
    EXPECT_NE(run.shot("playing.png").rgb, before.rgb);
}

}  // namespace
