// Rectangles and points that the screens keep in DATA resources: 8-byte
// records of little-endian words. A list ends with its room, its limit or a
// first word of -1; every coordinate is kept on the 320 x 200 display.
#pragma once

#include <cstdint>

#include "picture/rect.h"

namespace picture {

struct Point {
    int16_t v = 0, h = 0;
};

// Records of two corners (v, h) in either order, which also reads records of
// four sides (top, left, bottom, right).
int ParseRects(const uint8_t* data, uint32_t size, Rect* out, int max);
// Records whose first two words are a point (v, h); the rest is not read.
int ParsePoints(const uint8_t* data, uint32_t size, Point* out, int max);

// The same on DATA resource `id` (nothing when the resource is missing).
int LoadRects(uint16_t id, Rect* out, int max);
int LoadPoints(uint16_t id, Point* out, int max);

}  // namespace picture
