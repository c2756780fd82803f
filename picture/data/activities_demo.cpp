// The demo data of the settings, album and colouring screens (see activities_demo.h).
#include "picture/data/activities_demo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "picture/data/demo_canvas.h"

namespace glimmrpd_demo {

namespace {

// --- settings (screen 11) ----------------------------------------------------------

// A labelled box, as the page shows it and, lit, as its mark.
struct Box {
    // Both corners belong to the box, so a width is right - left + 1: the "4" box spans 40 to 67
    // and is 28 wide. The order is top, left, bottom, right, while the Canvas calls take x before
    // y.
    int top, left, bottom, right;
    const char* label;
};
// Page 1: the seven mini-game sizes, printing off and on, the printer page.
constexpr Box kPage1[10] = {
    {44, 40, 63, 67, "4"},    {44, 76, 63, 103, "5"},   {44, 112, 63, 139, "6"},  {44, 148, 63, 175, "7"},
    {44, 184, 63, 211, "8"},  {44, 220, 63, 247, "9"},  {44, 256, 63, 283, "10"}, {94, 40, 113, 99, "Off"},
    {94, 112, 113, 171, "On"}, {134, 40, 153, 175, "Printer..."},
};
// Page 2: the ports, the resolutions, the five rows of the list, scrolling and cancel.
constexpr Box kPage2[13] = {
    {18, 96, 33, 143, "LPT1"},  {18, 152, 33, 199, "LPT2"},  {40, 96, 55, 143, "Low"},    {40, 152, 55, 211, "Medium"},
    {40, 220, 55, 267, "High"}, {108, 15, 120, 270, ""},     {122, 15, 134, 270, ""},     {136, 15, 148, 270, ""},
    {150, 15, 162, 270, ""},    {164, 15, 176, 270, ""},     {108, 278, 140, 310, "Up"},  {144, 278, 176, 310, "Dn"},
    {62, 240, 77, 303, "Cancel"},
};
// How many boxes, from the start of each table, have a lit mark: all ten of page 1, but just the
// ports and resolutions of page 2. Boxes that need a mark must therefore stay at the front of
// kPage2.
constexpr int kMarks1 = 10, kMarks2 = 5;

// Draws the box moved by dx, dy, so the same table serves the page (no shift) and the strip of
// marks. A lit box gets a second red frame one pixel further in.
void drawBox(Canvas& c, const Box& b, int dx, int dy, bool lit) {
    const int l = b.left + dx, t = b.top + dy, r = b.right + dx, bo = b.bottom + dy;
    c.fill(l, t, r, bo, lit ? kYellow : kLightGrey);
    c.frame(l, t, r, bo, lit ? kRed : kGrey);
    if (lit) c.frame(l + 1, t + 1, r - 1, bo - 1, kRed);
    // The + 1 accounts for the inclusive edges. The "4" box, 40 to 67 by 44 to 63, has its label
    // centred on x 54 with y 50.
    c.centred((l + r + 1) / 2, (t + bo + 1) / 2 - 4, b.label, lit ? kBlack : kBlue);
}

void panelStrip(Canvas& c) { c.fill(0, 182, 319, 199, kGrey); }

Picture settingsPage1() {
    Canvas c(320, 200, kSky + 26);
    c.centred(160, 8, "Settings", kBlue);
    c.text(40, 32, "How many things in the games", kBlack);
    c.text(40, 82, "Printing", kBlack);
    c.text(40, 122, "Which printer", kBlack);
    for (const Box& b : kPage1) drawBox(c, b, 0, 0, false);
    panelStrip(c);
    return pictureOf(c);
}

Picture settingsPage2() {
    Canvas c(320, 200, kSky + 26);
    c.centred(160, 4, "Printer", kBlue);
    c.text(16, 22, "Port", kBlack);
    c.text(16, 44, "Quality", kBlack);
    c.text(16, 82, "Printer in use:", kBlack);
    // Boxes 5 to 9 are the list rows. They are left undrawn, and the frame below encloses them one
    // pixel outside their edges.
    for (int i = 0; i < 13; ++i)
        if (i < 5 || i > 9) drawBox(c, kPage2[i], 0, 0, false);
    c.frame(14, 107, 271, 177, kBlack);
    panelStrip(c);
    return pictureOf(c);
}

// The lit boxes side by side.
template <size_t N>
Picture marks(const Box (&boxes)[N], int count) {
    // The strip is as wide as all its boxes together and as high as the tallest: 452 by 20 for
    // page 1, 252 by 16 for page 2.
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        width += boxes[i].right - boxes[i].left + 1;
        height = std::max(height, boxes[i].bottom - boxes[i].top + 1);
    }
    Canvas c(width, height, 0);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        // Subtracting the box's own left and top cancels its place on the page, so it lands at
        // column x, row 0 of the strip.
        drawBox(c, boxes[i], x - boxes[i].left, -boxes[i].top, true);
        x += boxes[i].right - boxes[i].left + 1;
    }
    return pictureOf(c);
}

