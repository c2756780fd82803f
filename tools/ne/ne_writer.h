// Writer of resource-only libraries in the Windows 3.x executable format: the
// exact inverse of win16::readNeModule. The module has one small code segment
// (its entry returns 1, and WEP, exported at ordinal 1, returns 1), a data
// segment, imports from KERNEL only, and asks for Windows 3.0 or later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"

namespace tools::ne {

struct Library {
    std::string moduleName;   // upper case, at most 8 characters by convention
    std::string description;  // the non-resident name
    std::vector<win16::ResourceEntry> resources;
    uint16_t resourceShift = 4;
};

// The file's bytes, or nullopt with a message (a resource too large for the
// chosen alignment, a name too long for the tables).
std::optional<std::vector<uint8_t>> writeLibrary(const Library& library, std::string& error);

// Writes the file; false with a message when it cannot.
bool writeLibraryFile(const Library& library, const std::string& path, std::string& error);

}  // namespace tools::ne
