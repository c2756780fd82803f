/*
 * Draws run-length coded rows and clipped rectangles into bitmaps whose bottom row comes first.
 * The exported row decoders and SkipRow are thin fronts of one template, drawRow, whose flags pick
 * direction, key test and window. Its result is where the next row begins, so a caller walks a
 * picture by feeding that pointer back in and stops at null. BlitRect and BlitFill let clipRect
 * cut the request down to what exists, then hand a bottom-row address to the loops in codecs.
 */
#include "math/blitters.h"

#include <algorithm>
#include <cstring>

#include "codecs/pixelops.h"

namespace frimble {

namespace {

// One row of runs. Positions p count in reading order; a mirrored row writes
// position p one byte further left each, and its window counts from the left
// end (count - 1 - p).
template <bool Mirrored, bool Keyed, bool Clipped>
const uint8_t* drawRow(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count, int key, int first,
                       int last) {
    if (count <= 0) return nullptr;
    int32_t lo = 0, hi = count - 1;  // the positions that may be written
    if constexpr (Clipped) {
        // The window arrives as columns from the left, but a mirrored row is walked from its right
        // end, so the two bounds swap: with count 10, first 2 and last 4, positions 5..7 may be
        // written.
        if constexpr (Mirrored) {
            lo = std::max(lo, count - 1 - last);
            hi = std::min(hi, count - 1 - first);
        } else {
            lo = std::max(lo, first);
            hi = std::min(hi, last);
        }
    }
    int32_t p = 0;
    while (p < count) {
        if (src >= end) return nullptr;
        const uint8_t c = *src++;
        // A control byte from 128 up announces c - 127 single pixels (128 gives 1, 255 gives 128);
        // a lower one repeats the next byte c + 1 times (0 gives 1, 127 gives 128).
        const int32_t n = c >= 128 ? c - 127 : c + 1;
        if (c >= 128) {
            // The literal bytes must be there in full, even those outside the window, because src
            // steps over the whole run.
            if (end - src < n) return nullptr;
            // a..b is the overlap of the run with the writable positions; a > b means none. With p
            // 6, n 8 and hi 9, b is 9 and the run's last four pixels are dropped.
            const int32_t a = std::max(p, lo), b = std::min(p + n - 1, hi);
            if constexpr (!Mirrored && !Keyed) {
                if (a <= b) std::memcpy(dest + a, src + (a - p), static_cast<size_t>(b - a + 1));
            } else {
                for (int32_t q = a; q <= b; ++q) {
                    const uint8_t v = src[q - p];
                    if (Keyed && v == key) continue;
                    if constexpr (Mirrored)
                        dest[-q] = v;
                    else
                        dest[q] = v;
                }
            }
            src += n;
        } else {
            if (src >= end) return nullptr;
            const uint8_t v = *src++;
            if (!(Keyed && v == key)) {
                const int32_t a = std::max(p, lo), b = std::min(p + n - 1, hi);
                if (a <= b) {
                    // Positions grow toward lower addresses here, so the span starts in memory at
                    // dest - b.
                    if constexpr (Mirrored)
                        std::memset(dest - b, v, static_cast<size_t>(b - a + 1));
                    else
                        std::memset(dest + a, v, static_cast<size_t>(b - a + 1));
                }
            }
        }
        // May pass count when the run is too long; the loop then ends with src already at the next
        // row.
        p += n;
    }
    return src;
}

}  // namespace

const uint8_t* DrawRowTransparent(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                  uint8_t key) {
    return drawRow<false, true, false>(src, end, dest, count, key, 0, 0);
}
const uint8_t* DrawRowTransparentMirrored(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                          uint8_t key) {
    return drawRow<true, true, false>(src, end, dest, count, key, 0, 0);
}
const uint8_t* DrawRowTransparentClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                         uint8_t key, int first, int last) {
    return drawRow<false, true, true>(src, end, dest, count, key, first, last);
}
const uint8_t* DrawRowTransparentMirroredClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest,
                                                 int32_t count, uint8_t key, int first, int last) {
    return drawRow<true, true, true>(src, end, dest, count, key, first, last);
}
const uint8_t* DrawRowOpaque(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count) {
    return drawRow<false, false, false>(src, end, dest, count, -1, 0, 0);
}
const uint8_t* DrawRowOpaqueMirrored(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count) {
    return drawRow<true, false, false>(src, end, dest, count, -1, 0, 0);
}
const uint8_t* DrawRowOpaqueClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count, int first,
                                    int last) {
    return drawRow<false, false, true>(src, end, dest, count, -1, first, last);
}
const uint8_t* DrawRowOpaqueMirroredClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                            int first, int last) {
    return drawRow<true, false, true>(src, end, dest, count, -1, first, last);
}
const uint8_t* SkipRow(const uint8_t* src, const uint8_t* end, int32_t count) {
    // First 1 and last 0 form an empty window: lo is at least 1 and hi at most 0, so no run
    // overlaps it and the null dest is not touched.
    return drawRow<false, false, true>(src, end, nullptr, count, -1, 1, 0);
}

