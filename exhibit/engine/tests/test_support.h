// Shared set-up for the engine tests: a DOS memory arena, an optional XMS
// store, and a way to run code that is expected to end fatally.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "exhibit/engine/fatal.h"
#include "exhibit/engine/memory.h"
#include "platform/dos/dosmem.h"
#include "platform/dos/xms.h"
#include "platform/host/host.h"

namespace exhibit::testing {

struct MemoryRig {
    std::unique_ptr<dos::DosMemory> dosMemory;
    std::unique_ptr<dos::Xms> xms;
    MemoryRig(uint32_t paragraphs, uint32_t xmsKb) {
        dosMemory = std::make_unique<dos::DosMemory>(0x9000);
        xms = std::make_unique<dos::Xms>(xmsKb);
        BindMemoryDevices(dosMemory.get(), xms.get());
        InitMemory(static_cast<uint16_t>(paragraphs));
    }
    ~MemoryRig() {
        ReleaseMemory();
        BindMemoryDevices(nullptr, nullptr);
    }
};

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
