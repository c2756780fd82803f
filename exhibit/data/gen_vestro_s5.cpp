// The demo data of exhibit 5: its sprite set S5 (the four views, the two
// keepers, the items, every kind's pictures, both picture puzzles, the
// workbench and the link board) and its texts 20100 ... 20162, whose hints
// tell a new player what each room's task needs.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "exhibit/data/demo_art.h"

namespace demo {

namespace {

constexpr uint8_t kLine = 26;  // the link board's line: a colour of this set's palette

uint8_t Shade(int hue, int shade) { return static_cast<uint8_t>(Hue(hue, shade)); }

// A view picture: 272 x 128, drawn at the view origin.
CelDef View(const Glyphs& large, int hue, const std::string& name) {
    CelDef c = Blank(272, 128, 1);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 272; ++x) {
            uint8_t v = y < 100 ? Shade(hue, 3 + y / 25) : Shade(hue, 9 - (y - 100) / 7);
            if (y < 100 && (x / 34 + y / 34) % 2) v = static_cast<uint8_t>(v + 1);
            c.pixels[static_cast<size_t>(y) * 272 + x] = v;
        }
    FillBox(c, 0, 98, 272, 100, 2);
    Label(c, large, name, 136, 10, 15);
    return c;
}

// Boxes and labels in screen places on a view picture.
void ScreenBox(CelDef& view, int l, int t, int r, int b, uint8_t v) { FillBox(view, l - 24, t - 12, r - 24, b - 12, v); }
// Both helpers take off the view origin (24, 12), so places can be given in screen coordinates:
// the door label at (282, 100) lands at (258, 88) of the picture.
void ScreenLabel(CelDef& view, const Glyphs& g, const std::string& text, int x, int y, uint8_t ink) {
    Label(view, g, text, x - 24, y - 12, ink);
}

// A keeper: w x h, head, body, arms and legs; talking opens the mouth, a
// walking step moves the legs.
CelDef Keeper(int hue, int w, int h, int step, bool mouthOpen) {
    // The sizes follow from w and h, so one drawing serves both keepers: with h = 84 the head's
    // radius is 10, with 76 it is 9. Later shapes cover earlier ones, which is why the eyes and
    // the mouth come after the head.
    CelDef c = Blank(w, h, 0);
    int head = h / 8;
    FillEllipse(c, w / 2, head + 1, w / 5, head, 14);
    FillBox(c, w / 2 - 3, 2 * head, w / 2 + 3, 2 * head + 4, 13);
    FillBox(c, w / 4, 2 * head + 3, w - w / 4, h * 5 / 8, Shade(hue, 10));
    FillBox(c, w / 4 - 5, 2 * head + 5, w / 4, h / 2, Shade(hue, 7));
    FillBox(c, w - w / 4, 2 * head + 5, w - w / 4 + 5, h / 2, Shade(hue, 7));
    // The swing is -3, 0, 3 or 6 pixels for step % 4 = 0 to 3, and the two legs move by it in
    // opposite directions. Step 1 gives 0, legs straight down, so the idle and talking frames pass
    // 1.
    int swing = (step % 4 - 1) * 3;
    FillBox(c, w / 4 + 2 + swing, h * 5 / 8, w / 2 - 1 + swing, h, 2);
    FillBox(c, w / 2 + 1 - swing, h * 5 / 8, w - w / 4 - 2 - swing, h, 2);
    FillEllipse(c, w / 2 - 3, head, 1, 1, 2);
    FillEllipse(c, w / 2 + 3, head, 1, 1, 2);
    if (mouthOpen) FillEllipse(c, w / 2, head + head / 2 + 1, 2, 2, 2);
    else FillBox(c, w / 2 - 2, head + head / 2 + 1, w / 2 + 3, head + head / 2 + 2, 2);
    return c;
}

// A keeper's sequences from `base`: idle, standing and talking, walking (9
// steps: a walk covers 72 pixels), and keeper A's second talk at base + 4.
void Keepers(SetBuilder& b, int base, int hue, int w, int h, int hx, int hy, bool secondTalk) {
    for (int f = 0; f < 2; ++f) b.frame(base, Keeper(hue, w, h, 1, false), hx, hy + f);
    for (int f = 0; f < 2; ++f) b.frame(base + 1, Keeper(hue, w, h, 1, f == 1), hx, hy);
    // Nine frames for 72 pixels make 8 pixels a step. The leg pattern repeats after four steps, so
    // frame 8 has the pose of frame 0.
    for (int f = 0; f < 9; ++f) b.frame(base + 2, Keeper(hue, w, h, f, false), hx, hy);
    b.frame(base + 3, Blank(1, 1, 0));
    // Keeper B stops here: its base is 15, so base + 4 would be sequence 19, which belongs to the
    // first puzzle.
    if (!secondTalk) return;
    for (int f = 0; f < 2; ++f) b.frame(base + 4, Keeper(hue, w, h, 1, f == 0), hx, hy);
}

CelDef Disc(int w, int h, uint8_t fill, const Glyphs& g, const std::string& text) {
    CelDef c = Blank(w, h, 0);
    FillEllipse(c, w / 2, h / 2, w / 2 - 1, h / 2 - 1, fill);
    Label(c, g, text, w / 2, h / 2, 15);
    return c;
}

CelDef Framed(int w, int h, uint8_t fill, uint8_t edge) {
    CelDef c = Blank(w, h, edge);
    FillBox(c, 1, 1, w - 1, h - 1, fill);
    return c;
}

// ---- the picture puzzles ----

// A picture cut into pieces along cells; each tab of 10 x 5 pixels belongs
// to its owner and reaches into the neighbouring cell, so neighbours' home
// rectangles overlap.
struct Cell {
    // right and bottom lie just outside the cell, so touching cells share a number there: in the
    // landscape, piece 0 ends at 140, where piece 1 begins. The piece number is independent of the
    // cell's place in the list.
    int piece, left, top, right, bottom;
};
struct Tab {
    int owner, other;  // pieces
};

// Frames `0 ... n - 1` of `sequence`: the pieces at their home places;
// frame n: the background drawn under them when the puzzle has one.
void Puzzle(SetBuilder& b, int sequence, const std::vector<Cell>& cells, const std::vector<Tab>& tabs,
            uint8_t (*paint)(int x, int y), const std::string& title, const Glyphs& g) {
    int left = 320, top = 200, right = 0, bottom = 0;
    for (const Cell& c : cells) {
        left = std::min(left, c.left);
        top = std::min(top, c.top);
        right = std::max(right, c.right);
        bottom = std::max(bottom, c.bottom);
    }
    int w = right - left, h = bottom - top;
    // One number per pixel of the box around the cells tells which piece owns it; -1 means no
    // piece. The cells fill it first, the tabs then overwrite parts of it, and the pieces are cut
    // out of the result, so the order of these three steps matters.
    std::vector<int> owner(static_cast<size_t>(w * h), -1);
    // Takes screen places and doesn't check them: x must lie within left to right - 1 and y within
    // top to bottom - 1.
    auto at = [&](int x, int y) -> int& { return owner[static_cast<size_t>((y - top) * w + (x - left))]; };
    for (const Cell& c : cells)
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) at(x, y) = c.piece;
    // Searches by number, since the lists are ordered by rows and not by piece. A number that
    // isn't found yields the first cell, so the tabs must name pieces that occur in cells.
    auto cellOf = [&](int piece) {
        for (const Cell& c : cells)
            if (c.piece == piece) return c;
        return cells.front();
    };
    for (const Tab& t : tabs) {
        Cell a = cellOf(t.owner), o = cellOf(t.other);
        int x0, y0, x1, y1;
        // This test comes first and looks at x alone, so for two cells that lie one above the
        // other, the right of one must not equal the left of the other.
        if (a.right == o.left || a.left == o.right) {  // side by side
            int mid = (std::max(a.top, o.top) + std::min(a.bottom, o.bottom)) / 2;
            y0 = mid - 5;
            y1 = mid + 5;
            // The tab goes into the other cell, against the common edge. For owner 3 and other 7
            // of the machine, 3 starts at x = 117 where 7 ends, so the tab covers x 112 to 116;
            // mid is (70 + 99) / 2 = 84, giving y 79 to 88.
            x0 = a.right == o.left ? o.left : o.right - 5;
            x1 = x0 + 5;
        } else {  // one above the other
            int mid = (std::max(a.left, o.left) + std::min(a.right, o.right)) / 2;
            x0 = mid - 5;
            x1 = mid + 5;
            // The same turned by a quarter: in the landscape, owner 6 lies under piece 0, mid is
            // (100 + 130) / 2 = 115, and the tab covers x 110 to 119 and y 61 to 65.
            y0 = a.bottom == o.top ? o.top : o.bottom - 5;
            y1 = y0 + 5;
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = t.owner;
    }
    int pieces = static_cast<int>(cells.size());
    // Going by number and not by place in the list makes frame k the picture of piece k. The
    // numbers must run from 0 to pieces - 1 with none missing, since a number that owns no pixel
    // would leave the box below reversed.
    for (int k = 0; k < pieces; ++k) {
        // The box starts reversed and grows to the pixels the piece owns, tabs included. Piece 0
        // of the landscape has x 100 to 139 from its cell and 140 to 144 from its tab, so its cel
        // is 45 pixels wide.
        int l = right, t = bottom, r = left, bt = top;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (at(x, y) == k) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x + 1);
                    bt = std::max(bt, y + 1);
                }
        CelDef piece = Blank(r - l, bt - t, 0);
        for (int y = t; y < bt; ++y)
            for (int x = l; x < r; ++x)
                if (at(x, y) == k) {
                    // The cut shows as a darker edge.
                    bool edge = (x == left || at(x - 1, y) != k) || (y == top || at(x, y - 1) != k);
                    // Colours come from the place on the screen, not from the place in the piece,
                    // so the picture runs on across the cuts when the pieces are together.
                    uint8_t v = paint(x, y);
                    // The lower bound 1 keeps a darkened edge pixel from becoming 0, the value of
                    // the blank pixels around the piece.
                    piece.pixels[static_cast<size_t>((y - t) * (r - l) + (x - l))] = edge ? static_cast<uint8_t>(std::max(1, v - 3)) : v;
                }
        // With its hot spot at (-l, -t), a piece drawn at the origin stands at its home place, so
        // any other drawing position is its displacement from home.
        b.frame(sequence, piece, -l, -t);
    }
    // The background: the board with a dim outline of the picture's place.
    CelDef back = Blank(300, 185, 1);
    for (int y = 0; y < 185; ++y)
        for (int x = 0; x < 300; ++x)
            back.pixels[static_cast<size_t>(y) * 300 + x] = static_cast<uint8_t>((x / 20 + y / 20) % 2 ? 3 : 4);
    // The background's corner lies at screen (10, 5), as its hot spot below says, hence the
    // subtractions. The outline is a box 2 pixels larger on each side, with the picture's place
    // painted over its middle: for the landscape that place is (90, 25) to (210, 129).
    FillBox(back, left - 10 - 2, top - 5 - 2, right - 10 + 2, bottom - 5 + 2, 6);
    FillBox(back, left - 10, top - 5, right - 10, bottom - 5, 2);
    Label(back, g, title, 150, 176, 15);
    b.frame(sequence, back, -10, -5);
}

