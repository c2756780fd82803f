/*
 * Draws the pictures and cel sets of the crossover, the hi-score list, the status bar, the puzzle
 * chambers and the intro, and makes their short tones, adding everything to a library writer the
 * caller owns. Each picture starts as a blank of one colour and is painted over in order, so later
 * shapes cover earlier ones. Still pictures go in directly as 'CBMP'; animated figures pass with
 * their sequences through addSet, which stores three resources under one id. The sentence lists
 * are also the text painted into the intro's cels, so their order fixes the cel and sequence
 * numbers.
 */
#include "math/data/scenedata.h"

#include <algorithm>
#include <cmath>

#include "math/data/calcdata.h"
#include "math/data/frimbledata.h"

namespace frimbledata {

using tavikres::Pixels;

namespace {

// The parameter is an array of exactly five characters, four letters and the terminator, so a tag
// of another length does not compile.
trail::ResTag tag(const char (&t)[5]) { return trail::makeTag(t); }

// A sequence of a cel set: its frames, the delay of frames without their
// own, and the sequence after it (itself: a loop).
struct Seq {
    // A frame is {cel, dx, dy, sound, own delay}; an own delay of 0 leaves the sequence's delay in
    // force.
    std::vector<qbl::Frame> frames;
    int16_t delay = 6;
    // addSet replaces -2 by the sequence's own index and stores other values as they are.
    int16_t next = -2;  // -2: loops on itself
};

// Adds 'RLES', 'ACEL' and 'ASEQ' of a cel set; every cel's hot spot is `hot`
// (-1: the cel's middle).
void addSet(tavikres::LibraryWriter& w, int id, const std::vector<Pixels>& cels, const std::vector<Seq>& seqs,
            int hotX = -1, int hotY = -1) {
    std::vector<std::array<int16_t, 2>> spots;
    // The middle is worked out per cel and per axis, so cels of different sizes in one set each
    // keep their own centre: a 60 x 76 cel gets (30, 38).
    for (const Pixels& c : cels)
        spots.push_back({static_cast<int16_t>(hotX < 0 ? c.width / 2 : hotX),
                         static_cast<int16_t>(hotY < 0 ? c.height / 2 : hotY)});
    std::vector<qbl::Sequence> sequences;
    std::vector<qbl::Frame> frames;
    for (size_t n = 0; n < seqs.size(); ++n) {
        const Seq& s = seqs[n];
        // All frames of the set share one list, and a sequence holds its first index and its
        // count. The sequence must therefore be pushed before its frames are appended. For
        // walking(), sequence 0 is start 0, count 1; sequence 1 is start 1, count 2; sequence 2
        // starts at 3.
        sequences.push_back({static_cast<int16_t>(frames.size()),
                             static_cast<int16_t>(s.next == -2 ? static_cast<int>(n) : s.next), s.delay,
                             static_cast<int16_t>(s.frames.size())});
        frames.insert(frames.end(), s.frames.begin(), s.frames.end());
    }
    const auto u = static_cast<uint16_t>(id);
    w.add(tag("RLES"), u, qbl::makeRles(cels));
    w.add(tag("ACEL"), u, qbl::makeAcel(spots));
    w.add(tag("ASEQ"), u, qbl::makeAseq(sequences, frames));
}

// One still look per sequence.
std::vector<Seq> stills(size_t n) {
    std::vector<Seq> s(n);
    // Sequence i shows cel i without moving and, with next left at -2, repeats itself. The count
    // must not exceed the number of cels in the set.
    for (size_t i = 0; i < n; ++i) s[i].frames = {{static_cast<int16_t>(i), 0, 0, 0, 0}};
    return s;
}

// Sequences 0..5 of a walker with cels 0 (standing), 1 and 2 (steps):
// standing, then up, up-right, right, down-right and down by `step` pixels.
std::vector<Seq> walking(int step) {
    std::vector<Seq> s(6);
    s[0].frames = {{0, 0, 0, 0, 0}};
    s[0].delay = 10;
    // A diagonal moves three quarters of the step on both axes, so that its speed stays close to a
    // straight walk: a step of 4 gives (3, 3), about 4.2 pixels.
    const int d = step * 3 / 4;
    const int moves[5][2] = {{0, -step}, {d, -d}, {step, 0}, {d, d}, {0, step}};
    for (int h = 1; h <= 5; ++h) {
        const auto dx = static_cast<int16_t>(moves[h - 1][0]), dy = static_cast<int16_t>(moves[h - 1][1]);
        // Both frames carry the move, so one round of the two step cels covers twice the step, 8
        // pixels for a step of 4. The sequence then loops in the same direction.
        s[static_cast<size_t>(h)].frames = {{1, dx, dy, 0, 0}, {2, dx, dy, 0, 0}};
        s[static_cast<size_t>(h)].delay = 3;
    }
    return s;
}

// A round creature: body, eyes and feet that swap between steps.
std::vector<Pixels> creature(int w, int h, uint8_t body, uint8_t belly) {
    std::vector<Pixels> cels;
    for (int pose = 0; pose < 3; ++pose) {
        Pixels c = blank(w, h, 0);
        // The bottom six rows are kept for the feet. A 34 x 40 creature gets min(34, 34) / 2 - 1 =
        // 16, so its body fills rows 1 to 33 and the feet stand on rows 34 to 39.
        const int r = std::min(w, h - 6) / 2 - 1;
        disc(c, w / 2, r + 1, r, body);
        disc(c, w / 2, r + 1 + r / 3, r / 2, belly);
        disc(c, w / 2 - r / 3, r / 2 + 1, std::max(2, r / 5), colour(5, 5, 5));
        disc(c, w / 2 + r / 3, r / 2 + 1, std::max(2, r / 5), colour(5, 5, 5));
        // The pupils sit one pixel right of the eyes' centres, which makes the creature look the
        // way it walks. The max() calls keep eyes and pupils visible on small bodies.
        disc(c, w / 2 - r / 3 + 1, r / 2 + 1, std::max(1, r / 10), colour(0, 0, 0));
        disc(c, w / 2 + r / 3 + 1, r / 2 + 1, std::max(1, r / 10), colour(0, 0, 0));
        // Pose 0 has both feet down, pose 1 lifts the left and pose 2 the right by three pixels.
        // This is the cel order walking() counts on.
        const int lift = pose == 1 ? 3 : 0, lift2 = pose == 2 ? 3 : 0;
        fill(c, w / 2 - r / 2 - 2, h - 6 - lift, 6, 6 - (pose == 1 ? 0 : 0), colour(1, 1, 1));
        fill(c, w / 2 + r / 2 - 4, h - 6 - lift2, 6, 6, colour(1, 1, 1));
        cels.push_back(c);
    }
    return cels;
}

// Text written into a picture from (x, y), broken into lines at spaces.
void write(Pixels& p, int x, int y, int width, const std::string& text, uint8_t ink) {
    const ttf::Glyphs& g = labelFace();
    auto widthOf = [&](const std::string& s) {
        int n = 0;
        // The width table starts at the space character, so text must not hold control characters;
        // reading the bytes as unsigned keeps the index from going negative for high ones.
        for (unsigned char c : s) n += g.widths[c - 32];
        return n;
    };
    // Starting with one empty line lets the loop use lines.back() from the first word on.
    std::vector<std::string> lines(1);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string tryLine = lines.back().empty() ? word : lines.back() + " " + word;
        // A word moves to a new line only if the current one already holds something. A single
        // word wider than the limit thus gets a line to itself, without an empty line before it,
        // and is not split.
        if (!lines.back().empty() && widthOf(tryLine) > width) lines.push_back(word);
        else lines.back() = tryLine;
        at = end + 1;
    }
    for (const std::string& line : lines) {
        // The line is drawn on a strip of colour 0 and only its other pixels are copied, so the
        // picture's ground shows between the letters. An ink of 0 would leave nothing visible.
        Pixels strip = blank(widthOf(line), g.height, 0);
        label(strip, line, ink);
        for (int j = 0; j < strip.height; ++j)
            for (int i = 0; i < strip.width; ++i) {
                const uint8_t v = strip.data[static_cast<size_t>(j) * strip.width + i];
                // Only the right and bottom edges are clipped: text too long for the picture is
                // cut off, but x and y must not be negative.
                if (v && x + i < p.width && y + j < p.height) p.data[static_cast<size_t>(y + j) * p.width + x + i] = v;
            }
        y += g.height + 1;
    }
}

void star(Pixels& p, int cx, int cy, int r, uint8_t c) {
    // The arms are clipped along their length only, so the centre itself must lie inside the
    // picture.
    for (int k = -r; k <= r; ++k) {
        if (cx + k >= 0 && cx + k < p.width) p.data[static_cast<size_t>(cy) * p.width + cx + k] = c;
        if (cy + k >= 0 && cy + k < p.height) p.data[static_cast<size_t>(cy + k) * p.width + cx] = c;
    }
    disc(p, cx, cy, std::max(0, r / 3), c);
}

// ---- the crossover ----

void addCrossover(tavikres::LibraryWriter& w) {
    for (int level = 1; level <= 8; ++level)
        addSet(w, 7000 + level, creature(34, 40, colour(level % 6, (level * 2) % 6, 5 - level % 5), colour(5, 5, 3)),
               walking(4));
    // Nine sets, 7010 to 7018, grow from 24 x 30 to 40 x 46 pixels, and their steps cycle through
    // 3, 4 and 5 pixels.
    for (int k = 0; k <= 8; ++k)
        addSet(w, 7010 + k, creature(24 + k * 2, 30 + k * 2, colour(5 - k % 4, k % 5, (k * 3) % 6), colour(4, 4, 4)),
               walking(3 + k % 3));
    // The falling figure: a parachute over a small creature.
    std::vector<Pixels> cels;
    for (int pose = 0; pose < 3; ++pose) {
        Pixels c = blank(60, 76, 0);
        disc(c, 30, 22, 26, colour(5, 1, 1));
        // Wiping the rows from 22 down turns the disc into a dome. It has to come before the cords
        // and the creature, which are drawn in the wiped area.
        fill(c, 0, 22, 60, 28, 0);
        for (int k = 0; k < 4; ++k) fill(c, 6 + k * 15, 14, 8, 8, colour(5, 5, 5));
        // The cords close in by one column every two rows, from columns 6 and 54 at row 22 to 20
        // and 40 at row 51, where the creature's round body begins. The factor 60 is the cel's
        // width.
        for (int j = 22; j < 52; ++j) {
            c.data[static_cast<size_t>(j) * 60 + 6 + (j - 22) / 2] = colour(1, 1, 1);
            c.data[static_cast<size_t>(j) * 60 + 54 - (j - 22) / 2] = colour(1, 1, 1);
        }
        disc(c, 30, 62, 12, colour(2, 4, 1));
        disc(c, 26 + pose, 59, 2, colour(5, 5, 5));
        disc(c, 34 + pose, 59, 2, colour(5, 5, 5));
        cels.push_back(c);
    }
    addSet(w, 7050, cels, walking(4));
}

// ---- the hi-score list ----

Pixels hiScorePicture() {
    Pixels p = blank(512, 364, colour(0, 0, 1));
    for (int band = 0; band < 8; ++band) fill(p, 0, 200 + band * 21, 512, 21, colour(0, band / 4, 1 + band / 3));
    disc(p, 470, 330, 80, colour(1, 2, 1));
    disc(p, 40, 350, 70, colour(1, 2, 1));
    // A scroll for the names, the title in the sky above it.
    fill(p, 104, 92, 304, 210, colour(5, 5, 4));
    fill(p, 98, 88, 316, 6, colour(4, 3, 2));
    fill(p, 98, 298, 316, 6, colour(4, 3, 2));
    // The title's strip has the sky's colour, so no edge shows once it is copied in. Column 106
    // centres it: (512 - 300) / 2.
    Pixels title = blank(300, 30, colour(0, 0, 1));
    label(title, "Bone-A-Fide Heroes", colour(5, 5, 2));
    for (int j = 0; j < 30; ++j)
        std::copy_n(&title.data[static_cast<size_t>(j) * 300], 300, &p.data[static_cast<size_t>(14 + j) * 512 + 106]);
    return p;
}

void addHiScores(tavikres::LibraryWriter& w) {
    w.add(tag("CBMP"), 6500, tavikres::makeCbmp({hiScorePicture()}));
    std::vector<Pixels> twinkle;
    // The arms are r + 1 long, at most 6, which just reaches the edge of a 13 x 13 cel from its
    // centre at (6, 6).
    for (int r : {1, 3, 5, 3}) {
        Pixels c = blank(13, 13, 0);
        star(c, 6, 6, r + 1, colour(5, 5, 3 + r / 3));
        twinkle.push_back(c);
    }
    Seq loop;
    // The star grows and shrinks at the sequence's delay of 8, then rests on its smallest look for
    // 30 before the loop starts again.
    loop.frames = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 30}};
    loop.delay = 8;
    addSet(w, 6501, twinkle, {loop});
    // The holidays' figures: hearts, a flag, a pumpkin.
    for (int holiday = 1; holiday <= 3; ++holiday) {
        Pixels c = blank(60, 36, 0);
        if (holiday == 1) {
            for (int k = 0; k < 2; ++k) {
                disc(c, 14 + k * 30, 14, 8, colour(5, 0, 1));
                disc(c, 26 + k * 30, 14, 8, colour(5, 0, 1));
                for (int j = 0; j < 14; ++j) fill(c, 8 + k * 30 + j, 18 + j, 24 - 2 * j, 1, colour(5, 0, 1));
            }
        } else if (holiday == 2) {
            fill(c, 4, 0, 3, 40, colour(3, 3, 3));
            for (int s = 0; s < 7; ++s) fill(c, 8, 2 + s * 4, 50, 4, s % 2 ? colour(5, 5, 5) : colour(5, 0, 0));
            // Painted after the stripes, because it covers the upper four of them on the left: 16
            // rows from row 2.
            fill(c, 8, 2, 22, 16, colour(0, 0, 4));
        } else {
            disc(c, 30, 20, 15, colour(5, 2, 0));
            fill(c, 28, 0, 4, 6, colour(1, 3, 0));
            disc(c, 24, 16, 3, colour(0, 0, 0));
            disc(c, 36, 16, 3, colour(0, 0, 0));
            fill(c, 22, 26, 16, 3, colour(0, 0, 0));
        }
        addSet(w, 6600 + holiday, {c}, stills(1), 0, 0);
    }
}