// Gives the rectangles of the strip drawn by marks(). Both advance x by the box width, and they
// must go on doing so or the frames cut across the boxes. On page 1 the "5" box follows 28 columns
// of "4", so its frame is top 0, left 28, bottom 19, right 55.
template <size_t N>
std::vector<glimres::FrameRef> markFrames(uint16_t id, const Box (&boxes)[N], int count) {
    std::vector<glimres::FrameRef> refs;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const int w = boxes[i].right - boxes[i].left + 1, h = boxes[i].bottom - boxes[i].top + 1;
        refs.push_back({id, 0, static_cast<int16_t>(x), static_cast<int16_t>(h - 1), static_cast<int16_t>(x + w - 1)});
        x += w;
    }
    return refs;
}

// Flattens the boxes to four 16-bit values apiece, in the order top, left, bottom, right. No end
// mark follows, unlike in stampCells().
template <size_t N>
std::vector<uint8_t> boxRects(const Box (&boxes)[N]) {
    std::vector<uint8_t> d;
    for (const Box& b : boxes)
        for (int v : {b.top, b.left, b.bottom, b.right}) glimres::put16(d, static_cast<uint32_t>(v));
    return d;
}

// --- album (screen 9) --------------------------------------------------------------

constexpr int kStampPages = 7, kStampCells = 35, kStamp = 8, kCellW = 9;
constexpr int kTrayW = 320, kTrayH = 12, kHandleW = 24, kHandleH = 4;
// Rows of the stamp sheet: the handle fills 0 to 3, the seven trays 4 to 87, and the stamp rows
// start at 88.
constexpr int kTrayTop = kHandleH, kStampTop = kTrayTop + kStampPages * kTrayH;
constexpr int kCornerW = 17, kCornerH = 12, kButtonW = 24, kButtonH = 16;

// Cell k of the tray, on the screen: the tray lies at y 1.
int cellLeft(int k) { return 2 + kCellW * k; }
// A screen row. Within the tray it is row 2, which leaves two rows above and two below the 8-pixel
// stamp in the 12-row tray.
constexpr int kCellTop = 3;

