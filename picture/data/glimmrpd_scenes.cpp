// The scenes' demo data (see glimmrpd_scenes.h).
#include "picture/data/glimmrpd_scenes.h"

#include <algorithm>
#include <array>
#include <string>

#include "picture/data/demo_canvas.h"

namespace glimmrpd_demo {

namespace {

// A prop's frame set: its frames side by side, each drawn as a labelled box
// (opaque props fill their whole frame) that changes with the frame.
struct PropArt {
    // Serves as picture id and as frame set id. It must be unique: SceneFrames collects the frames
    // of every match, so a repeated id would get two runs of rectangles for one picture.
    uint16_t id;
    int frames, w, h;
    bool opaque;
    uint8_t colour;
    const char* label;
};

// One row feeds three places: AddScenePictures draws it, SceneFrames gives the rectangles of what
// was drawn, and AddSceneResources writes its layout. Ids follow from screen: screen 3 starts at 3
// * 100 + 1800 = 2100.
struct SceneArt {
    int screen;
    // First indices of two colour ramps. background adds up to 20 for the sky and 18 for the
    // ground, so a start too far up a 32 colour ramp could run into the next one.
    uint8_t sky, ground;
    int horizon;
    std::vector<PropArt> props;
    int guideV, guideH;  // the guide's body; 0, 0 for none
    SceneLayout layout;
};

using R4 = std::array<int16_t, 4>;

// Built once, on the first call. The vector isn't changed afterwards, so pointers from sceneOf and
// references from LayoutOf stay valid.
const std::vector<SceneArt>& Scenes() {
    static const std::vector<SceneArt> scenes = [] {
        std::vector<SceneArt> s;
        SceneArt s3{3, kSky + 10, kGrass + 10, 70, {}, 58, 252, {}};
        // The order here is free, as pictures go into a map by id. The labels 0, 1 and 2 on 2111,
        // 2118 and 2112 are positions in places below, and the sizes match too: place 0 has rows
        // 113 to 126 and columns 44 to 83, the 40 x 14 of prop 2111.
        s3.props = {
            {2102, 1, 16, 12, true, kYellow, "*"},     {2103, 7, 16, 20, false, kLightRed, "W"},
            {2116, 7, 24, 18, true, kLightGrey, "C"},  {2104, 4, 20, 20, false, kMagenta, "X"},
            {2105, 1, 30, 10, false, kPink, "x"},      {2106, 1, 14, 14, false, kLightCyan, "o"},
            {2107, 5, 12, 10, false, kWhite, ">"},     {2108, 2, 20, 16, true, kLightGreen, "2"},
            {2117, 2, 24, 20, true, kLightBlue, "<>"}, {2109, 1, 40, 6, false, kWood + 28, ""},
            {2115, 1, 40, 6, false, kWood + 28, ""},   {2110, 3, 18, 18, false, kYellow, "?"},
            {2111, 1, 40, 14, true, kWood + 6, "0"},   {2118, 1, 40, 14, true, kWood + 6, "1"},
            {2112, 1, 40, 20, true, kWood + 10, "2"},  {2113, 1, 50, 20, true, kGrey, "rock"},
            {2114, 1, 30, 24, false, kGreen, "tree"},
        };
        s3.layout.screen = 3;
        // Rectangles as two corners, row before column. rects writes them in this order, so a
        // spot's position in the list is its position in the resource.
        s3.layout.spots = {
            R4{10, 83, 21, 98},    R4{22, 72, 41, 87},    R4{41, 248, 60, 263},  R4{132, 117, 145, 130},
            R4{108, 171, 117, 182}, R4{7, 282, 22, 301},  R4{109, 44, 126, 83},  R4{128, 44, 145, 83},
            R4{83, 145, 100, 162}, R4{79, 223, 96, 246},  R4{41, 6, 60, 29},
        };
        // Start points low enough to keep the lifted covers clear of the panel.
        s3.layout.points = {{30, 30}, {40, 150}, {60, 200}, {90, 100}, {100, 280},
                            {120, 240}, {150, 30}, {160, 150}, {165, 220}, {60, 300}};
        // After the rectangle come a point inside it, row first, and the flag written as enabled:
        // (116, 52) lies within rows 113 to 126 and columns 44 to 83.
        s3.layout.places = {{R4{113, 44, 126, 83}, 116, 52, 0},
                            {R4{132, 44, 145, 83}, 135, 52, 0},
                            {R4{59, 75, 78, 114}, 61, 83, 1}};
        // The left and right halves of the picture. Both stop at row 181, since the panel begins
        // at 182.
        s3.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s3);

        SceneArt s4{4, kSky + 12, kWood + 10, 100, {}, 10, 40, {}};
        // Props 2210 to 2221 are twelve equal 10 x 10 pieces, and the spots below hold twelve
        // rectangles of that size, from R4{68, 140, 77, 149} on. Change them together.
        s4.props = {
            {2202, 1, 10, 10, false, kLightRed, ""},     {2203, 3, 18, 20, true, kLightCyan, "s"},
            {2204, 3, 16, 16, false, kYellow, "f"},      {2205, 4, 30, 10, false, kWood + 24, ""},
            {2207, 4, 16, 20, false, kLightRed, "W"},    {2208, 1, 40, 14, false, kWood + 6, "3"},
            {2209, 3, 16, 16, false, kPink, "2"},        {2228, 3, 18, 18, true, kLightGreen, "e"},
            {2229, 3, 24, 24, false, kMagenta, "X"},
            {2210, 1, 10, 10, false, kYellow, ""},
            {2211, 1, 10, 10, false, kYellow, ""},
            {2212, 1, 10, 10, false, kYellow, ""},
            {2213, 1, 10, 10, false, kYellow, ""},
            {2214, 1, 10, 10, false, kYellow, ""},
            {2215, 1, 10, 10, false, kYellow, ""},
            {2216, 1, 10, 10, false, kYellow, ""},
            {2217, 1, 10, 10, false, kYellow, ""},
            {2218, 1, 10, 10, false, kYellow, ""},
            {2219, 1, 10, 10, false, kYellow, ""},
            {2220, 1, 10, 10, false, kYellow, ""},
            {2221, 1, 10, 10, false, kYellow, ""},
            {2223, 1, 14, 20, false, kGreen, ""},         {2224, 1, 20, 30, false, kBrown, ""},
            {2225, 1, 16, 14, true, kLightGrey, "C"},    {2226, 1, 30, 8, false, kWood + 28, ""},
            {2227, 1, 40, 14, false, kWood + 12, "3'"},
        };
        s4.layout.screen = 4;
        s4.layout.spots = {
            R4{44, 10, 59, 25},   R4{114, 24, 142, 63}, R4{81, 78, 94, 93},  R4{129, 290, 150, 315},
            R4{135, 130, 150, 145}, R4{10, 280, 20, 300}, R4{83, 180, 94, 209}, R4{59, 283, 78, 300},
            R4{68, 140, 77, 149}, R4{67, 152, 76, 161}, R4{66, 164, 75, 173}, R4{66, 180, 75, 189}, R4{64, 190, 73, 199}, R4{63, 204, 72, 213}, R4{77, 216, 86, 225}, R4{67, 228, 76, 237}, R4{72, 239, 81, 248}, R4{70, 252, 79, 261}, R4{68, 263, 77, 272}, R4{72, 278, 81, 287}, R4{160, 40, 175, 80},
        };
        s4.layout.points = {{30, 150}, {30, 240}, {95, 30}, {100, 130}, {110, 250},
                            {150, 190}, {158, 100}, {160, 260}, {20, 100}, {120, 90}};
        s4.layout.places = {{R4{20, 200, 40, 240}, 24, 210, 1},
                            {R4{150, 230, 175, 280}, 155, 240, 1},
                            {R4{83, 180, 99, 209}, 84, 185, 0},
                            {R4{114, 24, 142, 63}, 118, 30, 0}};
        s4.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s4);

