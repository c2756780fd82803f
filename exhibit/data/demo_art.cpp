/*
 * Draws the demo's pictures in code, as cels of one palette index per pixel, and packs them into
 * sprite sets. Blank makes the canvas, and FillBox, FillEllipse and Label paint over it in call
 * order, later shapes covering earlier ones and clipped to the cel. Room and Person compose whole
 * pictures from these, taking colours from Hue, whose indices are valid because DemoPalette fills
 * the same block. SetBuilder then stores each finished cel and files a frame for it under a
 * sequence.
 */
#include "exhibit/data/demo_art.h"

#include <algorithm>

namespace demo {

// ---- palette: the engine's fixed colours, a grey ramp and eight hues ----
// 0 black, 1 the background, 2 outlines, 5 and 11 the box frame, 10 13 15
// the cursor, 20 the help ink and board outline, 46 the box fill, 48 to 63 a
// grey ramp (49 the name strip), 72 76 79 the second box style, 95 the dialog ink.
vestro::PaletteDef DemoPalette() {
    vestro::PaletteDef p{};
    auto set = [&](int i, int r, int g, int b) {
        p[static_cast<size_t>(4 * i)] = static_cast<uint8_t>(r);
        p[static_cast<size_t>(4 * i + 1)] = static_cast<uint8_t>(g);
        p[static_cast<size_t>(4 * i + 2)] = static_cast<uint8_t>(b);
    };
    // Runs before the single set calls below, which replace entries 1, 2, 5 and 11 of this ramp;
    // moved after them it would wipe those colours out. Entries nobody sets stay zero.
    for (int i = 0; i < 16; ++i) set(i, i * 17, i * 17, i * 17);
    // 48 to 63: the grey table's ramp (dialogs grey what lies under them).
    for (int i = 0; i < 16; ++i) set(48 + i, 40 + i * 12, 40 + i * 12, 40 + i * 12);
    set(1, 16, 16, 40);
    set(2, 10, 10, 10);
    static const int hues[8][3] = {{255, 64, 64}, {255, 160, 32}, {240, 230, 64}, {64, 200, 64},
                                   {64, 200, 220}, {64, 96, 255}, {170, 80, 230}, {230, 120, 180}};
    // Shades run from 4/20 to 19/20 of the hue, so none is black or the full colour: 255 gives 51
    // at shade 0 and 242 at shade 15. The block ends at index 223.
    for (int h = 0; h < 8; ++h)
        for (int s = 0; s < 16; ++s)
            set(96 + h * 16 + s, hues[h][0] * (s + 4) / 20, hues[h][1] * (s + 4) / 20, hues[h][2] * (s + 4) / 20);
    set(20, 230, 40, 40);
    set(46, 40, 60, 110);
    set(5, 15, 20, 50);
    set(11, 150, 170, 230);
    set(49, 30, 30, 60);
    set(72, 90, 60, 20);
    set(76, 170, 130, 60);
    set(79, 240, 210, 140);
    set(95, 255, 240, 150);
    return p;
}

// Hues wrap and shades clamp, so loop counters can be passed directly: Hue(9, 12) is hue 1, index
// 124. h must not be negative, as % would keep its sign and leave the block.
int Hue(int h, int shade) { return 96 + (h % 8) * 16 + std::clamp(shade, 0, 15); }

// ---- fonts from a TrueType face ----
void Label(CelDef& c, const Glyphs& g, const std::string& text, int cx, int cy, uint8_t ink) {
    int w = 0;
    // Measures with the same character range the drawing loop accepts, so skipped characters do
    // not push the text off centre.
    for (char ch : text) w += ch >= 32 && ch <= 126 ? g.widths[static_cast<size_t>(ch - 32)] : 0;
    int x = cx - w / 2, y0 = cy - g.height / 2;
    for (char ch : text) {
        if (ch < 32 || ch > 126) continue;
        size_t i = static_cast<size_t>(ch - 32);
        for (int y = 0; y < g.height; ++y)
            for (int k = 0; k < g.widths[i]; ++k) {
                int px = x + k, py = y0 + y;
                if (g.ink[i][static_cast<size_t>(y * g.widths[i] + k)] && px >= 0 && py >= 0 && px < c.width && py < c.height)
                    c.pixels[static_cast<size_t>(py) * c.width + px] = ink;
            }
        x += g.widths[i];
    }
}

CelDef Blank(int w, int h, uint8_t fill, uint8_t transparent) {
    return CelDef{static_cast<uint16_t>(w), static_cast<uint16_t>(h), transparent,
                  std::vector<uint8_t>(static_cast<size_t>(w) * h, fill)};
}

void FillBox(CelDef& c, int l, int t, int r, int b, uint8_t v) {
    for (int y = std::max(t, 0); y < std::min<int>(b, c.height); ++y)
        for (int x = std::max(l, 0); x < std::min<int>(r, c.width); ++x) c.pixels[static_cast<size_t>(y) * c.width + x] = v;
}

void FillEllipse(CelDef& c, int cx, int cy, int rx, int ry, uint8_t v) {
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            // The radii must be above zero, since they divide here.
            double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0 && x >= 0 && y >= 0 && x < c.width && y < c.height)
                c.pixels[static_cast<size_t>(y) * c.width + x] = v;
        }
}

