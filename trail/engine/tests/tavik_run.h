// The trail game run in this process on the headless back end: its resource
// script compiled here and given to the Windows layer, a scratch user
// directory, and a script of keys, clicks and shots on the virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "tools/rc/rc.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/winmain.h"

namespace tavik_test {

// The program's resources, compiled once from tavik.rc.
inline const std::vector<win16::CompiledResource>& programResources() {
    static std::unique_ptr<tools::rc::Result> compiled;
    static std::vector<win16::CompiledResource> table;
    if (!compiled) {
        std::string error;
        tools::rc::Options options;
        options.includeDirs.push_back(std::string(CLASSICS_BINARY_DIR) + "/trail/engine/rcfiles");
        auto result =
            tools::rc::compileFile(std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tavik.rc", options, error);
        if (!result) {
            ADD_FAILURE() << error;
            return table;
        }
        compiled = std::make_unique<tools::rc::Result>(std::move(*result));
        table = tools::rc::tableOf(compiled->resources);
    }
    return table;
}

// Answers the No Data File question with Retry without showing the dialog,
// so runs without a library go on with loose files at once.
struct RetryWithoutDialog : trail::LibraryPrompt {
    bool askRetry() override { return true; }
};

// A scratch user directory of its own for each test.
struct TavikRun : ::testing::Test {
    std::filesystem::path user;
    std::string dataDir;         // none: the library is not found
    bool noDataDialog = false;  // true: the program's own No Data File dialog asks
    std::optional<uint32_t> seed;  // --seed
    void SetUp() override {
        user = std::filesystem::temp_directory_path() /
               ("tavik_run_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
    }
    void TearDown() override {
        host::endSessionForTest();
        win16::resetForTest();
        std::filesystem::remove_all(user);
    }
    std::string path(const std::string& name) const { return (user / name).string(); }
    std::string file(const std::string& name) const {
        std::ifstream in(user / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    host::Options options(int64_t runMs) const {
        host::Options o;
        o.headless = true;
        o.userDir = user.string();
        o.dataDir = dataDir;
        o.runMs = runMs;
        o.seed = seed;
        return o;
    }
    // Runs `entry` as the program's WinMain under the script; the exit code,
    // or 124 when the run reached `runMs` first. The layer's logs (message
    // boxes, help calls) are read before the next test resets them.
    int run(const std::string& script, int64_t runMs,
            const win16::WinMainProc& entry = trail::WinMain) {
        win16::resetForTest();
        host::startHeadlessForTest(options(runMs), script);
        const auto& table = programResources();
        win16::registerProgramResources(table.data(), table.size());
        static RetryWithoutDialog retry;
        trail::libraryPlaces().prompt = noDataDialog ? nullptr : &retry;
        try {
            return win16::runWinMain("TAVIK", {}, entry);
        } catch (const host::ProgramExit& e) {
            trail::shutdownGame();
            return e.code;
        }
    }
};

}  // namespace tavik_test
