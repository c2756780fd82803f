/*
 * Builds 8-bit placeholder art in which each pixel is an index into one fixed palette. Colours
 * asked for as RGB go through a nearest-match search over that palette, and the resulting index is
 * what the drawing routines write. Frames, discs and text dots all end in fillRect, which does the
 * clipping, so shapes may run past the picture's edges. labelledPicture puts the pieces together:
 * stripes first, then the frame, then the text on top.
 */
#include "trail/data/demodraw.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tavikdata {

using tavikres::Pixels;
using tavikres::Rgb;

const std::array<Rgb, 256>& demoPalette() {
    // Built on the first call and then kept for the life of the program, so the returned reference
    // stays valid and artColour can call this cheaply.
    static const std::array<Rgb, 256> palette = [] {
        std::array<Rgb, 256> p{};
        const Rgb low[10] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                             {192, 220, 192}, {166, 202, 240}};
        const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
        for (int i = 0; i < 10; ++i) {
            p[i] = low[i];
            p[246 + i] = high[i];
        }
        for (int i = 0; i < 216; ++i) {
            // Red changes slowest and blue fastest: index = 10 + 36 * red + 6 * green + blue, each
            // step 0-5 worth 51. RGB (204, 204, 51) is steps 4, 4, 1, so index 179.
            p[10 + i] = {static_cast<uint8_t>(51 * (i / 36)), static_cast<uint8_t>(51 * (i / 6 % 6)),
                         static_cast<uint8_t>(51 * (i % 6))};
        }
        for (int i = 0; i < 19; ++i) {
            // Greys run from 12 to 246 in steps of 13; black and white come from the cube's two
            // ends, 10 and 225.
            uint8_t g = static_cast<uint8_t>(12 + i * 13);
            p[226 + i] = {g, g, g};
        }
        p[245] = {255, 0, 255};
        // The rapids map's open water (its tile 0) is drawn in 196.
        p[kOpenWaterColour] = {40, 96, 176};
        return p;
    }();
    return palette;
}

uint8_t artColour(int r, int g, int b) {
    const auto& p = demoPalette();
    int best = 10;
    // Negative means nothing has been compared yet, so the first candidate is taken whatever its
    // distance.
    long bestDist = -1;
    for (int i = 10; i <= 244; ++i) {
        if (i == kOpenWaterColour) continue;  // kept for the water alone
        long dr = p[i].r - r, dg = p[i].g - g, db = p[i].b - b;
        long d = dr * dr + dg * dg + db * db;
        // Strictly less, so a tie keeps the lowest index: (255, 51, 0), whose own entry is the
        // water's, has four neighbours at distance 2601 and gives 160.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// Clips to the picture with exclusive right and bottom edges. A rectangle wholly outside, or with
// a zero or negative size, leaves the loops empty. The data must hold width * height bytes.
void fillRect(Pixels& p, int x, int y, int w, int h, uint8_t c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(p.width, x + w), y1 = std::min(p.height, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) p.data[static_cast<size_t>(yy) * p.width + xx] = c;
}

// The four bands lie inside the rectangle and overlap at the corners. This holds only while t is
// no larger than w or h.
void frameRect(Pixels& p, int x, int y, int w, int h, uint8_t c, int t) {
    fillRect(p, x, y, w, t, c);
    fillRect(p, x, y + h - t, w, t, c);
    fillRect(p, x, y, t, h, c);
    fillRect(p, x + w - t, y, t, h, c);
}

// Tests each offset against the circle and plots single pixels through fillRect for its clipping.
// The disc is 2 * radius + 1 across, so radius 0 gives one pixel.
void fillDisc(Pixels& p, int cx, int cy, int radius, uint8_t c) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius) fillRect(p, cx + x, cy + y, 1, 1, c);
}