// The page picks the shape and k the colour. The colour runs from 1 to 15 and is never 0, the
// value the sheet is cleared to. As k moves it in steps of 3, a page cycles through five colours:
// page 0 uses 1, 4, 7, 10 and 13.
void drawStamp(Canvas& c, int x, int y, int page, int k) {
    const uint8_t colour = static_cast<uint8_t>(1 + (k * 3 + page) % 15);
    const uint8_t ink = colour == kWhite || colour == kYellow ? kBlack : kWhite;
    switch (page) {
    case 0: c.disc(x + 3, y + 3, 3, colour); break;
    case 1: c.fill(x, y, x + 7, y + 7, colour); break;
    case 2:
        // A slanted lozenge that keeps within eight columns: row 0 is the single column 3, row 3
        // covers 0 to 6, row 4 covers 1 to 7 and row 7 is column 4.
        for (int j = 0; j < 8; ++j) c.fill(x + std::abs(j - 3), y + j, x + 7 - std::abs(j - 4), y + j, colour);
        break;
    case 3:
        // A triangle that grows by a column on both sides every second row, from columns 3 and 4
        // at the top to 0 through 7 at the bottom.
        for (int j = 0; j < 8; ++j) c.fill(x + 3 - j / 2, y + j, x + 4 + j / 2, y + j, colour);
        break;
    case 4: c.fill(x + 3, y, x + 4, y + 7, colour), c.fill(x, y + 3, x + 7, y + 4, colour); break;
    case 5: c.disc(x + 3, y + 3, 3, colour), c.disc(x + 3, y + 3, 1, kBlack); break;
    default: {
        c.fill(x, y, x + 7, y + 7, colour);
        // After Z the letters start over, so cell 26 shows A again.
        const char letter[2] = {static_cast<char>('A' + k % 26), 0};
        // The glyph's top row and right column are blank: it fits the stamp.
        c.text(x, y, letter, ink);
        break;
    }
    }
}

Picture albumCover() {
    Canvas c(320, 200, kWood + 6);
    // The frame ends at row 181, directly above the grey strip that panelStrip() starts at row
    // 182.
    c.frame(5, 5, 313, 181, kYellow);
    c.frame(8, 8, 310, 178, kWood + 20);
    c.fill(60, 50, 259, 110, kWood + 16);
    c.frame(60, 50, 259, 110, kYellow);
    c.centred(160, 66, "Photo Album", kYellow);
    c.centred(160, 88, "Snap a scene with the camera", kWhite);
    c.centred(160, 140, "Click to turn the pages", kLightCyan);
    panelStrip(c);
    return pictureOf(c);
}

// Set 2701: the handle, the seven trays one under the other, then the stamps, a page a row.
Picture stampSheet() {
    Canvas c(kTrayW, kStampTop + kStampPages * kStamp, 0);
    c.fill(0, 0, kHandleW - 1, kHandleH - 1, kWood + 2);
    for (int p = 0; p < kStampPages; ++p) {
        const int top = kTrayTop + p * kTrayH;
        c.fill(0, top, kTrayW - 1, top + kTrayH - 1, kWood + 22);
        c.frame(0, top, kTrayW - 1, top + kTrayH - 1, kWood + 2);
        for (int k = 0; k < kStampCells; ++k) {
            // The tray copy lies 9 columns apart and the packed copy 8, so stamp 2 is at x 20 in
            // its tray and at x 16 in its row. The - 1 turns the screen row kCellTop into a row of
            // the tray.
            drawStamp(c, cellLeft(k), top + kCellTop - 1, p, k);
            drawStamp(c, k * kStamp, kStampTop + p * kStamp, p, k);
        }
    }
    return pictureOf(c);
}

// Set 2702: 16 border corners (4 styles), the next-page button, the delete button and its animation.
Picture albumParts() {
    // The sixteen corners set the width, 272; the six buttons below them need 144 of it.
    Canvas c(16 * kCornerW, kCornerH + kButtonH, 0);
    const uint8_t colours[4] = {kYellow, kLightRed, kLightGreen, kWhite};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) {
            const int x = (s * 4 + k) * kCornerW;
            // Bit 0 of k means right and bit 1 bottom, so the corners of a style come as top left,
            // top right, bottom left, bottom right.
            const bool right = k % 2 == 1, bottom = k >= 2;
            const int ex = right ? x + kCornerW - 1 : x, ey = bottom ? kCornerH - 1 : 0;
            // The arms are three pixels thick and grow inward from the outer edge: rows 0 to 2 for
            // a top corner, 9 to 11 for a bottom one.
            c.fill(x, ey - (bottom ? 2 : 0), x + kCornerW - 1, ey + (bottom ? 0 : 2), colours[s]);
            c.fill(ex - (right ? 2 : 0), 0, ex + (right ? 0 : 2), kCornerH - 1, colours[s]);
            if (s % 2 == 1) c.disc(right ? x + kCornerW - 6 : x + 5, bottom ? kCornerH - 6 : 5, 2, kBlue);
        }
    const int y = kCornerH;
    for (int f = 0; f < 6; ++f) {
        const int x = f * kButtonW;
        c.fill(x, y, x + kButtonW - 1, y + kButtonH - 1, kLightGrey);
        c.frame(x, y, x + kButtonW - 1, y + kButtonH - 1, kGrey);
        if (f == 0) {
            c.centred(x + 12, y + 4, "Pg", kBlue);
            continue;
        }
        // The bin: its lid rises and falls.
        const int lift = f == 1 ? 0 : f == 2 ? 2 : f == 3 ? 4 : f == 4 ? 2 : 1;
        c.fill(x + 7, y + 6, x + 16, y + 13, kRed);
        c.fill(x + 5, y + 4 - lift, x + 18, y + 5 - lift, kBrown);
    }
    return pictureOf(c);
}

