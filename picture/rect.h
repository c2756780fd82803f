// Rectangles {top, left, bottom, right} with both bounds included, and
// points (v, h) with the row first.
#pragma once

#include <algorithm>
#include <cstdint>

namespace picture {

struct Rect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    // Just the all-zero rectangle is empty, although with inclusive bounds it would also name the
    // single pixel (0, 0).
    bool empty() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    bool operator==(const Rect&) const = default;
};

inline bool PtInRect(int v, int h, const Rect& r) { return v >= r.top && v <= r.bottom && h >= r.left && h <= r.right; }

// Empty gets no special case: {5, 5, 9, 9} joined with Rect{} gives {0, 0, 9, 9}.
inline Rect UnionRect(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// Shared edges count as overlap, as bounds are inclusive: right 10 meets left 10.
inline bool SectRect(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The two corners may come in either order.
inline Rect SetRectFromPoints(int v1, int h1, int v2, int h2) {
    return Rect{static_cast<int16_t>(std::min(v1, v2)), static_cast<int16_t>(std::min(h1, h2)),
                static_cast<int16_t>(std::max(v1, v2)), static_cast<int16_t>(std::max(h1, h2))};
}

}  // namespace picture
