// Regions: a bounding rectangle and a list of vertical bands {x, n, y1..yn}
// in one handle-memory block of 16-bit words; they clip blits, hold the
// drawing window, describe sprite shapes and cut the screen for transitions.
#pragma once

#include <cstdint>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

enum RegionOp { kRgnAnd = 1, kRgnCopy = 2, kRgnOr = 3, kRgnXor = 4, kRgnDiff = 5 };

extern bool RectRegions;

Handle NewRegion();
void SetEmptyRegion(Handle r);
void SetRectRegion(Handle r, const ScreenRect& rect);
Handle RectRegion(int left, int top, int right, int bottom);
void RegionBounds(Handle r, ScreenRect& out);
void OffsetRegion(Handle r, int dx, int dy);
void CombineRgn(Handle destination, Handle first, Handle second, int type);

// A band: from column x to the next band's x, the rows [ys[0], ys[1]),
// [ys[2], ys[3]) ... are covered; the last band closes the region.
struct RegionBand {
    int x;
    std::vector<int> ys;
};
// The bands of a region (a region without a band list is its bounding rectangle).
std::vector<RegionBand> RegionBands(Handle r);
// The rectangles a region covers, band by band (a region without a band list
// is its bounding rectangle).
std::vector<ScreenRect> RegionRects(Handle r);
// The words of a region (bounds, count, bands, end mark), and back.
std::vector<uint16_t> RegionWords(Handle r);
void SetRegionWords(Handle r, const std::vector<uint16_t>& words);
bool RegionContains(Handle r, int x, int y);
bool RectTouchesRegion(const ScreenRect& rect, Handle region);

}  // namespace exhibit
