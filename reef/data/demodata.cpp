// The reef game's demo data: a sea palette, placeholder pictures drawn by
// code (backgrounds per screen, a creature shape per kind, sponges, boats,
// an overlay rock), the animation tables, the lists and the songs.
#include "reef/data/demodata.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <cstring>

#include "reef/bytes.h"
#include "reef/data/demokinds.h"
#include "reef/reefinit.h"
#include "reef/savegame.h"
#include "tools/midi/smfwriter.h"
#include "tools/reefres/reefres.h"
#include "tools/wave/wavewriter.h"

namespace reef::demo {

namespace {

using tools::reefres::PictureSpec;

// Palette layout: 0-9 and 246-255 the system's static colours; 16-47 sea
// blues from deep to light; 48-63 sand; 64-79 rock; 80-239 ten creature
// ramps of 16; 240 the ink of eyes, mouths and the ink cloud (0 is
// transparent in pictures); 241-245 spare.
constexpr int kSea = 16, kSand = 48, kRock = 64, kRamps = 80, kInk = 240;

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height, uint8_t fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void set(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = v;
    }
    void rect(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, v);
    }
    void ellipse(double cx, double cy, double rx, double ry, uint8_t v) {
        for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
            for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) set(x, y, v);
            }
    }
    PictureSpec spec(int transparent = 0, POINT16 offset = {}) const {
        PictureSpec s;
        s.width = w, s.height = h, s.pixels = px, s.transparent = transparent, s.offsetPnt = offset;
        return s;
    }
};

win16::ResourceEntry Named(const char* type, int id, Bytes bytes) {
    win16::ResourceEntry e;
    e.type.name = type;
    e.name.number = static_cast<uint16_t>(id);
    e.bytes = std::move(bytes);
    return e;
}

// A reef screen: water darkening downwards, the sand floor where the reef
// meets the bottom row of screens, rocks, and a colour cast per screen.
Canvas Background(int screen) {
    Canvas c(512, 320, kSea);
    const int row = screen / 3, col = screen % 3;
    for (int y = 0; y < 320; ++y) {
        const int depth = (row * 320 + y) * 31 / 960;
        c.rect(0, y, 512, y + 1, static_cast<uint8_t>(kSea + 31 - depth));
    }
    if (row == 2)
        for (int x = 0; x < 512; ++x) {
            const int top = 250 + static_cast<int>(20 * std::sin((x + col * 512) / 60.0));
            c.rect(x, top, x + 1, 320, static_cast<uint8_t>(kSand + (x * 7 + top) % 12));
        }
    // Rocks and coral heads, placed by the screen's number.
    for (int i = 0; i < 3 + screen % 3; ++i) {
        const double cx = 60 + ((screen * 97 + i * 151) % 400), cy = 200 + ((screen * 37 + i * 53) % 110);
        c.ellipse(cx, cy, 40 + i * 6, 22 + i * 3, static_cast<uint8_t>(kRock + 4 + (i * 3) % 10));
    }
    // Bubbles of light near the surface on the top row.
    if (row == 0)
        for (int x = 0; x < 512; x += 24) c.rect(x, 4 + (x % 7), x + 10, 6 + (x % 7), static_cast<uint8_t>(kSea + 31));
    return c;
}

int TierSize(int kind) {
    const FTYPE_DATA t = DemoFishKinds()[static_cast<size_t>(kind)];
    return t.size;
}

uint8_t Ramp(int kind, int shade) { return static_cast<uint8_t>(kRamps + (kind % 10) * 16 + std::clamp(shade, 0, 15)); }

