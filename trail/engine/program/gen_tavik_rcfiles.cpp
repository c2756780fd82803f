// gen_tavik_rcfiles OUTDIR: the icon, cursor, palette and logo files that the
// trail game's resource script names, drawn as placeholders.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/rc/iconfile.h"
#include "trail/data/demodraw.h"

namespace {

using Rows = std::vector<std::string>;

Rows blank() { return Rows(32, std::string(32, ' ')); }

// The arrow every cursor starts from, with its hot spot at the tip.
Rows arrow() {
    Rows r = blank();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y / 1 && x < 11; ++x) r[static_cast<size_t>(y)][static_cast<size_t>(x)] = (x == 0 || x == y || y == 15 || x == 10) ? '#' : 'o';
    return r;
}

// Cursor n: an arrow with n - 999 marks beside it, so each is told apart.
Rows cursor(int n) {
    Rows r = arrow();
    for (int i = 0; i <= n - 1000; ++i) {
        const size_t y = static_cast<size_t>(18 + (i / 5) * 4), x = static_cast<size_t>(2 + (i % 5) * 5);
        for (size_t dy = 0; dy < 3; ++dy)
            for (size_t dx = 0; dx < 3; ++dx) r[y + dy][x + dx] = '#';
    }
    return r;
}

Rows icon() {
    Rows r(32, std::string(32, '.'));
    for (size_t y = 8; y < 22; ++y)
        for (size_t x = 4; x < 28; ++x) r[y][x] = (y < 12 || x < 6 || x > 25) ? 'f' : '6';  // wagon cover
    for (size_t y = 22; y < 28; ++y)
        for (size_t x : {8u, 9u, 10u, 22u, 23u, 24u}) r[y][x] = '0';  // wheels
    return r;
}

std::vector<uint8_t> palette() {
    std::vector<uint8_t> p;
    auto put16 = [&](uint32_t v) {
        p.push_back(static_cast<uint8_t>(v));
        p.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    for (char c : std::string("RIFF")) p.push_back(static_cast<uint8_t>(c));
    put32(4 + 8 + 4 + 4 * 256);
    for (char c : std::string("PAL data")) p.push_back(static_cast<uint8_t>(c));
    put32(4 + 4 * 256);
    put16(0x300), put16(256);
    // A 6 x 7 x 6 colour cube and grey ramps; entries 0-9 and 246-255 are the
    // system's and get replaced when the palette is built.
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i >= 10 && i < 10 + 252 - 10 && i - 10 < 6 * 6 * 6) {
            const int c = i - 10;
            r = (c / 36) * 51, g = ((c / 6) % 6) * 51, b = (c % 6) * 51;
        } else {
            r = g = b = (i * 7) & 0xFF;
        }
        if (i == tavikdata::kOpenWaterColour) {
            // The rapids' open water, as the demo pictures have it.
            const auto& water = tavikdata::demoPalette()[i];
            r = water.r, g = water.g, b = water.b;
        }
        p.push_back(static_cast<uint8_t>(r)), p.push_back(static_cast<uint8_t>(g)), p.push_back(static_cast<uint8_t>(b)), p.push_back(0);
    }
    return p;
}

// The splash window's three logos: 8-bit pictures whose colour 0 is white
// (the splash and the About box leave white pixels transparent). The other
// colours are those of the splash palette, so they show unchanged there.
const std::vector<std::array<uint8_t, 3>> kLogoColours = {
    {255, 255, 255}, {0, 0, 0},     {222, 0, 0},    {255, 102, 0},  {255, 255, 0},
    {0, 102, 0},     {0, 154, 255}, {51, 0, 154},   {104, 18, 255}, {127, 127, 127},
};
enum : uint8_t { kWhite, kBlack, kRed, kOrange, kYellow, kGreen, kBlue, kDeepViolet, kViolet, kGrey };

std::vector<uint8_t> logo(int n) {
    using tavikdata::drawText;
    tavikres::Pixels p{n == 2 ? 212 : 211, 54, {}};
    p.data.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), kWhite);
    const std::string name = n == 1 ? "LOGO ONE" : n == 2 ? "LOGO TWO" : "LOGO THREE";
    const int textX = 62;
    if (n == 1) {
        // A sun over a striped field.
        tavikdata::fillDisc(p, 27, 27, 22, kYellow);
        tavikdata::fillDisc(p, 27, 27, 14, kOrange);
        for (int i = 0; i < 4; ++i) tavikdata::fillRect(p, textX, 40 + i * 3, 140, 2, i % 2 ? kRed : kViolet);
        drawText(p, textX, 8, name, kRed, 3);
    } else if (n == 2) {
        // Hills under a sky line.
        for (int x = 0; x < 56; ++x) {
            const int h = 10 + (x < 28 ? x : 56 - x);
            tavikdata::fillRect(p, x, 54 - h, 1, h, kGreen);
        }
        tavikdata::fillRect(p, 0, 4, 56, 3, kBlue);
        tavikdata::frameRect(p, textX - 4, 4, 150, 46, kDeepViolet, 2);
        drawText(p, textX, 16, name, kBlue, 3);
    } else {
        // A ringed star in black and grey.
        tavikdata::fillDisc(p, 27, 27, 25, kBlack);
        tavikdata::fillDisc(p, 27, 27, 19, kWhite);
        tavikdata::fillDisc(p, 27, 27, 12, kGrey);
        drawText(p, textX - 4, 12, name, kBlack, 2);
        drawText(p, textX - 4, 34, "SPLASH", kGrey, 2);
    }
    return tools::rc::makeBitmapFile(p.width, p.height, p.data, kLogoColours);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_tavik_rcfiles OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    bool ok = tools::rc::writeBytes((out / "tavik.ico").string(), tools::rc::makeIconFile(icon()));
    for (int n = 1000; n <= 1008; ++n)
        ok = ok && tools::rc::writeBytes((out / ("cursor" + std::to_string(n) + ".cur")).string(),
                                         tools::rc::makeCursorFile(cursor(n), 0, 0));
    ok = ok && tools::rc::writeBytes((out / "tavik.pal").string(), palette());
    for (int n = 1; n <= 3; ++n)
        ok = ok && tools::rc::writeBytes((out / ("logo" + std::to_string(n) + ".bmp")).string(), logo(n));
    return ok ? 0 : 1;
}
