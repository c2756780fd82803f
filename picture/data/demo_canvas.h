// The demo data's drawing: a canvas of palette indices with boxes, discs
// and the PC font's text, and the colours of the demo palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/data/glimmrpd_demo.h"
#include "platform/host/host.h"

namespace glimmrpd_demo {

// Colours of the demo palette.
enum : uint8_t {
    kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7, kGrey = 8,
    kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kPink = 13, kYellow = 14, kWhite = 15,
    kSky = 16,     // 16..47: a blue ramp
    kGrass = 48,   // 48..79: a green ramp
    kWood = 80,    // 80..111: a brown ramp
    kGlow = 224,   // 224..239: the title's glow
    kDark = 250, kPaper = 255,
    // Slots 12 to 15 are where the scenes run their colours: what must keep
    // its colour there (props, items, the guide, the panel) takes these
    // slots of the same light red, pink, yellow and white instead.
    kSteadyLightRed = 112, kSteadyPink = 113, kSteadyYellow = 114, kSteadyWhite = 115,
};

// A colour that the scenes' colour runs leave alone.
constexpr uint8_t Steady(uint8_t colour) {
    return colour >= kLightRed && colour <= kWhite ? static_cast<uint8_t>(kSteadyLightRed + colour - kLightRed) : colour;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height, uint8_t fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void fill(int x1, int y1, int x2, int y2, uint8_t c) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, c);
    }
    void frame(int x1, int y1, int x2, int y2, uint8_t c) {
        for (int x = x1; x <= x2; ++x) set(x, y1, c), set(x, y2, c);
        for (int y = y1; y <= y2; ++y) set(x1, y, c), set(x2, y, c);
    }
    void disc(int cx, int cy, int r, uint8_t c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
    }
    void text(int x, int y, const std::string& s, uint8_t c) {
        for (unsigned char ch : s) {
            const uint8_t* g = host::pcGlyph8(ch);
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b)
                    if (g[r] & (0x80 >> b)) set(x + b, y + r, c);
            x += 8;
        }
    }
    void centred(int cx, int y, const std::string& s, uint8_t c) { text(cx - static_cast<int>(s.size()) * 4, y, s, c); }
    // Pastes another canvas at (x, y).
    void paste(const Canvas& o, int x, int y) {
        for (int j = 0; j < o.h; ++j)
            for (int i = 0; i < o.w; ++i) set(x + i, y + j, o.px[static_cast<size_t>(j) * o.w + i]);
    }
};

inline Picture pictureOf(const Canvas& c) { return Picture{c.w, c.h, c.px}; }

// A strip of equal frames side by side, drawn by `draw(canvas, frame)`.
template <typename Draw>
Picture strip(int frames, int fw, int fh, Draw draw) {
    Canvas all(frames * fw, fh, 0);
    for (int f = 0; f < frames; ++f) {
        Canvas one(fw, fh, 0);
        draw(one, f);
        all.paste(one, f * fw, 0);
    }
    return pictureOf(all);
}

}  // namespace glimmrpd_demo