// A creature facing right: body, tail and eye; `pose` 0-7 as the phase
// lists use them (tail up, tail down, turning, up, down, eating, special,
// special going on); `lit` for the light fish's bright pictures.
Canvas Creature(int kind, int pose, bool lit) {
    const int size = std::max(1, TierSize(kind));
    const int w = 24 + 12 * size, h = 12 + 6 * size;
    Canvas c(w, h, 0);
    const uint8_t body = Ramp(kind, lit ? 14 : 9), dark = Ramp(kind, 4), light = Ramp(kind, 13);
    const double cx = w * 0.55, cy = h / 2.0;
    double rx = w * 0.4, ry = h * 0.35;
    if (pose == 2) rx *= 0.45;  // turning: seen end on
    c.ellipse(cx, cy + (pose == 3 ? -2 : pose == 4 ? 2 : 0), rx, ry, body);
    // Tail.
    const int wag = pose == 1 ? 2 : pose == 0 ? -2 : 0;
    for (int y = 0; y < h; ++y) {
        const int len = static_cast<int>((h / 2.0 - std::abs(y - h / 2.0 - wag)) * 0.8);
        for (int x = 0; x < len && x < w / 4; ++x) c.set(w / 4 - x - 1 + 2, y, dark);
    }
    c.rect(static_cast<int>(cx - rx * 0.2), static_cast<int>(cy - ry * 0.6), static_cast<int>(cx), static_cast<int>(cy + ry * 0.6),
           light);
    // Eye, and an open mouth while eating.
    c.ellipse(cx + rx * 0.6, cy - ry * 0.3, 1.5, 1.5, kInk);
    if (pose == 5) c.rect(static_cast<int>(cx + rx * 0.75), static_cast<int>(cy), static_cast<int>(cx + rx + 1), static_cast<int>(cy + 3), kInk);
    if (pose >= 6) c.ellipse(cx, cy, rx * 1.1, ry * 0.2, 255);  // the special shows as a white band
    return c;
}

Canvas Cloud(int step, uint8_t colour) {
    Canvas c(40, 30, 0);
    for (int i = 0; i < 5; ++i) c.ellipse(10 + i * 5, 15 + ((i * 7) % 5) - 2, 6 + step * 2, 5 + step, colour);
    return c;
}

// The kinds whose pictures FISHRES holds: every creature kind, the death
// cloud (78) and the ink cloud (87).
bool HasSpecial(int kind) { return kind == kCreatedFish || DemoFishKinds()[static_cast<size_t>(kind)].special != 0; }

Bytes PhaseListOf(int kind) {
    using Seq = std::vector<uint16_t>;
    if (kind == kDeathCloud || kind == kInkCloud) return tools::reefres::WritePhaseList({Seq{0, 1, 2, 3}});
    std::vector<Seq> seqs = {{0, 1}, {2, 0x8000 | 2}, {3}, {4}, {5, 0, 5}};
    if (HasSpecial(kind)) {
        seqs.push_back({6});
        seqs.push_back({6, 7});
        seqs.push_back({7, 6});
    }
    return tools::reefres::WritePhaseList(seqs);
}

// The created fish in colour scheme 0 (ramp 0): shape 0-6 sets its build,
// size 0-2 its length.
Canvas CreatedFish(int shape, int size, int pose) {
    const int w = 36 + 14 * size, h = 16 + 5 * size + 2 * (shape % 4);
    Canvas c(w, h, 0);
    const uint8_t body = Ramp(0, 9), dark = Ramp(0, 4), light = Ramp(0, 13);
    const double cx = w * 0.55, cy = h / 2.0;
    double rx = w * (0.34 + 0.02 * shape), ry = h * (0.28 + 0.03 * (shape % 3));
    if (pose == 2) rx *= 0.45;
    c.ellipse(cx, cy + (pose == 3 ? -2 : pose == 4 ? 2 : 0), rx, ry, body);
    const int wag = pose == 1 ? 2 : pose == 0 ? -2 : 0;
    for (int y = 0; y < h; ++y) {
        const int len = static_cast<int>((h / 2.0 - std::abs(y - h / 2.0 - wag)) * 0.8);
        for (int x = 0; x < len && x < w / 4; ++x) c.set(w / 4 - x + 1, y, dark);
    }
    for (int x = static_cast<int>(cx - rx * 0.5); x < cx + rx * 0.5; x += 6) c.rect(x, static_cast<int>(cy - ry * 0.7), x + 2, static_cast<int>(cy + ry * 0.7), light);
    c.ellipse(cx + rx * 0.6, cy - ry * 0.3, 1.5, 1.5, kInk);
    if (pose == 5) c.rect(static_cast<int>(cx + rx * 0.75), static_cast<int>(cy), static_cast<int>(cx + rx + 1), static_cast<int>(cy + 3), kInk);
    if (pose >= 6) c.ellipse(cx, cy, rx * 1.1, ry * 0.2, 255);
    return c;
}

