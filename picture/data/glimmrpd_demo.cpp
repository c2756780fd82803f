// The picture program's demo data (see glimmrpd_demo.h).
#include "picture/data/glimmrpd_demo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "picture/data/activities_demo.h"
#include "picture/data/demo_canvas.h"
#include "picture/data/glimmrpd_scenes.h"
#include "platform/host/host.h"
#include "platform/kits/printer/pdt.h"
#include "tools/glimres/bank.h"
#include "tools/glimres/pakf.h"
#include "tools/glimres/pcx.h"
#include "tools/glimres/resfile.h"

namespace glimmrpd_demo {

namespace {

// Draws the demo pictures as palette indices and packs them, with frame rectangles, palettes,
// sounds and printer records, into byte vectors for the caller to save. makePictures lays frames
// out as strips and framesOf gives the rectangles in those same strips, so a size changed in one
// must fit the other. Pictures draws once and keeps the result, which McgaRes turns into image
// resources with their frame tables. MainRes collects palettes, configuration and sound banks, and
// hands its sound routine and patch table on to the scenes' code.
struct SetOfFrames {
    uint16_t id;
    int frames, fw, fh;
};
// Every frame set's frames lie side by side in the image of the same id.
constexpr SetOfFrames kSets[] = {
    {1010, 36, 24, 16}, {1902, 1, 34, 44}, {1903, 3, 16, 16}, {1904, 2, 16, 16}, {1905, 2, 14, 14},
    {1906, 2, 14, 14}, {1907, 3, 12, 12}, {1908, 2, 18, 18}, {1909, 1, 210, 148}, {1910, 1, 170, 130},
    {1911, 1, 170, 130}, {1912, 1, 170, 130}, {2001, 2, 16, 16}, {2002, 1, 22, 14}, {2003, 1, 26, 12},
};

// Set 1010's digits (frames 20..29, 30 blank) take the top left 8 x 10 of their cells.
constexpr int kDigitFirst = 20, kDigitLast = 30, kDigitW = 8, kDigitH = 10;

// Digits, lever and flash return early, because the grey button ground drawn further down would
// cover them.
void panelButton(Canvas& c, int f) {
    if (f >= kDigitFirst && f <= kDigitLast) {
        c.fill(0, 0, kDigitW - 1, kDigitH - 1, kBlack);
        if (f < kDigitLast) c.text(0, 1, std::to_string(f - kDigitFirst), kLightGreen);
        return;
    }
    if (f >= 32 && f <= 34) {
        // The lever: a knob on a stick that leans up, stands, or leans down.
        const int y = f == 32 ? 3 : f == 33 ? 8 : 13;
        c.fill(1, 5, 6, 11, kLightGrey);
        c.frame(1, 5, 6, 11, kBlack);
        for (int x = 4; x <= 19; ++x) {
            // The stick runs from (4, 8) to the knob's centre. For frame 32, y is 3, so x 4 gives
            // 8 + 0 and x 19 gives 8 + (-5 * 15) / 15 = 3.
            c.set(x, 8 + (y - 8) * (x - 4) / 15, kBlack);
            c.set(x, 9 + (y - 8) * (x - 4) / 15, kSteadyWhite);
        }
        c.disc(19, y, 3, kRed);
        return;
    }
    if (f >= 16 && f <= 19) {
        // The camera's flash, brighter each frame.
        const uint8_t glow[4] = {kLightGrey, kSteadyYellow, kSteadyWhite, kSteadyWhite};
        c.disc(11, 8, 3 + f - 16, glow[f - 16]);
        c.fill(5, 9, 18, 15, kGrey);
        return;
    }
    c.fill(0, 0, c.w - 1, c.h - 1, kLightGrey);
    c.frame(0, 0, c.w - 1, c.h - 1, kGrey);
    std::string label;
    uint8_t ink = kBlack;
    switch (f) {
    case 0: label = "FX"; ink = kBlue; break;
    case 1: label = "fx"; ink = kGrey; break;
    case 2: label = "\x0E"; ink = kBlue; break;  // a note: music on
    case 3: label = "-"; ink = kGrey; break;
    case 4: case 5: case 6: case 7: label = "R" + std::to_string(f - 3); ink = kGreen; break;  // replay
    case 8: label = "<"; ink = kRed; break;
    case 11: label = "Prt"; ink = kBlue; break;
    case 12: label = "B"; ink = kMagenta; break;
    case 13: label = "<<"; ink = kBlue; break;
    case 14: label = ">>"; ink = kBlue; break;
    case 15:  // the camera
        c.fill(0, 0, c.w - 1, c.h - 1, kLightGrey);
        c.fill(5, 5, 18, 13, kGrey);
        c.fill(8, 3, 12, 4, kGrey);
        c.disc(11, 9, 3, kLightCyan);
        return;
    case 31:  // the counter's window
        c.fill(0, 0, c.w - 1, c.h - 1, kGrey);
        c.fill(3, 3, 20, 14, kBlack);
        return;
    case 35: label = "Set"; ink = kBlack; break;
    // Among the set's 36 frames just 9 and 10 come here; they show their own number.
    default:
        label = std::to_string(f);
        ink = kBrown;
        break;
    }
    // Glyphs are 8 wide, so three letters fill the 24 pixel cell exactly; a longer label would
    // lose both its ends.
    c.centred(c.w / 2, 4, label, ink);
}

void figurePart(Canvas& c, uint16_t id, int f) {
    switch (id) {
    case 1902:  // the body
        c.fill(4, 6, 29, 43, kLightBlue);
        c.frame(4, 6, 29, 43, kBlue);
        c.disc(17, 6, 6, kYellow);
        c.centred(17, 24, "Me", kWhite);
        break;
    case 1903: c.disc(8, 8, 6, f == 0 ? kRed : f == 1 ? kLightRed : kPink); break;
    case 1904: c.fill(2, 4 + f * 2, 13, 11 + f * 2, kGreen); break;
    case 1905:
    case 1906: c.disc(7, 7, 5 - f, id == 1905 ? kMagenta : kCyan); break;
    case 1907: c.fill(2, 2, 9, 9, f == 1 ? kYellow : f == 2 ? kWhite : kLightGreen); break;
    case 1908: c.disc(9, 9, 7 - f * 2, kLightCyan); break;
    default: break;
    }
}

// n is the id less 1909 and must be 0 to 3, since it indexes the four grounds. Id 1910 has n 1:
// the label "Picture 2", a disc of radius 130 / 4 = 32 and colour 12 + 1 = 13.
void picturePage(Canvas& c, int n) {
    const uint8_t grounds[4] = {kSky + 20, kGrass + 16, kWood + 18, kSky + 8};
    c.fill(0, 0, c.w - 1, c.h - 1, grounds[n]);
    c.frame(0, 0, c.w - 1, c.h - 1, kPaper);
    c.disc(c.w / 2, c.h / 2, c.h / 4, static_cast<uint8_t>(kLightRed + n));
    c.centred(c.w / 2, 10, "Picture " + std::to_string(n + 1), kWhite);
}

// The index climbs by one for 8 columns or 4 rows and wraps after 16, which gives slanted bands
// within 224 to 239: x 120, y 4 gives 15 + 1 = 16, back to 224. Palette(1500) recolours these same
// slots.
Picture titlePicture() {
    Canvas c(320, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 320; ++x) c.set(x, y, static_cast<uint8_t>(kGlow + (x / 8 + y / 4) % 16));
    c.fill(40, 16, 279, 47, kDark);
    c.centred(160, 20, "G L I M M E R P O D", kWhite);
    c.centred(160, 34, "the picture program", kYellow);
    return pictureOf(c);
}

Picture titlePiece() {
    Canvas c(320, 40, 0);
    c.centred(160, 8, "A demo set that stands in for the disc", kLightGrey);
    c.centred(160, 22, "Click to go on", kLightCyan);
    return pictureOf(c);
}

Picture hubPicture() {
    Canvas c(320, 200, 0);
    // Six rows share a shade: row 0 has index 16, and row 127, the last above the grass, 16 + 21 =
    // 37. The limit of 31 keeps the sum inside the 32 colour ramp.
    for (int y = 0; y < 182; ++y) c.fill(0, y, 319, y, static_cast<uint8_t>(kSky + std::min(31, y / 6)));
    c.fill(0, 128, 319, 181, kGrass + 12);
    // Rows come before columns here, as in the frame tables, while Canvas takes x first; the
    // drawing loop swaps them.
    struct Door {
        int top, left, bottom, right;
        const char* label;
    };
    const Door doors[] = {
        {12, 116, 56, 167, "3"},  {74, 114, 118, 167, "4"}, {12, 257, 56, 309, "5"},      {12, 186, 56, 239, "6"},
        {74, 257, 118, 310, "7"}, {74, 186, 118, 239, "8"}, {137, 13, 169, 73, "Album"}, {135, 116, 170, 218, "Colour"},
    };
    for (const Door& d : doors) {
        c.fill(d.left, d.top, d.right, d.bottom, kWood + 14);
        c.frame(d.left, d.top, d.right, d.bottom, kWood + 2);
        c.centred((d.left + d.right) / 2, (d.top + d.bottom) / 2 - 4, d.label, kYellow);
    }
    c.fill(0, 182, 319, 199, kGrey);
    c.fill(14, 185, 44, 196, kRed);
    c.centred(29, 187, "Quit", kWhite);
    c.text(8, 60, "Hub", kWhite);
    return pictureOf(c);
}

// Set 1020: the stop panel (148 x 56) over the two halves of the progress
// panel (148 and 161 x 18), one under the other.
constexpr int kStopW = 148, kStopH = 56, kHalfW = 161, kHalfH = 18;
// The canvas is 161 x 92: the wider half sets the width, and 56 + 18 + 18 the height. framesOf
// cuts it at rows 56 and 74 from the same constants.
Picture printPanels() {
    Canvas c(kHalfW, kStopH + 2 * kHalfH, 0);
    c.fill(0, 0, kStopW - 1, kStopH - 1, kLightGrey);
    c.frame(0, 0, kStopW - 1, kStopH - 1, kBlack);
    c.centred(kStopW / 2, 8, "Stop printing?", kBlack);
    // The continue and stop buttons at x 34..65 and 79..110, y 29..43.
    c.fill(34, 29, 65, 43, kLightGreen);
    c.frame(34, 29, 65, 43, kBlack);
    c.centred(50, 33, "No", kBlack);
    c.fill(79, 29, 110, 43, kLightRed);
    c.frame(79, 29, 110, 43, kBlack);
    c.centred(95, 33, "Yes", kBlack);
    const int y1 = kStopH, y2 = kStopH + kHalfH;
    c.fill(0, y1, kStopW - 1, y1 + kHalfH - 1, kGrey);
    c.text(8, y1 + 5, "Printing", kWhite);
    c.fill(0, y2, kHalfW - 1, y2 + kHalfH - 1, kGrey);
    // The bar's groove, x 147..296 and y 187..195 on the screen, across both halves.
    c.fill(142, y1 + 5, 147, y1 + 13, kBlack);
    // Six columns of groove end the first half and 144 start the second, together the 150 from 147
    // to 296. The halves therefore meet at screen x 147 - 142 + 148 = 153.
    c.fill(0, y2 + 5, 143, y2 + 13, kBlack);
    return pictureOf(c);
}

// Assigning through [] replaces an earlier picture of the same id, so ids must stay apart between
// these sets, the scenes and the activities.
std::map<uint16_t, Picture> makePictures() {
    std::map<uint16_t, Picture> p;
    for (const SetOfFrames& s : kSets) {
        p[s.id] = strip(s.frames, s.fw, s.fh, [&](Canvas& c, int f) {
            if (s.id == 1010) panelButton(c, f);
            else if (s.id >= 1909 && s.id <= 1912) picturePage(c, s.id - 1909);
            else if (s.id >= 2001) {
                if (s.id == 2001) c.disc(7, 7, 6 - f * 3, kYellow);
                else if (s.id == 2002) c.fill(0, 0, c.w - 1, c.h - 1, kLightRed), c.centred(11, 3, "!", kWhite);
                else c.fill(0, 0, c.w - 1, c.h - 1, kLightGreen), c.centred(13, 2, "**", kBlack);
            } else {
                figurePart(c, s.id, f);
            }
        });
    }
    // The title (frame 0) and its second piece (frame 1) in one image.
    Canvas title(320, 104, 0);
    // Both pieces are 320 wide like the joint image, so whole rows can be copied. The title takes
    // rows 0 to 63 and the second piece rows 64 to 103, the same cut that framesOf makes for id
    // 1500.
    const Picture t = titlePicture(), piece = titlePiece();
    for (int y = 0; y < t.height; ++y)
        std::copy(t.pixels.begin() + y * 320, t.pixels.begin() + (y + 1) * 320, title.px.begin() + y * 320);
    for (int y = 0; y < piece.height; ++y)
        std::copy(piece.pixels.begin() + y * 320, piece.pixels.begin() + (y + 1) * 320,
                  title.px.begin() + (64 + y) * 320);
    p[1500] = pictureOf(title);
    p[1020] = printPanels();
    p[2000] = hubPicture();
    AddScenePictures(p);
    AddActivityPictures(p);
    return p;
}

// Rectangles are top, left, bottom, right, with both ends inside. The activities are asked first,
// so an id they know wins over the cases below; an id that nobody knows gives an empty list.
std::vector<glimres::FrameRef> framesOf(uint16_t id) {
    std::vector<glimres::FrameRef> refs = ActivityFrames(id);
    if (!refs.empty()) return refs;
    if (id == 1500) {
        refs.push_back({1500, 0, 0, 63, 319});
        refs.push_back({1500, 64, 0, 103, 319});
        return refs;
    }
    if (id == 2000) {
        refs.push_back({2000, 0, 0, 199, 319});
        return refs;
    }
    if (id == 1020) {
        refs.push_back({1020, 0, 0, kStopH - 1, kStopW - 1});
        refs.push_back({1020, kStopH, 0, kStopH + kHalfH - 1, kStopW - 1});
        refs.push_back({1020, kStopH + kHalfH, 0, kStopH + 2 * kHalfH - 1, kHalfW - 1});
        return refs;
    }
    if (refs = SceneFrames(id); !refs.empty()) return refs;
    for (const SetOfFrames& s : kSets) {
        if (s.id != id) continue;
        for (int f = 0; f < s.frames; ++f) {
            // Digits keep the cell's step of 24 pixels but show just 8 x 10: frame 21 spans x 504
            // to 511 and rows 0 to 9.
            const bool digit = id == 1010 && f >= kDigitFirst && f <= kDigitLast;
            const int w = digit ? kDigitW : s.fw, h = digit ? kDigitH : s.fh;
            refs.push_back({id, 0, static_cast<int16_t>(f * s.fw), static_cast<int16_t>(h - 1),
                            static_cast<int16_t>(f * s.fw + w - 1)});
        }
    }
    return refs;
}

// Rounds to the nearest whole number, then holds it in 0 to 63, the range of a VGA palette
// component; 63.7 rounds to 64 and comes out as 63.
uint8_t six(double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63)); }

