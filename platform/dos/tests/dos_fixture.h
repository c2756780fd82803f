// A headless session with a DOS machine: C: over a user and a data
// directory, D: a read-only "disc".
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/output.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/dos/video.h"
#include "platform/host/host.h"

namespace dos::testing {

// Works only inside a running test, because the path takes the test's suite and name. The process
// id keeps test programs running side by side apart, and the removal clears what an earlier run
// left.
inline fs::path FreshDir(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path p = fs::temp_directory_path() /
                 ("classics-" + tag + "-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is in the file on
    // return.
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline int FilesBelowCount(const fs::path& dir) {
    // Directories count too, at every depth.
    return static_cast<int>(std::distance(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator()));
}

class DosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = FreshDir("dos");
        user = root / "user";
        data = root / "data";
        disc = root / "disc";
        fs::create_directories(user);
        fs::create_directories(data);
        fs::create_directories(disc);
    }
    void TearDown() override {
        Stop();
        fs::remove_all(root);
    }
    // Starts the session and the machine, with a script for the keyboard.
    void Start(const std::string& script = "", const std::string& cwd = "", const std::function<void(MachineConfig&)>& adjust = {}) {
        // The host session comes first, since the machine's configuration is made from it;
        // `adjust` changes that configuration before the machine is built.
        host::Options o;
        o.headless = true;
        o.userDir = user.string();
        o.dataDir = data.string();
        o.drives = {{'D', disc.string()}};
        o.cwd = cwd;
        host::startHeadlessForTest(o, script);
        audio::restartOutput();
        started = true;
        MachineConfig config = configFromSession("TEST");
        if (adjust) adjust(config);
        machine = std::make_unique<Machine>(config);
        // A failed ASSERT leaves only Start, before the scope exists; the test body still goes on.
        ASSERT_EQ(machine->start(), "");
        scope = std::make_unique<Machine::Scope>(*machine);
        bios::setVideoMode(3);
    }
    void Stop() {
        // Undoes Start backwards: the scope refers to the machine, and the machine goes before its
        // session. With everything already empty this does nothing, so a test may stop and start
        // again and TearDown can still call it.
        scope.reset();
        machine.reset();
        if (started) host::endSessionForTest();
        started = false;
    }

    fs::path root, user, data, disc;
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Machine::Scope> scope;
    bool started = false;
};

}  // namespace dos::testing