// A creature of the field guide shown still: a fan, a coral head or a shape
// of its own colour, framed by nothing.
Canvas StillPicture(int n) {
    Canvas c(90, 70, 0);
    const uint8_t colour = Ramp(n, 10);
    if (n % 3 == 0) {
        for (int i = 0; i < 7; ++i) c.rect(44 - i * 6, 10 + i * 4, 46 + i * 6, 12 + i * 4, colour);
        c.rect(43, 10, 47, 68, Ramp(n, 5));
    } else if (n % 3 == 1) {
        c.ellipse(45, 40, 40, 26, colour);
        for (int y = 20; y < 62; y += 6) c.rect(12, y, 78, y + 2, Ramp(n, 5));
    } else {
        c.ellipse(45, 35, 30, 30, colour);
        for (int a = 0; a < 8; ++a) c.ellipse(45 + 32 * std::cos(a * 0.785), 35 + 28 * std::sin(a * 0.785), 6, 6, Ramp(n, 13));
    }
    return c;
}

// A picture of one flat colour with a darker frame.
Canvas Panel(int w, int h, uint8_t fill, uint8_t frame) {
    Canvas c(w, h, frame);
    c.rect(3, 3, w - 3, h - 3, fill);
    return c;
}

// Letters of 5 x 7 cells for the title's name board.
void Letters(Canvas& c, const std::string& text, int x, int y, int scale, uint8_t v) {
    static const std::map<char, std::array<const char*, 7>> glyphs = {
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    };
    for (char ch : text) {
        if (const auto g = glyphs.find(ch); g != glyphs.end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->second[static_cast<size_t>(row)][col] == '#')
                        c.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, v);
        x += 6 * scale;
    }
}

// The title's name board: the program's name on a yellow panel.
Canvas NameBoard() {
    Canvas c = Panel(212, 60, 251, 3);
    Letters(c, "PELKO", (212 - 29 * 3) / 2, 7, 3, kInk);
    Letters(c, "DOWN UNDER", (212 - 59 * 2) / 2, 37, 2, kInk);
    return c;
}

}  // namespace

win16::ResourceEntry RcData(int id, Bytes bytes) {
    win16::ResourceEntry e;
    e.type.number = win16::RT_RCDATA;
    e.name.number = static_cast<uint16_t>(id);
    e.bytes = std::move(bytes);
    return e;
}