// Puzzle A: a landscape with a sun, hills and a tree.
uint8_t Landscape(int x, int y) {
    // The tests run from front to back and the first that fits decides: sun, trunk, crown, hill,
    // sky. The trunk comes before the crown, so it shows in front where the two overlap.
    double sx = x - 200, sy = y - 50;
    if (sx * sx + sy * sy < 120) return Shade(2, 15);
    int hill = 95 + static_cast<int>(10 * std::sin(x / 14.0));
    if (x >= 128 && x < 134 && y >= 78 && y < 112) return Shade(1, 4);
    double tx = x - 131, ty = y - 72;
    if (tx * tx + ty * ty < 140) return Shade(3, 7);
    if (y >= hill) return Shade(3, 6 + (y - hill) / 8);
    return Shade(4, 14 - (y - 30) / 10);
}

// Puzzle B: the machine, wheels on a frame.
uint8_t Machine(int x, int y) {
    auto wheel = [&](int cx, int cy, int r) {
        double dx = x - cx, dy = y - cy;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > r) return 0;
        double a = std::atan2(dy, dx);
        // Cuts teeth into the outer 4 pixels: of each 0.6 radians the first half is a gap. Adding
        // 10 keeps the angle positive, as atan2 gives -pi to pi and fmod keeps the sign. At angle
        // 0, fmod(10, 0.6) is 0.4, so there is a tooth.
        if (d > r - 4 && std::fmod(a + 10, 0.6) < 0.3) return 0;
        return d < 4 ? 1 : 2;
    };
    int a = wheel(115, 75, 26), b = wheel(178, 90, 30);
    if (a == 1 || b == 1) return 15;
    if (a) return Shade(1, 12);
    if (b) return Shade(0, 11);
    if (y > 118) return Shade(6, 6);
    if ((x - 80) % 20 < 2 || (y - 38) % 20 < 2) return 8;
    return 6;
}

