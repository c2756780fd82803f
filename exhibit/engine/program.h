// VESTRO on the DOS machine: the devices it needs are put on the current
// machine and bound to the engine, then the start-up runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exhibit {

// The handle arena and the XMS swap store come from the machine's memory
// (the --dos-kb and --xms-kb options).
int VestroProgram(const std::vector<std::string>& args);

}  // namespace exhibit