std::array<Rgb, 256> DemoPalette() {
    std::array<Rgb, 256> p{};
    const Rgb statics[20] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                             {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                             {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                             {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = statics[i];
    for (int i = 0; i < 10; ++i) p[static_cast<size_t>(246 + i)] = statics[10 + i];
    for (int i = 0; i < 32; ++i)
        p[static_cast<size_t>(kSea + i)] = {static_cast<uint8_t>(4 + i * 2), static_cast<uint8_t>(30 + i * 5),
                                            static_cast<uint8_t>(70 + i * 5)};
    for (int i = 0; i < 16; ++i)
        p[static_cast<size_t>(kSand + i)] = {static_cast<uint8_t>(190 + i * 3), static_cast<uint8_t>(170 + i * 3),
                                             static_cast<uint8_t>(110 + i * 4)};
    for (int i = 0; i < 16; ++i)
        p[static_cast<size_t>(kRock + i)] = {static_cast<uint8_t>(70 + i * 6), static_cast<uint8_t>(60 + i * 5),
                                             static_cast<uint8_t>(60 + i * 4)};
    const Rgb hues[10] = {{255, 200, 0}, {120, 120, 140}, {60, 120, 255}, {200, 80, 40},  {255, 120, 180},
                          {0, 200, 120}, {255, 90, 0},    {180, 90, 255}, {230, 230, 90}, {90, 220, 230}};
    for (int r = 0; r < 10; ++r)
        for (int i = 0; i < 16; ++i) {
            const double f = 0.25 + i * 0.05;
            auto ch = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255.0, v * f)); };
            p[static_cast<size_t>(kRamps + r * 16 + i)] = {ch(hues[r].r), ch(hues[r].g), ch(hues[r].b)};
        }
    // The status bar's colours: its face (11), empty bar cells (14), and the
    // full, middle and low bars (0x9C, 0xCC, 0xE2, free shades of three ramps;
    // 0xE2 is also the Reef Rulers' text: a light coral that reads on the
    // page's deep water, on its dark banner and beside the bar's grey cells).
    p[11] = {206, 196, 160};
    p[14] = {96, 90, 80};
    p[0x9C] = {40, 200, 60};
    p[0xCC] = {250, 210, 30};
    p[0xE2] = {255, 140, 110};
    for (int i = 241; i < 246; ++i) p[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    p[kInk] = {20, 16, 34};
    return p;
}

std::vector<std::array<int, 4>> SpongeSpots(int screen) {
    std::vector<std::array<int, 4>> spots;
    for (const POINT16& p : sponge_loc) {
        if (ScreenOf(p.x, p.y) != screen || spots.size() >= 10) continue;
        const int x = p.x % 512, y = p.y % 320;
        spots.push_back({std::max(0, x - 14), std::max(0, y - 12), std::min(511, x + 14), std::min(319, y + 12)});
    }
    return spots;
}

std::vector<win16::ResourceEntry> ImgresResources() {
    std::vector<win16::ResourceEntry> out;
    using tools::reefres::WriteImageList;
    // The title background: the reef at 512 x 342, its floor reaching the
    // bottom edge, with a few fish.
    {
        Canvas c(512, 342, kSea);
        const Canvas bg = Background(7);
        std::copy(bg.px.begin(), bg.px.end(), c.px.begin());
        for (int y = 320; y < 342; ++y)
            std::copy_n(c.px.begin() + 319 * 512, 512, c.px.begin() + static_cast<long>(y) * 512);
        for (int k = 0; k < 6; ++k) {
            const Canvas fishPic = Creature(k * 9 % 82 == 45 ? 47 : k * 9 % 82, 0, false);
            for (int y = 0; y < fishPic.h; ++y)
                for (int x = 0; x < fishPic.w; ++x)
                    if (uint8_t v = fishPic.px[static_cast<size_t>(y) * fishPic.w + x])
                        c.set(60 + k * 70 + x, 120 + (k % 3) * 40 + y, v);
        }
        out.push_back(Named("IMAGE", 1000, WriteImageList({c.spec(-1)})));
    }
    // The Reef Rulers page: deep water darkening downwards, nothing under
    // the list's light text; a dark reef edge along the bottom.
    {
        Canvas c(512, 342, kSea);
        for (int y = 0; y < 342; ++y) c.rect(0, y, 512, y + 1, static_cast<uint8_t>(kSea + 7 - y * 7 / 342));
        for (int x = 0; x < 512; ++x) {
            const int top = 326 + static_cast<int>(5 * std::sin(x / 23.0));
            c.rect(x, top, x + 1, 342, static_cast<uint8_t>(kRock + 2 + (x * 5 + top) % 4));
        }
        out.push_back(Named("IMAGE", 1002, WriteImageList({c.spec(-1)})));
    }
    // Boats: one over screen 0, two kinds over screen 8.
    for (int id : {1004, 1005, 1006}) {
        Canvas c(120, 36, 0);
        c.rect(10, 18, 110, 30, id == 1004 ? 1 : id == 1005 ? 4 : 5);
        c.rect(50, 2, 56, 18, 7);
        c.rect(56, 4, 90, 16, 255);
        out.push_back(Named("IMAGE", id, WriteImageList({c.spec()})));
    }
    for (int s = 0; s < 9; ++s) out.push_back(Named("IMAGE", 1100 + s, WriteImageList({Background(s).spec(-1)})));
    // The glossary's fish parts: a big fish with its fins marked.
    {
        Canvas c(360, 180, 255);
        c.ellipse(190, 95, 130, 55, Ramp(2, 9));
        for (int y = 0; y < 110; ++y) c.rect(20, 40 + y, 20 + std::max(0, 55 - std::abs(y - 55)), 41 + y, Ramp(2, 4));
        c.ellipse(190, 35, 50, 18, Ramp(2, 5));
        c.ellipse(200, 150, 30, 12, Ramp(2, 5));
        c.ellipse(285, 80, 5, 5, 0);
        for (const auto& [x, y] : {std::pair{190, 12}, {40, 95}, {200, 172}, {300, 80}}) c.rect(x - 3, y - 3, x + 3, y + 3, 249);
        out.push_back(Named("IMAGE", 1001, WriteImageList({c.spec(-1)})));
    }
    // The colour table of the created fish: row r holds scheme r's colours
    // in the order of scheme 0's.
    {
        Canvas c(4, 5, 0);
        const int shades[4] = {9, 4, 13, 14};
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < 4; ++i) c.set(i, r, Ramp(r, shades[i]));
        out.push_back(Named("IMAGE", 1003, WriteImageList({c.spec(-1)})));
    }
    // Overlay 1: a coral head in front of the fish, big enough to hide one.
    {
        Canvas c(140, 90, 0);
        c.ellipse(70, 50, 68, 40, static_cast<uint8_t>(kRock + 9));
        c.ellipse(50, 40, 30, 20, static_cast<uint8_t>(kRamps + 4 * 16 + 8));
        out.push_back(Named("IMAGE", 1199 + 1, WriteImageList({c.spec()})));
    }
    // Sponges: four states per spot, from full to eaten away.
    for (int s = 0; s < 9; ++s) {
        std::vector<PictureSpec> pics;
        for (size_t spot = 0; spot < SpongeSpots(s).size(); ++spot) {
            const auto r = SpongeSpots(s)[spot];
            const int w = r[2] - r[0], h = r[3] - r[1];
            for (int state = 0; state < 4; ++state) {
                Canvas c(w, h, 0);
                if (state < 3) c.ellipse(w / 2.0, h * 0.6, w * (0.45 - state * 0.12), h * (0.4 - state * 0.1), Ramp(3, 12 - state * 3));
                else c.rect(w / 2 - 3, h - 4, w / 2 + 3, h, static_cast<uint8_t>(kRock + 2));
                pics.push_back(c.spec());
            }
        }
        if (!pics.empty()) out.push_back(Named("IMAGE", 2700 + s, WriteImageList(pics)));
    }
    return out;
}

