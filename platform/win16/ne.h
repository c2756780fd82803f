// Reader of resource-only libraries in the Windows 3.x executable format
// ("NE"): the module's name, exports, imports and its resource table, read into
// the same ResourceEntry form that a program's compiled resources take. The
// code segments are never looked at, let alone run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"

namespace win16 {

struct NeExport {
    std::string name;
    uint16_t ordinal = 0;
};

struct NeModule {
    std::string moduleName;           // first entry of the resident-name table
    std::string description;          // first entry of the non-resident-name table
    uint16_t flags = 0;               // module flags (0x8000: a library)
    uint16_t expectedWindows = 0;     // e.g. 0x0300 for Windows 3.0
    uint8_t targetOs = 0;             // 2: Windows
    std::vector<NeExport> exports;    // resident and non-resident names, ordinal > 0
    std::vector<std::string> imports; // module-reference table
    uint16_t resourceShift = 0;       // alignment shift of the resource table
    std::vector<ResourceEntry> resources;  // in the order of the resource table
};

// Reads a whole module. Every offset, count and shift is checked against the
// file; bad data gives nullopt and a message in `error`.
std::optional<NeModule> readNeModule(const std::vector<uint8_t>& file, std::string& error);

// Only the resources (names and types upper-cased) and the module name.
std::optional<std::vector<ResourceEntry>> readNeResources(const std::vector<uint8_t>& file,
                                                          std::string& moduleName,
                                                          std::string& error);

// The same, for callers that only need to know that the file is unusable.
std::optional<std::vector<ResourceEntry>> readNeResources(const std::vector<uint8_t>& file,
                                                          std::string& moduleName);

// Reads a file from disk; nullopt with a message when it cannot be read.
std::optional<std::vector<uint8_t>> readNeFileBytes(const std::string& path, std::string& error);

}  // namespace win16