// Lists the tray cells in screen coordinates, ended by a whole entry of 0xFFFF. Cell 0 is top 3,
// left 2, bottom 10, right 9, which matches where stampSheet() draws the stamp once the tray lies
// at y 1.
std::vector<uint8_t> stampCells() {
    std::vector<uint8_t> d;
    for (int k = 0; k < kStampCells; ++k)
        for (int v : {kCellTop, cellLeft(k), kCellTop + kStamp - 1, cellLeft(k) + kStamp - 1})
            glimres::put16(d, static_cast<uint32_t>(v));
    for (int i = 0; i < 4; ++i) glimres::put16(d, 0xFFFF);
    return d;
}

// --- colouring (screen 10) ---------------------------------------------------------

constexpr int kPictureX = 36, kPictureW = 284, kPictureH = 180;
// FillPoints() follows pixels of kRegion and takes any other colour as a wall.
constexpr uint8_t kRegion = kWhite, kOutline = kBlack, kLabel = kDark, kSwatchEdge = 254;
// The first two spots are the paint box and the picture area. The second must agree with
// kPictureX, kPictureW and kPictureH: 36 + 284 - 1 = 319 and 180 - 1 = 179.
constexpr Box kColouringSpots[4] = {
    {4, 6, 179, 30, ""}, {0, 36, 179, 319, ""}, {183, 196, 197, 235, "Undo"}, {183, 238, 197, 277, "Pick"},
};

// Lines of outline, 8-connected: a 4-connected fill does not cross them.
void lineOf(Canvas& c, int x1, int y1, int x2, int y2) {
    // Stepping along the longer axis moves at most one pixel in either direction, which leaves no
    // gaps. When both ends coincide n is 0, and a single dot is drawn without dividing by zero.
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= n; ++i) {
        const double t = n == 0 ? 0.0 : static_cast<double>(i) / n;
        c.set(static_cast<int>(std::lround(x1 + (x2 - x1) * t)), static_cast<int>(std::lround(y1 + (y2 - y1) * t)), kOutline);
    }
}

// Joins 180 chords of two degrees. Neighbouring chords round their shared end to the same pixel,
// so the ring is closed and a fill stays inside.
void circleOf(Canvas& c, int cx, int cy, int r) {
    for (int a = 0; a < 360; a += 2) {
        const double t1 = a * 3.14159265358979 / 180.0, t2 = (a + 2) * 3.14159265358979 / 180.0;
        lineOf(c, cx + static_cast<int>(std::lround(r * std::cos(t1))), cy + static_cast<int>(std::lround(r * std::sin(t1))),
               cx + static_cast<int>(std::lround(r * std::cos(t2))), cy + static_cast<int>(std::lround(r * std::sin(t2))));
    }
}

void boxOf(Canvas& c, int x1, int y1, int x2, int y2) {
    lineOf(c, x1, y1, x2, y1);
    lineOf(c, x2, y1, x2, y2);
    lineOf(c, x2, y2, x1, y2);
    lineOf(c, x1, y2, x1, y1);
}