std::vector<win16::ResourceEntry> FishresResources() {
    std::vector<win16::ResourceEntry> out;
    using tools::reefres::WriteImageList;
    for (int k = 0; k < kNumKinds; ++k) {
        if (k == kSponge || k == kAlgae || k == kCoral || k == kCreatedFish) continue;
        if (k == kDeathCloud) continue;  // the death cloud's pictures below
        std::vector<PictureSpec> pics;
        for (int pose = 0; pose < 8; ++pose) pics.push_back(Creature(k, pose, false).spec());
        if (k == kLightFish)
            for (int pose = 0; pose < 8; ++pose) pics.push_back(Creature(k, pose, true).spec());
        out.push_back(Named("IMAGE", 2000 + k, WriteImageList(pics)));
    }
    for (int kind : {static_cast<int>(kDeathCloud), static_cast<int>(kInkCloud)}) {
        std::vector<PictureSpec> pics;
        for (int step = 0; step < 4; ++step) pics.push_back(Cloud(step, kind == kInkCloud ? kInk : 246).spec());
        out.push_back(Named("IMAGE", 2000 + kind, WriteImageList(pics)));
    }
    out.push_back(RcData(3001, ListToKind()));
    for (int n = 0; n < kListNumbers - kNumKinds; ++n)
        out.push_back(Named("IMAGE", 2100 + n, WriteImageList({StillPicture(n).spec()})));
    for (int size = 0; size < 3; ++size)
        for (int shape = 0; shape < 7; ++shape) {
            std::vector<PictureSpec> pics;
            for (int pose = 0; pose < 8; ++pose) pics.push_back(CreatedFish(shape, size, pose).spec());
            out.push_back(Named("IMAGE", 2200 + size * 7 + shape, WriteImageList(pics)));
        }
    // The fish areas' backgrounds: open water for swimmers, the reef floor
    // for the others.
    for (int id : {3000, 3004}) {
        Canvas c(310, 275, kSea);
        for (int y = 0; y < 275; ++y) c.rect(0, y, 310, y + 1, static_cast<uint8_t>(kSea + 28 - y * 20 / 275));
        if (id == 3004) c.rect(0, 200, 310, 275, static_cast<uint8_t>(kSand + 6));
        out.push_back(Named("IMAGE", id, WriteImageList({c.spec(-1)})));
    }
    // The rulers banner: six pictures of a ribbon waving.
    {
        std::vector<PictureSpec> pics;
        for (int f = 0; f < 6; ++f) {
            Canvas c(392, 56, 0);
            for (int x = 0; x < 392; ++x) {
                const int y0 = 8 + static_cast<int>(5 * std::sin((x + f * 20) / 30.0));
                c.rect(x, y0, x + 1, y0 + 40, x < 6 || x > 385 ? Ramp(7, 12) : Ramp(7, 1));
                c.rect(x, y0, x + 1, y0 + 3, Ramp(7, 12));
                c.rect(x, y0 + 37, x + 1, y0 + 40, Ramp(7, 12));
            }
            pics.push_back(c.spec());
        }
        out.push_back(Named("IMAGE", 3003, WriteImageList(pics)));
    }
    // The title's pictures: the name board behind the creatures, plants and
    // rocks in front of them.
    out.push_back(Named("IMAGE", 3200, WriteImageList({NameBoard().spec()})));
    for (int i = 1; i < 5; ++i) {
        Canvas c(80 + 20 * i, 62 - 8 * i, 0);
        c.ellipse(c.w / 2.0, c.h, c.w / 2.0 - 1, c.h - 2, static_cast<uint8_t>(i % 2 ? kRock + 6 + i : kRamps + 5 * 16 + 6 + i));
        out.push_back(Named("IMAGE", 3200 + i, WriteImageList({c.spec()})));
    }
    return out;
}

