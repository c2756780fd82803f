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

// Eight pixels at a time: the bytes of v equal to the transparent value
// become 0xFF in the mask, exactly (no borrow between bytes).
inline uint64_t TransparentMask(uint64_t v, uint64_t t8) {
    constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = v ^ t8;
    const uint64_t high = ~(((x & k7F) + k7F) | x | k7F);  // 0x80 where x's byte is 0
    return (high >> 7) * 0xFF;
}

inline void Blend8(uint8_t* d, uint64_t v, uint64_t t8) {
    uint64_t old;
    std::memcpy(&old, d, 8);
    const uint64_t m = TransparentMask(v, t8);
    const uint64_t out = (v & ~m) | (old & m);
    std::memcpy(d, &out, 8);
}

inline void CopyTrans(const uint8_t* s, uint8_t* d, int n, uint8_t t) {
    const uint64_t t8 = 0x0101010101010101ULL * t;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t v;
        std::memcpy(&v, s + k, 8);
        Blend8(d + k, v, t8);
    }
    for (; k < n; ++k) d[k] = s[k] != t ? s[k] : d[k];
}

// The same with the source read backwards (a mirrored row): d[k] = s[-k].
inline void CopyTransBackwards(const uint8_t* sEnd, uint8_t* d, int n, uint8_t t) {
    const uint64_t t8 = 0x0101010101010101ULL * t;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t v;
        std::memcpy(&v, sEnd - k - 7, 8);
        Blend8(d + k, __builtin_bswap64(v), t8);
    }
    for (; k < n; ++k) {
        const uint8_t v = *(sEnd - k);
        d[k] = v != t ? v : d[k];
    }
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
        CopyTransBackwards(s + last - 1, d, last - first, t);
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
