#include "codecs/pixelops.h"

#include <cstring>

namespace codecs {

void tileRowsDown(const uint8_t* tile, uint8_t* dest, int n, ptrdiff_t stride) {
    for (int i = 0; i < n; ++i, tile += 8, dest += stride) std::memcpy(dest, tile, 8);
}

void tileRowsUp(const uint8_t* tile, uint8_t* dest, int n, ptrdiff_t stride) {
    for (int i = 0; i < n; ++i, tile += 8, dest -= stride) std::memcpy(dest, tile, 8);
}

void opaqueCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride, int width,
                int height) {
    if (width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y, src += srcStride, dest += destStride) std::memmove(dest, src, width);
}

void transparentCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride, int width,
                     int height) {
    if (width <= 0 || height <= 0) return;
    if (width == 8) {
        // Small sprites eight pixels wide: a row a step.
        for (int y = 0; y < height; ++y, src += srcStride, dest += destStride) {
            uint64_t w;
            std::memcpy(&w, src, 8);
            transparentStore8(dest, w);
        }
        return;
    }
    for (int y = 0; y < height; ++y, src += srcStride, dest += destStride) {
        int x = 0;
        // Sixteen pixels a step: wholly transparent ones are skipped, wholly
        // opaque ones copied, mixed ones merged through their transparent
        // (zero) bytes.
        for (; x + 16 <= width; x += 16) transparentStore16(dest + x, loadPixels16(src + x));
        if (x == width) continue;
        // The rest as one more step ending at the row's end: laying a pixel
        // twice lays it the same, so the overlap with the last step is harmless.
        if (width >= 16) {
            transparentStore16(dest + width - 16, loadPixels16(src + width - 16));
            continue;
        }
        if (width >= 8) {
            uint64_t w;
            std::memcpy(&w, src, 8);
            transparentStore8(dest, w);
            std::memcpy(&w, src + width - 8, 8);
            transparentStore8(dest + width - 8, w);
            continue;
        }
        for (; x < width; ++x) {
            if (src[x]) dest[x] = src[x];
        }
    }
}

void mirroredTransparentCopy(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride,
                             int width, int height) {
    if (width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y, src += srcStride, dest += destStride) {
        const uint8_t* s = src;
        for (int x = 0; x < width; ++x, --s) {
            if (*s) dest[x] = *s;
        }
    }
}

void fillPixels(uint8_t* dest, ptrdiff_t stride, int width, int height, uint8_t value) {
    if (width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y, dest += stride) std::memset(dest, value, width);
}

}  // namespace codecs