// ---- the status bar ----

void addStatusBar(tavikres::LibraryWriter& w) {
    Pixels bar = blank(399, 47, colour(2, 2, 3));
    fill(bar, 0, 0, 399, 2, colour(4, 4, 5));
    fill(bar, 0, 45, 399, 2, colour(1, 1, 1));
    fill(bar, 16, 0, 146, 34, colour(1, 1, 2));   // the cells' tray
    fill(bar, 279, 8, 62, 32, colour(1, 1, 2));   // the level markers' tray
    fill(bar, 182, 8, 84, 34, colour(1, 1, 2));   // the score's frame
    Pixels name = blank(100, 12, colour(2, 2, 3));
    label(name, "LIVES", colour(4, 4, 5));
    for (int j = 0; j < 12; ++j) std::copy_n(&name.data[static_cast<size_t>(j) * 100], 100, &bar.data[static_cast<size_t>(34 + j) * 399 + 40]);
    // The clock button, up, at (236, 9).
    fill(bar, 236, 9, 27, 12, colour(4, 4, 4));
    fill(bar, 236, 9, 27, 1, colour(5, 5, 5));
    fill(bar, 236, 20, 27, 1, colour(1, 1, 1));
    fill(bar, 246, 13, 7, 4, colour(0, 0, 3));
    w.add(tag("CBMP"), 6000, tavikres::makeCbmp({bar}));
    // Cells: charging, full, a charge stroke, empty.
    Pixels charging = blank(27, 31, colour(0, 0, 1));
    frame(charging, colour(3, 5, 3), colour(1, 3, 1));
    Pixels full = blank(27, 31, colour(1, 5, 1));
    frame(full, colour(4, 5, 4), colour(0, 2, 0));
    disc(full, 13, 15, 5, colour(5, 5, 3));
    Pixels stroke = blank(10, 1, colour(3, 5, 0));
    Pixels empty = blank(27, 31, colour(1, 1, 1));
    frame(empty, colour(2, 2, 2), colour(0, 0, 0));
    w.add(tag("CBMP"), 6001, tavikres::makeCbmp({charging, full, stroke, empty}));
    std::vector<Pixels> markers;
    // Marker 0 is plain grey without the highlight; 1 to 8 each have a colour of their own. The
    // cel number is the marker's number.
    for (int n = 0; n <= 8; ++n) {
        Pixels m = blank(6, 20, n ? colour(5, (n * 2) % 6, n % 3) : colour(2, 2, 2));
        if (n) fill(m, 1, 1, 4, 3, colour(5, 5, 5));
        markers.push_back(m);
    }
    w.add(tag("CBMP"), 6002, tavikres::makeCbmp(markers));
    std::vector<Pixels> spinner;
    for (int f = 0; f < 5; ++f) {
        Pixels s = blank(20, 10, colour(1, 1, 2));
        // The ball's centre goes through columns 3, 6, 9, 14 and 17; the last two frames are
        // pushed on by 2.
        disc(s, 3 + f * 3 + (f > 2 ? 2 : 0), 5, 3, colour(5, 4, 0));
        spinner.push_back(s);
    }
    w.add(tag("CBMP"), 6003, tavikres::makeCbmp(spinner));
    // The raised look repeats the button painted into the bar: same size and colours, and its face
    // at (10, 4) falls on (246, 13) there. Change both together, or the button will seem to jump.
    // The pressed look swaps the edges and moves the face by one pixel.
    Pixels up = blank(27, 12, colour(4, 4, 4)), down = blank(27, 12, colour(2, 2, 2));
    frame(up, colour(5, 5, 5), colour(1, 1, 1));
    frame(down, colour(1, 1, 1), colour(5, 5, 5));
    fill(up, 10, 4, 7, 4, colour(0, 0, 3));
    fill(down, 11, 5, 7, 4, colour(0, 0, 3));
    Pixels text = blank(77, 16, colour(5, 5, 4));
    w.add(tag("CBMP"), 6004, tavikres::makeCbmp({up, down, text}));
}