        SceneArt s5{5, kSky + 6, kGrass + 14, 80, {}, 110, 150, {}};
        s5.props = {
            {2312, 1, 30, 20, false, kGreen, "T"},       {2313, 1, 30, 30, true, kBrown, "H"},
            {2301, 2, 16, 14, false, kYellow, "f"},      {2302, 2, 16, 14, false, kLightRed, "c"},
            {2303, 1, 20, 14, true, kLightCyan, "b"},    {2304, 2, 24, 24, true, kMagenta, "X"},
            {2305, 1, 12, 12, false, kWhite, "*"},       {2306, 1, 24, 16, true, kPink, "on"},
            {2307, 2, 14, 14, false, kLightBlue, "r"},   {2310, 1, 20, 10, false, kLightGreen, ""},
            {2311, 1, 12, 12, false, kWhite, "*"},       {2315, 1, 16, 16, false, kYellow, "j"},
            {2316, 1, 16, 14, true, kLightGrey, "C"},
        };
        s5.layout.screen = 5;
        // R4{60, 106, 44, 84} has its lower right corner first; rects writes it as it stands,
        // without sorting. The last two spots lie over the two rows of colour blocks that
        // background paints for screen 5.
        s5.layout.spots = {
            R4{12, 90, 25, 105},   R4{60, 106, 44, 84},    R4{20, 34, 31, 45},    R4{41, 126, 56, 149},
            R4{140, 70, 150, 90},  R4{150, 250, 140, 230}, R4{32, 293, 43, 304},  R4{153, 27, 166, 46},
            R4{61, 93, 76, 108},   R4{96, 60, 109, 75},    R4{150, 120, 170, 150}, R4{20, 200, 28, 230},
        };
        s5.layout.points = {{20, 150}, {30, 250}, {80, 30}, {70, 140}, {120, 110},
                            {125, 200}, {155, 80}, {90, 300}, {155, 280}, {115, 30}};
        s5.layout.places = {{R4{70, 180, 95, 220}, 75, 190, 1},
                            {R4{120, 250, 145, 290}, 125, 260, 1},
                            {R4{160, 200, 175, 240}, 163, 210, 0}};
        s5.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s5);

