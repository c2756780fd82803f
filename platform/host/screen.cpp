// The screen the layers draw into, and its conversion to colours.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace host {

void Screen::setPixels(int w, int h) {
    mode = ScreenMode::Pixels;
    width = std::clamp(w, 1, 4096);
    height = std::clamp(h, 1, 4096);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void Screen::setText() {
    mode = ScreenMode::Text;
    width = kTextCols * 8;
    height = kTextRows * 16;
    cells.assign(kTextCols * kTextRows, 0x0720);
    cursorRow = cursorCol = 0;
    cursorVisible = true;
}

Screen& screen() {
    static Screen s = [] {
        Screen fresh;
        fresh.setPixels(640, 480);
        return fresh;
    }();
    return s;
}

namespace detail {

void argbTable(const std::array<Rgb, 256>& palette, uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = palette[i];
        table[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
}

void rgbTable(const std::array<Rgb, 256>& palette, uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = palette[i];
        // Little-endian words whose first three bytes are r, g, b.
        const uint8_t bytes[4] = {c.r, c.g, c.b, 0};
        std::memcpy(&table[i], bytes, 4);
    }
}

namespace {

#if defined(__x86_64__)
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 pixels at a time on processors with byte permutes across 128 bytes: the
// table is cut into four planes (the words' bytes 0 to 3), each looked up
// with two permutes (entries 0-127 and 128-255) and a blend on the index's
// top bit, then the planes are interleaved back into words.
struct WidePlanes {
    __m512i p[4][4];
};

WIDE_TARGET void widePlanes(const uint32_t table[256], WidePlanes& out) {
    alignas(64) uint8_t planes[4][256];
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 4; ++b) planes[b][i] = static_cast<uint8_t>(table[i] >> (8 * b));
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 4; ++q) out.p[b][q] = _mm512_load_si512(planes[b] + 64 * q);
}

// The words of 64 pixels, in order: 16 in each of out[0..3].
WIDE_TARGET inline void wideLookup(const WidePlanes& t, const uint8_t* src, __m512i out[4]) {
    __m512i idx = _mm512_loadu_si512(src);
    __mmask64 high = _mm512_movepi8_mask(idx);
    __m512i v[4];
    for (int b = 0; b < 4; ++b) {
        __m512i lo = _mm512_permutex2var_epi8(t.p[b][0], idx, t.p[b][1]);
        __m512i hi = _mm512_permutex2var_epi8(t.p[b][2], idx, t.p[b][3]);
        v[b] = _mm512_mask_blend_epi8(high, lo, hi);
    }
    // Within each 128-bit lane k (pixels 16k to 16k+15): bytes 0|1 and 2|3
    // paired, then pairs joined into words of four pixels each.
    __m512i b01lo = _mm512_unpacklo_epi8(v[0], v[1]), b01hi = _mm512_unpackhi_epi8(v[0], v[1]);
    __m512i b23lo = _mm512_unpacklo_epi8(v[2], v[3]), b23hi = _mm512_unpackhi_epi8(v[2], v[3]);
    __m512i w0 = _mm512_unpacklo_epi16(b01lo, b23lo), w1 = _mm512_unpackhi_epi16(b01lo, b23lo);
    __m512i w2 = _mm512_unpacklo_epi16(b01hi, b23hi), w3 = _mm512_unpackhi_epi16(b01hi, b23hi);
    // Lane k of w0..w3 holds pixels 16k+0..3, +4..7, +8..11, +12..15: a 4 x 4
    // transpose of lanes puts them in order. (The masked form of the lane
    // shuffle, all lanes kept, spares the compiler an undefined operand it
    // would warn about.)
    __m512i t0 = _mm512_mask_shuffle_i64x2(w0, 0xFF, w0, w1, 0x44);
    __m512i t1 = _mm512_mask_shuffle_i64x2(w2, 0xFF, w2, w3, 0x44);
    __m512i t2 = _mm512_mask_shuffle_i64x2(w0, 0xFF, w0, w1, 0xEE);
    __m512i t3 = _mm512_mask_shuffle_i64x2(w2, 0xFF, w2, w3, 0xEE);
    out[0] = _mm512_mask_shuffle_i64x2(t0, 0xFF, t0, t1, 0x88);
    out[1] = _mm512_mask_shuffle_i64x2(t0, 0xFF, t0, t1, 0xDD);
    out[2] = _mm512_mask_shuffle_i64x2(t2, 0xFF, t2, t3, 0x88);
    out[3] = _mm512_mask_shuffle_i64x2(t2, 0xFF, t2, t3, 0xDD);
}

// Both return how many pixels they did (a multiple of 64).
WIDE_TARGET size_t indicesToArgbWide(const uint8_t* src, size_t count, const uint32_t table[256], uint32_t* dst) {
    WidePlanes t;
    widePlanes(table, t);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512i w[4];
        wideLookup(t, src + i, w);
        for (int k = 0; k < 4; ++k) _mm512_storeu_si512(dst + i + 16 * k, w[k]);
    }
    return i;
}

WIDE_TARGET size_t indicesToRgbWide(const uint8_t* src, size_t count, const uint32_t table[256], uint8_t* dst) {
    WidePlanes t;
    widePlanes(table, t);
    // Each word's fourth byte dropped: 16 words make 48 bytes (the masked
    // permute again, all bytes kept, for the same reason as above).
    alignas(64) uint8_t pack[64];
    for (int j = 0; j < 64; ++j) pack[j] = static_cast<uint8_t>(j < 48 ? (j / 3) * 4 + j % 3 : 0);
    const __m512i packIdx = _mm512_load_si512(pack);
    const __mmask64 first48 = (__mmask64{1} << 48) - 1;
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512i w[4];
        wideLookup(t, src + i, w);
        for (int k = 0; k < 4; ++k)
            _mm512_mask_storeu_epi8(dst + 3 * (i + 16 * k), first48, _mm512_mask_permutexvar_epi8(w[k], ~__mmask64{0}, packIdx, w[k]));
    }
    return i;
}