void Puzzles(SetBuilder& b, const Glyphs& g) {
    // Rows of 3, 4 and 3 pieces; each start displacement leaves its piece on the board.
    std::vector<Cell> a = {{0, 100, 30, 140, 66},  {1, 140, 30, 180, 66},  {5, 180, 30, 220, 66},  {6, 100, 66, 130, 100},
                           {2, 130, 66, 160, 100}, {4, 160, 66, 190, 100}, {8, 190, 66, 220, 100}, {3, 100, 100, 140, 134},
                           {7, 140, 100, 180, 134}, {9, 180, 100, 220, 134}};
    std::vector<Tab> aTabs = {{0, 1}, {1, 5}, {6, 2}, {2, 4}, {4, 8}, {3, 7}, {7, 9},
                              {6, 0}, {1, 2}, {1, 4}, {5, 8}, {6, 3}, {4, 7}, {8, 9}};
    Puzzle(b, 19, a, aTabs, Landscape, "Put the picture together", g);
    // Nine pieces, so the background is frame 9 of sequence 26; the landscape has ten, and its
    // background is frame 10 of sequence 19.
    std::vector<Cell> m = {{0, 80, 38, 130, 70},  {4, 130, 38, 193, 70},  {1, 193, 38, 230, 70},
                           {7, 80, 70, 117, 99},  {3, 117, 70, 168, 99},  {8, 168, 70, 230, 99},
                           {2, 80, 99, 141, 130}, {5, 141, 99, 190, 130}, {6, 190, 99, 230, 130}};
    std::vector<Tab> mTabs = {{0, 4}, {4, 1}, {3, 7}, {3, 8}, {5, 2}, {5, 6},
                              {0, 7}, {4, 3}, {1, 8}, {7, 2}, {3, 5}, {8, 6}};
    Puzzle(b, 26, m, mTabs, Machine, "Put the machine together", g);
}

