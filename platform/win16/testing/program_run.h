// A Windows program run in this process on the headless back end: its
// resource script compiled here and given to the layer, a scratch user
// directory of its own for each test, and a script of keys, clicks and shots
// on the virtual clock. Each program's tests derive their fixture from it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "tools/rc/rc.h"

namespace win16::test {

// The resources of a script, compiled once per process (`includeDir` holds
// the files the script names).
inline const std::vector<CompiledResource>& compiledScript(const std::string& script, const std::string& includeDir) {
    struct Compiled {
        std::unique_ptr<tools::rc::Result> result;
        std::vector<CompiledResource> table;
    };
    static std::map<std::string, Compiled> cache;
    Compiled& c = cache[script];
    if (!c.result) {
        std::string error;
        tools::rc::Options options;
        options.includeDirs.push_back(includeDir);
        auto result = tools::rc::compileFile(script, options, error);
        if (!result) {
            ADD_FAILURE() << error;
            return c.table;
        }
        c.result = std::make_unique<tools::rc::Result>(std::move(*result));
        c.table = tools::rc::tableOf(c.result->resources);
    }
    return c.table;
}

class ProgramRun : public ::testing::Test {
public:
    std::filesystem::path user;
    std::string dataDir;
    std::optional<uint32_t> seed;  // --seed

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

protected:
    // `module`: the program's module name, which also names its scratch
    // directories.
    ProgramRun(std::string module, const std::vector<CompiledResource>& (*resources)())
        : module_(std::move(module)), resources_(resources) {}

    void SetUp() override {
        std::string prefix = module_;
        for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        user = std::filesystem::temp_directory_path() /
               (prefix + "_run_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
    }
    void TearDown() override {
        host::endSessionForTest();
        afterTest();
        win16::resetForTest();
        std::filesystem::remove_all(user);
    }
    // Before each run, once the program's resources are in place.
    virtual void beforeRun() {}
    // When the layer ended a run from inside (FatalAppExit, the run's time).
    virtual void afterExit() {}
    // At the end of each test, before the layer is reset.
    virtual void afterTest() {}

    // Runs `entry` as the program's WinMain under the script; the exit code,
    // or 124 when the run reached `runMs` first. The layer's logs (message
    // boxes, help calls) are read before the next test resets them.
    int runProgram(const std::string& script, int64_t runMs, const WinMainProc& entry) {
        win16::resetForTest();
        host::startHeadlessForTest(options(runMs), script);
        audio::restartOutput();  // a fresh mixer, heard by this session
        const auto& table = resources_();
        win16::registerProgramResources(table.data(), table.size());
        beforeRun();
        try {
            return win16::runWinMain(module_, {}, entry);
        } catch (const host::ProgramExit& e) {
            afterExit();
            return e.code;
        }
    }

private:
    std::string module_;
    const std::vector<CompiledResource>& (*resources_)();
};

}  // namespace win16::test
