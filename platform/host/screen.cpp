// The screen the layers draw into, and its conversion to colours.
#include <algorithm>
#include <cstring>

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

void indicesToArgb(const uint8_t* src, size_t count, const uint32_t table[256], uint32_t* dst) {
    size_t i = 0;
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
    // Four bytes stored per pixel, each store overlapping the next pixel's
    // first byte; the last pixel is written byte by byte.
    size_t i = 0;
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
