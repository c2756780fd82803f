// The toolbox's rectangles and points, in the manner of a desktop toolbox:
// a Rect is top, left, bottom, right; a Point is v, h. Every edge counts
// as inside for the point test.
#pragma once

#include <cstdint>

namespace story {

struct Point {
    int16_t v = 0, h = 0;
};

struct Rect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Rect&) const = default;
};

// Fills the four fields (given in the order left, top, right, bottom).
void SetRect(Rect& r, int left, int top, int right, int bottom);
void SetPt(Point& p, int h, int v);
bool EqualPt(Point a, Point b);
bool PtInRect(Point p, const Rect& r);
bool RectInRect(const Rect& inner, const Rect& outer);
void InsetRect(Rect& r, int dh, int dv);
void OffsetRect(Rect& r, int dh, int dv);
bool EmptyRect(const Rect& r);
bool SectRect(const Rect& a, const Rect& b, Rect& out);
void UnionRect(const Rect& a, const Rect& b, Rect& out);
inline uint16_t HiWord(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
inline uint16_t LoWord(uint32_t v) { return static_cast<uint16_t>(v); }
bool EqualPattern(const uint8_t* a, const uint8_t* b);

}  // namespace story