// Three bytes for a slot: red, green, blue. Order matters, as later steps overwrite earlier ones:
// slots 112 to 115 lie inside the computed filler range, and slot 250 inside the grey ramp.
std::vector<uint8_t> basePalette() {
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int i, int r, int g, int b) {
        p[i * 3] = six(r);
        p[i * 3 + 1] = six(g);
        p[i * 3 + 2] = six(b);
    };
    const int ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                            {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set(i, ega[i][0], ega[i][1], ega[i][2]);
    for (int i = 0; i < 32; ++i) {
        set(kSky + i, 8 + i, 20 + i, 40 + i / 2);
        set(kGrass + i, 4 + i / 3, 20 + i, 4 + i / 4);
        set(kWood + i, 20 + i, 10 + i / 2, 4 + i / 4);
    }
    for (int i = 112; i < 224; ++i) set(i, (i * 7) % 64, (i * 13) % 64, (i * 29) % 64);
    // Copies the values of slots 12 to 15, so that Steady can swap a slot without a visible
    // change. It has to come after the filler loop.
    for (int i = 0; i < 4; ++i) set(kSteadyLightRed + i, ega[kLightRed + i][0], ega[kLightRed + i][1], ega[kLightRed + i][2]);
    for (int i = 0; i < 16; ++i) set(kGlow + i, 2, 16 + i, 0);
    for (int i = 240; i < 256; ++i) set(i, (i - 240) * 4 + 3, (i - 240) * 4 + 3, (i - 240) * 4 + 3);
    set(kDark, 6, 6, 14);
    set(kPaper, 63, 63, 63);
    return p;
}

