// links: picture_engine
// The rectangles and points of the settings, album and colouring screens
// (DATA 2900 and 2902, 2700, 2820, 2870 + n) read from fuzzed bytes as each
// screen reads them: never more than the screen has room for, every
// rectangle ordered and every point on the display.
#include <cstddef>
#include <cstdint>

#include "picture/datarects.h"

namespace {

bool onDisplay(int v, int h) { return v >= 0 && v <= 199 && h >= 0 && h <= 319; }

void rects(const uint8_t* data, std::size_t size, int room) {
    picture::Rect out[40];
    const int n = picture::ParseRects(data, static_cast<uint32_t>(size), out, room);
    if (n < 0 || n > room || static_cast<std::size_t>(n) * 8 > size) __builtin_trap();
    for (int i = 0; i < n; ++i) {
        const picture::Rect& r = out[i];
        if (!onDisplay(r.top, r.left) || !onDisplay(r.bottom, r.right) || r.top > r.bottom || r.left > r.right) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Settings pages 1 and 2, the stamp cells, the colouring screen's hot spots.
    for (int room : {10, 13, 35, 8}) rects(data, size, room);
    // A colouring picture's fill points.
    picture::Point points[200];
    const int n = picture::ParsePoints(data, static_cast<uint32_t>(size), points, 200);
    if (n < 0 || n > 200 || static_cast<std::size_t>(n) * 8 > size) __builtin_trap();
    for (int i = 0; i < n; ++i)
        if (!onDisplay(points[i].v, points[i].h)) __builtin_trap();
    return 0;
}
