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
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    for (int y = 0; y < height; ++y, src += srcStride, dest += destStride) {
        int x = 0;
        // Eight bytes a step: a wholly transparent word is skipped, a wholly
        // opaque one copied, and a mixed one merged through its mask of
        // transparent (zero) bytes.
        for (; x + 8 <= width; x += 8) {
            uint64_t w;
            std::memcpy(&w, src + x, 8);
            if (w == 0) continue;
            const uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);  // 0x80 in each zero byte
            if (zero == 0) {
                std::memcpy(dest + x, &w, 8);
                continue;
            }
            const uint64_t keep = (zero >> 7) * 0xFF;
            uint64_t d;
            std::memcpy(&d, dest + x, 8);
            d = (d & keep) | (w & ~keep);
            std::memcpy(dest + x, &d, 8);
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