// ---- the puzzle chambers ----

void addChambers(tavikres::LibraryWriter& w) {
    for (int map = 1000; map <= 5000; map += 1000) {
        const bool light = map == 2000 || map == 3000;
        const int k = map / 1000;
        Pixels room = blank(392, 310, light ? colour(5, 4, 3) : colour(0, 1, k % 3 + 1));
        for (int j = 0; j < 310; j += 24) fill(room, 0, j, 392, 1, light ? colour(4, 3, 2) : colour(1, 2, 3));
        fill(room, 0, 230, 392, 80, light ? colour(4, 3, 1) : colour(1, 1, 1));
        fill(room, 20, 20, 352, 4, light ? colour(3, 2, 1) : colour(2, 2, 4));
        // The cel order is the room, then EXIT raised, then EXIT pressed; the button's light and
        // dark edges change places when it is pressed.
        std::vector<Pixels> set{room};
        for (int pressed = 0; pressed < 2; ++pressed) {
            Pixels b = blank(70, 30, pressed ? colour(3, 0, 0) : colour(5, 1, 0));
            frame(b, pressed ? colour(1, 0, 0) : colour(5, 4, 3), pressed ? colour(5, 4, 3) : colour(1, 0, 0));
            label(b, "EXIT", colour(5, 5, 5), pressed);
            set.push_back(b);
        }
        w.add(tag("CBMP"), static_cast<uint16_t>(map + 500), tavikres::makeCbmp(set));
        // Stage pictures: a chest that gains a gem at every stage, a flash
        // between them, open at the end, then closing.
        for (int stage = 1; stage <= 9; ++stage) {
            // The ground is chosen by the same expression as the room's, so that the stage picture
            // blends into it; keep the two alike.
            Pixels c = blank(90, 64, light ? colour(5, 4, 3) : colour(0, 1, k % 3 + 1));
            const bool flash = stage % 2 == 0 && stage <= 6;
            // Stages 2, 4 and 6 are the flashes and already show the gem being won: stages 1 to 6
            // hold 0, 1, 1, 2, 2 and 3 gems, and 7 to 9 keep all three.
            const int gems = stage <= 6 ? (stage - 1) / 2 + (flash ? 1 : 0) : 3;
            fill(c, 5, 24, 80, 38, flash ? colour(5, 5, 2) : colour(3, 2, 0));
            // The lid sits on the chest at row 14 and is raised to row 4 in stages 7 and 8. Stage
            // 9 has it down again, painted darker further below.
            fill(c, 5, stage >= 7 && stage <= 8 ? 4 : 14, 80, 10, colour(4, 3, 0));
            frame(c, colour(5, 4, 1), colour(2, 1, 0));
            for (int g = 0; g < gems; ++g) disc(c, 22 + g * 23, 42, 7, colour(g == 0 ? 5 : 1, g == 1 ? 5 : 1, g == 2 ? 5 : 1));
            if (stage == 9) fill(c, 5, 14, 80, 10, colour(2, 1, 0));
            w.add(tag("CBMP"), static_cast<uint16_t>(map + 500 + stage), tavikres::makeCbmp({c}));
        }
    }
}