        SceneArt s6{6, kSky + 14, kGrass + 4, 90, {}, 140, 270, {}};
        s6.props = {
            {2402, 1, 20, 14, true, kYellow, "!"},     {2403, 3, 16, 12, false, kLightCyan, "t"},
            {2405, 3, 14, 14, false, kPink, "w"},      {2404, 1, 40, 30, false, kWood + 26, "open"},
            {2406, 1, 40, 30, false, kWood + 16, "shut"}, {2408, 2, 24, 20, false, kLightGreen, "hi"},
            {2411, 3, 16, 16, false, kMagenta, "X"},   {2409, 1, 40, 20, false, kWood + 8, "3"},
            {2401, 5, 20, 20, false, kLightBlue, "f"}, {2407, 1, 20, 20, false, kGreen, "T"},
            {2412, 1, 24, 24, false, kBrown, "H"},     {2414, 1, 16, 14, true, kLightGrey, "C"},
        };
        s6.layout.screen = 6;
        s6.layout.spots = {
            R4{85, 200, 104, 219}, R4{147, 167, 160, 186}, R4{13, 13, 24, 28},   R4{40, 21, 53, 34},
            R4{98, 221, 127, 260}, R4{97, 86, 116, 109},   R4{123, 122, 136, 137}, R4{150, 40, 170, 80},
        };
        s6.layout.points = {{20, 150}, {30, 280}, {70, 60}, {60, 140}, {110, 30},
                            {160, 110}, {120, 170}, {80, 290}, {160, 205}, {25, 100}};
        s6.layout.places = {{R4{60, 120, 90, 160}, 70, 130, 1},
                            {R4{20, 230, 40, 260}, 24, 238, 1},
                            {R4{150, 290, 175, 315}, 155, 295, 0},
                            {R4{135, 221, 154, 260}, 138, 230, 0}};
        s6.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s6);

        SceneArt s7{7, kSky + 0, kGrass + 2, 100, {}, 20, 120, {}};
        // Props 2503, 2504, 2509, 2510 and 2511, labelled 1 to 5, are 18 x 18, and five spots
        // below have that size, such as R4{140, 26, 157, 43}.
        s7.props = {
            {2505, 3, 20, 20, false, kMagenta, "X"},   {2507, 1, 24, 20, false, kPink, "a"},
            {2508, 1, 30, 20, true, kLightGreen, "b"}, {2502, 3, 16, 16, false, kLightCyan, "j"},
            {2503, 3, 18, 18, false, kYellow, "1"},    {2504, 3, 18, 18, false, kYellow, "2"},
            {2509, 3, 18, 18, false, kYellow, "3"},    {2510, 3, 18, 18, false, kYellow, "4"},
            {2511, 3, 18, 18, false, kYellow, "5"},    {2512, 2, 14, 10, false, kWhite, ">"},
            {2513, 1, 14, 10, false, kWhite, "<"},     {2514, 1, 20, 14, false, kGreen, ""},
            {2515, 1, 20, 14, false, kGreen, ""},      {2516, 1, 20, 14, false, kGreen, ""},
            {2517, 1, 20, 14, false, kGreen, ""},      {2518, 1, 20, 14, false, kBrown, ""},
            {2519, 1, 20, 14, false, kBrown, ""},      {2520, 1, 20, 14, false, kBrown, ""},
            {2521, 1, 20, 14, false, kBrown, ""},      {2524, 1, 8, 12, true, kGrey, ""},
            {2522, 1, 16, 14, true, kLightGrey, "C"},  {2523, 1, 24, 12, true, kLightRed, ""},
            {2506, 3, 20, 16, true, kLightBlue, "s"},
        };
        s7.layout.screen = 7;
        s7.layout.spots = {
            R4{140, 26, 157, 43},  R4{60, 20, 70, 40},     R4{106, 104, 123, 121}, R4{77, 169, 94, 186},
            R4{117, 85, 134, 102}, R4{152, 175, 137, 160}, R4{100, 280, 110, 300}, R4{85, 244, 102, 261},
            R4{47, 195, 66, 224},  R4{10, 285, 29, 308},   R4{51, 61, 64, 76},     R4{31, 243, 46, 262},
            R4{20, 262, 30, 280},
        };
        s7.layout.points = {{30, 60}, {60, 140}, {100, 60}, {70, 290}, {120, 150},
                            {150, 280}, {160, 80}, {112, 230}, {40, 220}, {140, 130}};
        s7.layout.places = {{R4{60, 60, 80, 100}, 65, 70, 1},
                            {R4{100, 200, 120, 230}, 104, 210, 1},
                            {R4{20, 160, 40, 190}, 24, 168, 0}};
        s7.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s7);

        // Guide 0, 0: AddScenePictures draws no guide for this screen and SceneFrames lists none,
        // so neither has an id 2650.
        SceneArt s8{8, kSky + 2, kWood + 4, 60, {}, 0, 0, {}};
        // 2621 and 2622, labelled 2 and 3, have the sizes of places 2 and 3: rows 128 to 151 and
        // columns 203 to 242 make 40 x 24.
        s8.props = {
            {2601, 1, 20, 30, true, kLightGrey, "c"},   {2602, 3, 16, 16, false, kLightRed, "P"},
            {2603, 4, 24, 24, true, kMagenta, "X"},     {2614, 3, 20, 14, false, kLightCyan, "s"},
            {2615, 3, 20, 14, false, kLightGreen, "s"}, {2616, 3, 20, 14, false, kYellow, "s"},
            {2621, 1, 40, 24, true, kWood + 8, "2"},    {2622, 1, 60, 22, false, kWood + 10, "3"},
            {2604, 1, 50, 16, false, kWood + 26, "open"}, {2613, 1, 50, 12, false, kWood + 20, "shut"},
            {2606, 3, 22, 14, false, kLightBlue, "sw"}, {2607, 1, 40, 30, true, kPink, "hi"},
            {2608, 2, 16, 14, true, kLightGrey, "C"},   {2609, 4, 30, 24, true, kGreen, "L"},
            {2610, 1, 60, 8, true, kWood + 28, ""},     {2612, 1, 16, 12, false, kWhite, "*"},
            {2619, 1, 40, 20, false, kLightGrey, "rock"},    {2620, 1, 20, 30, true, kBrown, "T"},
        };
        s8.layout.screen = 8;
        // Stored as two corners, some bottom right first.
        s8.layout.spots = {
            R4{52, 258, 37, 243},   R4{99, 198, 126, 247},  R4{128, 204, 141, 223}, R4{146, 249, 133, 230},
            R4{132, 254, 145, 273}, R4{23, 170, 36, 198},   R4{111, 10, 140, 49},   R4{146, 65, 133, 50},
            R4{152, 108, 175, 137}, R4{152, 8, 173, 67},    R4{11, 202, 22, 217},
        };
        // Row first, then column. The points go out without an end mark, unlike spots and places,
        // so the data doesn't show where they stop. There are ten here, as in the other scenes.
        s8.layout.points = {{20, 40}, {30, 120}, {60, 60}, {90, 150}, {100, 300},
                            {160, 290}, {160, 180}, {50, 220}, {110, 100}, {20, 300}};
        s8.layout.places = {{R4{60, 100, 90, 140}, 70, 110, 1},
                            {R4{20, 150, 40, 175}, 25, 155, 0},
                            {R4{128, 203, 151, 242}, 132, 210, 0},
                            {R4{152, 8, 173, 67}, 155, 25, 0}};
        s8.layout.slots = {R4{5, 5, 181, 159}, R4{5, 160, 181, 313}};
        s.push_back(s8);
        return s;
    }();
    return scenes;
}

