// Makes the story maker's demo data set: QVR.CFG, qvr.pic (pictures 0 to
// 11: the editor screens, the opening, the start screen), the sprite sets,
// the music, the menu and help text file and the dialog file; placeholder
// pictures drawn by code.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kits/music/music.h"
#include "story/data/printer_data.h"
#include "story/data/toolbox_data.h"
#include "tools/story/songs.h"
#include "tools/story/writers.h"
#include "tools/ttf/glyphs.h"

namespace {

namespace fs = std::filesystem;

// The outline of the pointers and icons (black), and the faces of the
// figures (pale yellow), each in an entry that no text colour tints.
constexpr uint8_t kOutline = 231, kFace = 127;

// A palette: 0-15 the sixteen colours of the PC (7 and 8 the greys of
// buttons, 15 white, 4 red), 16-63 a blue sky ramp, 64-127 a green ramp,
// 128-191 a warm ramp, 192-255 greys; 51 the page's paper, 108 the text
// selection, 158 the ink of the fonts; the sixteen text colours at 161-250
// (12, the text's own, is black). A text colour n tints objects with the
// six entries from 159 + 6n.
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
    static const uint8_t kPc[16][3] = {{0, 0, 0},   {0, 0, 42},  {0, 42, 0},  {0, 42, 42},  {42, 0, 0},  {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    const auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        p[static_cast<size_t>(i) * 3] = r;
        p[static_cast<size_t>(i) * 3 + 1] = g;
        p[static_cast<size_t>(i) * 3 + 2] = b;
    };
    for (int i = 0; i < 16; ++i) set(i, kPc[i][0], kPc[i][1], kPc[i][2]);
    set(51, 63, 63, 56);
    set(108, 44, 52, 63);
    set(158, 10, 8, 30);
    set(213, 0, 0, 40);
    set(219, 30, 30, 30);
    set(231, 0, 0, 0);
    // Colour 5 (190) is a cherry red, dark enough to read on white (the
    // choosers write a file's name in it) and seen on grass and sky; its
    // tints are reds about it.
    static const uint8_t kReds[6][3] = {{56, 16, 14}, {50, 10, 10}, {46, 8, 8}, {42, 6, 6}, {38, 5, 5}, {34, 4, 4}};
    for (int i = 0; i < 6; ++i) set(189 + i, kReds[i][0], kReds[i][1], kReds[i][2]);
    set(kFace, 63, 61, 20);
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

// A sky over ground: the opening's backgrounds and the start screen's.
Canvas Scene() {
    Canvas c;
    for (int y = 0; y < 200; ++y) c.fill(0, y, 320, y + 1, static_cast<uint8_t>(y < 120 ? 16 + y / 4 : 64 + (y - 120) / 2));
    c.fill(0, 0, 320, 14, 200);  // menu bar
    for (int i = 0; i < 6; ++i) c.fill(8 + i * 50, 4, 40 + i * 50, 10, 158);
    return c;
}

// The editor's screens (pictures 0-7): the tool column with its buttons
// for the screen, the page, the page buttons and label under it, and the
// picker or the scenery panel of objects and scenery modes. Rectangles are
// those of the page window (screen row 14 is its row 0).
struct Box {
    int left, top, right, bottom;
};

void Button(Canvas& c, Box b, uint8_t face, int label) {
    const int t = b.top + 14, bt = b.bottom + 14;
    c.fill(b.left, t, b.right, bt, 158);
    c.fill(b.left + 1, t + 1, b.right - 1, bt - 1, face);
    c.fill(b.left + 1, t + 1, b.right - 1, t + 2, 255);
    if (label >= 0) c.number(label, b.left + 3, t + 3, 1, 158);
}


// Cell i of a grid of `columns` columns of w x h cells from (x, y), the
// neighbours sharing one pixel.
Box Cell(int i, int x, int y, int columns, int w, int h) {
    const int left = x + (i % columns) * (w - 1), top = y + (i / columns) * (h - 1);
    return Box{left, top, left + w, top + h};
}


// Small pictures for the tools and icons, 9 x 9, a row a string: '.' is
// left alone, the other characters are colours ('#' ink, 'o' outline, and
// the PC's red, green, blue, yellow, brown and white).
using Pict = std::vector<std::string>;

uint8_t PictColour(char ch) {
    switch (ch) {
    case 'o': return kOutline;
    case 'r': return 4;
    case 'g': return 2;
    case 'b': return 1;
    case 'y': return 14;
    case 'n': return 6;
    case 'w': return 15;
    default: return 158;
    }
}

// Draws a picture scaled, centred on (cx, cy).
template <class Image>
void DrawPict(Image& c, const Pict& rows, int cx, int cy, int scale) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    const int x0 = cx - w * scale / 2, y0 = cy - h * scale / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.')
                c.fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale,
                       PictColour(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]));
}

const Pict kScenery = {".....yy..", "....yyyy.", ".....yy..", ".........", "...gg....",
                       "..gggg.gg", ".gggggggg", "ggggggggg", "ggggggggg"};
const Pict kPerson = {"...yyy...", "...yyy...", "....y....", ".rrrrrrr.", "...rrr...",
                      "...rrr...", "...b.b...", "...b.b...", "..bb.bb.."};