// ---- the intro ----

Pixels introPicture(bool narration) {
    Pixels p = blank(512, 364, narration ? colour(4, 3, 5) : colour(1, 3, 5));
    if (narration) {
        fill(p, 0, 280, 512, 84, colour(3, 2, 1));
        frame(p, colour(2, 1, 3), colour(1, 0, 2));
    } else {
        disc(p, 80, 50, 30, colour(5, 5, 2));
        // The hills' centres lie below the last row, so only their tops show, from rows 200 and
        // 240.
        disc(p, 150, 420, 220, colour(1, 4, 1));
        disc(p, 470, 420, 180, colour(0, 3, 1));
        fill(p, 330, 200, 120, 90, colour(4, 1, 1));  // a house
        fill(p, 370, 240, 30, 50, colour(2, 1, 0));
        // The roof is a stack of rows narrowing evenly about the house's middle, column 390: from
        // 140 pixels at row 200, ten wider than the wall on either side, to 4 at row 161.
        for (int j = 0; j < 40; ++j) fill(p, 330 - 10 + j * 7 / 4, 200 - j, 140 - j * 7 / 2, 1, colour(3, 0, 0));
    }
    return p;
}

// A cel with a sentence on a white card.
Pixels sentence(int width, int height, const std::string& text) {
    Pixels c = blank(width, height, colour(5, 5, 5));
    frame(c, colour(3, 3, 4), colour(1, 1, 2));
    // The text keeps six pixels from each side; lines beyond the card's height are cut off by
    // write().
    write(c, 6, 6, width - 12, text, colour(0, 0, 1));
    return c;
}

