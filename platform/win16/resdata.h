// Resources as the loaders see them: a type and a name, each a number or a
// string, and the bytes in the binary form of Windows 3.x resources (menu and
// dialog templates, accelerator tables, string-table blocks of 16, icon and
// cursor directories and images, bitmaps as DIBs without the file header).
//
// A program's own resources are compiled from its resource script at build
// time into a table of these; a resource-only library in the Windows 3.x
// executable format is read into the same form. One set of loaders serves both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16 {

// A resource type or name: a number, or (when `name` is not empty) a string,
// kept in upper case as the resource compiler and the loaders compare them.
struct ResId {
    uint16_t number = 0;
    std::string name;
    bool isName() const { return !name.empty(); }
    bool operator==(const ResId&) const = default;
};

struct ResourceEntry {
    ResId type;
    ResId name;
    uint16_t flags = 0x1030;  // moveable, pure, discardable
    std::vector<uint8_t> bytes;
};

// The standard resource type numbers.
enum : uint16_t {
    RT_CURSOR = 1,
    RT_BITMAP = 2,
    RT_ICON = 3,
    RT_MENU = 4,
    RT_DIALOG = 5,
    RT_STRING = 6,
    RT_FONTDIR = 7,
    RT_FONT = 8,
    RT_ACCELERATOR = 9,
    RT_RCDATA = 10,
    RT_GROUP_CURSOR = 12,
    RT_GROUP_ICON = 14,
};

// A compiled resource script, as the generated source of a program holds it.
struct CompiledResource {
    uint16_t typeNumber;     // 0 when the type is a name
    const char* typeName;    // nullptr when the type is a number
    uint16_t nameNumber;     // 0 when the name is a string
    const char* nameString;  // nullptr when the name is a number
    uint16_t flags;
    const uint8_t* data;
    uint32_t size;
};

}  // namespace win16
