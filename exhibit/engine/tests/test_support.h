// Shared set-up for the engine tests: a DOS machine with the handle memory
// on it, and a way to run code that is expected to end fatally.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/memory.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"

namespace exhibit::testing {

// A DOS machine of its own with `dosKb` of conventional memory and `xmsKb`
// of XMS (0: no driver), and the handle memory on it.
struct MemoryRig {
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
    MemoryRig(uint32_t paragraphs, uint32_t xmsKb, uint32_t dosKb = 576) {
        dos::MachineConfig config;
        config.dosKb = dosKb;
        config.xmsKb = xmsKb;
        machine = std::make_unique<dos::Machine>(config);
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        InitMemory(static_cast<uint16_t>(paragraphs));
    }
    ~MemoryRig() { ReleaseMemory(); }
};

// Serves an archive built in memory as vestro.NDX and vestro.RES; the two
// vectors must live as long as the opener is set.
inline void ServeArchive(const std::vector<uint8_t>& index, const std::vector<uint8_t>& data) {
    SetFileOpener([&index, &data](const std::string& name) -> std::unique_ptr<ByteFile> {
        return std::make_unique<MemoryFile>(name == "vestro.NDX" ? index : data);
    });
}

// Runs `f`, which must end the program; returns the exit code (or -999).
inline int ExitCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const host::ProgramExit& e) {
        return e.code;
    }
    return -999;
}

}  // namespace exhibit::testing
