// Writers of the small picture files that resource scripts name: cursor
// (.cur), icon (.ico) and bitmap (.bmp) files, for the demo-data generators.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::rc {

// A 32 x 32 monochrome cursor drawn as 32 rows of 32 characters: '#' black,
// 'o' white, '~' inverted, anything else transparent.
std::vector<uint8_t> makeCursorFile(const std::vector<std::string>& rows, int hotX, int hotY);

// A 32 x 32 icon of 16 colours (the standard VGA colours), from 32 rows of 32
// hex digits; '.' is transparent.
std::vector<uint8_t> makeIconFile(const std::vector<std::string>& rows);

// An 8-bit bitmap file (bottom-up rows, padded to 4 bytes) with a palette.
std::vector<uint8_t> makeBitmapFile(int width, int height, const std::vector<uint8_t>& pixels,
                                    const std::vector<std::array<uint8_t, 3>>& palette);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools::rc
