// Makes the story maker's demo data set: QVR.CFG and qvr.pic (pictures 0 to
// 11: the editor screens, the opening, the start screen), placeholder
// pictures drawn by code.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/story/writers.h"

namespace {

namespace fs = std::filesystem;

// A palette: 0 black, 1-63 a blue sky ramp, 64-127 a green ramp, 128-191 a
// warm ramp, 192-255 greys; 158 the ink of the text.
std::vector<uint8_t> Palette() {
    std::vector<uint8_t> p(768);
    for (int i = 1; i < 256; ++i) {
        uint8_t* c = &p[static_cast<size_t>(i) * 3];
        const int k = i & 63;
        switch (i >> 6) {
        case 0: c[0] = static_cast<uint8_t>(k / 3); c[1] = static_cast<uint8_t>(20 + k / 2); c[2] = 63; break;
        case 1: c[0] = static_cast<uint8_t>(k / 4); c[1] = static_cast<uint8_t>(20 + k * 2 / 3); c[2] = static_cast<uint8_t>(k / 4); break;
        case 2: c[0] = 63; c[1] = static_cast<uint8_t>(20 + k * 2 / 3); c[2] = static_cast<uint8_t>(k / 3); break;
        default: c[0] = c[1] = c[2] = static_cast<uint8_t>(k); break;
        }
    }
    p[158 * 3] = 10;
    p[158 * 3 + 1] = 8;
    p[158 * 3 + 2] = 30;
    return p;
}

// Digits 0-9 in a 3 x 5 pixel font, a row a string.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

struct Canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(320 * 200);
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = std::max(y0, 0); y < std::min(y1, 200); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 320); ++x) px[static_cast<size_t>(y) * 320 + x] = c;
    }
    void digit(int d, int x, int y, int scale, uint8_t c) {
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 3; ++k)
                if (kDigits[d][r][k] == '#') fill(x + k * scale, y + r * scale, x + (k + 1) * scale, y + (r + 1) * scale, c);
    }
    void number(int n, int x, int y, int scale, uint8_t c) {
        if (n >= 10) {
            digit(n / 10, x, y, scale, c);
            x += 4 * scale;
        }
        digit(n % 10, x, y, scale, c);
    }
};

// A sky over ground with a picture number in the corner: the editor
// screens and the opening's backgrounds.
Canvas Scene(int n) {
    Canvas c;
    for (int y = 0; y < 200; ++y) c.fill(0, y, 320, y + 1, static_cast<uint8_t>(y < 120 ? 1 + y / 3 : 64 + (y - 120) / 2));
    c.fill(0, 0, 320, 14, 200);  // menu bar
    for (int i = 0; i < 6; ++i) c.fill(8 + i * 50, 4, 40 + i * 50, 10, 158);
    c.number(n, 296, 180, 3, 158);
    return c;
}

// The start screen: an open book with the five choices of the start menu.
Canvas StartScreen() {
    Canvas c = Scene(11);
    c.fill(0, 0, 320, 14, 20);
    c.fill(40, 28, 280, 180, 140);   // the book's cover
    c.fill(48, 34, 158, 172, 250);   // left page
    c.fill(162, 34, 272, 172, 250);  // right page
    c.fill(158, 34, 162, 172, 170);  // the spine
    for (int i = 0; i < 5; ++i) {
        const int y = 44 + i * 25;
        c.fill(176, y, 258, y + 19, static_cast<uint8_t>(70 + i * 8));
        c.digit(i + 1, 182, y + 2, 3, 158);
        c.fill(196, y + 8, 250, y + 11, 158);  // the choice's words
    }
    for (int i = 0; i < 6; ++i) c.fill(60, 50 + i * 18, 146, 53 + i * 18, 220);
    return c;
}