// ---- the sprite set ----

SpriteSetDef SceneFive(const Glyphs& small, const Glyphs& large) {
    SetBuilder b(106);
    vestro::PaletteDef& p = b.def.palettes.front();
    // A palette entry takes four bytes, so entry 26 starts at byte 104; its first three bytes are
    // set here and the fourth is left as it is.
    p[4 * kLine] = 255;
    p[4 * kLine + 1] = 230;
    p[4 * kLine + 2] = 40;

    // 0-3: the views.
    CelDef entrance = View(large, 2, "The entrance room");
    ScreenLabel(entrance, small, "door", 282, 100, 15);
    CelDef water = View(large, 4, "The water room");
    ScreenBox(water, 128, 36, 196, 96, 2);
    ScreenBox(water, 130, 38, 194, 94, Shade(5, 2));
    ScreenBox(water, 120, 49, 204, 51, Shade(2, 15));
    ScreenLabel(water, small, "top", 112, 50, 15);
    ScreenLabel(water, small, "A", 206, 48, 15);
    ScreenLabel(water, small, "B", 206, 103, 15);
    ScreenLabel(water, small, "C", 92, 83, 15);
    CelDef workshop = View(large, 1, "The workshop");
    ScreenBox(workshop, 97, 45, 139, 78, Shade(1, 5));
    ScreenBox(workshop, 99, 47, 137, 60, Shade(1, 9));
    ScreenLabel(workshop, small, "bench", 118, 70, 15);
    ScreenBox(workshop, 128, 100, 160, 106, Shade(1, 8));
    CelDef signal = View(large, 6, "The signal room");
    ScreenBox(signal, 150, 42, 253, 110, 2);
    ScreenBox(signal, 152, 44, 251, 108, Shade(6, 4));
    for (int i = 0; i < 4; ++i) ScreenBox(signal, 162 + 22 * i, 60, 176 + 22 * i, 74, Shade(i, 10));
    ScreenLabel(signal, small, "link board", 201, 95, 15);
    b.frame(0, entrance);
    b.frame(1, water);
    b.frame(2, workshop);
    b.frame(3, signal);
    b.frame(4, Blank(1, 1, 0));
    b.frame(5, Blank(1, 1, 0));

    // 6: the items.
    static const int itemHue[18] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 0, 3, 5, 2, 6, 1, 1, 1, 1};
    // Both tables go by item number, which is also the frame in sequence 6 and the place in the
    // name list 20125. Items 9 to 11, the three pairs, have the hues 0, 3 and 5 that pairHue gives
    // the parts.
    static const char* itemMark[18] = {"M", "T", "P", "N", "C", "F", "cr", "co", "J", "rr", "gg", "bb",
                                       "sp", "cl", "L1", "L2", "L3", "L4"};
    for (int i = 0; i < 18; ++i) b.frame(6, Disc(26, 26, Shade(itemHue[i], 11), small, itemMark[i]), 13, 26);

    // 7-8: the dial buttons; 9: the clamp of view 4.
    b.frame(7, Disc(10, 10, Shade(3, 13), small, ""));
    b.frame(8, Disc(10, 10, Shade(1, 13), small, ""));
    CelDef clamp = Framed(24, 14, Shade(7, 10), 2);
    Label(clamp, small, "cl", 12, 7, 15);
    b.frame(9, clamp);

    // 10-14 keeper A, 15-18 keeper B.
    Keepers(b, 10, 1, 44, 84, 22, 80, true);
    Keepers(b, 15, 5, 44, 76, 18, 74, false);

    Puzzles(b, small);

    // 20: the picture box; 21-22 the holders empty and full.
    CelDef box = Framed(36, 22, Shade(2, 9), 2);
    FillBox(box, 6, 4, 30, 18, Shade(4, 12));
    b.frame(20, box, 10, 0);
    for (int full = 0; full < 2; ++full) {
        CelDef holder = Blank(30, 44, 0);
        FillBox(holder, 2, 0, 28, 44, 2);
        FillBox(holder, 4, 0, 26, 42, Shade(7, 3));
        if (full) FillBox(holder, 4, 14, 26, 42, Shade(4, 12));
        b.frame(21 + full, holder, 15, 0);
    }
    // 23-24: the machine in pieces and put together; 25 the gift.
    CelDef loose = Blank(52, 30, 0);
    for (int k = 0; k < 4; ++k) FillEllipse(loose, 8 + 12 * k, 20 - 4 * (k % 2), 5, 5, Shade(k, 9));
    b.frame(23, loose);
    // The same 52 x 30 as the loose parts, so the machine keeps its place when sequence 24
    // replaces 23; the wheels have the colours of those in the puzzle.
    CelDef whole = Framed(52, 30, Shade(6, 7), 2);
    FillEllipse(whole, 14, 15, 10, 10, Shade(1, 12));
    FillEllipse(whole, 36, 15, 11, 11, Shade(0, 11));
    b.frame(24, whole);
    CelDef gift = Framed(24, 12, Shade(0, 12), 2);
    FillBox(gift, 11, 0, 13, 12, Shade(2, 15));
    b.frame(25, gift);

    // 27: the workbench with its two slots; 28: the six parts.
    CelDef bench = Blank(80, 172, Shade(1, 5));
    FillBox(bench, 2, 2, 77, 82, Shade(1, 2));
    FillBox(bench, 2, 84, 77, 170, Shade(1, 2));
    Label(bench, small, "upper", 40, 8, 15);
    Label(bench, small, "lower", 40, 164, 15);
    b.frame(27, bench, 17, 72);
    static const int pairHue[3] = {0, 3, 5};
    // Part j belongs to pair j / 2; even parts get a rounded top and odd ones a narrower foot.
    // Part 3 is the footed half of pair 1, drawn in hue 3 and labelled 2, because the labels count
    // from 1.
    for (int j = 0; j < 6; ++j) {
        CelDef part = Blank(40, 48, 0);
        uint8_t v = Shade(pairHue[j / 2], 11);
        if (j % 2 == 0) {
            FillEllipse(part, 20, 24, 18, 22, v);
            FillBox(part, 2, 24, 38, 48, v);
        } else {
            FillBox(part, 0, 0, 40, 34, v);
            FillBox(part, 8, 34, 32, 48, v);
        }
        Label(part, small, std::to_string(j / 2 + 1), 20, 24, 15);
        b.frame(28, part);
    }
    // 29-33: the pair stand showing each pair, then running.
    for (int k = 0; k < 3; ++k) {
        CelDef stand = Framed(10, 34, Shade(pairHue[k], 11), 2);
        b.frame(29 + k, stand, 2, 0);
    }
    for (int s = 32; s <= 33; ++s)
        for (int f = 0; f < 3; ++f) {
            // Sequence 32 keeps hue 0, while 33 changes between hues 3 and 5. In both the shade
            // goes 8, 11, 14 and a block moves down 9 rows a frame, from row 4 to 13 to 22, so the
            // stand looks as if it runs.
            CelDef stand = Framed(10, 34, Shade(s == 32 ? 0 : pairHue[1 + f % 2], 8 + 3 * f), 2);
            FillBox(stand, 2, 4 + 9 * f, 8, 10 + 9 * f, 15);
            b.frame(s, stand, 2, 0);
        }
    // 34-37: the display at rest, two speeds, the finish.
    static const char* shown[3] = {"0", "1", "2"};
    for (int k = 0; k < 3; ++k) {
        CelDef d = Framed(30, 24, 2, 8);
        Label(d, small, shown[k], 15, 12, Shade(3, 14));
        b.frame(34 + k, d);
    }
    for (int f = 0; f < 2; ++f) {
        CelDef d = Framed(30, 24, f ? Shade(3, 12) : 2, 8);
        Label(d, small, "OK", 15, 12, f ? 2 : Shade(3, 14));
        b.frame(37, d);
    }
    // 38: the small part.
    b.frame(38, Disc(20, 20, Shade(2, 12), small, "sp"));

    // 39-41: the link board, its links connected and loose.
    static const int anchor[4][2] = {{32, 65}, {32, 116}, {95, 64}, {160, 63}};
    // A row is left, top, right, bottom in screen places. Links 1 and 4 share a target, so the
    // first and last rows are equal; the board draws three squares and labels the first with both
    // numbers.
    static const int target[4][4] = {{85, 105, 105, 125}, {85, 54, 105, 74}, {150, 105, 170, 125}, {85, 105, 105, 125}};
    static const int pickUp[4][4] = {{27, 63, 38, 102}, {27, 115, 38, 149}, {92, 63, 103, 102}, {154, 63, 166, 102}};
    CelDef board = Framed(285, 167, Shade(6, 3), 2);
    // The board's corner lies at screen (15, 15), so 15 comes off each place: the dot of link 1 at
    // (32, 65) is drawn at (17, 50).
    for (int i = 0; i < 4; ++i) {
        FillEllipse(board, anchor[i][0] - 15, anchor[i][1] - 15, 4, 4, 15);
        Label(board, small, std::to_string(i + 1), anchor[i][0] - 15, anchor[i][1] - 24, 15);
    }
    static const char* targetName[3] = {"1 4", "2", "3"};
    for (int k = 0; k < 3; ++k) {
        const int* t = target[k];
        FillBox(board, t[0] - 15, t[1] - 15, t[2] - 15, t[3] - 15, Shade(k, 6));
        Label(board, small, targetName[k], (t[0] + t[2]) / 2 - 15, (t[1] + t[3]) / 2 - 15, 15);
    }
    Label(board, small, "Take a link, then click its square", 142, 156, 15);
    b.frame(40, board, -15, -15);
    for (int i = 0; i < 4; ++i) {
        // A thick line from the anchor to the middle of the target.
        int x0 = anchor[i][0], y0 = anchor[i][1];
        int x1 = (target[i][0] + target[i][2]) / 2, y1 = (target[i][1] + target[i][3]) / 2;
        // The cel reaches 2 pixels past the line's ends on each side, enough for the 3 x 3 brush
        // below. Link 1 runs from (32, 65) to (95, 115): l = 30, t = 63 and the cel is 68 x 55. No
        // link spans more than 65 pixels either way, so 100 steps leave no gap.
        int l = std::min(x0, x1) - 2, t = std::min(y0, y1) - 2;
        CelDef line = Blank(std::abs(x1 - x0) + 5, std::abs(y1 - y0) + 5, 0);
        for (int s = 0; s <= 100; ++s) {
            int x = x0 + (x1 - x0) * s / 100 - l, y = y0 + (y1 - y0) * s / 100 - t;
            FillBox(line, x - 1, y - 1, x + 2, y + 2, Shade(i, 13));
        }
        b.frame(39, line, -l, -t);
        const int* r = pickUp[i];
        CelDef plug = Blank(r[2] - r[0], r[3] - r[1], 0);
        FillBox(plug, 3, 0, r[2] - r[0] - 3, r[3] - r[1] - 6, Shade(i, 13));
        FillBox(plug, 0, r[3] - r[1] - 8, r[2] - r[0], r[3] - r[1], 15);
        b.frame(41, plug, -r[0], -r[1]);
    }

    // 42-105: the water level for each setting of the dials (16 A + 4 C + B).
    for (int k = 0; k < 64; ++k) {
        // A changes slowest, then C, then B. The setting in the hint, A 2, B 0 and C 2, gives k =
        // 2 * 16 + 2 * 4 + 0 = 40, so its picture is sequence 82. The label prints B before C, but
        // in k it is C that counts fourfold.
        std::string dials = "A" + std::to_string(k / 16) + " B" + std::to_string(k % 4) + " C" + std::to_string(k / 4 % 4);
        for (int f = 0; f < 2; ++f) {
            CelDef level = Framed(60, 14, Shade(5, 9 + 2 * f), Shade(5, 14));
            Label(level, small, dials, 30, 7, 15);
            b.frame(42 + k, level, 0, 7);
        }
    }
    return b.def;
}