const SceneArt* sceneOf(int screen) {
    for (const SceneArt& s : Scenes())
        if (s.screen == screen) return &s;
    return nullptr;
}

// --- the game's items ----------------------------------------------------------------

struct ItemFamily {
    // Ids run from base to base + members - 1 and must stay within 4000 to 4199, the range for
    // which itemFacts has records.
    int base, variants, members, frames;
    int shape;  // 0 fish, 1 star, 2 ball, 3 shell, 4 leaf, 5 block
};
// Category 0's items come in pairs (base + k and base + k + variants): a big
// one and a small one of the same colour.
constexpr ItemFamily kFamilies[] = {
    {4000, 3, 6, 2, 0}, {4010, 3, 6, 2, 1}, {4020, 3, 6, 2, 2},  // category 0
    {4100, 1, 4, 1, 3},                                          // category 1
    {4110, 2, 8, 3, 4},                                          // category 2
    {4120, 1, 3, 2, 5},                                          // category 3
    {4164, 1, 4, 1, 2},                                          // the fixed set
};
constexpr int kItemW = 24, kItemH = 16;
// Looked up modulo 8, so a family with more members would repeat colours. The eight members of
// family 4110 get one each.
constexpr uint8_t kItemColours[8] = {kSteadyLightRed, kSteadyYellow, kLightGreen, kLightCyan, kSteadyPink, kLightBlue, kSteadyWhite, kBrown};

