// The maths game run in this process on the headless back end: its resource
// script compiled here and given to the Windows layer, the demo data, a
// scratch user directory, and a script of input and shots on the virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "math/shell.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "tools/rc/rc.h"

namespace frimble_test {

inline const std::vector<win16::CompiledResource>& programResources() {
    static std::unique_ptr<tools::rc::Result> compiled;
    static std::vector<win16::CompiledResource> table;
    if (!compiled) {
        std::string error;
        tools::rc::Options options;
        options.includeDirs.push_back(std::string(CLASSICS_BINARY_DIR) + "/math/rcfiles");
        auto result = tools::rc::compileFile(std::string(CLASSICS_SOURCE_DIR) + "/math/frimble.rc", options, error);
        if (!result) {
            ADD_FAILURE() << error;
            return table;
        }
        compiled = std::make_unique<tools::rc::Result>(std::move(*result));
        table = tools::rc::tableOf(compiled->resources);
    }
    return table;
}

struct FrimbleRun : ::testing::Test {
    std::filesystem::path user;
    std::string dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/frimble";
    void SetUp() override {
        user = std::filesystem::temp_directory_path() /
               ("frimble_run_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
    }
    void TearDown() override {
        host::endSessionForTest();
        frimble::Shutdown();
        win16::resetForTest();
        std::filesystem::remove_all(user);
    }
    std::string path(const std::string& name) const { return (user / name).string(); }
    // Runs the game under the script; the exit code, or 124 at runMs.
    int run(const std::string& script, int64_t runMs) {
        win16::resetForTest();
        host::Options o;
        o.headless = true;
        o.userDir = user.string();
        o.dataDir = dataDir;
        o.runMs = runMs;
        host::startHeadlessForTest(o, script);
        const auto& table = programResources();
        win16::registerProgramResources(table.data(), table.size());
        try {
            return win16::runWinMain("FRIMBLE", {}, frimble::WinMain);
        } catch (const host::ProgramExit& e) {
            return e.code;
        }
    }
};

}  // namespace frimble_test
