// The exhibit game's rectangles (right and bottom exclusive), points and
// boxes {x, y, width, height}.
#pragma once

#include <cstdint>

namespace exhibit {

struct ScreenRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};
struct ScreenPoint {
    int16_t x = 0, y = 0;
};
struct Box {
    int16_t x = 0, y = 0, width = 0, height = 0;
};

// The left and top hold the largest int16_t and the right and bottom 0, so a minimum taken over
// left and top edges and a maximum over right and bottom ones can start here: an edge pair of 10
// and 50 comes out as 10 and 50.
constexpr ScreenRect kEmptyForUnion{0x7FFF, 0x7FFF, 0, 0};

void SetRect(ScreenRect& r, int left, int top, int right, int bottom);
void OffsetRect(ScreenRect& r, int dx, int dy);
void IntersectRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out);
void UnionRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out);
bool EmptyRect(const ScreenRect& r);
void SetEmptyForUnion(ScreenRect& r);
int32_t RectArea(const ScreenRect& r);
bool RectsOverlap(const ScreenRect& a, const ScreenRect& b);
void InflateRect(ScreenRect& r, int dx, int dy);
void SetPoint(ScreenPoint& p, int x, int y);
bool PointInRect(const ScreenPoint& p, const ScreenRect& r);
bool PointInBox(const ScreenPoint& p, const Box& box);
bool BoxesOverlap(const Box& a, const Box& b);
// The sums are made in int and cut back to int16_t: x 10 and width 20 give right 30, so column 29
// is the last one covered.
inline ScreenRect BoxRect(const Box& b) {
    return ScreenRect{b.x, b.y, static_cast<int16_t>(b.x + b.width), static_cast<int16_t>(b.y + b.height)};
}

}  // namespace exhibit
