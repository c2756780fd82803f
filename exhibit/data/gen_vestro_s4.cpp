// Exhibit 4's demo data: the machine hall's sprite set S4 (archive ids
// 19000-19002), its view and spot texts, remarks, item names and the
// companion's hints, which tell a new player what each view's task needs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "exhibit/data/demo_art.h"
#include "tools/vestro/archive_writer.h"

namespace demo {

namespace {

// Where the hall's pictures go: the view picture covers (24, 12) to (296,
// 140) of the screen and the parts stand on the line y = 126.
constexpr int kLeft = 24, kTop = 12, kWidth = 272, kHeight = 128, kFloor = 126;

// Light falls from the top left. The dark edges are drawn last, so they win the two corners where
// light and dark meet, (r - 1, t) and (l, b - 1). The inside is left untouched.
void Frame3D(CelDef& c, int l, int t, int r, int b, uint8_t light, uint8_t dark) {
    FillBox(c, l, t, r, t + 1, light);
    FillBox(c, l, t, l + 1, b, light);
    FillBox(c, l, b - 1, r, b, dark);
    FillBox(c, r - 1, t, r, b, dark);
}

// Steps along the longer axis and stamps a box of thick x thick pixels at each step, so the line
// has no gaps. The box grows right and down from the point. Both ends are drawn: from (3, 6) to
// (10, 0) there are max(7, 6) = 7 steps and 8 stamps.
void Line(CelDef& c, int x0, int y0, int x1, int y1, uint8_t v, int thick = 1) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on (x1, y1). When both ends
        // are the same point, steps is 0: the test avoids a division by zero and the loop still
        // draws one dot.
        int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        FillBox(c, x, y, x + thick, y + thick, v);
    }
}

// A view of the hall: the wall in the view's hue, the floor, the view's
// fixtures and its name; screen coordinates less the picture's corner.
CelDef HallView(const Glyphs& small, const Glyphs& large, int view) {
    // Both tables are indexed by view - 1, so view has to be 1 to 4, the range HallSet passes.
    static const int hues[4] = {5, 4, 6, 1};
    static const char* names[4] = {"The Rope Hall", "The Float Hall", "The Light Hall", "The Wheel Hall"};
    CelDef c = Blank(kWidth, kHeight, 1);
    int h = hues[view - 1];
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Courses are 12 rows high and bricks 32 pixels wide, with odd courses shifted by half
            // a brick. Alternate bricks take shade 3; the first row of a course stays at 2 as the
            // joint. At (20, 17) the course is 1 and (20 + 16) / 32 = 1, so shade 3; at (20, 5) it
            // is 20 / 32 = 0, so shade 2.
            bool brick = ((y / 12) % 2 ? (x + 16) / 32 : x / 32) % 2 && y % 12;
            c.pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(Hue(h, brick ? 3 : 2));
        }
    // The floor the parts run on, and its edge.
    FillBox(c, 0, kFloor - kTop, kWidth, kHeight, static_cast<uint8_t>(Hue(h, 6)));
    FillBox(c, 0, kFloor - kTop, kWidth, kFloor - kTop + 2, 2);
    Label(c, large, names[view - 1], kWidth / 2, kHeight - 7, 15);
    // These two turn screen places into picture places, so the fixtures below can be given in
    // screen coordinates: at(112) is 88, and row(12) is 0, the picture's top row.
    auto at = [](int x) { return x - kLeft; };
    auto row = [](int y) { return y - kTop; };
    switch (view) {
    case 1:
        // The hook the rope hangs from.
        FillBox(c, at(112), row(12), at(130), row(16), 8);
        Label(c, small, "rope", at(150), row(40), 14);
        Label(c, small, "impulse", at(106), row(90), 14);
        break;
    case 2:
        Label(c, small, "float dock", at(286), row(74), 14);
        FillBox(c, at(272), row(104), at(296), row(108), 8);
        break;
    case 3:
        for (int x : {75, 235}) FillBox(c, at(x - 2), row(12), at(x + 21), row(18), 8);
        break;
    case 4: {
        // The bucket's rail, the wheel's dock, the selectors' slots and the
        // cart's platform.
        FillBox(c, at(80), row(80), at(260), row(82), 8);
        Label(c, small, "rail", at(70), row(78), 14);
        FillBox(c, at(256), row(kFloor - 30), at(272), row(kFloor), static_cast<uint8_t>(Hue(3, 6)));
        Label(c, small, "dock", at(264), row(kFloor - 36), 14);
        // Two rows of four slots, each 12 x 12, with a pitch of 14 across and 18 down: the last
        // slot covers (72, 54) to (84, 66). The pitch across has to match the 14 * k by which
        // HallSet moves the selector knobs, or the knobs would sit beside their slots.
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 4; ++k)
                Frame3D(c, at(30 + 14 * k), row(36 + 18 * s), at(42 + 14 * k), row(48 + 18 * s), 12, 4);
        Label(c, small, "A", at(24), row(42), 15);
        Label(c, small, "B", at(24), row(60), 15);
        FillBox(c, at(200), row(12), at(221), row(18), 8);
        Label(c, small, "ball", at(160), row(30), 14);
        break;
    }
    default: break;
    }
    return c;
}

