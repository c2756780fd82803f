/*
 * Arithmetic and tests on rectangles with 16-bit edges, where left and top lie inside and right
 * and bottom just outside. Sums are worked out as int and cut to 16 bits when stored.
 */
#include "exhibit/engine/rect.h"

#include <algorithm>

namespace exhibit {

namespace {
// Out-of-range values wrap: 40000 is stored as -25536.
int16_t s16(int v) { return static_cast<int16_t>(v); }
}  // namespace

void SetRect(ScreenRect& r, int left, int top, int right, int bottom) {
    r = ScreenRect{s16(left), s16(top), s16(right), s16(bottom)};
}

void OffsetRect(ScreenRect& r, int dx, int dy) {
    r.left = s16(r.left + dx);
    r.right = s16(r.right + dx);
    r.top = s16(r.top + dy);
    r.bottom = s16(r.bottom + dy);
}

// Rectangles that do not meet give an inverted result, which EmptyRect detects: spans 0 to 10 and
// 20 to 30 give left 20, right 10.
void IntersectRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out) {
    out = ScreenRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
}

// Empty inputs are not skipped; their edges still stretch the result.
void UnionRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out) {
    out = ScreenRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

bool EmptyRect(const ScreenRect& r) { return r.left >= r.right || r.top >= r.bottom; }
void SetEmptyForUnion(ScreenRect& r) { r = kEmptyForUnion; }

// Check EmptyRect first: one inverted axis makes the area negative, two make it positive again.
int32_t RectArea(const ScreenRect& r) {
    return static_cast<int32_t>(r.bottom - r.top) * static_cast<int32_t>(r.right - r.left);
}

bool RectsOverlap(const ScreenRect& a, const ScreenRect& b) {
    bool x = (a.left >= b.left && a.left < b.right) || (b.left >= a.left && b.left < a.right);
    bool y = (a.top >= b.top && a.top < b.bottom) || (b.top >= a.top && b.top < a.bottom);
    return x && y;
}

// The amounts are totals for both sides, halved towards zero: dx = 5 moves each edge out by 2, dx
// = -5 in by 2.
void InflateRect(ScreenRect& r, int dx, int dy) {
    // Shrinking an axis by more than its size leaves that axis alone.
    if (dx >= 0 || -dx <= r.right - r.left) {
        r.left = s16(r.left - dx / 2);
        r.right = s16(r.right + dx / 2);
    }
    if (dy >= 0 || -dy <= r.bottom - r.top) {
        r.top = s16(r.top - dy / 2);
        r.bottom = s16(r.bottom + dy / 2);
    }
}

void SetPoint(ScreenPoint& p, int x, int y) { p = ScreenPoint{s16(x), s16(y)}; }

bool PointInRect(const ScreenPoint& p, const ScreenRect& r) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

bool PointInBox(const ScreenPoint& p, const Box& box) {
    return p.x - box.x >= 0 && p.x - box.x < box.width && p.y - box.y >= 0 && p.y - box.y < box.height;
}

// The strict comparisons mean that boxes which only share an edge do not overlap.
bool BoxesOverlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace exhibit