// x, y is the top left corner of the wall. The walls are 40 high, so a house placed at horizon -
// 40 stands on the horizon.
void house(Canvas& c, int x, int y) {
    boxOf(c, x, y, x + 50, y + 40);
    lineOf(c, x - 6, y, x + 25, y - 26);
    lineOf(c, x + 25, y - 26, x + 56, y);
    // Closes the underside of the roof where it overhangs the walls by six pixels; without it a
    // fill of the roof would leak into the sky.
    lineOf(c, x - 6, y, x + 56, y);
    boxOf(c, x + 19, y + 18, x + 31, y + 40);
    boxOf(c, x + 6, y + 8, x + 15, y + 17);
    boxOf(c, x + 35, y + 8, x + 44, y + 17);
}

// The trunk is 30 high and starts at y. The crown reaches down to y + 2, so the two outlines
// overlap.
void tree(Canvas& c, int x, int y) {
    boxOf(c, x - 4, y, x + 4, y + 30);
    circleOf(c, x, y - 14, 16);
}

void flower(Canvas& c, int x, int y) {
    lineOf(c, x, y + 8, x, y + 40);
    // Five petals, 1.2566 radians or 72 degrees apart, on a circle of radius 9.
    for (int k = 0; k < 5; ++k)
        circleOf(c, x + static_cast<int>(std::lround(9 * std::cos(k * 1.2566))), y + static_cast<int>(std::lround(9 * std::sin(k * 1.2566))), 6);
    circleOf(c, x, y, 4);
}

void boat(Canvas& c, int x, int y) {
    lineOf(c, x, y, x + 60, y);
    lineOf(c, x + 60, y, x + 48, y + 14);
    lineOf(c, x + 48, y + 14, x + 12, y + 14);
    lineOf(c, x + 12, y + 14, x, y);
    lineOf(c, x + 30, y, x + 30, y - 40);
    lineOf(c, x + 30, y - 40, x + 52, y - 4);
    // The sail's lower edge, four rows above the deck, closes the triangle between mast and sail.
    lineOf(c, x + 52, y - 4, x + 30, y - 4);
}

// The body is an ellipse 22 by 11 around x, y, made of three-degree chords like the rings of
// circleOf().
void fish(Canvas& c, int x, int y) {
    for (int a = 0; a < 360; a += 3) {
        const double t1 = a * 3.14159265358979 / 180.0, t2 = (a + 3) * 3.14159265358979 / 180.0;
        lineOf(c, x + static_cast<int>(std::lround(22 * std::cos(t1))), y + static_cast<int>(std::lround(11 * std::sin(t1))),
               x + static_cast<int>(std::lround(22 * std::cos(t2))), y + static_cast<int>(std::lround(11 * std::sin(t2))));
    }
    // The tail starts at x + 21, one pixel inside the body's right end, so that the outlines meet.
    lineOf(c, x + 21, y, x + 36, y - 10);
    lineOf(c, x + 36, y - 10, x + 36, y + 10);
    lineOf(c, x + 36, y + 10, x + 21, y);
    circleOf(c, x - 12, y - 2, 2);
}

// Both slopes run at 45 degrees, so the peak is w / 2 high. The foot is left open: y has to be the
// horizon, whose line closes the shape.
void mountain(Canvas& c, int x, int y, int w) {
    lineOf(c, x, y, x + w / 2, y - w / 2);
    lineOf(c, x + w / 2, y - w / 2, x + w, y);
}