// A frame of one cel at its hot spot, as SetBuilder::frame, with the cel
// moved by (dx, dy) inside the frame.
void FrameAt(SetBuilder& b, int sequence, CelDef cel, int dx, int dy) {
    // The cel has to be appended first, because its number is then the size less one. The number
    // is kept in 16 bits, so it holds for sets of up to 65536 cels.
    b.def.cels.push_back(std::move(cel));
    auto index = static_cast<uint16_t>(b.def.cels.size() - 1);
    b.def.sequences[static_cast<size_t>(sequence)].push_back(
        FrameDef{0, {PlacementDef{index, static_cast<int16_t>(dx), static_cast<int16_t>(dy), 0}}});
}

// The spoke shows the rolling: it points 45 degrees further for each turn, clockwise on the screen
// since y grows downwards. Turn 0 ends at (14, 8); for turn 1, 6 * cos 45 = 4.24 rounds to 4, so
// it ends at (12, 12).
CelDef Ball(int turn) {
    CelDef c = Blank(16, 16, 0);
    FillEllipse(c, 8, 8, 7, 7, static_cast<uint8_t>(Hue(0, 12)));
    double a = turn * M_PI / 4;
    Line(c, 8, 8, 8 + static_cast<int>(std::lround(6 * std::cos(a))), 8 + static_cast<int>(std::lround(6 * std::sin(a))), 15);
    return c;
}

CelDef Wheel(int frame) {
    CelDef c = Blank(24, 24, 0);
    FillEllipse(c, 12, 12, 11, 11, 4);
    FillEllipse(c, 12, 12, 9, 9, static_cast<uint8_t>(Hue(3, 10)));
    for (int s = 0; s < 4; ++s) {
        // The four lines are full diameters 45 degrees apart, so the pattern repeats after 45
        // degrees. A frame adds 45 / 4 = 11.25 degrees and eight frames make 90, which lets the
        // last frame run on into the first without a jump. Frame 1 with s = 0 goes from (3, 10) to
        // (21, 14).
        double a = (frame * 45.0 / 4 + s * 45.0) * M_PI / 180;
        Line(c, 12 - static_cast<int>(std::lround(9 * std::cos(a))), 12 - static_cast<int>(std::lround(9 * std::sin(a))),
             12 + static_cast<int>(std::lround(9 * std::cos(a))), 12 + static_cast<int>(std::lround(9 * std::sin(a))), 2);
    }
    // The arrow that shows where it runs: frame 0 left, frame 4 right (mirrored).
    FillBox(c, 10, 10, 14, 14, 15);
    return c;
}

// An item's picture is a disc with its number on it. The number is also its frame in sequence 27
// and its place in the name list 19142, so the three have to be kept in step.
CelDef Item(const Glyphs& small, int i) {
    CelDef c = Blank(26, 26, 0);
    FillEllipse(c, 13, 13, 11, 11, static_cast<uint8_t>(Hue(i + 2, 11)));
    Label(c, small, std::to_string(i), 13, 13, 15);
    return c;
}