CelDef Room(const Glyphs& g, int hue, const std::string& name) {
    CelDef c = Blank(320, 200, 1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Wall shades go from 3 to 7 downwards and floor shades from 10 to 6. The chequer's
            // extra 1 below reaches 8 at most, so it stays inside the hue's sixteen shades.
            uint8_t v = static_cast<uint8_t>(y < 150 ? Hue(hue, 3 + y / 30) : Hue(hue, 10 - (y - 150) / 10));
            if (y < 150 && (x / 40 + y / 50) % 2) v = static_cast<uint8_t>(v + 1);
            c.pixels[static_cast<size_t>(y) * 320 + x] = v;
        }
    FillBox(c, 0, 148, 320, 150, 2);
    Label(c, g, name, 160, 20, 15);
    return c;
}

CelDef Person(int hue, int phase, bool small) {
    int w = small ? 24 : 30, h = small ? 48 : 60;
    CelDef c = Blank(w, h, 0);
    FillEllipse(c, w / 2, h / 7, w / 5, h / 8, 14);
    FillBox(c, w / 4, h / 4, w - w / 4, h * 2 / 3, static_cast<uint8_t>(Hue(hue, 10)));
    // Phases 0 to 3 give -3, -1, 1 and 3. One leg adds the step and the other subtracts it, so
    // they part and cross.
    int step = (phase % 4) * 2 - 3;
    FillBox(c, w / 4 + step, h * 2 / 3, w / 2 - 1 + step, h, 2);
    FillBox(c, w / 2 + 1 - step, h * 2 / 3, w - w / 4 - step, h, 2);
    return c;
}

// ---- sprite sets ----
SetBuilder::SetBuilder(int sequences) {
    def.palettes.push_back(DemoPalette());
    def.sequences.resize(static_cast<size_t>(sequences));
}

void SetBuilder::frame(int sequence, CelDef cel, int hx, int hy) {
    def.cels.push_back(std::move(cel));
    // Taken after the push, so it names the cel just added. The hot spot is negated below because
    // a placement holds the offset of the cel's corner: (15, 60) becomes (-15, -60).
    uint16_t index = static_cast<uint16_t>(def.cels.size() - 1);
    def.sequences[static_cast<size_t>(sequence)].push_back(
        FrameDef{0, {PlacementDef{index, static_cast<int16_t>(-hx), static_cast<int16_t>(-hy), 0}}});
}

std::vector<ItemDef> Text(const std::string& text) { return {{kText, 0, text}}; }
std::vector<ItemDef> Ask(const std::string& text, std::vector<std::pair<std::string, int>> buttons) {
    std::vector<ItemDef> items = {{kText, 0, text}};
    // The result is stored in one byte, so it must lie between 0 and 255.
    for (auto& [label, result] : buttons) items.push_back({kButton, static_cast<uint8_t>(result), label});
    return items;
}

}  // namespace demo
