// The program end to end, on the headless back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/datatool/testing.h"

namespace {

namespace fs = std::filesystem;

int RunVestro(const std::string& args, std::string* out = nullptr) {
    const auto r = classics::testing::runCommand(classics::testing::builtProgram("vestro") + " " + args + " 2>&1");
    if (out) *out += r.output;
    return r.status == -1 ? -1000 : r.status;  // -1000: killed
}

TEST(VestroProgram, NoArgumentsExits255AndCreatesNoFile) {
    fs::path user = fs::temp_directory_path() / ("vestro_noargs_user_" + std::to_string(getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    std::string out;
    int code = RunVestro("--headless --user " + user.string(), &out);
    if (code == -1000 || out.find("not available yet") != std::string::npos) GTEST_SKIP() << "no host back end";
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(fs::is_empty(user));
    // A module without an entry ends with 128 (the message is checked in
    // process by the start-up tests), still creating no file.
    out.clear();
    EXPECT_EQ(RunVestro("--headless --user " + user.string() + " -g4", &out), 128) << out;
    EXPECT_TRUE(fs::is_empty(user));
    fs::remove_all(user);
}

}  // namespace