// Bank `bank` (2 the hub's, 3 to 9 the scenes', the album's and the
// colouring book's): the same effects, each with a tune of its own.
void addBankSounds(glimres::BankWriter& b, bool fm, int bank) {
    // 0: silence every voice; 1: music off; 2: music on again (the tune).
    b.sound(0, 9, 255);
    for (int v = 0; v < 9; ++v) b.command(51, v);
    b.command(8);
    b.sound(1, 9, 255);
    b.command(51, 0);
    b.command(51, 1);
    b.command(8);
    b.sound(2, 9, 255);
    b.command(2, 18);
    b.command(8);
    // 18: a looping tune on voice 0, a bass on voice 1 started with it.
    b.sound(18, 0, 10);
    // Command 16 goes into the FM bank alone, so the same sound lies at different offsets in the
    // two banks. That is why the loop addresses come from here() in the writer at hand and not
    // from a constant.
    if (fm) b.command(16, 1);
    b.command(2, 19);
    const uint16_t loop = b.here();
    const int tune[][2] = {{4, 0}, {4, 4}, {4, 7}, {5, 0}, {4, 9}, {4, 7}, {4, 4}, {4, 2}};
    // The hub keeps the tune as written. Bank 5 moves it by 5 and shortens its notes to 18 - 2 * 3
    // = 12; {4, 9} becomes 14 % 12 = 2, with the first number still 4.
    const int shift = bank == 2 ? 0 : bank;
    for (const auto& n : tune) b.note(n[0], (n[1] + shift) % 12, 18 - (bank == 2 ? 0 : bank % 3) * 3);
    b.command(9, 18);
    b.jump(loop);
    b.sound(19, 1, 10);
    if (fm) b.command(16, 2);
    const uint16_t bass = b.here();
    // Four notes of 36 make 144, like the tune's eight of 18 in bank 2. In bank 4 the tune's eight
    // of 15 make 120, so the bass and the tune shift against each other.
    for (int s : {0, 7, 9, 5}) b.note(2, s, 36);
    b.jump(bass);
    // 41: a click; 3, 4, 5: small effects.
    b.sound(41, 8, 50);
    if (fm) b.command(16, 0);
    b.note(6, 0, 3);
    b.command(8);
    b.sound(3, 7, 40);
    if (fm) b.command(16, 0);
    b.note(5, 4, 4);
    b.command(8);
    b.sound(4, 7, 40);
    if (fm) b.command(16, 0);
    b.note(5, 7, 6);
    b.note(5, 11, 6);
    b.command(8);
    b.sound(5, 6, 40);
    if (fm) b.command(16, 0);
    for (int s : {0, 4, 7}) b.note(4, s, 8);
    b.note(5, 0, 16);
    b.command(8);
    // 12: leaving the album; 30 to 33: the colouring book's pick, fill, undo and page turn.
    const int effects[][3] = {{12, 4, 7}, {30, 6, 4}, {31, 5, 0}, {32, 4, 9}, {33, 5, 7}};
    // Two notes for an effect, the second five steps on: {12, 4, 7} plays 7 and then (7 + 5) % 12
    // = 0.
    for (const auto& e : effects) {
        b.sound(e[0], 7, 40);
        if (fm) b.command(16, 0);
        b.note(e[1], e[2], 4);
        b.note(e[1], (e[2] + 5) % 12, 4);
        b.command(8);
    }
}