void addIntro(tavikres::LibraryWriter& w) {
    w.add(tag("CBMP"), 500, tavikres::makeCbmp({introPicture(false)}));
    w.add(tag("CBMP"), 510, tavikres::makeCbmp({introPicture(true)}));
    // 501: the newspaper, folded (0) and open with its headline (1).
    Pixels folded = blank(60, 40, colour(5, 5, 5)), open = blank(220, 150, colour(5, 5, 5));
    frame(folded, colour(3, 3, 3), colour(1, 1, 1));
    frame(open, colour(3, 3, 3), colour(1, 1, 1));
    write(open, 10, 8, 200, "FRIMBLES LOOSE IN TOWN!", colour(0, 0, 0));
    for (int j = 60; j < 140; j += 8) fill(open, 10, j, 200, 3, colour(3, 3, 3));
    addSet(w, 501, {folded, open}, stills(2));
    // 503: the chomple; 508: the frimble. Walkers with their extra looks.
    {
        std::vector<Pixels> cels = creature(44, 40, colour(4, 2, 5), colour(5, 4, 5));
        std::vector<Seq> seqs = walking(4);
        // walking() has filled 0 to 5, so this one becomes number 6. It swaps two cels on the spot
        // and loops, as next keeps its default.
        seqs.push_back({{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}, 8});  // 6: startled
        addSet(w, 503, cels, seqs);
    }
    {
        std::vector<Pixels> cels = creature(36, 40, colour(1, 4, 0), colour(4, 5, 2));
        std::vector<Seq> seqs = walking(4);
        // Even numbers alternate standing with cel 1, odd ones with cel 2, all without moving.
        for (int n = 6; n <= 10; ++n) seqs.push_back({{{0, 0, 0, 0, 0}, {static_cast<int16_t>(1 + n % 2), 0, 0, 0, 0}}, 5});
        addSet(w, 508, cels, seqs);
    }
    // 511: the narrator in eight poses.
    std::vector<Pixels> poses;
    for (int pose = 0; pose < 8; ++pose) {
        Pixels c = blank(70, 90, 0);
        disc(c, 35, 22, 18, colour(5, 4, 3));
        fill(c, 17, 40, 36, 44, colour(pose % 3 + 1, 1, 4));
        // As one arm goes down the other comes up by half as much: the left runs from row 40 to
        // 64, the right from 60 to 48. The arms repeat after five poses, but mouth and coat
        // differ.
        const int arm = 40 + (pose * 6) % 30;
        fill(c, 0, arm, 17, 6, colour(5, 4, 3));
        fill(c, 53, 80 - arm / 2, 17, 6, colour(5, 4, 3));
        disc(c, 29, 19, 3, colour(0, 0, 0));
        disc(c, 41, 19, 3, colour(0, 0, 0));
        fill(c, 28, 30, 14, pose % 2 ? 5 : 2, colour(3, 0, 0));
        poses.push_back(c);
    }
    // The hot spot is the middle of the lowest row, so the narrator is placed by where he stands.
    addSet(w, 511, poses, stills(8), 35, 89);
    // 512: the card behind the words; with them it ends left of the
    // calculator (x 399) from its place at x 225.
    Pixels card = blank(174, 190, colour(5, 5, 4));
    frame(card, colour(4, 3, 1), colour(2, 1, 0));
    // Sequence 0 is a tiny empty cel, a way to show no card; sequence 1 is the card.
    addSet(w, 512, {blank(4, 4, 0), card}, stills(2), 0, 0);
    std::vector<Pixels> words;
    // Sequence n shows sentence n. Inserting or removing one shifts the number of every sentence
    // after it, here and in set 518.
    for (const std::string& s : introSentences()) words.push_back(sentence(170, 186, s));
    addSet(w, 513, words, stills(words.size()), 0, 0);
    std::vector<Pixels> tutorial;
    for (const std::string& s : tutorialSentences()) tutorial.push_back(sentence(170, 150, s));
    addSet(w, 518, tutorial, stills(tutorial.size()), 0, 0);
    addSet(w, 515, button(80, 36, "Yes", colour(0, 3, 0)), stills(2), 0, 0);
    addSet(w, 516, button(80, 36, "No", colour(3, 0, 0)), stills(2), 0, 0);
    addSet(w, 517, button(100, 40, "Play!", colour(0, 1, 4)), stills(2), 0, 0);
    // 540: a pointing hand: none, towards the T key, towards the E key.
    std::vector<Pixels> hands;
    for (int look = 0; look < 3; ++look) {
        Pixels c = blank(90, 30, 0);
        // Look 0 stays empty, so the hand can be hidden by choosing sequence 0.
        if (look) {
            fill(c, 0, 10, 70, 10, colour(5, 4, 3));
            for (int j = 0; j < 15; ++j) fill(c, 70 + j * 4 / 3, j, 1, 30 - 2 * j, colour(5, 4, 3));
            label(c, look == 1 ? "T" : "E", colour(3, 0, 0));
        }
        hands.push_back(c);
    }
    addSet(w, 540, hands, stills(3), 0, 0);
}

}  // namespace

