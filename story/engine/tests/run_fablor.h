// Runs the program headless on a copy of the demo data, as a user runs it:
// a script of input, the exit code and what it printed; and the shots of
// a run compared with stored pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host.h"
#include "platform/host/testing/golden.h"
#include "tools/datatool/testing.h"

namespace story {

class Fablor : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fablor-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "user");
        std::filesystem::create_directories(dir / "data");
        const std::filesystem::path demo = std::filesystem::path(CLASSICS_BINARY_DIR) / "data" / "fablor";
        for (const auto& e : std::filesystem::directory_iterator(demo))
            std::filesystem::copy_file(e.path(), dir / "data" / e.path().filename());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs fablor with a script; returns the exit code, fills `out`. The
    // run ends after 30 virtual seconds (1.5 with a "wait 2000" in it).
    int Run(const std::string& script, const std::string& args, std::string& out) {
        std::ofstream(dir / "run.script") << script;
        const std::string cmd = std::string(CLASSICS_BINARY_DIR) + "/bin/fablor --headless --data " +
                                (dir / "data").string() + " --user " + (dir / "user").string() +
                                " --script " + (dir / "run.script").string() + " --run-ms " +
                                (script.find("wait 2000") != std::string::npos ? "1500 " : "30000 ") + args +
                                " 2>&1";
        const auto r = classics::testing::runCommand(cmd);
        out += r.output;
        return r.status;
    }

    // The shot `name` of the last run against its stored picture.
    ::testing::AssertionResult Shot(const std::string& name) {
        host::Image image;
        if (!host::readPng((dir / (name + ".png")).string(), image))
            return ::testing::AssertionFailure() << "no shot " << name;
        return host::testing::MatchesGolden(image,
                                            std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png");
    }
    // The script command that takes shot `name`.
    std::string shot(const std::string& name) const {
        return "shot " + (dir / (name + ".png")).string() + "\n";
    }

    std::filesystem::path dir;
};

// The opening skipped by a key: the start screen is up after this.
inline const char kToStartScreen[] = "wait 1000\nkey Space\nwait 7000\n";

}  // namespace story