void drawItem(Canvas& c, const ItemFamily& f, int k, int frame) {
    // In family 4000, k 3 to 5 are small. Family 4164 has the ball's shape but one variant, so the
    // first test keeps its four members big; k % 1 is 0, so they share the first colour.
    const bool small = f.variants > 1 && k >= f.variants && f.shape <= 2;
    const uint8_t colour = kItemColours[(f.shape <= 2 ? k % f.variants : k) % 8];
    const int r = small ? 4 : 7, cx = 12 + (frame == 1 ? 1 : frame == 2 ? -1 : 0), cy = 8;
    switch (f.shape) {
    case 0:
        c.disc(cx, cy, r, colour);
        // The tail widens away from the body: with r 7 and cx 12 it starts at x 18 one row high
        // and ends at x 21 with rows 5 to 11. The eye is left of the middle, so the fish faces
        // left.
        for (int i = 0; i < r; ++i) c.fill(cx + r - 1 + i / 2, cy - i / 2, cx + r - 1 + i / 2, cy + i / 2, colour);
        c.set(cx - r / 2, cy - 1, kBlack);
        break;
    case 1:
        c.fill(cx - r, cy - 1, cx + r, cy + 1, colour);
        c.fill(cx - 1, cy - r, cx + 1, cy + r, colour);
        c.disc(cx, cy, r / 2, colour);
        break;
    case 2:
        c.disc(cx, cy, r, colour);
        c.disc(cx - r / 3, cy - r / 3, std::max(1, r / 3), kSteadyWhite);
        break;
    case 3:
        // A triangle: row 4 is one pixel wide and row 11 fifteen. The brown base then covers rows
        // 11 and 12, so it must be drawn second.
        for (int y = 0; y < 8; ++y) c.fill(cx - y, cy - 4 + y, cx + y, cy - 4 + y, colour);
        c.frame(cx - 7, cy + 3, cx + 7, cy + 4, kBrown);
        break;
    case 4:
        c.disc(cx, cy, 6, colour);
        c.fill(cx - 9, cy, cx + 9, cy, kGreen);
        break;
    default:
        c.fill(cx - 7, cy - 5, cx + 7, cy + 5, colour);
        c.frame(cx - 7, cy - 5, cx + 7, cy + 5, kBlack);
        break;
    }
}

// --- drawing -------------------------------------------------------------------------------

void drawProp(Canvas& c, const PropArt& p, int frame) {
    // Props that aren't opaque keep a rim of index 0, one pixel wide, around their outline.
    const int inset = p.opaque ? 0 : 1;
    c.fill(inset, inset, c.w - 1 - inset, c.h - 1 - inset, Steady(p.colour));
    c.frame(inset, inset, c.w - 1 - inset, c.h - 1 - inset, kBlack);
    if (p.frames > 1) {
        // A mark that moves along the bottom edge shows the frame.
        const int x = 2 + (c.w - 6) * frame / std::max(1, p.frames - 1);
        // A 16 wide prop of 7 frames has x = 2 + 10 * frame / 6, which gives 2, 3, 5, 7, 8, 10 and
        // 12. The last mark ends at 13, clear of an outline at 14.
        c.fill(x, c.h - 4, x + 1, c.h - 3, kBlack);
    }
    if (p.label[0] && c.h >= 10) c.centred(c.w / 2, std::max(1, c.h / 2 - 4), p.label, kBlack);
}