const std::vector<std::string>& introSentences() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The ten entries become sequences 0 to 9 of set 513.
    static const std::vector<std::string> s = {
        "The Frimbles have slipped out of Zoruviz's workshop and run off into the hills.",
        "Nobody can catch a Frimble. But a Frimble can be frimbulated!",
        "Frimbulating takes a Frimbulator and a good head for numbers.",
        "Zoruviz needs a brave dog with a Frimbulator to bring them home.",
        "That could be you! You will need to know how to work the Frimbulator.",
        "Would you like to learn how to use the Frimbulator?",
        "Good! The Frimbles are out there waiting for you.",
        "Count the Frimbles, make an equation worth that many and zap them!",
        "Find the puzzle chambers and the treasure of every level.",
        "Are you ready? Press Play to start a new game!",
    };
    return s;
}

const std::vector<std::string>& tutorialSentences() {
    // The fourteen entries become sequences 0 to 13 of set 518, on cards only 150 pixels high, so
    // new text must fit fewer lines than in the intro.
    static const std::vector<std::string> s = {
        "This is the Frimbulator. Press T to get it ready to frimbulate.",
        "Now type an equation, like 3+3, and press T to send it.",
        "3+3 makes 6. The Frimbles here want 10!",
        "Your turn: type an equation worth 10 and press T.",
        "A hit! Well frimbulated.",
        "Too bad. Try once more: an equation worth 10, then T.",
        "Keep practising. You will get it!",
        "When you are stuck, press P to call Zoruviz.",
        "Zoruviz can help with every kind of problem.",
        "This is your energy. Frimbulating uses it up.",
        "Press E to energize: answer problems to fill it again.",
        "Type the answer and press = to check it.",
        "Great! Each right answer gives you more energy.",
        "That is all you need. Good luck!",
    };
    return s;
}