bool hasWidePermutes() {
    static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

}  // namespace

void indicesToArgb(const uint8_t* src, size_t count, const uint32_t table[256], uint32_t* dst) {
    size_t i = 0;
#if defined(__x86_64__)
    if (hasWidePermutes()) i = indicesToArgbWide(src, count, table, dst);
#endif
    for (; i + 8 <= count; i += 8) {
        dst[i + 0] = table[src[i + 0]];
        dst[i + 1] = table[src[i + 1]];
        dst[i + 2] = table[src[i + 2]];
        dst[i + 3] = table[src[i + 3]];
        dst[i + 4] = table[src[i + 4]];
        dst[i + 5] = table[src[i + 5]];
        dst[i + 6] = table[src[i + 6]];
        dst[i + 7] = table[src[i + 7]];
    }
    for (; i < count; ++i) dst[i] = table[src[i]];
}

void indicesToRgb(const uint8_t* src, size_t count, const uint32_t table[256], uint8_t* dst) {
    if (count == 0) return;
    size_t i = 0;
#if defined(__x86_64__)
    // Leaves at least one pixel for the byte-exact ending below.
    if (hasWidePermutes()) i = indicesToRgbWide(src, count - 1, table, dst);
#endif
    // Four bytes stored per pixel, each store overlapping the next pixel's
    // first byte; the last pixel is written byte by byte.
    for (; i + 4 < count; i += 4) {
        std::memcpy(dst + 3 * i + 0, &table[src[i + 0]], 4);
        std::memcpy(dst + 3 * i + 3, &table[src[i + 1]], 4);
        std::memcpy(dst + 3 * i + 6, &table[src[i + 2]], 4);
        std::memcpy(dst + 3 * i + 9, &table[src[i + 3]], 4);
    }
    for (; i + 1 < count; ++i) std::memcpy(dst + 3 * i, &table[src[i]], 4);
    std::memcpy(dst + 3 * i, &table[src[i]], 3);
}

uint32_t textColour(int index) {
    static constexpr uint32_t kColours[16] = {
        0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
        0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
    };
    return kColours[index & 15];
}

void renderTextArgb(const Screen& s, uint32_t* dst) {
    constexpr int kW = Screen::kTextCols * 8;
    for (int row = 0; row < Screen::kTextRows; ++row) {
        for (int col = 0; col < Screen::kTextCols; ++col) {
            const size_t index = static_cast<size_t>(row * Screen::kTextCols + col);
            const uint16_t cell = index < s.cells.size() ? s.cells[index] : 0x0720;
            const uint8_t* glyph = pcGlyph(static_cast<uint8_t>(cell & 0xFF));
            const int attr = cell >> 8;
            // Bit 7 is blink on a real adapter; we show it steady, on the
            // dark background, as with bright backgrounds switched off.
            const uint32_t fg = textColour(attr & 15);
            const uint32_t bg = textColour((attr >> 4) & 7);
            const bool cursor = s.cursorVisible && row == s.cursorRow && col == s.cursorCol;
            for (int y = 0; y < 16; ++y) {
                uint8_t bits = glyph[y];
                if (cursor && y >= 14) bits = 0xFF;
                uint32_t* out = dst + static_cast<size_t>(row * 16 + y) * kW + col * 8;
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

}  // namespace detail

Image renderScreen(const Screen& s) {
    Image image;
    if (s.mode == ScreenMode::Text) {
        image.width = Screen::kTextCols * 8;
        image.height = Screen::kTextRows * 16;
        std::vector<uint32_t> argb(static_cast<size_t>(image.width) * image.height);
        detail::renderTextArgb(s, argb.data());
        image.rgb.resize(argb.size() * 3);
        for (size_t i = 0; i < argb.size(); ++i) {
            image.rgb[3 * i + 0] = static_cast<uint8_t>(argb[i] >> 16);
            image.rgb[3 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
            image.rgb[3 * i + 2] = static_cast<uint8_t>(argb[i]);
        }
        return image;
    }
    image.width = std::max(s.width, 0);
    image.height = std::max(s.height, 0);
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    image.rgb.assign(count * 3, 0);
    uint32_t table[256];
    detail::rgbTable(s.palette, table);
    // A screen whose buffer is short shows index 0 for what is missing.
    const size_t have = std::min(count, s.pixels.size());
    detail::indicesToRgb(s.pixels.data(), have, table, image.rgb.data());
    for (size_t i = have; i < count; ++i) std::memcpy(&image.rgb[3 * i], &table[0], 3);
    return image;
}

std::string textScreenUtf8(const Screen& s) {
    std::string out;
    out.reserve(Screen::kTextRows * (Screen::kTextCols + 1) * 2);
    for (int row = 0; row < Screen::kTextRows; ++row) {
        for (int col = 0; col < Screen::kTextCols; ++col) {
            const size_t index = static_cast<size_t>(row * Screen::kTextCols + col);
            const uint8_t ch = index < s.cells.size() ? static_cast<uint8_t>(s.cells[index] & 0xFF) : ' ';
            char32_t u = ch == 0 ? U' ' : cp437ToUnicode(ch);
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (u >> 12));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace host