Picture background(const SceneArt& s) {
    Canvas c(320, 200, 0);
    // Both ramps move on a shade after 8 rows, counted from their own top: on screen 3, with its
    // horizon at 70, the sky goes from 26 to 26 + 69 / 8 = 34.
    for (int y = 0; y < s.horizon; ++y) c.fill(0, y, 319, y, static_cast<uint8_t>(s.sky + std::min(20, y / 8)));
    for (int y = s.horizon; y < 182; ++y) c.fill(0, y, 319, y, static_cast<uint8_t>(s.ground + std::min(18, (y - s.horizon) / 8)));
    c.fill(0, 182, 319, 199, kGrey);
    // The scene's name on a dark sign at the top, where no prop stands and
    // no cover of the game is dealt.
    c.fill(202, 0, 261, 9, kBlack);
    c.text(204, 1, "Scene " + std::to_string(s.screen), kSteadyWhite);
    // Where the props and the places are, as outlines on the ground.
    for (const SceneLayout::PlaceRec& p : s.layout.places) c.frame(p.rect[1], p.rect[0], p.rect[3], p.rect[2], kWood);
    // The colour run's four slots, 12 to 15, where a click starts it.
    for (int i = 0; i < 4; ++i) {
        // These indices don't go through Steady, because here the running colours are wanted. i 0
        // to 3 gives slots 12 to 15 in blocks 10 wide, from x 40 to 79, under the last spot of
        // screen 4.
        if (s.screen == 4) c.fill(40 + 10 * i, 160, 49 + 10 * i, 175, static_cast<uint8_t>(12 + i));
        if (s.screen == 5) {
            c.fill(120 + 8 * i, 150, 127 + 8 * i, 170, static_cast<uint8_t>(12 + i));
            c.fill(200 + 8 * i, 20, 207 + 8 * i, 28, static_cast<uint8_t>(12 + i));
        }
        if (s.screen == 6) c.fill(40 + 10 * i, 150, 49 + 10 * i, 170, static_cast<uint8_t>(12 + i));
        if (s.screen == 7) c.fill(0, 88 + 3 * i, 319, 90 + 3 * i, static_cast<uint8_t>(12 + i));
    }
    return pictureOf(c);
}

Picture guide() {
    // Frames 0 rest, 1 blink, 2 talk (30 x 36), 3 and 4 the pupils (4 x 4).
    Canvas c(30 * 3 + 8, 36, 0);
    for (int f = 0; f < 3; ++f) {
        const int x = f * 30;
        c.disc(x + 15, 14, 13, kSteadyYellow);
        c.fill(x + 6, 26, x + 23, 35, kLightBlue);
        for (int e = 0; e < 2; ++e) {
            // The eyes are drawn without pupils, as those are frames of their own. Blinking puts a
            // line in place of the white.
            if (f == 1) c.fill(x + 8 + 10 * e, 12, x + 12 + 10 * e, 12, kBlack);
            else c.disc(x + 10 + 10 * e, 12, 3, kSteadyWhite);
        }
        if (f == 2) c.disc(x + 15, 21, 3, kRed);
        else c.fill(x + 11, 21, x + 19, 21, kRed);
    }
    // The pupils lie at x 90 to 93 and 94 to 97, beyond the three faces 30 wide; SceneFrames lists
    // them by these same numbers.
    for (int e = 0; e < 2; ++e) c.fill(90 + 4 * e, 0, 93 + 4 * e, 3, kBlack);
    return pictureOf(c);
}

Picture cover() {
    // Frame 0 a closed shell, frame 1 lifting (48 x 38 each).
    Canvas c(96, 38, 0);
    for (int f = 0; f < 2; ++f) {
        const int x = f * 48, lift = f * 6;
        for (int y = 0; y < 24; ++y) {
            // half grows from 16 at y 0 to 22 at y 12 and falls back to 17 at y 23, so the shell
            // bulges in the middle. At its widest it covers x + 2 to x + 45 and stays in its 48
            // wide frame.
            const int half = 22 - std::abs(12 - y) / 2;
            c.fill(x + 24 - half, 8 + y - lift, x + 23 + half, 8 + y - lift, static_cast<uint8_t>(kWood + 8 + y / 2));
        }
        c.frame(x + 3, 8 - lift, x + 44, 31 - lift, kWood);
    }
    return pictureOf(c);
}

// The cast through uint16_t turns -1 into 0xFFFF, the mark that ends several of the lists below.
std::vector<uint8_t> words(const std::vector<int>& ws) {
    std::vector<uint8_t> out;
    for (int w : ws) glimres::put16(out, static_cast<uint32_t>(static_cast<uint16_t>(w)));
    return out;
}