// The five groups do not read each other's results; they only share the writer, and each uses its
// own ids.
void addSceneData(tavikres::LibraryWriter& w) {
    addCrossover(w);
    addHiScores(w);
    addStatusBar(w);
    addChambers(w);
    addIntro(w);
}

void addSceneSounds(tavikres::LibraryWriter& w) {
    const auto rsnd = tag("RSND");
    // A short tone each; the chamber's and the intro's longer ones.
    const int ids[][3] = {{500, 660, 300},  {501, 520, 300},  {1027, 780, 250}, {1028, 440, 400},
                          {1029, 330, 250}, {1081, 880, 300}, {1082, 220, 300}, {1083, 990, 500},
                          {1085, 600, 600}, {1086, 200, 300}, {1089, 700, 120}, {1090, 720, 120},
                          {1091, 740, 120}, {1092, 760, 120}, {1093, 780, 120}, {1094, 800, 120},
                          {1095, 820, 120}, {1096, 840, 120}, {1097, 860, 120}, {1098, 500, 120},
                          {1099, 1040, 300}, {1112, 640, 250}, {1113, 560, 250}};
    for (const auto& [id, hz, ms] : ids) w.add(rsnd, static_cast<uint16_t>(id), qbl::makeRsnd(tone(hz, 11025, ms)));
}

}  // namespace frimbledata
