// Writers of the reef game's resource formats, the exact inverses of its
// readers: "IMAGE" picture lists, phase lists, hot points and frame delays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "reef/reefinit.h"

namespace tools::reefres {

// A picture given as rows of pixels; pixels equal to `transparent` at the
// ends of a row lie outside its span (-1: every column is inside).
struct PictureSpec {
    int width = 0, height = 0;
    reef::POINT16 offsetPnt;
    std::vector<uint8_t> pixels;  // width x height, top row first
    int transparent = 0;
};
std::vector<uint8_t> WriteImageList(const std::vector<PictureSpec>& pictures);

// A phase list from its sequences: word 0 is the index of the first frame
// entry, words 0 to n are the sequences' boundaries (the last the end).
std::vector<uint8_t> WritePhaseList(const std::vector<std::vector<uint16_t>>& sequences);

// RCDATA 128: one point (x, y) per animation kind.
std::vector<uint8_t> WriteHotPoints(const std::vector<reef::POINT16>& points);

// RCDATA 7002: per kind, nine pairs (minimum, maximum) in sixtieths of a second.
using DelayPairs = std::array<std::array<uint16_t, 2>, 9>;
std::vector<uint8_t> WriteDelays(const std::vector<DelayPairs>& delays);

}  // namespace tools::reefres
