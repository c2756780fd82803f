/*
 * Does the rectangle and point arithmetic on 16-bit coordinates that the other code builds on. The
 * functions keep no state, and those that change a rectangle write it in place or through an out
 * parameter. Results are computed as int and narrowed on storing. The point test counts edges as
 * inside, but a rectangle without positive width and height is empty.
 */
#include "story/engine/toolbox.h"

#include <algorithm>
#include <cstring>

namespace story {

namespace {
int16_t w(int v) { return static_cast<int16_t>(v); }
}  // namespace

void SetRect(Rect& r, int left, int top, int right, int bottom) {
    r.top = w(top);
    r.left = w(left);
    r.bottom = w(bottom);
    r.right = w(right);
}

void SetPt(Point& p, int h, int v) {
    p.v = w(v);
    p.h = w(h);
}

bool EqualPt(Point a, Point b) { return a.v == b.v && a.h == b.h; }

bool PtInRect(Point p, const Rect& r) { return p.h >= r.left && p.h <= r.right && p.v >= r.top && p.v <= r.bottom; }

bool RectInRect(const Rect& inner, const Rect& outer) {
    // Point's fields are v then h, so each corner is written vertical first.
    return PtInRect({inner.top, inner.left}, outer) && PtInRect({inner.top, inner.right}, outer) &&
           PtInRect({inner.bottom, inner.left}, outer) && PtInRect({inner.bottom, inner.right}, outer);
}

// Negative amounts grow the rectangle.
void InsetRect(Rect& r, int dh, int dv) {
    r.top = w(r.top + dv);
    r.bottom = w(r.bottom - dv);
    r.left = w(r.left + dh);
    r.right = w(r.right - dh);
}

void OffsetRect(Rect& r, int dh, int dv) {
    r.top = w(r.top + dv);
    r.bottom = w(r.bottom + dv);
    r.left = w(r.left + dh);
    r.right = w(r.right + dh);
}

bool EmptyRect(const Rect& r) { return r.top >= r.bottom || r.left >= r.right; }

// Rectangles that merely share an edge give false, yet out is still written.
bool SectRect(const Rect& a, const Rect& b, Rect& out) {
    out.top = std::max(a.top, b.top);
    out.left = std::max(a.left, b.left);
    out.bottom = std::min(a.bottom, b.bottom);
    out.right = std::min(a.right, b.right);
    return !EmptyRect(out);
}

void UnionRect(const Rect& a, const Rect& b, Rect& out) {
    out.top = std::min(a.top, b.top);
    out.left = std::min(a.left, b.left);
    out.bottom = std::max(a.bottom, b.bottom);
    out.right = std::max(a.right, b.right);
}

bool EqualPattern(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 8) == 0; }

}  // namespace story