// An 8 byte head, zeros up to byte 40, then six 16-bit values: 52 bytes. The resize must come
// before put16, which appends at the end.
std::vector<uint8_t> config() {
    std::vector<uint8_t> c = {'Q', 'U', 'O', 'B', 1, 0, 0, 0};
    c.resize(40, 0);
    for (int v : {0, 6, 0, 0, 0, 1}) glimres::put16(c, static_cast<uint32_t>(v));
    return c;
}

}  // namespace

// Drawn on the first call and kept until the program ends, so the reference stays valid and
// McgaRes can go through the map twice without drawing again.
const std::map<uint16_t, Picture>& Pictures() {
    static const std::map<uint16_t, Picture> p = makePictures();
    return p;
}

// 1909 is the one odd id let in; 1903 or 1911, say, gets no PAKF resource.
bool Packed(uint16_t id) { return id % 2 == 0 || id == 1909; }

std::vector<uint8_t> Palette(uint16_t id) {
    std::vector<uint8_t> p = basePalette();
    if (id == 1902)  // the pictures fade in from this dark one
        for (uint8_t& v : p) v = static_cast<uint8_t>(v / 4);
    // Slot s has its green at s * 3 + 1. The glow's green runs from 10 to 25 here, where the base
    // palette has 16 to 31.
    if (id == 1500)
        for (int i = 0; i < 16; ++i) p[(kGlow + i) * 3 + 1] = static_cast<uint8_t>(10 + i);
    ActivityPalette(id, p);
    return p;
}