std::vector<win16::ResourceEntry> DataresResources() {
    std::vector<win16::ResourceEntry> out;
    std::vector<POINT16> hot(95);
    std::vector<tools::reefres::DelayPairs> delays(95);
    for (int k = 0; k < 95; ++k) {
        const int size = k < kNumKinds ? std::max(1, TierSize(k)) : 1;
        hot[static_cast<size_t>(k)] = {static_cast<int16_t>((24 + 12 * size) / 2), static_cast<int16_t>((12 + 6 * size) / 2)};
        if (k == kDeathCloud || k == kInkCloud) hot[static_cast<size_t>(k)] = {20, 15};
        auto& d = delays[static_cast<size_t>(k)];
        d = {{{6, 10}, {8, 8}, {8, 12}, {8, 12}, {6, 8}, {10, 10}, {12, 18}, {8, 8}, {6, 6}}};
        if (k == kDeathCloud || k == kInkCloud) d[0] = {10, 10};
    }
    out.push_back(RcData(128, tools::reefres::WriteHotPoints(hot)));
    out.push_back(RcData(7002, tools::reefres::WriteDelays(delays)));
    for (int k = 0; k < kNumKinds; ++k)
        if (k != kSponge && k != kAlgae && k != kCoral && k != kCreatedFish) out.push_back(RcData(3000 + k, PhaseListOf(k)));
    out.push_back(RcData(3000 + kInkCloud, PhaseListOf(kInkCloud)));
    for (int shape = 0; shape < 7; ++shape) out.push_back(RcData(3100 + shape, PhaseListOf(kCreatedFish)));
    for (int s = 0; s < 9; ++s) {
        const auto spots = SpongeSpots(s);
        if (!spots.empty()) {
            Bytes count(2), rects(spots.size() * 8);
            putLe16(count.data(), static_cast<uint16_t>(spots.size()));
            for (size_t i = 0; i < spots.size(); ++i)
                for (int j = 0; j < 4; ++j) putLe16(rects.data() + 8 * i + 2 * j, static_cast<uint16_t>(spots[i][static_cast<size_t>(j)]));
            out.push_back(RcData(1210 + s, count));
            out.push_back(RcData(1200 + s, rects));
        }
        // Overlays: the coral head stands on screens 4 and 1.
        const bool rock = s == 4 || s == 1;
        Bytes ov(rock ? 8 : 2, 0);
        if (rock) {
            putLe16(ov.data(), 1);
            putLe16(ov.data() + 2, 1);
            putLe16(ov.data() + 4, s == 4 ? 300 : 90);
            putLe16(ov.data() + 6, s == 4 ? 180 : 150);
        }
        out.push_back(RcData(1300 + s, ov));
    }
    return out;
}

