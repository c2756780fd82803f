// gen_frimble_rcfiles OUTDIR: the icon, cursor, colour table, splash picture
// and splash sound that the maths game's resource script names, drawn and
// played as placeholders.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "math/data/frimbledata.h"
#include "tools/rc/iconfile.h"
#include "tools/wave/wavewriter.h"

namespace {

using Rows = std::vector<std::string>;

Rows icon() {
    Rows r(32, std::string(32, '.'));
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) {
            const int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy < 144) r[y][x] = (dx * dx + dy * dy < 64) ? 'e' : 'a';
        }
    for (int i = 10; i < 22; ++i) r[16][i] = r[i][16] = '0';  // a plus sign
    return r;
}

Rows cursor() {
    Rows r(32, std::string(32, ' '));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y && x < 11; ++x) r[y][x] = (x == 0 || x == y || y == 15 || x == 10) ? '#' : 'o';
    return r;
}

// The panel's pointer: a hand with its first finger up, the hot spot at
// the finger's tip (6, 0).
Rows handCursor() {
    Rows r(32, std::string(32, ' '));
    const char* hand[] = {
        "     ##",         "    #oo#",        "    #oo#",        "    #oo#",        "    #oo###",
        "    #oo#oo###",   "    #oo#oo#oo##", "### #oo#oo#oo#o#", "#oo##oooooooo#o#", "#ooo#ooooooooooo#",
        " #oo#ooooooooooo#", "  #ooooooooooooo#", "  #oooooooooooo#", "   #ooooooooooo#", "    #ooooooooo#",
        "     #oooooooo#", "     ##########",
    };
    for (size_t y = 0; y < std::size(hand); ++y)
        for (size_t x = 0; hand[y][x]; ++x) r[y][x] = hand[y][x];
    return r;
}

// The splash picture: the demo palette's cube colours in a framed card.
std::vector<uint8_t> splashPicture() {
    const int w = 400, h = 300;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
            const int band = (x / 50 + y / 50) % 6;
            px[static_cast<size_t>(y) * w + x] =
                border ? frimbledata::colour(5, 5, 5) : frimbledata::colour(band, 5 - band, (band * 2) % 6);
        }
    for (int y = 110; y < 190; ++y)
        for (int x = 60; x < 340; ++x) px[static_cast<size_t>(y) * w + x] = frimbledata::colour(5, 5, 1);
    std::vector<std::array<uint8_t, 3>> colours;
    for (const auto& c : frimbledata::demoPalette()) colours.push_back({c.r, c.g, c.b});
    return tools::rc::makeBitmapFile(w, h, px, colours);
}

// The splash's tune: 8-bit mono at 11,025 samples a second.
std::vector<uint8_t> splashSound() { return tools::wave::makeWave(frimbledata::tone(660, 11025, 600), 11025); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_frimble_rcfiles OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    bool ok = tools::rc::writeBytes((out / "frimble.ico").string(), tools::rc::makeIconFile(icon()));
    ok = ok && tools::rc::writeBytes((out / "cursor1000.cur").string(), tools::rc::makeCursorFile(cursor(), 0, 0));
    ok = ok && tools::rc::writeBytes((out / "cursor1001.cur").string(), tools::rc::makeCursorFile(handCursor(), 6, 0));
    ok = ok && tools::rc::writeBytes((out / "frimble.ctb").string(), qbl::makeColourTable(frimbledata::demoPalette()));
    ok = ok && tools::rc::writeBytes((out / "splash.bmp").string(), splashPicture());
    ok = ok && tools::rc::writeBytes((out / "splash.wav").string(), splashSound());
    return ok ? 0 : 1;
}