// Picture n: a frame, a horizon and a few things, drawn as outlines on white.
Picture colouringPicture(int n) {
    Canvas c(kPictureW, kPictureH, kRegion);
    boxOf(c, 0, 0, kPictureW - 1, kPictureH - 1);
    // Gives 110, 116 or 122; picture 4 has 4 % 3 = 1 and so 116.
    const int horizon = 110 + 6 * (n % 3);
    lineOf(c, 1, horizon, kPictureW - 2, horizon);
    c.text(6, 6, "Picture " + std::to_string(n), kLabel);
    circleOf(c, 240 - 12 * (n % 4), 34, 14);  // the sun
    // Pictures 7 to 12 repeat the scenes of 1 to 6, and at the same horizon, since numbers six
    // apart also agree modulo 3. The sun's place and the circle below tell them apart.
    switch (n % 6) {
    case 1: house(c, 60, horizon - 40), tree(c, 180, horizon - 30); break;
    case 2: boat(c, 90, horizon + 20), fish(c, 200, horizon + 40); break;
    case 3: flower(c, 60, horizon - 20), flower(c, 110, horizon - 30), tree(c, 200, horizon - 30); break;
    case 4: mountain(c, 20, horizon, 120), mountain(c, 110, horizon, 90), house(c, 200, horizon - 40); break;
    case 5: fish(c, 80, horizon + 30), fish(c, 170, horizon + 45), boat(c, 150, horizon - 2); break;
    default: tree(c, 50, horizon - 30), house(c, 120, horizon - 40), flower(c, 230, horizon + 20); break;
    }
    // Picture 7 gets a circle of radius 11 at x 93, and picture 12 one of radius 10 at x 138.
    if (n > 6) circleOf(c, 30 + 9 * n, horizon + 38, 10 + n % 3);
    return pictureOf(c);
}

Picture colouringBackground() {
    Canvas c(320, 200, kLightGrey);
    for (int a = 1; a <= 50; ++a) {
        // Two columns of 25 swatches, where swatch a shows colour a. Number 26 starts the second
        // column at x 18, y 4. Neighbours share an edge, as y2 of one is y1 of the next; together
        // they fill the paint box spot exactly, 6 to 30 by 4 to 179.
        const int k = (a - 1) % 25, x1 = a <= 25 ? 6 : 18, x2 = x1 + 12, y1 = 4 + 7 * k, y2 = y1 + 7;
        c.fill(x1, y1, x2, y2, static_cast<uint8_t>(a));
        c.frame(x1, y1, x2, y2, kSwatchEdge);
    }
    panelStrip(c);
    // The paint box and picture spots have no button, so drawing starts at the undo spot.
    for (int i = 2; i < 4; ++i) {
        const Box& b = kColouringSpots[i];
        c.fill(b.left, b.top, b.right, b.bottom, kLightGrey);
        c.frame(b.left, b.top, b.right, b.bottom, kBlack);
        c.centred((b.left + b.right + 1) / 2, b.top + 4, b.label, kBlue);
    }
    return pictureOf(c);
}

Picture colouringCover() {
    // 182 rows, not 200: the cover has no panel strip, and ActivityFrames() gives set 2813 the
    // same height.
    Canvas c(320, 182, kSky + 24);
    c.frame(5, 5, 313, 181, kWhite);
    c.fill(70, 30, 249, 62, kWhite);
    c.frame(70, 30, 249, 62, kBlack);
    c.centred(160, 42, "Colouring Book", kBlack);
    // The colours go from 1 to 45 in steps of 4, within the range of the paint box.
    for (int a = 0; a < 12; ++a) c.disc(50 + a * 20, 100, 7, static_cast<uint8_t>(1 + a * 4));
    c.centred(160, 140, "Click to begin", kBlack);
    return pictureOf(c);
}

std::vector<uint8_t> colouringSpots() {
    std::vector<uint8_t> d;
    for (int i = 0; i < 4; ++i) {
        const Box& b = kColouringSpots[i];
        // Two corners; the undo button's are given bottom right first.
        const int v[4] = {b.top, b.left, b.bottom, b.right};
        // For undo this yields 197, 235, 183, 196.
        const int w[4] = {v[2], v[3], v[0], v[1]};
        for (int x : i == 2 ? w : v) glimres::put16(d, static_cast<uint32_t>(x));
    }
    // The end mark is one 0xFFFF filled up with zeros to the four values of an entry.
    glimres::put16(d, 0xFFFF);
    for (int i = 0; i < 3; ++i) glimres::put16(d, 0);
    return d;
}

// Rounds and limits to 0..63, the range of a VGA palette component.
uint8_t six(double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63)); }

}  // namespace