std::vector<uint8_t> catalogue() {
    // The first four numbers add up to 100, and so do the first numbers of the three groups. In a
    // group the second number says how many of those after it are in use: 3 goes with 1, 2, 3.
    std::vector<int> w = {40, 25, 20, 15, 0};
    const int groups[3][6] = {{50, 2, 1, 2, 0, 0}, {30, 3, 1, 2, 3, 0}, {20, 2, 2, 3, 0, 0}};
    for (const auto& g : groups) w.insert(w.end(), g, g + 6);
    // Indices into kFamilies, filled up with -1. Family 6, the fixed set, is left out of the
    // catalogue.
    const int categories[4][3] = {{0, 1, 2}, {3, -1, -1}, {4, -1, -1}, {5, -1, -1}};
    for (const auto& families : categories) {
        // A fixed 29 words for a category: the count, then room for 14 pairs of variants and first
        // id. Unused pairs stay 0.
        std::vector<int> cat(29, 0);
        int n = 0;
        for (int fi : families) {
            if (fi < 0) continue;
            const ItemFamily& f = kFamilies[fi];
            // Counts the ids that start a run of variants. Family 4110 has 8 / 2 = 4, at 4110,
            // 4112, 4114 and 4116. In families 0 to 2 half the members are the small twins, so
            // 4000 has 6 / 3 / 2 = 1 and its twins get no entry.
            const int items = f.members / f.variants / (fi <= 2 ? 2 : 1);
            for (int i = 0; i < items; ++i) {
                cat[1 + n * 2] = f.variants;
                cat[2 + n * 2] = f.base + i * f.variants * (fi <= 2 ? 2 : 1);
                ++n;
            }
        }
        cat[0] = n;
        w.insert(w.end(), cat.begin(), cat.end());
    }
    return words(w);
}

std::vector<uint8_t> itemFacts() {
    // Hundreds 4000-4099 from record 0, 4100-4199 from record 100.
    std::vector<int> index(20, 0);
    index[1] = 100;
    std::vector<uint8_t> out = words(index);
    std::vector<uint8_t> records(200 * 7, 0);
    for (const ItemFamily& f : kFamilies)
        for (int k = 0; k < f.members; ++k) {
            const int id = f.base + k;
            // A record has 7 bytes, so id 4120 starts at (120 / 100 * 100 + 20) * 7 = 840. This
            // sum and the index above have to agree on where a hundred starts.
            uint8_t* r = records.data() + ((id - 4000) / 100 * 100 + id % 100) * 7;
            r[0] = static_cast<uint8_t>(f.frames);
            for (int s = 0; s < 6; ++s) r[1 + s] = static_cast<uint8_t>(50 + f.shape % 4);
        }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

std::vector<uint8_t> rects(const std::vector<R4>& list, bool endFirstWord) {
    std::vector<uint8_t> out;
    for (const R4& r : list)
        for (int16_t v : r) glimres::put16(out, static_cast<uint16_t>(v));
    std::vector<int> end(4, 0);
    // The end row has its -1 in the first word for spots and in the second for slots, so the flag
    // must fit the list.
    end[endFirstWord ? 0 : 1] = -1;
    std::vector<uint8_t> e = words(end);
    out.insert(out.end(), e.begin(), e.end());
    return out;
}

void addEffects(glimres::BankWriter& b, bool fm) {
    // The scenes' effects: short figures on voices 6 to 8 (12 is the bank's own).
    const int numbers[] = {6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 40, 42, 43, 50, 51, 52, 53};
    // k counts the effects and spreads them: k 3, effect 9, is on voice 6 with (3 * 5) % 12 = 3
    // and, as k is odd, a second note (3 * 7) % 12 = 9. The numbers must differ from those of the
    // shared bank sounds, which go into the same writer.
    int k = 0;
    for (int n : numbers) {
        b.sound(n, 6 + k % 3, 40);
        if (fm) b.command(16, k % 3);
        b.note(4 + k % 3, (k * 5) % 12, 3);
        if (k % 2) b.note(5, (k * 7) % 12, 3);
        b.command(8);
        ++k;
    }
}

}  // namespace

// Taken from Scenes, so MainRes leaves out the bank of a new scene without a second list to keep.
const std::vector<int>& SceneScreens() {
    static const std::vector<int> screens = [] {
        std::vector<int> v;
        for (const SceneArt& s : Scenes()) v.push_back(s.screen);
        return v;
    }();
    return screens;
}

// An unknown screen gets a shared default layout, so the caller needs no null test; the reference
// lasts until the program ends.
const SceneLayout& LayoutOf(int screen) {
    static const SceneLayout none;
    const SceneArt* s = sceneOf(screen);
    return s ? s->layout : none;
}

