// Running the set-up programs in tests: the built binaries (CLASSICS_BIN) or
// in-process on a headless session.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/exec.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/host/host.h"

namespace setup::testing {

namespace fs = std::filesystem;

using dos::testing::FreshDir;

inline void WriteBytes(const fs::path& p, const std::string& bytes) { dos::testing::WriteText(p, bytes); }
inline std::string ReadBytes(const fs::path& p) { return dos::testing::ReadText(p); }

// Every file below `dir`, as relative paths, sorted.
inline std::vector<std::string> FilesBelow(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string BinDir() {
    const char* bin = std::getenv("CLASSICS_BIN");
    return bin ? bin : CLASSICS_BINARY_DIR "/bin";
}

// Runs the program at `path` with the arguments (no shell), with the
// environment variables `env` added; gives its exit code.
inline int RunCommand(std::string path, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs build/bin/NAME with the arguments; gives its exit code.
inline int RunBinary(const std::string& name, const std::vector<std::string>& args) {
    return RunCommand(BinDir() + "/" + name, args);
}

// Runs NAME as ./play does once everything is built (scripts/launch.sh: the
// program on its demo data), over this build; gives its exit code.
inline int RunLaunched(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), name);
    return RunCommand(CLASSICS_SOURCE_DIR "/scripts/launch.sh", args, {{"CLASSICS_BUILD_DIR", CLASSICS_BINARY_DIR}});
}

// Runs a program's main in-process on a headless session with `script`;
// `finalScreen` receives the text screen as the program left it, and
// `after` the machine once the program has ended.
inline int RunInProcess(const std::string& name, const dos::ProgramMain& main, host::Options options,
                        const std::string& script, const std::function<void(dos::Machine&)>& prepare = {},
                        std::string* finalScreen = nullptr, const std::function<void(dos::Machine&)>& after = {}) {
    options.headless = true;
    if (!options.runMs) options.runMs = 600000;
    host::startHeadlessForTest(options, script);
    int code = -1;
    {
        dos::Machine m(dos::configFromSession(name));
        std::string error = m.start();
        EXPECT_EQ(error, "");
        if (prepare) prepare(m);
        try {
            code = dos::runOnMachine(m, main, {name});
        } catch (const host::ProgramExit& e) {
            code = e.code;
        }
        if (finalScreen) *finalScreen = host::textScreenUtf8(host::screen());
        if (after) after(m);
    }
    host::endSessionForTest();
    return code;
}

}  // namespace setup::testing