std::vector<uint8_t> MainRes() {
    glimres::ResFileWriter w;
    for (uint16_t id : {1000, 1500, 1900, 1901, 1902, 2000, 2700, 2800, 2801, 2900}) w.add("PALT", id, Palette(id));
    AddActivityData(w);
    w.add("CONF", 1000, config());
    const std::vector<uint8_t> patches = glimres::PatchTable({
        {0x01, 0x01, 0x08, 0x01, 0x00, 0x18, 0x00, 0x54, 0xF2, 0x60, 0x46},
        {0x21, 0x21, 0x0A, 0x00, 0x00, 0x1C, 0x04, 0xF2, 0xF3, 0x24, 0x26},
        {0x11, 0x01, 0x06, 0x00, 0x00, 0x12, 0x02, 0xF3, 0xF4, 0x43, 0x45},
    });
    // The scenes hold screens 3 to 8, so this loop writes banks 2 and 9, under ids 2000 and 2700.
    // The three resources of a bank share one id.
    for (int bank = 2; bank <= 9; ++bank) {
        // The scenes in the demo write their own banks.
        const auto& scenes = SceneScreens();
        if (std::find(scenes.begin(), scenes.end(), bank) != scenes.end()) continue;
        const uint16_t id = static_cast<uint16_t>(1800 + bank * 100);
        glimres::BankWriter fm, speaker;
        addBankSounds(fm, true, bank);
        addBankSounds(speaker, false, bank);
        w.add("ADLI", id, fm.bytes());
        w.add("PTCH", id, patches);
        w.add("PSND", id, speaker.bytes());
    }
    // addBankSounds is local to this file, so the scenes' code gets it as a function pointer and
    // can build its banks from the same sounds.
    AddSceneResources(w, Palette(2000), addBankSounds, patches);
    return w.bytes();
}