namespace {

// 5 x 7 glyphs, one string of 7 rows of 5 dots each.
struct Glyph {
    char c;
    const char* rows;
};
const Glyph kGlyphs[] = {
    {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...#####.#...##...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."}, {'D', "####.#...##...##...##...##...#####."},
    {'E', "######....####.#....#....#....#####"}, {'F', "######....####.#....#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...#######...##...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....##..#.##..."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##...##...##...##...#"}, {'N', "#...###..##.#.##..###...##...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".####.....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.##.#.#.#.#."}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
    {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "#####...#...#.....#....##...#.###."},
    {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "#####....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
    {'-', "...............###..............."},   {'.', "..............................##..."},
    {':', ".....##...##.........##...##......."}, {'/', ".....#...#...#...#...#............."},
    {'(', "...#...#...#....#....#.....#.....#."}, {')', ".#.....#.....#....#....#...#...#..."},
    {'\'', "..#....#...#........................"}, {'!', "..#....#....#....#....#.......#...."},
    {'?', ".###.#...#....#...#...#.......#...."}, {',', ".........................##...#..#.."},
};

const char* glyphRows(char c) {
    // Lower case shares the capitals' glyphs. The unsigned char cast is needed because toupper is
    // undefined for negative values other than EOF.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return nullptr;
}

}  // namespace

// Five dot columns and one blank column per byte, the last one's gap included: "5000" at scale 6
// is 144.
int textWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale; }

int drawText(Pixels& p, int x, int y, const std::string& text, uint8_t c, int scale) {
    int cx = x;
    for (char ch : text) {
        const char* rows = glyphRows(ch);
        if (rows) {
            size_t n = std::strlen(rows);
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col) {
                    size_t i = static_cast<size_t>(r * 5 + col);
                    // The length check keeps the read inside the string if a glyph has fewer than
                    // 35 dots.
                    if (i < n && rows[i] == '#') fillRect(p, cx + col * scale, y + r * scale, scale, scale, c);
                }
        }
        // Advances even without a glyph, which is how a space gets its width and why the result
        // matches textWidth.
        cx += 6 * scale;
    }
    return cx - x;
}

Pixels labelledPicture(int width, int height, uint16_t id, const std::string& purpose, int hue) {
    Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    // The low three bits of hue switch red, green and blue between 60 and 200, so colours repeat
    // every 8 hues. Hue 3 gives (200, 200, 60).
    const int r = hue & 1 ? 200 : 60, g = hue & 2 ? 200 : 60, b = hue & 4 ? 200 : 60;
    const uint8_t light = artColour(r, g, b);
    const uint8_t dark = artColour(r / 2, g / 2, b / 2);
    // Diagonal stripes, so that a misplaced tile shows at once.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.data[static_cast<size_t>(y) * width + x] = ((x + y) / 16) % 2 ? light : dark;
    frameRect(p, 0, 0, width, height, artColour(255, 255, 255), std::max(1, std::min(width, height) / 40));
    const uint8_t ink = artColour(255, 255, 255);
    const uint8_t shadow = artColour(0, 0, 0);
    std::string label = std::to_string(id);
    // The largest scale that fits both ways; the 6 added to the text width leaves a margin. A 32 x
    // 32 picture with a five-digit id gets 32 / 36 = 0, raised to 1.
    int scale = std::max(1, std::min(width / (textWidth(label, 1) + 6), height / 20));
    scale = std::min(scale, 6);
    int tx = (width - textWidth(label, scale)) / 2;
    // For 600 x 400 and id 5000 the scale is capped at 6, so the label starts at x 228, y 152.
    int ty = height / 2 - 8 * scale;
    if (ty < 2) ty = 2;
    // The shadow goes first, one pixel down and right, so the ink covers it where they overlap.
    drawText(p, tx + 1, ty + 1, label, shadow, scale);
    drawText(p, tx, ty, label, ink, scale);
    // At most half the label's scale. The added 6 also keeps the divisor above zero for an empty
    // purpose.
    int ps = std::max(1, std::min(scale / 2, width / (textWidth(purpose, 1) + 6)));
    // The purpose is left out, not cut off, when even this scale is too wide or too low for the
    // picture.
    if (textWidth(purpose, ps) < width && ty + 9 * scale + 8 * ps < height) {
        int px = (width - textWidth(purpose, ps)) / 2;
        drawText(p, px, ty + 9 * scale, purpose, ink, ps);
    }
    return p;
}

}  // namespace tavikdata