SpriteSetDef HallSet(const Glyphs& small, const Glyphs& large) {
    // The set has sequences 0 to 40. The code below gives each of them at least one frame, a blank
    // 1 x 1 cel where there is no picture to draw; the number passed to frame or FrameAt picks the
    // sequence, and the order of calls is the order of its frames.
    SetBuilder b(41);
    for (int v = 1; v <= 4; ++v) b.frame(v - 1, HallView(small, large, v));
    // Lamps: out (4) and glowing (5).
    CelDef out = Blank(16, 14, 0);
    FillBox(out, 5, 0, 11, 4, 8);
    FillEllipse(out, 8, 8, 6, 5, 6);
    b.frame(4, out);
    for (int f = 0; f < 3; ++f) {
        CelDef on = Blank(16, 14, 0);
        FillBox(on, 5, 0, 11, 4, 8);
        FillEllipse(on, 8, 8, 6, 5, static_cast<uint8_t>(Hue(2, 13 + f)));
        b.frame(5, on);
    }
    // Switches: off (lever down) and on (lever up).
    for (int f = 0; f < 2; ++f) {
        CelDef s = Blank(14, 28, 0);
        FillBox(s, 0, 0, 14, 28, 6);
        Frame3D(s, 0, 0, 14, 28, 12, 3);
        FillBox(s, 5, f ? 3 : 15, 9, f ? 13 : 25, static_cast<uint8_t>(f ? Hue(3, 14) : Hue(0, 8)));
        b.frame(6, s);
    }
    // Gauges: a needle over eight places.
    for (int f = 0; f < 8; ++f) {
        CelDef g = Blank(28, 20, 0);
        FillBox(g, 0, 0, 28, 20, 13);
        Frame3D(g, 0, 0, 28, 20, 15, 4);
        // The needle sweeps from pi, pointing left, to 0, pointing right, in seven equal steps of
        // about 25.7 degrees. The sine is subtracted since y grows downwards: frame 0 ends at (3,
        // 18), frame 3 at (12, 7) and frame 7 at (25, 18).
        double a = M_PI - f * M_PI / 7;
        Line(g, 14, 18, 14 + static_cast<int>(std::lround(11 * std::cos(a))), 18 - static_cast<int>(std::lround(11 * std::sin(a))),
             static_cast<uint8_t>(Hue(0, 10)));
        b.frame(7, g);
    }
    // A beam: a shimmering column.
    for (int f = 0; f < 3; ++f) {
        // Columns 3 to 15 are painted but for one pixel in three, and the gaps move with f, so
        // three frames close their cycle. At x = 3, y = 0 the sum is 3 in frame 0, a gap, and 4 in
        // frame 1, painted in shade 12 + 1 = 13.
        CelDef beam = Blank(19, 119, 0);
        for (int y = 0; y < 119; ++y)
            for (int x = 3; x < 16; ++x)
                if ((x + y + f) % 3) beam.pixels[static_cast<size_t>(y) * 19 + x] = static_cast<uint8_t>(Hue(4, 12 + (y + f) % 4));
        b.frame(8, beam);
    }
    // Impulse sources: still (9) and pulsing (10).
    for (int f = 0; f < 4; ++f) {
        CelDef m = Blank(24, 26, 0);
        FillBox(m, 2, 6, 22, 26, 7);
        Frame3D(m, 2, 6, 22, 26, 12, 3);
        if (f > 0) FillEllipse(m, 12, 6, 2 + 2 * f, 2 + f, static_cast<uint8_t>(Hue(6, 15 - f)));
        b.frame(f == 0 ? 9 : 10, m);
    }
    // Part A: the ball, still (11) and rolling (12).
    b.frame(11, Ball(0), 8, 16);
    // The hot spot (8, 16) is the middle of the ball's lower edge, so the ball is placed by the
    // point where it touches the floor. The float, the bucket, the wheel, the standing cart and
    // the items below follow the same rule.
    for (int f = 0; f < 4; ++f) b.frame(12, Ball(f), 8, 16);
    // The rope's coil at its hook.
    CelDef coil = Blank(12, 12, 0);
    FillEllipse(coil, 6, 6, 5, 5, static_cast<uint8_t>(Hue(1, 9)));
    FillEllipse(coil, 6, 6, 2, 2, 0);
    b.frame(13, coil);
    // Part B: the float, and the float docked (15).
    for (int f = 0; f < 2; ++f) {
        CelDef fl = Blank(20, 16, 0);
        FillEllipse(fl, 10, 8, 9, 7, static_cast<uint8_t>(f ? Hue(3, 14) : Hue(5, 11)));
        FillBox(fl, 8, 0, 12, 4, 2);
        b.frame(14 + f, fl, 10, 16);
    }
    // Part C: the float's dock.
    CelDef dock = Blank(24, 24, 0);
    FillBox(dock, 2, 2, 22, 22, static_cast<uint8_t>(Hue(7, 10)));
    Frame3D(dock, 2, 2, 22, 22, 15, 3);
    Label(dock, small, "C", 12, 12, 15);
    b.frame(16, dock);
    // The bucket (17), and the bucket as the pointer (18).
    CelDef bucket = Blank(20, 18, 0);
    FillBox(bucket, 3, 6, 17, 18, static_cast<uint8_t>(Hue(1, 10)));
    Line(bucket, 3, 6, 10, 0, 2);
    Line(bucket, 10, 0, 16, 6, 2);
    b.frame(17, bucket, 10, 18);
    b.frame(18, bucket);
    // The wheel turning through its eight frames.
    for (int f = 0; f < 8; ++f) b.frame(19, Wheel(f), 12, 24);
    // Selectors A and B: a lit knob in one of four slots.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k) {
            CelDef knob = Blank(12, 12, 0);
            FillBox(knob, 1, 1, 11, 11, static_cast<uint8_t>(Hue(s ? 5 : 2, 14)));
            Label(knob, small, std::to_string(k), 6, 6, 2);
            // The knob is moved within the frame by one slot pitch, so the sprite can stay at the
            // place of slot 0 while frame k shows the knob in slot k: knob 3 is drawn 42 pixels to
            // the right.
            FrameAt(b, 20 + s, knob, 14 * k, 0);
        }
    // A hidden part: a glinting spark plug.
    CelDef plug = Blank(14, 14, 0);
    FillBox(plug, 4, 0, 10, 14, static_cast<uint8_t>(Hue(2, 15)));
    FillBox(plug, 2, 5, 12, 8, 15);
    b.frame(22, plug);
    // The pick-up part: a crate.
    CelDef crate = Blank(20, 20, 0);
    FillBox(crate, 0, 0, 20, 20, 72);
    Frame3D(crate, 0, 0, 20, 20, 79, 2);
    Line(crate, 0, 0, 19, 19, 76);
    b.frame(23, crate);
    // The exit cart: standing, leaving to the right, and a short jolt.
    auto cart = [] {
        CelDef v = Blank(40, 26, 0);
        FillBox(v, 2, 6, 38, 20, static_cast<uint8_t>(Hue(0, 9)));
        Frame3D(v, 2, 6, 38, 20, 15, 3);
        FillEllipse(v, 10, 21, 4, 4, 2);
        FillEllipse(v, 30, 21, 4, 4, 2);
        return v;
    };
    b.frame(24, cart(), 20, 26);
    // Moving the cel by (-20, -26) matches the hot spot (20, 26) of the standing cart, so the
    // drive starts without a jump. Each frame goes 16 pixels further, and the sixth shows the cart
    // 80 pixels to the right.
    for (int f = 0; f < 6; ++f) FrameAt(b, 25, cart(), -20 + 16 * f, -26);
    for (int f = 0; f < 3; ++f) FrameAt(b, 26, cart(), -20 + (f == 1 ? 2 : 0), -26 - (f == 1 ? 2 : 0));
    // The items: 0 ... 10; 7 and 8 are the two ends of 6.
    for (int i = 0; i <= 10; ++i) b.frame(27, Item(small, i), 13, 26);
    for (int s = 28; s <= 39; ++s) b.frame(s, Blank(1, 1, 0));
    // The pointers of the hall's tools: frame 9 is the rope's end.
    for (int f = 0; f < 9; ++f) b.frame(40, Blank(1, 1, 0));
    CelDef end = Blank(12, 12, 0);
    FillEllipse(end, 6, 6, 5, 5, static_cast<uint8_t>(Hue(1, 9)));
    FillBox(end, 5, 0, 7, 6, 2);
    // The nine blank frames before it are what makes this frame 9; it has to stay the tenth one
    // added to sequence 40.
    b.frame(40, end);
    return b.def;
}

