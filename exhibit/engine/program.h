// VESTRO on the DOS machine: the devices it needs are put on the current
// machine and bound to the engine, then the start-up runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exhibit {

// Sizes of the machine's memory for the game: conventional memory for the
// handle arena and the XMS store (0: no XMS driver).
struct MachineMemory {
    uint32_t dosParagraphs = 0x9000;
    uint32_t xmsKb = 1024;
};

int VestroProgram(const std::vector<std::string>& args, const MachineMemory& memory = {});

}  // namespace exhibit
