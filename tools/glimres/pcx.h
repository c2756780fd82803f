// The PCX writer: 8 bits a pixel, one plane, run-length coded lines of an
// even byte count, the 256-colour palette (8-bit components) at the end.
#pragma once

#include <cstdint>
#include <vector>

namespace glimres {

// The 128-byte header both image formats of the picture program start with.
std::vector<uint8_t> PcxHeader(int width, int height);
std::vector<uint8_t> WritePcx(int width, int height, const std::vector<uint8_t>& pixels,
                              const std::vector<uint8_t>& palette768);

}  // namespace glimres
