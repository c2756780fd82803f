// The pixel routines that compose the maths game's frames in 8-bit bottom-up
// bitmaps: the run-length row decoders of cel rows ('RLES'), and the clipped
// rectangle copy and fill.
//
// A row decoder reads runs until the row's pixel count is used up and writes
// only positions inside the row (a run that overshoots the row writes no
// further); a run that is cut off by the end of the data ends the row with a
// null result, so a damaged cel never reads or writes outside.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frimble {

// The first four fields of a work buffer or picture frame: rows are stored
// bottom row first, each stride bytes (raised to a multiple of 4) apart.
struct Bitmap {
    uint8_t* bits = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    int16_t stride = 0;
};

inline int alignedStride(int stride) { return (stride + 3) & ~3; }
// Address of picture row r (0 = top).
inline uint8_t* rowOf(const Bitmap& b, int r) {
    return b.bits + static_cast<ptrdiff_t>(b.height - 1 - r) * alignedStride(b.stride);
}

// Transparent row decoders: pixels equal to key are passed over. `end` is the
// end of the cel's data. Forward decoders get the row's leftmost pixel,
// mirrored ones its rightmost. The clipped ones write only positions (counted
// from the row's left end) in first..last. Each returns the next row's first
// control byte, or null for a count of 0 or data that ran out.
const uint8_t* DrawRowTransparent(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                  uint8_t key);
const uint8_t* DrawRowTransparentMirrored(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                          uint8_t key);
const uint8_t* DrawRowTransparentClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                         uint8_t key, int first, int last);
const uint8_t* DrawRowTransparentMirroredClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest,
                                                 int32_t count, uint8_t key, int first, int last);
// The opaque ones write every pixel.
const uint8_t* DrawRowOpaque(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count);
const uint8_t* DrawRowOpaqueMirrored(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count);
const uint8_t* DrawRowOpaqueClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count, int first,
                                    int last);
const uint8_t* DrawRowOpaqueMirroredClipped(const uint8_t* src, const uint8_t* end, uint8_t* dest, int32_t count,
                                            int first, int last);
// Reads over a row without writing.
const uint8_t* SkipRow(const uint8_t* src, const uint8_t* end, int32_t count);

// Copies the source rectangle left..right-1, top..bottom-1 to the destination
// with its top-left pixel at (x, y). Mode 1 copies every pixel; any other mode
// skips source pixels of 0, mirrored when `mirrored` is not 0. The rectangle
// is clipped to both bitmaps.
void BlitRect(const Bitmap& source, int left, int top, int right, int bottom, const Bitmap& dest, int32_t x,
              int32_t y, int mode, int mirrored);
// Sets a rectangle of the size right-left x bottom-top at (x, y) to the low
// byte of value, clipped to the destination.
void BlitFill(int value, int left, int top, int right, int bottom, const Bitmap& dest, int32_t x, int32_t y);

}  // namespace frimble
