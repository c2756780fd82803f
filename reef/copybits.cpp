// The blitters: pictures into the off-screen buffer (opaque, transparent,
// transparent mirrored) and one picture into another. The buffer's rows run
// bottom to top; a picture's rows top to bottom, each after its span header.
#include <algorithm>
#include <cstring>

#include "reef/bytes.h"
#include "reef/image.h"

namespace reef {

namespace {

// The span of a picture row cut to the drawn area [lo, hi).
void Span(const uint8_t* row, int lo, int hi, int& first, int& last) {
    first = std::max<int>(getLe16(row), lo);
    last = std::min<int>(getLe16(row + 2), hi);
}

inline void CopyTrans(const uint8_t* s, uint8_t* d, int n, uint8_t t) {
    for (int k = 0; k < n; ++k) d[k] = s[k] != t ? s[k] : d[k];
}

}  // namespace

void BitBlast(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a) {
    const int n = a.j1 - a.j0;
    for (int r = a.r0; r < a.r1; ++r) {
        const uint8_t* src = list.row(i, a.sy + r) + 4 + a.sx + a.j0;
        std::memcpy(buffer.at(a.dx + a.j0, a.dy + r), src, static_cast<size_t>(n));
    }
}

void BitBlastTrans(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a, uint8_t t) {
    for (int r = a.r0; r < a.r1; ++r) {
        const uint8_t* row = list.row(i, a.sy + r);
        int first, last;  // source columns
        Span(row, a.sx + a.j0, a.sx + a.j1, first, last);
        if (last <= first) continue;
        CopyTrans(row + 4 + first, buffer.at(a.dx + first - a.sx, a.dy + r), last - first, t);
    }
}

void BitBlastTransFlop(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a, uint8_t t) {
    // Source column sx + w - 1 - j lands at destination column dx + j.
    for (int r = a.r0; r < a.r1; ++r) {
        const uint8_t* row = list.row(i, a.sy + r);
        const int lo = a.sx + a.w - a.j1, hi = a.sx + a.w - a.j0;  // source columns of the visible part
        int first, last;
        Span(row, lo, hi, first, last);
        if (last <= first) continue;
        const uint8_t* s = row + 4;
        // Destination column of source column c: dx + sx + w - 1 - c.
        uint8_t* d = buffer.at(a.dx + a.sx + a.w - 1 - (last - 1), a.dy + r);
        const int n = last - first;
        for (int k = 0; k < n; ++k) {
            const uint8_t v = s[last - 1 - k];
            d[k] = v != t ? v : d[k];
        }
    }
}

void BitBlastImage(const IMAGE_LIST& src, int si, IMAGE_LIST& dest, int di, const BlitArea& a, uint8_t t) {
    for (int r = a.r0; r < a.r1; ++r) {
        const uint8_t* row = src.row(si, a.sy + r);
        int first, last;
        Span(row, a.sx + a.j0, a.sx + a.j1, first, last);
        if (last <= first) continue;
        CopyTrans(row + 4 + first, dest.row(di, a.dy + r) + 4 + a.dx + first - a.sx, last - first, t);
    }
}

}  // namespace reef
