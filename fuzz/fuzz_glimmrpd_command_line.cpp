// links: picture_engine
// The command line as the program scans it: the input is the arguments,
// separated by NUL bytes, after the program's own path. A name too long for
// the configuration ends the program with its message; any other keeps the
// name within its 80 characters, and the exit routines put the machine back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "picture/config.h"
#include "picture/frame.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/system.h"
#include "platform/host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    dos::Machine machine(fuzzing::scratchMachineConfig("fuzz_glimmrpd_command_line"));
    dos::Machine::Scope scope(machine);
    std::vector<std::string> args{"C:\\GLIMMRPD.EXE", ""};
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    picture::ResetFrame();
    bool refused = false;
    try {
        picture::ScanCommandLine(args);
    } catch (const host::ProgramExit&) {
        refused = true;
    }
    if (!refused && picture::ConfigName().size() >= 80) __builtin_trap();
    dos::crt::runExitRoutines();
    if (dos::breakChecking() || dos::currentDrive() != 2) __builtin_trap();
    return 0;
}