Bytes PracticeList() {
    // Word 0 the count, then list numbers; list number n is kind n here.
    const int kinds[] = {kPracticeKind, 9, 10, 13, 26, 41, 54, 70};
    Bytes b(2 + 2 * std::size(kinds));
    putLe16(b.data(), static_cast<uint16_t>(std::size(kinds)));
    for (size_t i = 0; i < std::size(kinds); ++i) putLe16(b.data() + 2 + 2 * i, static_cast<uint16_t>(kinds[i]));
    return b;
}

Bytes ListToKind() {
    Bytes b(2 * 104);
    for (int n = 0; n < 104; ++n) putLe16(b.data() + 2 * n, static_cast<uint16_t>(n < kNumKinds ? n : 0x8000 | (n - kNumKinds)));
    return b;
}

Bytes Tone(double hz, double seconds, uint32_t rate) {
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    Bytes samples(n);
    for (uint32_t i = 0; i < n; ++i) {
        const double env = std::min(1.0, (n - i) / (0.2 * n + 1));
        samples[i] = static_cast<uint8_t>(128 + 80 * env * std::sin(2 * M_PI * hz * i / rate));
    }
    return tools::wave::makeWave(samples, rate);
}

std::vector<std::pair<std::string, Bytes>> Songs() {
    const char* names[] = {"INFOZWIN.MID", "ABOUZWIN.MID", "CREAZWIN.MID", "EXPLZWIN.MID", "MAINZWIN.MID",
                           "REEFZWIN.MID", "SELEZWIN.MID", "TURNZWIN.MID", "SUCCZWIN.MID"};
    std::vector<std::pair<std::string, Bytes>> out;
    for (int s = 0; s < 9; ++s) {
        midi::SmfWriter w(96);
        const int t = w.addTrack();
        w.tempo(t, 0, 500000 + 40000 * static_cast<uint32_t>(s));
        // A tune over a held bass, both channels at full volume, so the
        // songs sound about as loud as the sound effects.
        w.program(t, 0, 0, static_cast<uint8_t>(s * 9 % 100 + 1));
        w.program(t, 0, 1, 33);
        for (uint8_t ch : {0, 1}) {
            w.controller(t, 0, ch, 7, 127);
            w.controller(t, 0, ch, 11, 127);
        }
        const int scale[] = {0, 2, 4, 7, 9, 12, 9, 7};
        for (int i = 0; i < 32; ++i) {
            const auto key = static_cast<uint8_t>(55 + s + scale[(i * (s + 3)) % 8]);
            w.note(t, static_cast<uint32_t>(i * 48), 44, 0, key, 127);
            w.note(t, static_cast<uint32_t>(i * 48), 44, 0, static_cast<uint8_t>(key - 5), 120);
            w.note(t, static_cast<uint32_t>(i * 48), 44, 0, static_cast<uint8_t>(key - 12), 120);
            if (i % 4 == 0) w.note(t, static_cast<uint32_t>(i * 48), 190, 1, static_cast<uint8_t>(31 + s), 127);
        }
        w.endAt(t, 32 * 48);
        out.push_back({names[s], w.bytes()});
    }
    return out;
}

std::vector<std::pair<std::string, Bytes>> ProgramFiles() {
    std::vector<std::pair<std::string, Bytes>> out;
    using tools::reefres::WriteImageList;
    // The logo of the splash dialog: 210 x 55.
    Canvas logo(210, 55, 255);
    logo.rect(0, 0, 210, 55, static_cast<uint8_t>(kSea + 20));
    for (int k = 0; k < 4; ++k) {
        const Canvas f = Creature(k * 13 + 2, 0, false);
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (uint8_t v = f.px[static_cast<size_t>(y) * f.w + x]) logo.set(10 + k * 50 + x, 10 + (k % 2) * 8 + y, v);
    }
    out.push_back({"logo.img", WriteImageList({logo.spec(-1)})});
    for (int n = 301; n <= 319; ++n)
        out.push_back({"snd" + std::to_string(n) + ".wav", Tone(220.0 + (n - 300) * 40.0, n == 316 ? 0.05 : 0.25, n == 318 ? 11025 : 22050)});
    out.push_back({"kinds.bin", WriteFishKinds(DemoFishKinds())});
    out.push_back({"practice.bin", PracticeList()});
    for (auto& f : ProgramTexts()) out.push_back(std::move(f));
    return out;
}

}  // namespace reef::demo