// ---- the texts ----

std::vector<TextList> SceneFiveTexts() {
    std::vector<TextList> t = {
        {20100, Text("Welcome to exhibit five! Ada and Bram, the keepers of this exhibit, wait for you in the first room. "
                     "Click on them to talk.")},
        {20101, Text("The entrance room: talk to Ada and Bram, put Bram's picture together and take Ada's gift.")},
        {20102, Text("The water room: fill both holders with the jug and set the three dials until the water reaches "
                     "the top mark.")},
        {20103, Text("The workshop: put the machine together, build the right pair of parts at the bench, give the "
                     "machine the pair and the small part, and start it with the crank.")},
        {20104, Text("The signal room: make link pieces from the cord and the clamp, then connect the four links on "
                     "the board.")},
        {20105, Text("Hello, I am Ada. I have a gift for you: take the box on the floor beside me. You will need what "
                     "is inside.")},
        {20106, Text("Bram has a picture for you to put together. When it is whole, go through the door on the right.")},
        {20107, Text("Hello, I am Bram. My picture fell to pieces! Click the picture box on the floor and put it "
                     "together.")},
        {20108, Text("Click the picture box on the floor to work on the picture.")},
        {20109, Text("Drag the pieces until the picture is whole. Pieces that fit stick together and move as one. "
                     "Help puts a piece in place for you.")},
        {20110, Text("Well done, the picture is whole! Go through the door on the right: we will meet you in the "
                     "other rooms.")},
        {20111, Text("The other rooms are through the door on the right.")},
        {20112, Text("Take my gift if you have not yet, then go through the door on the right.")},
        {20113, Text("This is the water room. Drop the jug from your bag on each holder, then press the buttons of the "
                     "three dials until the water reaches the top mark.")},
        {20114, Text("Both holders are full. Now set the dials: the right setting lifts the water to the top mark.")},
        {20115, Ask("Did you see the water rise?", {{"Yes", 1}, {"No", 0}})},
        {20116, Text("The water is at the top mark. Two more rooms are waiting for you!")},
        {20117, Text("You have done all three tasks! Thank you for helping us. Goodbye!")},
        {20118, Text("This is the workshop. Click the machine and put it together. Build a pair of parts at the bench "
                     "and drop it on the machine, give it the small part from the table, then drop the crank from "
                     "your bag on it.")},
        {20119, Text("The machine is in pieces. Put it together!")},
        {20120, Text("The machine stopped: that pair does not fit. Build another pair at the bench.")},
        {20121, Ask("Did you hear the machine run?", {{"Yes", 1}, {"No", 0}})},
        {20122, Text("The machine runs well now. Good work!")},
        {20123, Text("This is the signal room. Take the clamp from the floor. In your bag, pick up the cord and click "
                     "the clamp to make link pieces. Then click the board and connect each link to its square.")},
        {20124, Text("All four links are connected. Well done!")},
        {20126, Text("I am your helper. Click on my head whenever you want a hint.")},
    };
    std::vector<ItemDef> names;
    static const char* items[18] = {"Map", "Ticket", "Pencil", "Notebook", "Coin", "Flashlight", "Crank", "Cord", "Jug",
                                    "Red pair", "Green pair", "Blue pair", "Small part", "Clamp", "Link piece 1",
                                    "Link piece 2", "Link piece 3", "Link piece 4"};
    for (const char* name : items) names.push_back({kText, 0, name});
    // 20125 is left out of the table above and added here, since it is a list of 18 names in item
    // order and not a single text.
    t.push_back({20125, names});
    // Per view: its hint, seven general hints (an empty one is skipped) and the text once it is done.
    static const char* hints[4][9] = {
        {"Talk to Ada and Bram first: click on each of them.", "Click Bram's picture box and drag the pieces together.",
         "Pieces that fit stick together and move as one.", "The Help button puts a piece in place for you.",
         "Ada's gift lies on the floor beside her: click it.",
         "Move the mouse to the top of the screen to open your bag.", "",
         "This room is done. Go through the door on the right."},
        {"Bram will tell you what to do here: click on him.", "Take the jug from your bag and drop it on the left holder.",
         "Then drop the jug on the right holder too.", "A click on a full holder switches it off or on; both must be on.",
         "The buttons beside each dial turn it.", "The water rises for each dial that is set right.",
         "Dial A wants 2, dial B wants 0 and dial C wants 2.", "The water room is done. Try the other rooms."},
        {"Ada will tell you what to do here: click on her.", "Click the machine and put it together like a picture.",
         "At the bench, put an upper part in the top slot and a lower part in the bottom slot.",
         "An upper and a lower part of one colour make a pair; the machine needs the green pair.",
         "Drop the pair on the machine, then the small part from the table.",
         "Drop the crank from your bag on the machine to start it.",
         "A wrong pair stops the machine: build another one at the bench.", "The workshop is done. Try the other rooms."},
        {"Bram will tell you what to do here: click on him.", "Take the clamp from the floor.",
         "Open your bag, pick up the cord and click the clamp with it.", "Click the board, or drop a link piece on it.",
         "Pick up a link at its number, then click the square with its number.", "All four links must be connected.",
         "Press outside the board to leave it.", "The signal room is done. Try the other rooms."},
    };
    for (int v = 0; v < 4; ++v) {
        uint16_t first = static_cast<uint16_t>(20127 + 9 * v);
        // A row holds eight strings though it has room for nine, so its last pointer is null. The
        // choice below reads places 0 to 7 alone: i = 7 gives an empty text and i = 8 takes h[7].
        // A ninth string in a row would not be used.
        const char* const* h = hints[v];
        for (int i = 0; i < 9; ++i) {
            // Entries: 0 the view's hint, 1-7 the general hints, 8 the text once done.
            const char* text = i == 0 ? h[0] : i == 8 ? h[7] : i <= 6 ? h[i] : "";
            // An empty text gets an entry with no items, so each id from 20127 to 20162 exists and
            // follows from the view and i alone.
            t.push_back({static_cast<uint16_t>(first + i), *text ? Text(text) : std::vector<ItemDef>{}});
        }
    }
    return t;
}

}  // namespace

void AddExhibitFiveData(vestro::ArchiveWriter& archive, const Glyphs& small, const Glyphs& large) {
    vestro::AddSpriteSet(archive, 20000, SceneFive(small, large), true);
    // The loop keeps the returned list alive until it ends, so the references into it stay valid.
    // The text ids begin at 20100, apart from the set's 20000.
    for (const auto& [id, items] : SceneFiveTexts()) archive.add(id, vestro::BuildItemList(items), true);
}

}  // namespace demo
