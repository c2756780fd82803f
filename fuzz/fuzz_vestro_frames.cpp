// links: exhibit_hub exhibit_game exhibit_engine
// The game played on a state file: the input is vestro.tmp in the user
// directory, and the hub resumed after an exhibit (-g0 -r21, with -v and -e
// from the input's first byte) runs its frames for four virtual seconds on a
// fresh session and clock, a player pressing about the hall, the bag and the
// doorway. Any file, however damaged, ends only by the clock or the game's
// own exit; never by a crash, a hang or a sanitizer's report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "exhibit/hub/vestro.h"
#include "fuzz/scratch.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"

namespace {

// The demo data beside the build's fuzz targets: BUILD/fuzzers/NAME, BUILD/data/vestro.
std::filesystem::path demoDir() {
    static const std::filesystem::path dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "vestro";
    return dir;
}

const char* const kScript =
    "wait 300\nclick 160 100\nwait 200\nkey Escape\nwait 400\nmove 160 150\nmove 160 0\nwait 300\n"
    "click 188 40\nwait 100\nclick 220 130\nwait 300\nclick 160 80\nwait 300\nclick 122 77\n"
    "wait 200\nkey Enter\nwait 300\nclick 40 170\nkey Escape\nwait 200\nkey Enter\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 1000 || !std::filesystem::exists(demoDir() / "vestro.NDX")) return 0;
    const std::filesystem::path dir = fuzzing::scratchRoots("fuzz_vestro_frames");
    const std::filesystem::path user = dir / "user";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    std::ofstream(user / "vestro.tmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    host::Options options;
    options.headless = true;
    options.dataDir = demoDir().string();
    options.userDir = user.string();
    options.runMs = 4000;
    host::startHeadlessForTest(options, kScript);
    const int visited = size > 0 && (data[0] & 1) ? 5 : 4;
    const int result = size > 0 ? (data[0] >> 1) & 1 : 0;
    {
        dos::Machine machine(dos::configFromSession("VESTRO"));
        if (machine.start().empty()) {
            try {
                dos::runOnMachine(machine, exhibit::RunVestro,
                                  {"-g0", "-r21", "-v" + std::to_string(visited), "-e" + std::to_string(result)});
            } catch (const host::ProgramExit&) {
                // The clock's end.
            }
        }
    }
    host::endSessionForTest();
    return 0;
}
