// The maths game run in this process on the headless back end (the layer's
// program run) on the tests' copy of its demo data, whose grade 1.0 is
// scripted: every plain problem 4+5, every encounter one group of 3, every
// grade-1 story 9.
#pragma once

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "math/shell.h"
#include "platform/host/host.h"
#include "platform/win16/testing/program_run.h"

namespace frimble_test {

inline const std::vector<win16::CompiledResource>& programResources() {
    return win16::test::compiledScript(std::string(CLASSICS_SOURCE_DIR) + "/math/frimble.rc",
                                       std::string(CLASSICS_BINARY_DIR) + "/math/rcfiles");
}

inline const std::string kGolden = std::string(CLASSICS_TEST_DIR) + "/golden/";

// A screen shot the run wrote, read back for comparing.
inline host::Image shot(const std::string& file) {
    host::Image img;
    EXPECT_TRUE(host::readPng(file, img)) << file;
    return img;
}

// The pitch of the headless session's rendered audio between two times in
// milliseconds, from its rising zero crossings; -1 when not rendered.
inline double renderedPitch(int fromMs, int toMs) {
    const auto& a = host::renderedAudio();
    const size_t from = static_cast<size_t>(fromMs) * 441 / 10, to = static_cast<size_t>(toMs) * 441 / 10;
    if (to * 2 > a.size()) return -1;
    int rising = 0;
    for (size_t i = from + 1; i < to; ++i) rising += a[2 * (i - 1)] < 0 && a[2 * i] >= 0;
    return rising * 1000.0 / (toMs - fromMs);
}

struct FrimbleRun : win16::test::ProgramRun {
    int bitsPixel = 8;        // the display's colour depth
    long long diskFree = -1;  // the free bytes every drive reports (-1: the real ones)
    long long startTime = -1; // the moment the clock shows at the start (-1: the layer's own)
    FrimbleRun() : ProgramRun("FRIMBLE", programResources) { dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/frimble-scripted"; }
    // A file of the user directory, whatever the case of its name; empty when
    // there is none.
    std::string fileNoCase(const std::string& name) const {
        for (const auto& e : std::filesystem::directory_iterator(user))
            if (strcasecmp(e.path().filename().string().c_str(), name.c_str()) == 0) {
                std::ifstream in(e.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return {};
    }
    // Runs the game under the script; the exit code, or 124 at runMs.
    int run(const std::string& script, int64_t runMs) { return runProgram(script, runMs, frimble::WinMain); }

protected:
    void beforeRun() override {
        win16::setBitsPixelForTest(bitsPixel);
        win16::setDiskFreeForTest(diskFree);
        win16::setStartTimeForTest(startTime);
    }
    void afterTest() override { frimble::Shutdown(); }
};

}  // namespace frimble_test