std::vector<uint8_t> McgaRes() {
    glimres::ResFileWriter w;
    std::vector<uint8_t> palette = basePalette();
    // Widens 6 bits to 8 by repeating the top two bits at the bottom, so the ends stay exact: 0
    // gives 0, 42 gives 168 + 2 = 170 and 63 gives 252 + 3 = 255.
    for (uint8_t& v : palette) v = static_cast<uint8_t>(v << 2 | v >> 4);  // PCX palettes are 8-bit
    for (const auto& [id, pic] : Pictures()) w.add("PCXF", id, glimres::WritePcx(pic.width, pic.height, pic.pixels, palette));
    for (const auto& [id, pic] : Pictures())
        if (Packed(id)) w.add("PAKF", id, glimres::PackImage(pic.width, pic.height, pic.pixels));
    // The ids of kSets plus 1020, 1500 and 2000. A new row in kSets needs its id here too, or its
    // picture is written without a frame table.
    for (uint16_t id : {1010, 1020, 1500, 1902, 1903, 1904, 1905, 1906, 1907, 1908, 1909, 1910, 1911, 1912, 2000, 2001, 2002, 2003})
        w.add("BTMP", id, glimres::FrameTable(framesOf(id)));
    for (uint16_t id : SceneFrameSets()) w.add("BTMP", id, glimres::FrameTable(framesOf(id)));
    for (uint16_t id : ActivityFrameSets()) w.add("BTMP", id, glimres::FrameTable(framesOf(id)));
    return w.bytes();
}

std::vector<uint8_t> PrinterTable() {
    kits::printer::Pdt t;
    // Counts from 1, so the second record below is the installed one and the order of the list
    // matters.
    t.installed = 2;
    const struct {
        const char* name;
        char type, colour;
        bool blueFirst = false;
    } printers[] = {
        {"Dot matrix 9 pin", 'D', 'K'},
        {"Ink jet colour", 'E', 'M'},
        {"HP DeskJet 500c colour", 'E', 'Y', true},  // red and blue change places for it: it takes blue first
        {"Laser page printer", 'P', 'K'},
        {"Colour ribbon 24 pin", 'D', 'R'},
    };
    for (const auto& p : printers) {
        t.records.push_back(kits::printer::MakeRecord(p.name, p.type, p.colour));
        if (p.blueFirst) kits::printer::SetBlueFirst(t.records.back());
        for (int c = 0; c < 3; ++c) kits::printer::SetMode(t.records.back(), c, kits::printer::DemoMode(c));
    }
    return kits::printer::WritePdt(t);
}

}  // namespace glimmrpd_demo
