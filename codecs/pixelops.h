// The pixel routines every picture operation of the engine runs on. Each takes
// the first source and destination pixel, a size in pixels and the strides
// (bytes from one row's first pixel to the next row's). Callers clip; these
// do nothing for an empty size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codecs {

// Lays eight pixels over dest; those of value 0 leave dest's pixel.
inline void transparentStore8(uint8_t* dest, uint64_t w) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    if (w == 0) return;
    const uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);  // 0x80 in each zero byte
    if (zero == 0) {
        std::memcpy(dest, &w, 8);
        return;
    }
    const uint64_t keep = (zero >> 7) * 0xFF;
    uint64_t d;
    std::memcpy(&d, dest, 8);
    d = (d & keep) | (w & ~keep);
    std::memcpy(dest, &d, 8);
}

// Sixteen pixels held at once: one SSE2 register where the machine has them
// (every x86-64 does), two 64-bit words elsewhere.
#if defined(__SSE2__)
struct Pixels16 {
    __m128i v;
};
inline Pixels16 loadPixels16(const uint8_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline void storePixels16(uint8_t* p, Pixels16 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }
inline Pixels16 operator&(Pixels16 a, Pixels16 b) { return {_mm_and_si128(a.v, b.v)}; }
inline Pixels16 operator|(Pixels16 a, Pixels16 b) { return {_mm_or_si128(a.v, b.v)}; }
inline Pixels16 operator^(Pixels16 a, Pixels16 b) { return {_mm_xor_si128(a.v, b.v)}; }
// Lays sixteen pixels over dest; those of value 0 leave dest's pixel.
inline void transparentStore16(uint8_t* dest, Pixels16 a) {
    const __m128i clear = _mm_cmpeq_epi8(a.v, _mm_setzero_si128());
    const int bits = _mm_movemask_epi8(clear);
    if (bits == 0) return storePixels16(dest, a);
    if (bits == 0xFFFF) return;
    const __m128i under = loadPixels16(dest).v;
    storePixels16(dest, {_mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, a.v))});
}
#else
struct Pixels16 {
    uint64_t lo, hi;
};
inline Pixels16 loadPixels16(const uint8_t* p) {
    Pixels16 a;
    std::memcpy(&a.lo, p, 8);
    std::memcpy(&a.hi, p + 8, 8);
    return a;
}
inline void storePixels16(uint8_t* p, Pixels16 a) {
    std::memcpy(p, &a.lo, 8);
    std::memcpy(p + 8, &a.hi, 8);
}
inline Pixels16 operator&(Pixels16 a, Pixels16 b) { return {a.lo & b.lo, a.hi & b.hi}; }
inline Pixels16 operator|(Pixels16 a, Pixels16 b) { return {a.lo | b.lo, a.hi | b.hi}; }
inline Pixels16 operator^(Pixels16 a, Pixels16 b) { return {a.lo ^ b.lo, a.hi ^ b.hi}; }
inline void transparentStore16(uint8_t* dest, Pixels16 a) {
    transparentStore8(dest, a.lo);
    transparentStore8(dest + 8, a.hi);
}
#endif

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