using Texts = std::vector<std::pair<uint16_t, std::vector<ItemDef>>>;

void HallTexts(Texts& t) {
    auto list = [&](uint16_t id, std::vector<std::string> lines) {
        std::vector<ItemDef> items;
        for (std::string& s : lines) items.push_back({kText, 0, std::move(s)});
        t.push_back({id, items});
    };
    // The view texts: the introduction, the four views and the spots.
    list(19100, {"Welcome to the Machine Hall! Four halls lie side by side; walk through the doors at the edges.",
                 "In every hall one machine waits to be set going. Lamps light the machines; switches power the lamps."});
    list(19101, {"The Rope Hall: a rope hangs from the hook. The impulse machine pushes parts to the right while its lamp is lit."});
    list(19102, {"The Float Hall: the float's dock waits on the right."});
    list(19103, {"The Light Hall: two lamps, two switches and two beams."});
    list(19104, {"The Wheel Hall: the wheel, the bucket, the float, the ball and the cart that takes you out."});
    list(19105, {"A rope tied to the ball swings it up when the ball is pushed."});
    list(19106, {"The crate holds a float. The dock works once the magnet is in it."});
    list(19107, {"Something glints in the beams. Light both lamps and look closely."});
    t.push_back({19111, Text("This gauge shows the push of the impulse machines here. Each lit machine adds or takes away.")});
    t.push_back({19112, Text("The gauge shows how hard the impulse machines push in this hall.")});
    t.push_back({19113, Text("Click the top of a switch to power its lamp, the bottom to switch it off.")});
    // This id falls into the range of the remarks below, 19117 to 19140. The loop there passes it
    // by, so the id is added once.
    t.push_back({19138, Text("The Wheel Hall. Click a knob of selector B to turn the wheel, of selector A to run it.")});
    t.push_back({19114, Text("The cart starts as soon as its power is on! Switch the power off quickly if you want to stay.")});
    t.push_back({19115, Text("The cart rolls out of the Machine Hall. Goodbye!")});
    t.push_back({19116, Text("The cart stops with a jolt. Its power line is free now: the impulse machine of this hall can work.")});
    // The place in this table sets the id: entry i becomes 19117 + i. An entry without a remark
    // stays as an empty string, since taking it out would shift the ids of the later ones.
    static const char* remarks[24] = {
        "The ball starts to roll!",                          // 19117
        "The ball rolls into the Rope Hall.",                // 19118
        "You tie the rope to the ball.",                     // 19119
        "Look how high the ball swings! Shall it go on?",   // 19120
        "The ball swings on the rope.",                      // 19121
        "You found a float in the crate.",                   // 19122
        "The float rises!",                                  // 19123
        "The float drifts along.",                           // 19124
        "The float drifts into the Light Hall.",             // 19125
        "The float drifts into the Float Hall.",             // 19126
        "The float turns back.",                             // 19127
        "The float docks! Shall it stay?",                   // 19128
        "The float is docked.",                              // 19129
        "The bucket came down. It needs a beam to lift it.", // 19130
        "The bucket stands on the floor again.",             // 19131
        "You take the bucket.",                              // 19132
        "The bucket hangs on the rail.",                     // 19133
        "The beam lifts the bucket!",                        // 19134
        "The bucket floats up to the top.",                  // 19135
        "The bucket came down although the beam is on. Hang it where it runs through the beam.",  // 19136
        "The bucket floats while both lamps of the Light Hall burn.",                             // 19137
        "",                                                  // 19138 (the first visit of view 4, above)
        "",                                                  // 19139
        "The wheel runs into its dock!",                     // 19140
    };
    for (int i = 0; i < 24; ++i) {
        auto id = static_cast<uint16_t>(19117 + i);
        // Remark 19139 gets no archive entry at all, unlike the empty hints further down. The test
        // on the id keeps 19138 from being added twice even if a string is filled in at its place.
        if (id == 19138 || !*remarks[i]) continue;
        t.push_back({id, id == 19120 || id == 19128 ? Ask(remarks[i], {{"Yes", 1}, {"No", 0}}) : Text(remarks[i])});
    }
    t.push_back({19141, Text("All four machines run together! You have finished the Machine Hall.")});
    static const char* names[11] = {"Hall pass", "Notebook", "Pencil", "Map of the hall", "Cart ticket", "Steel ball",
                                    "Float on a cord", "Cord end", "Float", "(nothing)", "Magnet"};
    std::vector<ItemDef> items;
    for (const char* n : names) items.push_back({kText, 0, n});
    t.push_back({19142, items});
    t.push_back({19143, Text("Hello! I know these machines. Click my head whenever you want a hint.")});
    // The companion's hints, nine a view: the view's hint, seven general
    // hints, and the text for a view whose task is done.
    static const char* hints[4][9] = {
        {"The Rope Hall's task: the ball must swing on the rope, pushed by the impulse machine.",
         "Switch the Rope Hall's lamp off first, so its impulse machine rests.",
         "Put the steel ball on the floor of the Wheel Hall; with the Wheel Hall's machine working it rolls here.",
         "Click the coil on the hook to take the rope's end, then click the ball to tie it.",
         "Then switch this hall's lamp on again: the machine pushes the ball and the rope swings it up.",
         "The Wheel Hall's impulse machine only works once the cart has freed its power line.",
         "The gauges tell how hard the machines push in each hall.",
         "", "The ball swings on the rope. Well done!"},
        {"The Float Hall's task: the float must reach its dock.",
         "Click the crate to find a float, or double-click the float on a cord in your bag.",
         "Put the magnet into the dock: it shows in the light of the Light Hall's left lamp.",
         "Drop the float on the float stand of the Wheel Hall; it rises and drifts with the impulses.",
         "The Wheel Hall's impulse machine pushes the float towards this hall.",
         "", "", "", "The float is in its dock. Well done!"},
        {"The Light Hall's task: the bucket of the Wheel Hall must float while both lamps here burn.",
         "Switch both lamps on with the tops of the switches.",
         "In the light, two spark plugs glint under the beams: click them to free the power lines.",
         "Hang the bucket on the Wheel Hall's rail where it passes the beam.",
         "The Wheel Hall's right lamp powers the beam that lifts the bucket.",
         "", "", "", "The bucket floats. Well done!"},
        {"The Wheel Hall's task: the wheel must run right into its dock.",
         "Selector B turns the wheel: knob 2 turns it halfway round, so it faces right.",
         "Selector A runs the wheel: the higher the knob, the faster.",
         "Give the cart your ticket and climb in; then switch its power off quickly to free the power line.",
         "The switch by the selectors powers the cart and this hall's left lamp.",
         "", "", "", "The wheel runs in its dock. Well done!"},
    };
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 9; ++k) {
            // Nine ids a view: the second view starts at 19144 + 9 = 19153, and the last text is
            // 19144 + 27 + 8 = 19179. The rows need their empty strings as fillers for the text of
            // a finished view to stay at k = 8.
            auto id = static_cast<uint16_t>(19144 + 9 * v + k);
            // An empty hint still gets its id, with a list of no items, so the 36 ids run on
            // without a gap.
            t.push_back({id, *hints[v][k] ? Text(hints[v][k]) : std::vector<ItemDef>{}});
        }
}

}  // namespace

void AddExhibitFourData(vestro::ArchiveWriter& archive, const Glyphs& small, const Glyphs& large) {
    vestro::AddSpriteSet(archive, 19000, HallSet(small, large), true);
    Texts texts;
    HallTexts(texts);
    for (const auto& [id, items] : texts) archive.add(id, vestro::BuildItemList(items), true);
}

}  // namespace demo
