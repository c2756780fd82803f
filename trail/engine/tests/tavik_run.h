// The trail game run in this process on the headless back end (the layer's
// program run), with the trail's own answer to a missing library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win16/testing/program_run.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/winmain.h"

namespace tavik_test {

// The program's resources, compiled once from tavik.rc.
inline const std::vector<win16::CompiledResource>& programResources() {
    return win16::test::compiledScript(std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tavik.rc",
                                       std::string(CLASSICS_BINARY_DIR) + "/trail/engine/rcfiles");
}

// Answers the No Data File question with Retry without showing the dialog,
// so runs without a library go on with loose files at once.
struct RetryWithoutDialog : trail::LibraryPrompt {
    bool askRetry() override { return true; }
};

// A scratch user directory of its own for each test; no data directory
// unless the test names one (the library is not found).
struct TavikRun : win16::test::ProgramRun {
    bool noDataDialog = false;  // true: the program's own No Data File dialog asks
    TavikRun() : ProgramRun("TAVIK", programResources) {}
    int run(const std::string& script, int64_t runMs, const win16::WinMainProc& entry = trail::WinMain) {
        return runProgram(script, runMs, entry);
    }

protected:
    void beforeRun() override {
        static RetryWithoutDialog retry;
        trail::libraryPlaces().prompt = noDataDialog ? nullptr : &retry;
    }
    void afterExit() override { trail::shutdownGame(); }
};

}  // namespace tavik_test
