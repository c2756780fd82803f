// The pixel routines every picture operation of the engine runs on. Each takes
// the first source and destination pixel, a size in pixels and the strides
// (bytes from one row's first pixel to the next row's). Callers clip; these
// do nothing for an empty size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs {

// Copies n (<= 8) rows of an 8 x 8 tile down the destination.
void tileRowsDown(const uint8_t* tile, uint8_t* dest, int n, ptrdiff_t stride);
// The same, each destination row one stride back (bottom-up pictures).
void tileRowsUp(const uint8_t* tile, uint8_t* dest, int n, ptrdiff_t stride);
void opaqueCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride, int width,
                int height);
// Skips source bytes of value 0.
void transparentCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride, int width,
                     int height);
// Reads each source row right to left: src is the rightmost pixel to be read.
void mirroredTransparentCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride,
                             int width, int height);
void fillPixels(uint8_t* dest, ptrdiff_t stride, int width, int height, uint8_t value);

}  // namespace codecs
