// The directory at the start of the program's resource files: a 16-bit
// directory size, a 16-bit type count, 8-byte type entries (tag, entries - 1,
// offset of the type's first entry) and 16-byte resource entries (id, flags,
// spare, file offset, size, and a memory word that is 0 in the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// Resource types as the program numbers them, and their tags.
enum ResType : int {
    kPCXF = 1, kBTMP = 2, kSCPT = 3, kISND = 4, kDATA = 5, kCONF = 6, kMENU = 7, kPTCH = 8,
    kADLI = 9, kPSND = 10, kEGAT = 11, kDLOG = 12, kSTRG = 13, kPAKF = 14, kPALT = 15,
};
constexpr int kResTypes = 15;
// "PCXF" for 1 ... "PALT" for 15; null for a number outside 1..15.
const char* ResTag(int type);
// The file a type lives in: images and frame tables in file 1, all else in 0.
int ResFileOf(int type);

constexpr uint8_t kResCreatedImage = 0x08;

struct ResEntry {
    uint16_t id = 0;
    uint8_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    void* memory = nullptr;  // the loaded block, or the created image
};

struct ResTypeEntry {
    std::string tag;
    uint16_t first = 0;  // index of the type's first entry in `entries`
    uint16_t count = 0;
};

struct ResDirectory {
    std::vector<ResTypeEntry> types;
    std::vector<ResEntry> entries;
    uint32_t size = 0;  // bytes of the directory in the file

    // The entry of (tag, id) among the first 16 types, or null.
    ResEntry* find(const char* tag, uint16_t id);
    const ResTypeEntry* findType(const char* tag) const;
};

// Reads a directory from the start of a file of `fileSize` bytes. Every type
// entry must name whole entries inside the directory and every entry data
// inside the file; false with a message otherwise.
bool ParseResDirectory(const uint8_t* data, size_t size, uint32_t fileSize, ResDirectory& out, std::string& error);

}  // namespace picture