// Finds one starting point for each white region by scanning the rows from the top: the first
// unseen white pixel is the region's point, and a flood marks the rest as seen. Points are row
// first, with the column moved to the screen by kPictureX. The first is the pixel inside the
// frame's corner, (1, 37). Even a tiny pocket counts as a region.
std::vector<std::pair<int, int>> FillPoints(int n) {
    const Picture p = colouringPicture(n);
    std::vector<uint8_t> seen(p.pixels.size(), 0);
    std::vector<std::pair<int, int>> points, stack;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t at = static_cast<size_t>(y) * p.width + x;
            if (seen[at] || p.pixels[at] != kRegion) continue;
            points.push_back({y, x + kPictureX});
            stack.push_back({x, y});
            seen[at] = 1;
            while (!stack.empty()) {
                const auto [sx, sy] = stack.back();
                stack.pop_back();
                // Just the four direct neighbours: a diagonal step would slip through the
                // 8-connected lines of lineOf().
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int i = 0; i < 4; ++i) {
                    const int nx = sx + dx[i], ny = sy + dy[i];
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    const size_t m = static_cast<size_t>(ny) * p.width + nx;
                    // Marked when pushed, not when popped, so that a pixel enters the stack once.
                    if (!seen[m] && p.pixels[m] == kRegion) seen[m] = 1, stack.push_back({nx, ny});
                }
            }
        }
    // Regions are found from the top down, so those beyond 200 that are dropped are the last ones
    // reached.
    if (points.size() > 200) points.resize(200);
    return points;
}

// The ids and sizes here have to agree with ActivityFrameSets() and ActivityFrames(), which
// describe the same pictures. Both strips of marks must use the same box table and count there.
void AddActivityPictures(std::map<uint16_t, Picture>& p) {
    p[2700] = albumCover();
    p[2701] = stampSheet();
    p[2702] = albumParts();
    p[2800] = colouringBackground();
    for (int n = 1; n <= 12; ++n) p[static_cast<uint16_t>(2800 + n)] = colouringPicture(n);
    p[2813] = colouringCover();
    p[2900] = settingsPage1();
    p[2901] = marks(kPage1, kMarks1);
    p[2902] = settingsPage2();
    p[2903] = marks(kPage2, kMarks2);
}

// Built by the lambda on the first call and kept for the whole run, so the returned reference
// stays valid.
const std::vector<uint16_t>& ActivityFrameSets() {
    static const std::vector<uint16_t> ids = [] {
        std::vector<uint16_t> v;
        for (int id = 2700; id <= 2702; ++id) v.push_back(static_cast<uint16_t>(id));
        for (int id = 2800; id <= 2813; ++id) v.push_back(static_cast<uint16_t>(id));
        for (int id = 2900; id <= 2903; ++id) v.push_back(static_cast<uint16_t>(id));
        return v;
    }();
    return ids;
}

// Rectangles are inclusive, so a whole 320 by 200 picture ends at bottom 199, right 319. An id
// that is not handled gives an empty list.
std::vector<glimres::FrameRef> ActivityFrames(uint16_t id) {
    std::vector<glimres::FrameRef> refs;
    auto whole = [&](int w, int h) { refs.push_back({id, 0, 0, static_cast<int16_t>(h - 1), static_cast<int16_t>(w - 1)}); };
    switch (id) {
    case 2700:
    case 2800:
    case 2900:
    case 2902: whole(320, 200); break;
    case 2813: whole(320, 182); break;
    case 2901: return markFrames(id, kPage1, kMarks1);
    case 2903: return markFrames(id, kPage2, kMarks2);
    case 2701:
        // Frame 0 is the handle; then a page takes 36 frames, its 35 stamps followed by its tray.
        // Stamp k of page p is frame 1 + 36 * p + k, so stamp 2 of page 1 is frame 39, and page
        // 0's tray is frame 36.
        refs.push_back({id, 0, 0, kHandleH - 1, kHandleW - 1});
        for (int p = 0; p < kStampPages; ++p) {
            for (int k = 0; k < kStampCells; ++k) {
                const int16_t x = static_cast<int16_t>(k * kStamp), y = static_cast<int16_t>(kStampTop + p * kStamp);
                refs.push_back({id, y, x, static_cast<int16_t>(y + kStamp - 1), static_cast<int16_t>(x + kStamp - 1)});
            }
            const int16_t top = static_cast<int16_t>(kTrayTop + p * kTrayH);
            refs.push_back({id, top, 0, static_cast<int16_t>(top + kTrayH - 1), kTrayW - 1});
        }
        break;
    case 2702:
        // Frames 0 to 15 are the corners, at style * 4 + corner. Frames 16 to 21 are the buttons:
        // next page first, then the five stages of the bin.
        for (int f = 0; f < 16; ++f)
            refs.push_back({id, 0, static_cast<int16_t>(f * kCornerW), kCornerH - 1, static_cast<int16_t>(f * kCornerW + kCornerW - 1)});
        for (int f = 0; f < 6; ++f)
            refs.push_back({id, kCornerH, static_cast<int16_t>(f * kButtonW), kCornerH + kButtonH - 1,
                            static_cast<int16_t>(f * kButtonW + kButtonW - 1)});
        break;
    default:
        if (id >= 2801 && id <= 2812) whole(kPictureW, kPictureH);
        break;
    }
    return refs;
}