const Pict kColours = {"rrrr.bbbb", "rrrr.bbbb", "rrrr.bbbb", "rrrr.bbbb", ".........",
                       "gggg.yyyy", "gggg.yyyy", "gggg.yyyy", "gggg.yyyy"};
const Pict kNote = {".....##..", ".....#.#.", ".....#..#", ".....#...", ".....#...",
                    "..####...", ".#####...", ".#####...", "..###...."};
const Pict kPlus = {"...###...", "...###...", "...###...", "#########", "#########",
                    "#########", "...###...", "...###...", "...###..."};
const Pict kMinus = {".........", ".........", ".........", "#########", "#########",
                     "#########", ".........", ".........", "........."};
const Pict kFlip = {"....#....", "#...#...#", "##..#..##", "###.#.###", "####.####",
                    "###.#.###", "##..#..##", "#...#...#", "....#...."};
const Pict kNamesToText = {".........", "..#......", ".#.#.#...", ".###.##..", ".#.#.#.#.",
                           ".#.#.##..", ".........", "#########", "........."};
const Pict kClear = {"r.......r", ".r.....r.", "..r...r..", "...r.r...", "....r....",
                     "...r.r...", "..r...r..", ".r.....r.", "r.......r"};
const Pict kBook = {".........", "nnnn.nnnn", "nwwwnwwwn", "nw##nw##n", "nwwwnwwwn",
                    "nw##nw##n", "nwwwnwwwn", "nnnnnnnnn", "........."};
const Pict kBorder = {"#.#.#.#.#", ".........", "#.......#", ".........", "#.......#",
                      ".........", "#.......#", ".........", "#.#.#.#.#"};
const Pict kBack = {"...#.....", "..##.....", ".########", "#########", ".########",
                    "..##.....", "...#....."};
const Pict kNext = {".....#...", ".....##..", "########.", "#########", "########.",
                    ".....##..", ".....#..."};
const Pict kTwoPeople = {"yy....yy.", "yy....yy.", "rr....bb.", "rrr..bbb.", "rr....bb.",
                         "rr....bb.", "b.b..r.r.", "b.b..r.r.", "........."};
const Pict kPet = {"n.....n..", "nn...nn..", "nnnnnnn..", "nwnnnwn..", "nnnnnnn.n",
                   ".nnnnn..n", ".nnnnnnnn", ".n.n.n.n.", "........."};
const Pict kWild = {".nnnnnnn.", "nnyyyyynn", "nyoyyyoyn", "nyyyyyyyn", "nyyy#yyyn",
                    "nyy###yyn", "nnyyyyynn", ".nnnnnnn.", "........."};
const Pict kTree = {"...ggg...", "..ggggg..", ".ggggggg.", ".ggggggg.", "..ggggg..",
                    "....n....", "....n....", "....n....", "...nnn..."};
const Pict kCar = {".........", "..rrrr...", ".rwwrwr..", "rrrrrrrrr", "rrrrrrrrr",
                   ".oo...oo.", ".oo...oo.", ".........", "........."};
const Pict kHouse = {"....r....", "...rrr...", "..rrrrr..", ".rrrrrrr.", "..nnnnn..",
                     "..nwnbn..", "..nnnbn..", "..nnnbn..", "........."};
const Pict kBall = {"..bbbbb..", ".bbyybbb.", "bbyybbbbb", "bbbbbbbbb", "bbbbbbbbb",
                    "bbbbbbbbb", ".bbbbbbb.", "..bbbbb..", "........."};
const Pict kAlert = {"....y....", "...yyy...", "...y#y...", "..yy#yy..", "..yy#yy..",
                     ".yyyyyyy.", ".yyy#yyy.", "yyyyyyyyy", "........."};
const Pict kNewStory = {"ooooooo..", "owwwwwo..", "owwywwo..", "owyyywo..", "owwywwo..",
                        "owwwwwo..", "owwwwwo..", "ooooooo..", "........."};
const Pict kFinish = {"ooooooo..", "owwwwwo.r", "ow###wor.", "owwwwwr..", "ow##wro..",
                      "owwwwwo..", "ow###wo..", "ooooooo..", "........."};
const Pict kPrinter = {"..owwwo..", "..owwwo..", "ooooooooo", "o#######o", "o#####g#o",
                       "ooooooooo", "..owwwo..", "..ow#wo..", "..ooooo.."};
const Pict kQuit = {"nnnnn....", "nwwwn..#.", "nwwwn.##.", "nwwwn####", "nw#wn.##.",
                    "nwwwn..#.", "nwwwn....", "nnnnn....", "........."};
const Pict kPicturePage = {"ooooooooo", "obbbbbbbo", "obbyybbbo", "ogggggggo", "ogggggggo",
                           "owwwwwwwo", "ow#####wo", "owwwwwwwo", "ooooooooo"};
const Pict kTextPage = {"ooooooooo", "owwwwwwwo", "ow#####wo", "owwwwwwwo", "ow#####wo",
                        "owwwwwwwo", "ow####wwo", "owwwwwwwo", "ooooooooo"};