// The numbers 0, 40 and 50 past a scene's base belong to background, cover and guide. A prop with
// the first would replace the background, and with the others would be overwritten in its turn.
void AddScenePictures(std::map<uint16_t, Picture>& pictures) {
    for (const SceneArt& s : Scenes()) {
        pictures[static_cast<uint16_t>(s.screen * 100 + 1800)] = background(s);
        for (const PropArt& p : s.props)
            pictures[p.id] = strip(p.frames, p.w, p.h, [&](Canvas& c, int f) { drawProp(c, p, f); });
        pictures[static_cast<uint16_t>(s.screen * 100 + 1840)] = cover();
        if (s.guideV) pictures[static_cast<uint16_t>(s.screen * 100 + 1850)] = guide();
    }
    for (const ItemFamily& f : kFamilies)
        for (int k = 0; k < f.members; ++k)
            pictures[static_cast<uint16_t>(f.base + k)] =
                strip(f.frames, kItemW, kItemH, [&](Canvas& c, int frame) { drawItem(c, f, k, frame); });
}

// Has to repeat the sizes that AddScenePictures draws with, as nothing here checks one against the
// other. An id outside the scenes gives an empty list, which sends framesOf on to its own sets.
std::vector<glimres::FrameRef> SceneFrames(uint16_t id) {
    std::vector<glimres::FrameRef> refs;
    // Ends are inclusive: the cover's frame 1 has left 48, right 48 + 48 - 1 = 95 and bottom 37.
    auto stripOf = [&](int frames, int w, int h) {
        for (int f = 0; f < frames; ++f)
            refs.push_back({id, 0, static_cast<int16_t>(f * w), static_cast<int16_t>(h - 1), static_cast<int16_t>(f * w + w - 1)});
    };
    for (const SceneArt& s : Scenes()) {
        if (id == s.screen * 100 + 1800) stripOf(1, 320, 200);
        if (id == s.screen * 100 + 1840) stripOf(2, 48, 38);
        if (id == s.screen * 100 + 1850 && s.guideV) {
            stripOf(3, 30, 36);
            refs.push_back({id, 0, 90, 3, 93});
            refs.push_back({id, 0, 94, 3, 97});
        }
        for (const PropArt& p : s.props)
            if (p.id == id) stripOf(p.frames, p.w, p.h);
    }
    for (const ItemFamily& f : kFamilies)
        if (id >= f.base && id < f.base + f.members) stripOf(f.frames, kItemW, kItemH);
    return refs;
}

// Draws the pictures once more just for their ids, so the list can't miss one that
// AddScenePictures adds. The map gives them in rising order without repeats.
std::vector<uint16_t> SceneFrameSets() {
    std::map<uint16_t, Picture> p;
    AddScenePictures(p);
    std::vector<uint16_t> ids;
    for (const auto& [id, picture] : p) ids.push_back(id);
    return ids;
}

void AddSceneResources(glimres::ResFileWriter& w, const std::vector<uint8_t>& palette,
                       void (*bankSounds)(glimres::BankWriter& bank, bool fm, int n),
                       const std::vector<uint8_t>& patches) {
    w.add("DATA", 4000, itemFacts());
    for (const SceneArt& s : Scenes()) {
        const uint16_t base = static_cast<uint16_t>(s.screen * 100 + 1800);
        const SceneLayout& l = s.layout;
        w.add("PALT", base, palette);
        w.add("DATA", base, catalogue());
        std::vector<int> pts;
        for (const auto& p : l.points) pts.insert(pts.end(), {p[0], p[1]});
        w.add("DATA", static_cast<uint16_t>(base + 10), words(pts));
        w.add("DATA", static_cast<uint16_t>(base + 20), rects(l.spots, true));
        std::vector<int> places;
        for (const SceneLayout::PlaceRec& p : l.places)
            places.insert(places.end(), {p.rect[0], p.rect[1], p.rect[2], p.rect[3], p.v, p.h, p.enabled, 0});
        // Eight words like the rows before it, with -1 where a row's top would be.
        places.insert(places.end(), {-1, 0, 0, 0, 0, 0, 0, 0});
        w.add("DATA", static_cast<uint16_t>(base + 30), words(places));
        w.add("DATA", static_cast<uint16_t>(base + 40), rects(l.slots, false));
        // New writers for this scene, so that no sounds carry over from the one before. The shared
        // sounds and the effects go into the same writer, once for FM and once for the speaker.
        glimres::BankWriter fm, speaker;
        bankSounds(fm, true, s.screen);
        bankSounds(speaker, false, s.screen);
        addEffects(fm, true);
        addEffects(speaker, false);
        w.add("ADLI", base, fm.bytes());
        w.add("PTCH", base, patches);
        w.add("PSND", base, speaker.bytes());
    }
}

}  // namespace glimmrpd_demo