namespace {

// The part of a rectangle that both bitmaps hold: source columns sl.., rows
// st.., size w x h at destination (dx, dy). False when nothing is left.
struct Clip {
    int sl, st, w, h, dx, dy;
};

bool clipRect(int left, int top, int right, int bottom, int64_t x, int64_t y, const Bitmap& dest,
              const Bitmap* source, Clip& c) {
    if (x > dest.width || y > dest.height) return false;
    if (x < 0) {
        // Moving the source edge by the same amount keeps the picture in place: x -5 with left 10
        // becomes x 0 with left 15. The shift is capped at 65536, more than a 16-bit width can
        // hold.
        left -= static_cast<int>(std::max<int64_t>(x, -0x10000));
        x = 0;
    }
    if (y < 0) {
        top -= static_cast<int>(std::max<int64_t>(y, -0x10000));
        y = 0;
    }
    if (source) {
        // Columns and rows outside the source are not there to copy.
        if (left < 0) {
            // Here the target moves instead: left -3 at x 10 becomes left 0 at x 13.
            x -= left;
            left = 0;
        }
        if (top < 0) {
            y -= top;
            top = 0;
        }
        right = std::min<int>(right, source->width);
        bottom = std::min<int>(bottom, source->height);
    }
    int64_t w = static_cast<int64_t>(right) - left, h = static_cast<int64_t>(bottom) - top;
    if (w <= 0 || h <= 0) return false;
    w = std::min<int64_t>(w, dest.width - x);
    h = std::min<int64_t>(h, dest.height - y);
    // Tested again because x may equal dest.width, or have been pushed beyond it by a negative
    // left.
    if (w <= 0 || h <= 0) return false;
    c = {left, top, static_cast<int>(w), static_cast<int>(h), static_cast<int>(x), static_cast<int>(y)};
    return true;
}

}  // namespace

void BlitRect(const Bitmap& source, int left, int top, int right, int bottom, const Bitmap& dest, int32_t x,
              int32_t y, int mode, int mirrored) {
    if (!source.bits || !dest.bits) return;
    Clip c;
    if (!clipRect(left, top, right, bottom, x, y, dest, &source, c)) return;
    const ptrdiff_t S = alignedStride(dest.stride), Ss = alignedStride(source.stride);
    // From the bottom row of the rectangle upward in the picture: one stride
    // on in memory for both.
    uint8_t* to = dest.bits + static_cast<ptrdiff_t>(dest.height - c.dy - c.h) * S + c.dx;
    // Picture row st + h - 1 is stored row height - st - h: with height 200, st 10 and h 20,
    // picture row 29 is stored row 170.
    const uint8_t* from = source.bits + static_cast<ptrdiff_t>(source.height - c.st - c.h) * Ss + c.sl;
    // Mode 1 takes precedence over mirrored. The mirrored copy is handed the rectangle's rightmost
    // source pixel, the other two its leftmost.
    if (mode == 1)
        codecs::opaqueCopy(from, Ss, to, S, c.w, c.h);
    else if (mirrored == 0)
        codecs::transparentCopy(from, Ss, to, S, c.w, c.h);
    else
        codecs::mirroredTransparentCopy(from + c.w - 1, Ss, to, S, c.w, c.h);
}

void BlitFill(int value, int left, int top, int right, int bottom, const Bitmap& dest, int32_t x, int32_t y) {
    if (!dest.bits) return;
    Clip c;
    if (!clipRect(left, top, right, bottom, x, y, dest, nullptr, c)) return;
    const ptrdiff_t S = alignedStride(dest.stride);
    uint8_t* to = dest.bits + static_cast<ptrdiff_t>(dest.height - c.dy - c.h) * S + c.dx;
    codecs::fillPixels(to, S, c.w, c.h, static_cast<uint8_t>(value));
}

}  // namespace frimble