// The scenery sets: grass, sand, snow and sea under the sky.
Pict Landscape(char ground) {
    Pict p = {"bbbbbbbbb", "bbbbbyybb", "bbbbbyybb", "bbbbbbbbb", "bbbgggbbb",
              "bbgggggbb", "ggggggggg", "ggggggggg", "ggggggggg"};
    for (std::string& row : p)
        for (char& ch : row)
            if (ch == 'g') ch = ground;
    return p;
}

// A button showing a picture in its middle, as large as it fits.
void PictButton(Canvas& c, Box b, const Pict& p) {
    Button(c, b, 7, -1);
    const int w = b.right - b.left - 4, h = b.bottom - b.top - 4;
    const int scale = std::max(1, std::min(w / static_cast<int>(p[0].size()), h / static_cast<int>(p.size())));
    DrawPict(c, p, (b.left + b.right) / 2, (b.top + b.bottom) / 2 + 14, std::min(scale, 2));
}

const uint8_t kTextColours[16] = {161, 167, 172, 178, 186, 190, 196, 202, 208, 213, 219, 225, 231, 237, 243, 250};

Canvas EditorScreen(int n) {
    Canvas c;
    c.fill(0, 0, 320, 200, 200);
    c.fill(0, 0, 320, 14, 255);   // the menu bar, drawn over by the program
    c.fill(0, 14, 64, 200, 212);  // the tool column
    c.fill(64, 14, 320, 185, 51);  // the page
    const bool objects = n == 3, scenery = n == 2;
    if (!objects && !scenery) {
        // The page buttons and the label between them.
        Button(c, Box{63, 173, 150, 186}, 7, -1);
        Button(c, Box{231, 173, 319, 186}, 7, -1);
        for (int k = 0; k < 5; ++k) {
            c.fill(100 + k, 193 - k, 101 + k, 194 + k, 158);  // previous: an arrow to the left
            c.fill(275 - k, 193 - k, 276 - k, 194 + k, 158);  // next: to the right
        }
        c.fill(151, 187, 230, 200, 108);
    }
    switch (n) {
    case 0: {  // title page, its seven tools: the three title boxes (a page
               // with its line of the three marked), border, colours, clear, start menu
        const Box boxes[3] = {Box{11, 15, 52, 28}, Box{11, 39, 52, 53}, Box{11, 63, 52, 77}};
        for (int k = 0; k < 3; ++k) {
            Button(c, boxes[k], 7, -1);
            const int x = boxes[k].left + 12, y = boxes[k].top + 14 + 2;
            c.fill(x, y, x + 17, y + 10, kOutline);
            c.fill(x + 1, y + 1, x + 16, y + 9, 15);
            for (int line = 0; line < 3; ++line) c.fill(x + 3, y + 2 + line * 2 + (line > 0), x + 14, y + 3 + line * 2 + (line > 0), line == k ? 4 : 7);
        }
        PictButton(c, Box{11, 87, 52, 101}, kBorder);
        PictButton(c, Box{11, 111, 52, 125}, kColours);
        PictButton(c, Box{0, 144, 33, 181}, kClear);
        PictButton(c, Box{32, 144, 65, 181}, kBook);
        break;
    }
    case 1: {  // story page, its ten tools
        const Pict* tools[10] = {&kScenery, &kPerson, &kColours, &kNote, &kPlus, &kMinus, &kFlip, &kNamesToText, &kClear, &kBook};
        for (int i = 0; i < 10; ++i) PictButton(c, Cell(i, 0, 0, 2, 33, 37), *tools[i]);
        break;
    }
    case 4:
    case 5:  // the colours, the swatch above them
        c.fill(29, 18, 59, 29, 51);
        for (int i = 0; i < 16; ++i) Button(c, Cell(i, 0, 19, 2, 31, 19), kTextColours[i], -1);
        PictButton(c, Box{0, 163, 63, 186}, kBack);
        break;
    case 6:  // the title borders: none, then a small frame of each style
        c.fill(29, 18, 59, 29, 51);
        for (int i = 0; i < 12; ++i) {
            const Box b = Cell(i, 0, 19, 2, 31, 25);
            Button(c, b, 7, -1);
            const int x0 = b.left + 6, y0 = b.top + 14 + 5, x1 = b.right - 6, y1 = b.bottom + 14 - 5;
            if (i == 0) {
                DrawPict(c, kClear, (b.left + b.right) / 2, (b.top + b.bottom) / 2 + 14, 1);
                continue;
            }
            const uint8_t ink = static_cast<uint8_t>(i % 2 ? 4 : i % 3 ? 1 : 2);
            const int step = 1 + i % 3;
            for (int x = x0; x < x1; x += step) {
                c.fill(x, y0, x + 1, y0 + 1 + i / 6, ink);
                c.fill(x, y1 - 1 - i / 6, x + 1, y1, ink);
            }
            for (int y = y0; y < y1; y += step) {
                c.fill(x0, y, x0 + 1 + i / 6, y + 1, ink);
                c.fill(x1 - 1 - i / 6, y, x1, y + 1, ink);
            }
        }
        PictButton(c, Box{0, 163, 63, 186}, kBack);
        break;
    case 7:  // the sound effects
        c.fill(29, 18, 59, 29, 51);
        for (int i = 0; i < 14; ++i) Button(c, Cell(i, 0, 19, 2, 31, 21), 7, -1);
        Button(c, Box{0, 159, 63, 166}, 7, -1);
        for (int k = 0; k < 3; ++k) c.fill(30 + k, 14 + 160 + k, 31 + k, 14 + 165 - k, 158);  // the next group: an arrow
        PictButton(c, Box{0, 166, 63, 186}, kBack);
        break;
    case 3: {  // objects mode: the sets, the picker, the preview
        c.fill(64, 142, 320, 200, 200);
        const Pict* sets[8] = {&kPerson, &kTwoPeople, &kPet, &kWild, &kTree, &kCar, &kHouse, &kBall};
        for (int i = 0; i < 8; ++i) PictButton(c, Cell(i, 0, 0, 2, 32, 27), *sets[i]);
        PictButton(c, Box{0, 103, 63, 128}, kBack);
        for (int i = 0; i < 12; ++i) Button(c, Cell(i, 0, 128, 3, 80, 15), i == 9 || i == 11 ? 7 : 51, -1);
        for (int k = 0; k < 5; ++k) {
            c.fill(30 + k, 187 - k, 31 + k, 188 + k, 158);
            c.fill(210 - k, 187 - k, 211 - k, 188 + k, 158);
        }
        c.fill(239, 143, 320, 199, 51);
        break;
    }
    case 2: {  // scenery mode: the tabs (pictures, colours), the four sets, the twelve choices
        c.fill(64, 142, 320, 200, 200);
        const Pict tools[6] = {kScenery, kColours, Landscape('g'), Landscape('y'), Landscape('w'), Landscape('o')};
        for (int i = 0; i < 6; ++i) PictButton(c, Cell(i, 0, 0, 2, 32, 35), tools[i]);
        PictButton(c, Box{0, 101, 63, 128}, kBack);
        for (int i = 0; i < 12; ++i) {
            const Box b = Cell(i, 0, 128, 6, 54, 29);
            Button(c, b, 51, -1);
            // The pictures tab shows the scenery in the buttons.
            c.fill(b.left + 2, b.top + 14 + 12, b.right - 2, b.bottom + 14 - 2, static_cast<uint8_t>(i < 6 ? 24 + i * 4 : 70 + i * 3));
        }
        break;
    }
    default: break;
    }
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

// The cursors: 0 the arrow, 1 the text beam, 2 the busy hourglass, 3 and
// 4 the radio button on and off, 5 and 6 the choosers' up and down arrows,
// 7-16 the tool buttons' pressed looks (a numbered square each), 17 the
// title card.
std::vector<story::SpriteRecord> Cursors() {
    std::vector<story::SpriteRecord> s;
    s.push_back(Shape({"o.......", "oo......", "o#o.....", "o##o....", "o###o...", "o####o..", "o#####o.", "o######o",
                       "o###oooo", "o#o#o...", "oo.o#o..", "....o#o.", ".....oo."},
                      255, kOutline));
    s.push_back(Shape({"ooo.ooo", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...", "...o...",
                       "...o...", "ooo.ooo"},
                      255, kOutline));
    s.push_back(Shape({"ooooooooo", "o#######o", ".o#####o.", "..o###o..", "...o#o...", "...o#o...", "..o###o..",
                       ".o#####o.", "o#######o", "ooooooooo"},
                      140, kOutline));
    // 3 and 4: the radio button on and off.
    s.push_back(Shape({"..oooo..", ".o....o.", "o..##..o", "o.####.o", "o.####.o", "o..##..o", ".o....o.", "..oooo.."}, 158, kOutline));
    s.push_back(Shape({"..oooo..", ".o####o.", "o######o", "o######o", "o######o", "o######o", ".o####o.", "..oooo.."}, 255, kOutline));
    // 5 and 6: the scroll arrows, up and down.
    const std::vector<std::string> up = {"....#....", "...###...", "..#####..", ".#######.", "#########"};
    s.push_back(Shape(up, 158, kOutline));
    s.push_back(Shape(std::vector<std::string>(up.rbegin(), up.rend()), 158, kOutline));
    for (int n = 7; n <= 16; ++n) {
        Canvas c;
        c.fill(0, 0, 14, 14, kOutline);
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

// A small bitmap for a sprite: 0 is transparent.
struct Bitmap {
    int w, h;
    std::vector<uint8_t> px;
    Bitmap(int width, int height) : w(width), h(height), px(static_cast<size_t>(((width + 1) & ~1) * height)) {}
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {
        const int stride = (w + 1) & ~1;
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) px[static_cast<size_t>(y * stride + x)] = c;
    }
    // An ellipse filling the box.
    void oval(int x0, int y0, int x1, int y1, uint8_t c) {
        const double cx = (x0 + x1 - 1) / 2.0, cy = (y0 + y1 - 1) / 2.0, rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) fill(x, y, x + 1, y + 1, c);
            }
    }
    // A number in the 3 x 5 digits.
    void number(int n, int x, int y, int scale, uint8_t c) {
        const std::string digits = std::to_string(n);
        for (size_t i = 0; i < digits.size(); ++i)
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 3; ++k)
                    if (kDigits[digits[i] - '0'][r][k] == '#')
                        fill(x + (static_cast<int>(i) * 4 + k) * scale, y + r * scale, x + (static_cast<int>(i) * 4 + k + 1) * scale,
                             y + (r + 1) * scale, c);
    }
    // Text rendered from a face (ink only).
    void text(const ttf::Glyphs& g, const std::string& t, int x, int y, uint8_t c) {
        for (char ch : t) {
            const size_t i = static_cast<size_t>(static_cast<unsigned char>(ch) - 32);
            if (i >= g.ink.size()) continue;
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.widths[i]; ++gx)
                    if (g.ink[i][static_cast<size_t>(gy * g.widths[i] + gx)]) fill(x + gx, y + gy, x + gx + 1, y + gy + 1, c);
            x += g.widths[i];
        }
    }
    story::SpriteRecord sprite(uint8_t tint1 = 0, uint8_t tint2 = 0) const { return storytools::MakeSprite(w, h, px, tint1, tint2); }
};