// Block letters for the title card, 5 x 5.
const char* Letter(char c, int row) {
    static const char* const kF[5] = {"#####", "#....", "####.", "#....", "#...."};
    static const char* const kA[5] = {".###.", "#...#", "#####", "#...#", "#...#"};
    static const char* const kB[5] = {"####.", "#...#", "####.", "#...#", "####."};
    static const char* const kL[5] = {"#....", "#....", "#....", "#....", "#####"};
    static const char* const kO[5] = {".###.", "#...#", "#...#", "#...#", ".###."};
    static const char* const kR[5] = {"####.", "#...#", "####.", "#..#.", "#...#"};
    switch (c) {
    case 'F': return kF[row];
    case 'A': return kA[row];
    case 'B': return kB[row];
    case 'L': return kL[row];
    case 'O': return kO[row];
    default: return kR[row];
    }
}

// A sprite drawn from rows of characters: '.' transparent, others through
// the map ('#' ink, 'o' outline...).
story::SpriteRecord Shape(const std::vector<std::string>& rows, uint8_t ink, uint8_t outline) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    const int even = (w + 1) & ~1;
    std::vector<uint8_t> px(static_cast<size_t>(even * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            px[static_cast<size_t>(y * even + x)] = c == '#' ? ink : c == 'o' ? outline : 0;
        }
    return storytools::MakeSprite(w, h, px);
}

// The cursors: 0 the arrow, 1 the text beam, 2 the busy hourglass, 3-16
// the tool pointers (a numbered square each), 17 the title card.
std::vector<story::SpriteRecord> Cursors() {
    std::vector<story::SpriteRecord> s;
    s.push_back(Shape({"o.......", "oo......", "o#o.....", "o##o....", "o###o...", "o####o..", "o#####o.", "o######o",
                       "o###oooo", "o#o#o...", "oo.o#o..", "....o#o.", ".....oo."},
                      255, 192));
    s.push_back(Shape({"ooo.ooo", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...",
                       "...o...", "ooo.ooo"},
                      255, 192));
    s.push_back(Shape({"ooooooooo", "o#######o", ".o#####o.", "..o###o..", "...o#o...", "...o#o...", "..o###o..",
                       ".o#####o.", "o#######o", "ooooooooo"},
                      140, 192));
    for (int n = 3; n <= 16; ++n) {
        Canvas c;
        c.fill(0, 0, 14, 14, 192);
        c.fill(1, 1, 13, 13, 255);
        c.number(n, 2, 2, 1, 158);
        std::vector<uint8_t> px(14 * 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) px[static_cast<size_t>(y * 14 + x)] = c.px[static_cast<size_t>(y) * 320 + x];
        s.push_back(storytools::MakeSprite(14, 14, px));
    }
    // The title card: the program's name in block letters on an open book.
    const int w = 200, h = 90;
    Canvas c;
    c.fill(0, 0, w, h, 140);
    c.fill(6, 6, w / 2 - 2, h - 6, 250);
    c.fill(w / 2 + 2, 6, w - 6, h - 6, 250);
    const std::string name = "FABLOR";
    for (size_t i = 0; i < name.size(); ++i)
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k)
                if (Letter(name[i], r)[k] == '#') {
                    const int x = 8 + static_cast<int>(i) * 32 + k * 5, y = 30 + r * 6;
                    c.fill(x, y, x + 5, y + 6, 158);
                }
    std::vector<uint8_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = c.px[static_cast<size_t>(y) * 320 + x];
    s.push_back(storytools::MakeSprite(w, h, px));
    return s;
}

bool Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_fablor_data DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    std::vector<storytools::PictureIn> pictures;
    for (int n = 0; n < 12; ++n) {
        storytools::PictureIn p;
        p.width = 320;
        p.height = 200;
        p.palette = Palette();
        p.pixels = (n == 11 ? StartScreen() : Scene(n)).px;
        pictures.push_back(std::move(p));
    }
    const bool ok = Write(dir / "qvr.pic", storytools::WritePictureFile("LZPX", pictures)) &&
                    Write(dir / "QVR.CFG", {'0', '4'}) &&
                    Write(dir / "CURSORS.ACT", storytools::WriteSpriteSet("LZSP", Cursors()));
    if (!ok) {
        std::fprintf(stderr, "gen_fablor_data: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
