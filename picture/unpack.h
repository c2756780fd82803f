// unpack: the decoder of the program's packed images (`PAKF`). A body is a
// line length, a line count, a spare byte and line codes; each code writes
// one line of the destination (delta, sum or indexed samples through a
// colour map, raw, fill, copies of earlier lines, run-coded bytes) or
// changes the colour map. The map is the decoder's own and lasts from image
// to image until it is redefined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace picture {

constexpr int kUnpackMaxLines = 32000;

struct UnpackState {
    std::array<uint8_t, 256> map{};
    int count = 0;  // N: the map's entries in use
};

// The decoder's map, shared by every image the program unpacks.
UnpackState& unpackState();

enum UnpackResult : int { kUnpackOk = 0, kUnpackNoMemory = 1, kUnpackBadData = 2 };

// Decodes `body` (what follows the 128-byte header) into `dest`, `width` x
// `height` bytes: lines before `skip` are decoded but not kept, decoding
// stops at `limit` lines. Bad data (a line length other than the width, more
// lines than the height, a copy from outside the image, a map never
// defined, an index outside the map, a run past its line, data cut short)
// gives kUnpackBadData.
int unpack(const uint8_t* body, size_t size, uint8_t* dest, int width, int height, int skip, int limit,
           UnpackState& state);
inline int unpack(const uint8_t* body, size_t size, uint8_t* dest, int width, int height, int skip = 0,
                  int limit = kUnpackMaxLines) {
    return unpack(body, size, dest, width, height, skip, limit, unpackState());
}

// The image size in a PCX header (both image formats start with one):
// false when the header is short or its corners are crossed.
bool imageHeaderSize(const uint8_t* header, size_t size, int& width, int& height);

}  // namespace picture
