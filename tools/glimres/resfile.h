// The writer of the picture program's resource files: the directory (types
// in the order they were first given, each type's entries in theirs) and the
// resources' bytes behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimres {

class ResFileWriter {
public:
    void add(const std::string& tag, uint16_t id, std::vector<uint8_t> bytes);
    std::vector<uint8_t> bytes() const;

private:
    struct Entry {
        uint16_t id;
        std::vector<uint8_t> bytes;
    };
    struct Type {
        std::string tag;
        std::vector<Entry> entries;
    };
    std::vector<Type> types_;
};

// Little-endian helpers of the writers.
void put16(std::vector<uint8_t>& v, uint32_t x);
void put32(std::vector<uint8_t>& v, uint32_t x);

// A string table (`STRG`): count, offsets, NUL-terminated strings numbered from 1.
std::vector<uint8_t> StringTable(const std::vector<std::string>& strings);
// A frame table (`BTMP`): per frame the image id and its rectangle in that image.
struct FrameRef {
    uint16_t image;
    int16_t top, left, bottom, right;
};
std::vector<uint8_t> FrameTable(const std::vector<FrameRef>& frames);

}  // namespace glimres