void AddActivityData(glimres::ResFileWriter& main) {
    main.add("DATA", 2700, stampCells());
    main.add("DATA", 2820, colouringSpots());
    // Writes the points of picture n as entry 2870 + n. FillPoints() draws the picture afresh with
    // the same code as AddActivityPictures(), so points and picture agree. Two zeros pad a point
    // to four values, the size of the 0xFFFF end mark.
    for (int n = 1; n <= 12; ++n) {
        std::vector<uint8_t> d;
        for (const auto& [y, x] : FillPoints(n)) {
            glimres::put16(d, static_cast<uint32_t>(y));
            glimres::put16(d, static_cast<uint32_t>(x));
            glimres::put16(d, 0);
            glimres::put16(d, 0);
        }
        for (int i = 0; i < 4; ++i) glimres::put16(d, 0xFFFF);
        main.add("DATA", static_cast<uint16_t>(2870 + n), d);
    }
    main.add("DATA", 2900, boxRects(kPage1));
    main.add("DATA", 2902, boxRects(kPage2));
}

// Returns whether the set has a palette here. For 2700 and 2801 it answers true and leaves p as
// the caller filled it. p must already be long enough: colour 251 takes bytes 753 to 755.
bool ActivityPalette(uint16_t id, std::vector<uint8_t>& p) {
    auto set = [&](int i, double r, double g, double b) {
        p[i * 3] = six(r);
        p[i * 3 + 1] = six(g);
        p[i * 3 + 2] = six(b);
    };
    switch (id) {
    case 2700:
    case 2801: return true;
    case 2800:
        // Colours 16 to 50 of the paint box: a wheel of hues, then light tints.
        for (int i = 0; i < 35; ++i) {
            // Eighteen hues 20 degrees apart; green and blue follow the same cosine a third of a
            // turn to either side. Colour 16 comes out as 63, 16, 16.
            const double hue = (i % 18) * 6.28318530718 / 18.0;
            // From i = 18 the hues start again with a floor of 22, which makes them paler: colour
            // 34 is 63, 32, 32.
            const double light = i < 18 ? 0.0 : 22.0;
            set(16 + i, light + (63 - light) * (0.5 + 0.5 * std::cos(hue)), light + (63 - light) * (0.5 + 0.5 * std::cos(hue - 2.094)),
                light + (63 - light) * (0.5 + 0.5 * std::cos(hue + 2.094)));
        }
        return true;
    case 2900:
        set(68, 50, 54, 60);   // the band of the printer in use
        set(227, 60, 60, 52);  // the list
        set(234, 10, 10, 40);  // the printer in use and its shadow
        set(250, 40, 40, 48);
        set(251, 8, 16, 40);  // the list's text and the chosen printer's bar
        return true;
    default: return false;
    }
}

}  // namespace glimmrpd_demo