const char kSans[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

ttf::Glyphs Face(const char* path, int pixels) {
    ttf::Glyphs g;
    std::string error;
    if (!ttf::Render(path, pixels, 32, 127, g, error)) throw std::runtime_error(error);
    return g;
}

// A figure: head, body and legs, in a colour, with a pose number.
Bitmap Figure(int w, int h, uint8_t colour, int pose) {
    Bitmap b(w, h);
    const int head = std::max(4, h / 4);
    b.oval(w / 2 - head / 2, 0, w / 2 + head / 2 + 1, head, kFace);
    b.fill(w / 4, head, w - w / 4, h * 3 / 4, colour);
    const int swing = (pose % 4) - 2;
    b.fill(w / 4 + swing, h * 3 / 4, w / 2 - 1 + swing, h, 200);
    b.fill(w / 2 + 1 - swing, h * 3 / 4, w - w / 4 - swing, h, 200);
    b.fill(0, head + 2, w / 4, head + 5 + (pose % 3), colour);
    return b;
}

// The opening's arrival and looping scene: 0-4 the arrival, 5 the walker,
// 6-13 the flight onto the page, 14 the prompt, 15-56 the scene's figures
// (16 is 24 x 25, 17 is 37 x 43).
std::vector<story::SpriteRecord> OpeningSet() {
    std::vector<story::SpriteRecord> s;
    for (int i = 0; i < 5; ++i) s.push_back(Figure(24, 40, static_cast<uint8_t>(130 + i * 6), i).sprite());
    s.push_back(Figure(24, 40, 150, 5).sprite());
    const int sizes[8][2] = {{20, 14}, {28, 20}, {36, 26}, {46, 32}, {60, 42}, {90, 64}, {120, 86}, {160, 112}};
    for (int i = 0; i < 8; ++i) {
        Bitmap b(sizes[i][0], sizes[i][1]);
        b.fill(0, 0, b.w, b.h, 140);
        b.fill(2, 2, b.w / 2 - 1, b.h - 2, 250);
        b.fill(b.w / 2 + 1, 2, b.w - 2, b.h - 2, 250);
        s.push_back(b.sprite());
    }
    Bitmap prompt(153, 11);
    prompt.fill(0, 0, 153, 11, 250);
    prompt.text(Face(kSans, 9), "Press a key or click to begin", 4, 0, 158);
    s.push_back(prompt.sprite());
    for (int i = 15; i <= 56; ++i) {
        int w = 18 + (i * 7) % 22, h = 22 + (i * 11) % 26;
        if (i == 16) w = 24, h = 25;
        if (i == 17) w = 37, h = 43;
        s.push_back(Figure(w, h, static_cast<uint8_t>(64 + (i * 5) % 60), i).sprite());
    }
    return s;
}

// The book opening: 0-4 the cover swinging open (drawn at 56, 0), then
// three pages turning (at 0, 0).
std::vector<story::SpriteRecord> BookSet() {
    std::vector<story::SpriteRecord> s;
    for (int i = 0; i < 5; ++i) {
        Bitmap b(40 + i * 30, 120);
        b.fill(0, 0, b.w, b.h, 140);
        b.fill(3, 3, b.w - 3, b.h - 3, static_cast<uint8_t>(240 + i * 2));
        s.push_back(b.sprite());
    }
    for (int i = 0; i < 3; ++i) {
        Bitmap b(140, 120);
        b.fill(40 + i * 30, 10, 140 - i * 10, 110, 250);
        b.fill(40 + i * 30, 10, 42 + i * 30, 110, 170);
        s.push_back(b.sprite());
    }
    return s;
}

// The sixteen text colours, for the effect icons.
const uint8_t kTextColoursForIcons[16] = {161, 167, 172, 178, 186, 190, 196, 202, 208, 213, 219, 225, 231, 237, 243, 250};

// The dialog pictures (0-11, 32 x 32) and the effect icons (12-53, 20 x 16).
std::vector<story::SpriteRecord> IconSet() {
    std::vector<story::SpriteRecord> s;
    // 0 the alert (and the about box), 1-5 the start menu's choices (new,
    // finish, print, read, quit), 6 and 7 the new page's kinds (picture,
    // text only), 8 a printer, 9-11 the printing sizes as pages of their
    // sizes.
    const Pict* dialog[9] = {&kAlert, &kNewStory, &kFinish, &kPrinter, &kBook, &kQuit, &kPicturePage, &kTextPage, &kPrinter};
    for (int i = 0; i < 12; ++i) {
        Bitmap b(32, 32);
        if (i < 9) {
            DrawPict(b, *dialog[i], 16, 16, 3);
        } else {
            const int w = i == 9 ? 30 : i == 10 ? 22 : 14, h = i == 9 ? 22 : i == 10 ? 16 : 11;
            const int x = (32 - w) / 2, y = (32 - h) / 2;
            b.fill(x, y, x + w, y + h, kOutline);
            b.fill(x + 1, y + 1, x + w - 1, y + h - 1, 15);
            b.fill(x + 2, y + 2, x + w - 2, y + 2 + (h - 4) * 2 / 3, 1);
            b.fill(x + 2, y + 2 + (h - 4) / 3, x + w - 2, y + 2 + (h - 4) * 2 / 3, 2);
        }
        s.push_back(b.sprite());
    }
    // The effects: a loudspeaker with its sound, each in a colour of its
    // own and with one to three waves.
    for (int e = 0; e < 42; ++e) {
        Bitmap b(20, 16);
        b.fill(0, 0, 20, 16, kOutline);
        b.fill(1, 1, 19, 15, 250);
        const uint8_t ink = static_cast<uint8_t>(e < 16 ? kTextColoursForIcons[e % 16] : kTextColoursForIcons[(e * 7) % 16]);
        b.fill(3, 6, 6, 10, kOutline);
        for (int k = 0; k < 4; ++k) b.fill(6 + k, 6 - k, 7 + k, 10 + k, kOutline);
        for (int w = 0; w <= e % 3; ++w) {
            const int x = 12 + w * 2;
            b.fill(x, 5 - w, x + 1, 11 + w, ink);
        }
        s.push_back(b.sprite());
    }
    return s;
}

// 33 border tiles of 23 x 23 for the eleven title-border styles.
std::vector<story::SpriteRecord> BorderSet() {
    std::vector<story::SpriteRecord> s;
    for (int i = 0; i < 33; ++i) {
        Bitmap b(23, 23);
        const uint8_t c = static_cast<uint8_t>(128 + (i * 9) % 64);
        b.fill(0, 0, 23, 23, c);
        b.fill(4, 4, 19, 19, 0);
        if (i % 3 == 1) b.oval(6, 6, 17, 17, static_cast<uint8_t>(c + 20));
        if (i % 3 == 2) b.fill(9, 0, 14, 23, static_cast<uint8_t>(c + 20));
        s.push_back(b.sprite());
    }
    return s;
}

const char* const kObjectSets[8] = {"people1", "people2", "animals1", "animals2", "nature", "vehicles", "shelter", "things"};
// Each set's names in alphabetical order; the three of the last names page
// (entries 10 to 12) begin with letters no earlier name begins with, so
// that the letter keys reach them (turning goes between full pages only).
const char* const kObjectNames[8][12] = {
    {"Ann", "Ben", "Cara", "Dan", "Eve", "Finn", "Gus", "Hana", "Ivy", "Jack", "Kim", "Lou"},
    {"Aunt", "Baby", "Clown", "Cook", "Dad", "Doctor", "Farmer", "Granny", "Mum", "Nurse", "Pilot", "Teacher"},
    {"Budgie", "Bunny", "Cat", "Dog", "Duck", "Goat", "Goldfish", "Hamster", "Horse", "Kitten", "Mouse", "Puppy"},
    {"Bear", "Camel", "Deer", "Eagle", "Elephant", "Fox", "Giraffe", "Hippo", "Lion", "Monkey", "Tiger", "Zebra"},
    {"Bush", "Cactus", "Daisy", "Fern", "Flower", "Grass", "Leaf", "Oak", "Palm", "Rock", "Sunflower", "Tree"},
    {"Bike", "Boat", "Bus", "Car", "Digger", "Jeep", "Lorry", "Plane", "Rocket", "Ship", "Train", "Van"},
    {"Barn", "Castle", "Cave", "Cottage", "Hut", "Igloo", "Nest", "School", "Shop", "Tent", "Villa", "Windmill"},
    {"Ball", "Bell", "Book", "Box", "Clock", "Cup", "Hat", "Kite", "Lamp", "Mug", "Necklace", "Pebble"},
};

// An object set: 12 entries in tints 16-27, and its name list.
std::vector<story::SpriteRecord> ObjectSet(int set, std::string& names) {
    std::vector<story::SpriteRecord> s;
    for (int i = 0; i < 12; ++i) {
        // The last of the things is small enough to be drawn at the largest size.
        const bool pebble = set == 7 && i == 11;
        const int w = pebble ? 12 : 24 + (i * 13 + set * 7) % 40, h = pebble ? 12 : 24 + (i * 17 + set * 5) % 40;
        // The colours a tint replaces: the first region (16-21) in a
        // figure's body and an oval, the second (22-27) in the oval's
        // middle. A figure has no second region, so its second default
        // tint is 0: the Tint command colours its body.
        const uint8_t first = static_cast<uint8_t>(16 + (i + set) % 6), second = static_cast<uint8_t>(22 + i % 6);
        const uint8_t tint1 = static_cast<uint8_t>(16 + (i + set) % 12);
        const uint8_t tint2 = set < 4 ? 0 : static_cast<uint8_t>(16 + (i + set + 5) % 12);
        Bitmap b = set < 4 ? Figure(w, h, first, i) : Bitmap(w, h);
        if (set >= 4) {
            b.oval(0, 0, w, h, first);
            b.fill(w / 3, h / 3, w - w / 3, h - h / 3, second);
        }
        s.push_back(b.sprite(tint1, tint2));
        names += std::string(kObjectNames[set][i]) + "\r\n";
    }
    return s;
}

// The scenery: 24 grounds of 256 x 75, then 24 skies of 256 x 57.
std::vector<story::SpriteRecord> SceneSet(int count) {
    std::vector<story::SpriteRecord> s;
    for (int i = 0; i < count; ++i) {
        const bool ground = i < 24;
        const int k = i % 24;
        Bitmap b(256, ground ? 75 : 57);
        for (int y = 0; y < b.h; ++y)
            b.fill(0, y, 256, y + 1, static_cast<uint8_t>(ground ? 64 + (k * 2 + y / 4) % 60 : 1 + (k * 2 + y / 3) % 60));
        if (ground) {
            for (int x = 0; x < 256; x += 32) b.oval(x + k % 7, 20 + (x / 32) % 3 * 12, x + 20 + k % 7, 34 + (x / 32) % 3 * 12, 90);
        } else {
            b.oval(20 + k * 9, 8, 60 + k * 9, 28, 255);
        }
        s.push_back(b.sprite());
    }
    return s;
}

// The start screen: an open book whose right-hand page holds the five
// choices, each in its band: 65-250 across, bands from rows 11, 42, 75,
// 110 and 147 to 182.
Canvas StartScreen() {
    Canvas c = Scene();
    c.fill(0, 0, 320, 14, 20);
    c.fill(20, 4, 300, 192, 140);    // the book's cover
    c.fill(26, 8, 60, 188, 250);     // the left page's edge
    c.fill(60, 8, 62, 188, 170);     // the spine
    c.fill(62, 8, 294, 188, 250);    // the right page
    const ttf::Glyphs g = Face(kSans, 14);
    const char* const kChoices[5] = {"Start a new story", "Finish a story", "Print a story", "Read a story", "Quit"};
    const int kTops[6] = {11, 42, 75, 110, 147, 182};
    for (int i = 0; i < 5; ++i) {
        const int top = kTops[i] + 3, bottom = kTops[i + 1] - 2;
        c.fill(68, top, 248, bottom, static_cast<uint8_t>(92 + i * 5));
        c.fill(72, top + 3, 96, bottom - 3, 250);
        c.digit(i + 1, 79, (top + bottom) / 2 - 7, 3, 158);
        Bitmap words(150, g.height);
        words.text(g, kChoices[i], 0, 0, 158);
        for (int y = 0; y < words.h; ++y)
            for (int x = 0; x < words.w; ++x)
                if (uint8_t v = words.px[static_cast<size_t>(y * ((words.w + 1) & ~1) + x)])
                    c.px[static_cast<size_t>((top + bottom) / 2 - g.height / 2 + y) * 320 + 104 + x] = v;
    }
    for (int i = 0; i < 9; ++i) c.fill(32, 20 + i * 18, 56, 22 + i * 18, 220);
    return c;
}

// The nine fonts: the glyphs of 32 to 127 in ink 158.
struct FontFile {
    const char* name;
    const char* face;
    int pixels;
};
const FontFile kFonts[9] = {
    {"GENEVA10.ACT", kSans, 8},
    {"GENEVA14.ACT", kSans, 10},
    {"ZAPFCHAN.ACT", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", 10},
    {"BOOKMAN.ACT", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 9},
    {"PALATINO.ACT", "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", 11},
    {"BOOKBOLD.ACT", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 9},
    {"PALABOLD.ACT", "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", 11},
    {"BOOKITAL.ACT", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", 9},
    {"PALAITAL.ACT", "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf", 11},
};

// Every glyph keeps the rows from the highest ink of the face to its
// lowest, so that lines of text sit close as the menus and dialogs want.
std::vector<story::SpriteRecord> FontSet(const FontFile& f) {
    const ttf::Glyphs g = Face(f.face, f.pixels);
    int top = g.height, bottom = 0;
    for (size_t i = 0; i < g.ink.size(); ++i)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.widths[i]; ++x)
                if (g.ink[i][static_cast<size_t>(y * g.widths[i] + x)]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
    if (top >= bottom) top = 0, bottom = g.height;
    std::vector<story::SpriteRecord> s;
    for (size_t i = 0; i < g.ink.size(); ++i) {
        Bitmap b(g.widths[i], bottom - top);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < g.widths[i]; ++x)
                if (g.ink[i][static_cast<size_t>(y * g.widths[i] + x)]) b.fill(x, y - top, x + 1, y - top + 1, 158);
        s.push_back(b.sprite());
    }
    return s;
}

bool Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool WriteSets(const fs::path& dir) {
    for (const FontFile& f : kFonts)
        if (!Write(dir / f.name, storytools::WriteSpriteSet("LZSP", FontSet(f)))) return false;
    for (int set = 0; set < 8; ++set) {
        std::string names;
        const auto sprites = ObjectSet(set, names);
        if (!Write(dir / (std::string(kObjectSets[set]) + ".act"), storytools::WriteSpriteSet("UNCS", sprites)) ||
            !Write(dir / (std::string(kObjectSets[set]) + ".LST"), std::vector<uint8_t>(names.begin(), names.end())))
            return false;
    }
    return true;
}

// --- music -----------------------------------------------------------------

// A melody of `notes` steps on a scale from a seed: each step a note and a
// delay, ending with the end command.
std::vector<uint8_t> Melody(int seed, int notes, int base, int delay) {
    static const int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    std::vector<uint8_t> t;
    int degree = seed % 7;
    for (int i = 0; i < notes; ++i) {
        degree = (degree + ((i * 5 + seed * 3) % 5) - 2 + 14) % 14;
        const int note = base + 12 * (degree / 7) + kScale[degree % 7];
        t.insert(t.end(), {music::kNoteOn, static_cast<uint8_t>(note), static_cast<uint8_t>(delay + (i % 4 == 3 ? delay : 0))});
    }
    t.insert(t.end(), {music::kNoteOff, 1, music::kEnd, 0});
    return t;
}

storytools::TuneIn Tune(int seed, int notes, int delay, int voices) {
    storytools::TuneIn t;
    t.tracks.push_back(Melody(seed, notes, 60 + seed % 5, delay));
    if (voices > 1) t.tracks.push_back(Melody(seed + 11, notes / 2, 43 + seed % 5, delay * 2));
    if (voices > 2) t.tracks.push_back(Melody(seed + 23, notes / 4, 55, delay * 4));
    t.starts = {static_cast<uint16_t>(0x6400 | (seed * 8 % 128)), 0x5020, 0x4840};
    return t;
}

// The device formats by letter: speaker, Tandy, AdLib, MPU-401.
struct MusicDevice {
    char letter;
    uint16_t format;
    int voices;
};
const MusicDevice kMusicDevices[4] = {{'I', 2, 2}, {'T', 1, 3}, {'A', 0, 3}, {'M', 3, 3}};
const char* const kMoodFiles[14] = {"spooky", "sad", "happy", "light", "advntur", "mystera", "mysterb",
                                    "romance", "afro", "spacy", "silly", "busy", "fiesta", "sky"};

bool WriteMusic(const fs::path& dir) {
    for (const MusicDevice& d : kMusicDevices) {
        const auto file = [&](const std::string& name, const std::vector<storytools::TuneIn>& tunes) {
            const std::vector<uint8_t> song = storytools::WriteSong(d.format, tunes);
            if (song.size() > (name == "openab" ? 4788u : 13000u)) throw std::runtime_error(name + " is larger than its buffer");
            return Write(dir / (std::string(1, d.letter) + name + ".cmp"), storytools::WriteMusicFile(song));
        };
        for (int m = 0; m < 14; ++m)
            if (!file(kMoodFiles[m], {Tune(m + 1, 64, 8 + m % 4 * 2, d.voices)})) return false;
        if (!file("pagturn", {Tune(40, 6, 4, 1)})) return false;
        // The opening tune stays within its 4,788 bytes.
        if (!file("openab", {Tune(50, 96, 7, d.voices)})) return false;
        std::vector<storytools::TuneIn> effects = {Tune(60, 2, 3, 1)};
        for (int e = 1; e <= 41; ++e) effects.push_back(Tune(60 + e, 3 + e % 5, 3, 1));
        if (!file("sfx", effects)) return false;
    }
    return true;
}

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
        p.pixels = (n == 11 ? StartScreen() : n < 8 ? EditorScreen(n) : Scene()).px;
        pictures.push_back(std::move(p));
    }
    const bool ok = Write(dir / "qvr.pic", storytools::WritePictureFile("LZPX", pictures)) &&
                    Write(dir / "QVR.CFG", {'0', '4'}) &&
                    Write(dir / "CURSORS.ACT", storytools::WriteSpriteSet("LZSP", Cursors())) &&
                    Write(dir / "openseq.act", storytools::WriteSpriteSet("LZSP", OpeningSet())) &&
                    Write(dir / "openbook.act", storytools::WriteSpriteSet("LZST", BookSet())) &&
                    Write(dir / "ICONS.ACT", storytools::WriteSpriteSet("LZSP", IconSet())) &&
                    Write(dir / "BORDERS.ACT", storytools::WriteSpriteSet("UNCS", BorderSet())) &&
                    Write(dir / "SCENES.ACT", storytools::WriteSpriteSet("UNCS", SceneSet(48))) &&
                    Write(dir / "FABLOR.RES", storydata::MenuFile()) && Write(dir / "DIALOGS.RES", storydata::DialogFile()) &&
                    Write(dir / "QVR.PDT", storydata::PrinterTable()) && WriteSets(dir) && WriteMusic(dir);
    for (const auto& [name, text] : storydata::ReaderFiles())
        if (ok && !Write(dir / name, std::vector<uint8_t>(text.begin(), text.end()))) return 1;
    if (!ok) {
        std::fprintf(stderr, "gen_fablor_data: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
