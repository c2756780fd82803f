// The configuration of a fuzz target's DOS machine over its scratch roots
// (scratch.h), on a fresh headless session.
#pragma once

#include <string>

#include "fuzz/scratch.h"
#include "platform/dos/machine.h"

namespace fuzzing {

inline dos::MachineConfig scratchMachineConfig(const std::string& name) {
    headlessSession();
    const std::filesystem::path dir = scratchRoots(name);
    dos::MachineConfig config;
    config.userDir = (dir / "user").string();
    config.dataDir = (dir / "data").string();
    return config;
}

}  // namespace fuzzing
