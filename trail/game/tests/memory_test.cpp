// A long stay at place 4000, the program in a child process of its own:
// half an hour of virtual time (music, the scene's sprites, every tick) with
// the peak memory under 64 MiB.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host.h"

namespace {

namespace fs = std::filesystem;

// Sanitizers add their own memory to every program: the goal is the plain build's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(LongStay, HalfAnHourAtTheLandingStaysUnder64MiB) {
    const fs::path program = fs::path(CLASSICS_BINARY_DIR) / "bin" / "tavik";
    if (kSanitized) GTEST_SKIP() << "measured in the plain build only";
    if (!fs::exists(program)) GTEST_SKIP() << "no program";
    const fs::path dir = fs::temp_directory_path() / ("tavik_long_stay_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    std::ofstream(dir / "script.txt") << "wait 9000\nclick 320 260\nwait 3000\ntype Ann\nkey Enter\nwait 1500\n"
                                         "click 160 430\nwait 1800000\n";
    const std::string data = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
    // The child's peak starts from what this process holds when it forks: an
    // empty session lets go of the audio the last test's run kept, and the
    // heap gives back what earlier tests freed, so the program's own is measured.
    host::startHeadlessForTest(host::Options{}, "");
    host::endSessionForTest();
    malloc_trim(0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string script = (dir / "script.txt").string(), user = (dir / "user").string();
        freopen("/dev/null", "w", stderr);
        execl(program.c_str(), "tavik", "--headless", "--data", data.c_str(), "--user", user.c_str(), "--seed", "1",
              "--script", script.c_str(), "--run-ms", "1815000", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124);  // ended by the run's limit, as asked
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak memory in KiB";
    fs::remove_all(dir);
}

}  // namespace
