#include "math/data/leveldata.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "math/data/frimbledata.h"
#include "tools/midi/smfwriter.h"

namespace frimbledata {

using tavikres::Pixels;

namespace {

uint16_t u(int v) { return static_cast<uint16_t>(v); }

// A picture being drawn: filled rectangles and discs, clipped.
struct Canvas {
    Pixels p;
    Canvas(int w, int h, uint8_t c) : p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, c)} {}
    void rect(int x, int y, int w, int h, uint8_t c) {
        for (int j = std::max(0, y); j < std::min(p.height, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(p.width, x + w); ++i) p.data[static_cast<size_t>(j) * p.width + i] = c;
    }
    void round(int cx, int cy, int r, uint8_t c) {
        for (int j = cy - r; j <= cy + r; ++j)
            for (int i = cx - r; i <= cx + r; ++i)
                if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) rect(i, j, 1, 1, c);
    }
};

// The map of each level's layout: the start's column, and whether it is the
// finale's map.
int baseColumn(int mapId) { return mapId == 5000 ? 468 : 8; }

// The rows of the start and of the chamber doors. On the finale's map they lie
// lower, so that the dog, lifted out of the third chamber, stands clear of
// the edge.
int startRow(int mapId) { return mapId == 5000 ? 11 : 9; }
int doorRow(int mapId) { return mapId == 5000 ? 7 : 5; }

int repeatColumn(int column) { return column >= 176 && column < 496 ? 16 + (column - 16) % 160 : column; }

uint8_t groundColour(int mapId) {
    switch (mapId) {
        case 1000: return colour(1, 3, 1);
        case 2000: return colour(4, 4, 2);
        case 3000: return colour(2, 2, 3);
        case 4000: return colour(3, 1, 3);
        default: return colour(3, 1, 1);
    }
}

// Dispenser kinds per map.
int dispenserKind(int mapId) {
    switch (mapId) {
        case 1000: return 15;
        case 2000: return 8;
        case 3000: return 7;
        case 4000: return 6;
        default: return 3;
    }
}

struct Seq {
    std::vector<int> cels;
    int next = 0;
    int delay = 6;
    int dx = 0, dy = 0;
    int sound = 0;
};

// A cel set from its cels, hot spots and sequences (each frame of a
// sequence moves by the sequence's step).
void addSet(tavikres::LibraryWriter& w, int id, const std::vector<Pixels>& cels,
            const std::vector<std::array<int16_t, 2>>& spots, const std::vector<Seq>& seqs) {
    std::vector<qbl::Sequence> sequences;
    std::vector<qbl::Frame> frames;
    for (const Seq& s : seqs) {
        sequences.push_back({static_cast<int16_t>(frames.size()), static_cast<int16_t>(s.next),
                             static_cast<int16_t>(s.delay), static_cast<int16_t>(s.cels.size())});
        for (size_t i = 0; i < s.cels.size(); ++i)
            frames.push_back({static_cast<int16_t>(s.cels[i]), static_cast<int16_t>(s.dx), static_cast<int16_t>(s.dy),
                              static_cast<int16_t>(i == 0 ? s.sound : 0), 0});
    }
    const auto tag = [](const char (&t)[5]) { return trail::makeTag(t); };
    w.add(tag("RLES"), u(id), qbl::makeRles(cels));
    w.add(tag("ACEL"), u(id), qbl::makeAcel(spots));
    w.add(tag("ASEQ"), u(id), qbl::makeAseq(sequences, frames));
}

// The dog: a brown dog facing right, with a look per kind of sequence.
void addDog(tavikres::LibraryWriter& w) {
    std::vector<Pixels> cels;
    const uint8_t fur = colour(4, 2, 1), dark = colour(2, 1, 0);
    for (int look = 0; look < 8; ++look) {
        Canvas c(32, 28, 0);
        const int lift = look == 1 ? 2 : 0;
        c.rect(4, 10 - lift, 20, 10, fur);                  // body
        c.round(25, 8 - lift, 6, fur);                      // head
        c.rect(22, 0 - lift, 4, 5, dark);                   // ear
        c.rect(28, 7 - lift, 2, 2, colour(0, 0, 0));        // eye
        c.rect(30, 10 - lift, 2, 2, colour(0, 0, 0));       // nose
        c.rect(1, 9 - lift, 4, 3, dark);                    // tail
        c.rect(6 + (look == 1 ? 2 : 0), 20, 3, 8, dark);    // legs
        c.rect(18 - (look == 1 ? 2 : 0), 20, 3, 8, dark);
        if (look >= 2) c.round(16, 4, 2 + look, colour(5, 5, look % 3 + 1));  // a reaction's sign
        cels.push_back(c.p);
    }
    std::vector<std::array<int16_t, 2>> spots(cels.size(), {16, 24});
    std::vector<Seq> seqs(37);
    seqs[0] = {{0}, 0, 20};
    static constexpr int kStep[6][2] = {{0, 0}, {0, -8}, {8, -6}, {8, 0}, {8, 6}, {0, 8}};
    for (int h = 1; h <= 5; ++h) seqs[static_cast<size_t>(h)] = {{0, 1}, h, 2, kStep[h][0], kStep[h][1]};
    for (int s = 6; s <= 36; ++s) seqs[static_cast<size_t>(s)] = {{2 + s % 6, 0, 2 + s % 6}, 0, 8};
    seqs[32] = {{1, 1, 1, 1}, 0, 6, 8, -4};  // the jump through a door
    seqs[34] = {{3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5}, 0, 15};  // the dance of the finale
    seqs[35] = {{6, 7, 6, 7}, 0, 12};
    addSet(w, 2, cels, spots, seqs);
}

// A creature: a round body with eyes in its kind's colour.
void addCreature(tavikres::LibraryWriter& w, int id) {
    const uint8_t body = colour(id % 3 + 2, (id * 2) % 5 + 1, id % 4 + 1);
    std::vector<Pixels> cels;
    for (int look = 0; look < 6; ++look) {
        Canvas c(24, 24, 0);
        const int r = look < 2 ? 10 : 10 - (look - 1) * 2;
        c.round(12, 13, r, body);
        if (r > 5) {
            c.rect(7, 9, 3, 3, colour(5, 5, 5));
            c.rect(14, 9, 3, 3, colour(5, 5, 5));
            c.rect(8 + look % 2, 10, 1, 1, colour(0, 0, 0));
            c.rect(15 + look % 2, 10, 1, 1, colour(0, 0, 0));
        }
        cels.push_back(c.p);
    }
    std::vector<std::array<int16_t, 2>> spots(cels.size(), {12, 20});
    std::vector<Seq> seqs(31);
    static constexpr int kStep[6][2] = {{0, 0}, {0, -4}, {4, -3}, {4, 0}, {4, 3}, {0, 4}};
    seqs[0] = {{0, 1}, 0, 12};
    // Slower than the dog: about 60 pixels a second.
    for (int h = 1; h <= 5; ++h) seqs[static_cast<size_t>(h)] = {{0, 1}, h, 4, kStep[h][0], kStep[h][1]};
    seqs[6] = {{2, 3, 4, 5}, -1, 5};
    seqs[7] = {{5, 4, 3, 2}, -1, 5};
    for (int s = 8; s < 30; ++s) seqs[static_cast<size_t>(s)] = {{0}, 0, 10};
    seqs[30] = {{1, 0, 1, 0}, 0, 6};
    addSet(w, id, cels, spots, seqs);
}

// A simple figure of one colour with two looks; sequences 0..n-1.
void addFigure(tavikres::LibraryWriter& w, int id, int width, int height, uint8_t c0, int sequences,
               std::array<int16_t, 2> spot) {
    std::vector<Pixels> cels;
    for (int look = 0; look < 2; ++look) {
        Canvas c(width, height, 0);
        c.rect(1, 1, width - 2, height - 2, c0);
        c.rect(2 + look * 2, 2, width / 3, height / 3, colour(5, 5, 5));
        cels.push_back(c.p);
    }
    std::vector<std::array<int16_t, 2>> spots(cels.size(), spot);
    std::vector<Seq> seqs;
    for (int s = 0; s < sequences; ++s) seqs.push_back({{s % 2, (s + 1) % 2}, 0, 10});
    addSet(w, id, cels, spots, seqs);
}

// The wanderer of level 4 walks like a creature; met by the dog it plays
// 6, 7 (its companion answers), 8 (again) and 9, after which it leaves.
void addWanderer(tavikres::LibraryWriter& w) {
    std::vector<Pixels> cels;
    for (int look = 0; look < 3; ++look) {
        Canvas c(24, 32, 0);
        c.rect(4, 8, 16, 22, colour(4, 0, 5));               // robe
        c.round(12, 7, 6, colour(5, 4, 3));                  // head
        c.rect(2 + look * 2, 0, 20 - look * 4, 3, colour(1, 0, 3));  // hat
        c.rect(9 + (look == 1 ? 2 : 0), 5, 2, 2, colour(0, 0, 0));
        if (look == 2) c.rect(0, 12, 24, 3, colour(5, 5, 1));  // arms up
        cels.push_back(c.p);
    }
    static constexpr int kStep[6][2] = {{0, 0}, {0, -4}, {4, -3}, {4, 0}, {4, 3}, {0, 4}};
    std::vector<Seq> seqs(10);
    seqs[0] = {{0}, 0, 20};
    for (int h = 1; h <= 5; ++h) seqs[static_cast<size_t>(h)] = {{0, 1}, h, 4, kStep[h][0], kStep[h][1]};
    seqs[6] = {{2, 0, 2, 0}, 7, 15};
    seqs[7] = {{1, 0, 1, 0}, 8, 15};
    seqs[8] = {{2, 1, 2, 1}, 9, 15};
    seqs[9] = {{0, 2, 0, 2}, 0, 15};
    addSet(w, 9, cels, std::vector<std::array<int16_t, 2>>(cels.size(), {12, 28}), seqs);
}

// The villain of level 8: a caped figure in a tall hat. Sequences 4, 10, 5
// and 6 are the finale's (6 with the balloon), 7, 8 and 9 take him away
// up, left or right.
void addVillain(tavikres::LibraryWriter& w) {
    std::vector<Pixels> cels;
    const uint8_t cape = colour(4, 0, 0), suit = colour(1, 0, 1), skin = colour(4, 5, 3);
    for (int look = 0; look < 4; ++look) {
        Canvas c(40, 48, 0);
        const int squeeze = look == 3 ? 8 : 0;
        c.rect(4 + squeeze, 18, 32 - 2 * squeeze, 30, cape);       // cape
        c.rect(12 + squeeze / 2, 20, 16 - squeeze, 26, suit);     // suit
        c.round(20, 14, 7, skin);                                  // head
        c.rect(12, 0, 16, 8, colour(0, 0, 0));                     // hat
        c.rect(8, 7, 24, 2, colour(0, 0, 0));
        c.rect(16 + look % 2, 12, 2, 2, colour(0, 0, 0));          // eyes
        c.rect(22 + look % 2, 12, 2, 2, colour(0, 0, 0));
        c.rect(17, look == 2 ? 16 : 18, 6, look == 2 ? 4 : 1, colour(2, 0, 0));  // mouth
        if (look == 2) c.rect(0, 20, 40, 3, cape);                 // arms flung out
        cels.push_back(c.p);
    }
    std::vector<Seq> seqs(11);
    seqs[0] = {{0, 1}, 0, 20};
    seqs[1] = {{2, 0, 2, 0}, 0, 12};
    seqs[2] = {{0, 1, 0}, 0, 15};
    seqs[3] = {{1, 0, 1}, 0, 15};
    seqs[4] = {{0, 2, 0, 2, 0, 2}, 0, 15};
    seqs[5] = {{1, 2, 1, 2}, 0, 15};
    seqs[6] = {{2, 0, 2, 0, 2, 0, 2, 0}, 0, 15};
    seqs[7] = {{3, 3, 3, 3, 3, 3, 3, 3}, 0, 8, 0, -12};
    seqs[8] = {{3, 3, 3, 3, 3, 3, 3, 3}, 0, 8, -12, 0};
    seqs[9] = {{3, 3, 3, 3, 3, 3, 3, 3}, 0, 8, 12, 0};
    seqs[10] = {{0, 1, 0, 1}, 0, 15};
    addSet(w, 10, cels, std::vector<std::array<int16_t, 2>>(cels.size(), {20, 44}), seqs);
}

// A prop: map masks 0 (closed: the object's own cell) and 1 (open: the
// object's cell and the zone cell below it), a closed and an open look.
void addProp(tavikres::LibraryWriter& w, int id, int k) {
    const bool door = k <= 2;
    Pixels closed{1, 1, {200}};
    Pixels open{1, 2, {200, 5}};
    const uint8_t tint = colour(k % 6, (k * 3) % 6, (id / 1000 + k) % 6);
    Canvas shut(32, 32, 0), wide(32, 32, 0);
    if (door) {
        const uint8_t frame = k == 0 ? colour(5, 4, 0) : k == 1 ? colour(0, 5, 1) : colour(5, 1, 0);
        for (Canvas* c : {&shut, &wide}) {
            c->rect(0, 0, 32, 32, frame);
            c->rect(4, 4, 24, 28, colour(1, 1, 1));
        }
        shut.rect(6, 6, 20, 26, colour(3, 2, 1));
        shut.rect(20, 18, 3, 3, frame);
    } else if (k == 22 || k == 23) {
        for (Canvas* c : {&shut, &wide}) {
            c->round(16, 16, 12, k == 22 ? colour(5, 5, 0) : colour(0, 5, 5));
            c->round(16, 16, 6, colour(5, 5, 5));
        }
    } else {
        shut.round(16, 18, 13, tint);
        shut.rect(14, 24, 4, 8, colour(2, 1, 0));
        wide.round(16, 18, 13, colour(5, 5, 5));
        wide.round(16, 18, 9, tint);
    }
    std::vector<std::array<int16_t, 2>> spots = {{0, 0}, {0, 0}, {16, 24}, {16, 24}};
    std::vector<Seq> seqs = {{{2}, 0, 30}, {{3, 2, 3}, 0, 8}, {{3}, 2, 30}, {{3, 2}, 3, 12}};
    addSet(w, id, {closed, open, shut.p, wide.p}, spots, seqs);
}

// The world's cells of a backdrop picture (128 x 112): what the map shows
// there, on the map's ground.
Pixels cellPicture(int mapId, int p, int row) {
    const int cellColumn = p <= 21 ? p : p + 40;
    Canvas c(128, 112, groundColour(mapId));
    const uint8_t tree = colour(0, 2, 0), trunk = colour(2, 1, 0), speck = static_cast<uint8_t>(groundColour(mapId) + 1);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 8; ++i) {
            const int column = cellColumn * 8 + i, mapRow = row * 7 + j;
            if (isScenery(column, mapRow)) {
                c.rect(i * 16, j * 16, 16, 16, tree);
                c.rect(i * 16 + 6, j * 16 + 10, 4, 6, trunk);
            } else if ((column + mapRow) % 3 == 0) {
                c.rect(i * 16 + 7, j * 16 + 7, 2, 2, speck);
            }
        }
    return c.p;
}

}  // namespace

bool isScenery(int column, int row) {
    if (row == 0) return false;
    if (row == 1 || row == kMapRows - 1 || column == 0 || column == kMapColumns - 1) return true;
    const int c = repeatColumn(column);
    if ((row == 22 || row == 23) && (c % 24 == 5 || c % 24 == 6)) return true;
    if (row >= 36 && row <= 38 && c % 32 >= 10 && c % 32 <= 12) return true;
    if ((row == 46 || row == 47) && c % 20 == 3) return true;
    return false;
}

void startOf(int level, int& x, int& y) {
    const int mapId = level == 8 ? 5000 : 1000;
    const int b = baseColumn(mapId);
    x = (b + 4) * 16 + 8;
    y = startRow(mapId) * 16 + 8;
}

std::vector<uint8_t> startPositions() {
    std::vector<uint8_t> out;
    for (int level = 1; level <= 8; ++level) {
        int x, y;
        startOf(level, x, y);
        for (int v : {x, y}) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}

std::vector<uint8_t> levelGrid(int mapId) {
    std::vector<uint8_t> g(kMapColumns * kMapRows, 0);
    auto put = [&](int column, int row, int colourValue) {
        g[static_cast<size_t>(row * kMapColumns + column)] = static_cast<uint8_t>(colourValue);
    };
    for (int k = 0; k < 24; ++k) put(k, 0, kLegendColour + k);
    put(24, 0, kSceneryColour);
    for (int row = 1; row < kMapRows; ++row)
        for (int column = 0; column < kMapColumns; ++column)
            if (isScenery(column, row)) put(column, row, kSceneryColour);
    const int b = baseColumn(mapId);
    auto prop = [&](int k, int column, int row) { put(column, row, kLegendColour + k); };
    // Three chamber doors a few steps above the start.
    const int doors = doorRow(mapId);
    for (int i = 0; i < 3; ++i) prop(0, b + 10 + 6 * i, doors);
    prop(dispenserKind(mapId), b + 2, 16);
    if (mapId == 5000) {
        // The way on lies behind the final props until the third chamber is done.
        prop(1, 500, doors);
        for (int column : {499, 501}) prop(7, column, doors + 1);
        for (int column : {499, 500, 501}) prop(7, column, doors + 2);
        for (int i = 0; i < 3; ++i) prop(4 + i, 486 + 2 * i, 14);
        return g;
    }
    prop(1, b + 30, 9);
    prop(2, b + 1, 12);
    prop(4, b + 26, 15);
    for (int i = 0; i < 3; ++i) {
        prop(22, b + 6 + 3 * i, 14);
        prop(23, b + 15 + 3 * i, 14);
    }
    return g;
}

void addLevelData(tavikres::LibraryWriter& w) {
    const auto tag = [](const char (&t)[5]) { return trail::makeTag(t); };
    w.add(tag("SPOS"), 1, startPositions());
    for (int m = 1000; m <= 5000; m += 1000) {
        // The grid is one cel of 512 x 56 colours.
        const std::vector<uint8_t> grid = levelGrid(m);
        w.add(tag("RLES"), u(m), qbl::makeRles({Pixels{kMapColumns, kMapRows, grid}}));
        for (int row = 0; row < 8; ++row)
            for (int p = 0; p < 24; ++p) w.add(tag("CBMP"), u(m + 1 + 24 * row + p), tavikres::makeCbmp({cellPicture(m, p, row)}));
        // Props of the legend kinds the map uses, and the goal items.
        std::vector<int> kinds = {0, 1, 2, 4, dispenserKind(m), 22, 23};
        if (m == 5000) kinds = {0, 1, 3, 4, 5, 6, 7, 22, 23};
        for (int k : kinds) addProp(w, m + 500 + k, k);
    }
    addProp(w, 5517, 17);
    addProp(w, 5518, 18);
    addDog(w);
    for (int id : {11, 12, 14, 15, 17, 18, 20, 21}) addCreature(w, id);
    // Pick-ups, stuck items, beams, digits and the special figures.
    addFigure(w, 8, 20, 10, colour(5, 4, 2), 2, {10, 5});
    addFigure(w, 26, 14, 18, colour(1, 5, 5), 2, {7, 9});
    for (int id : {13, 16, 19, 22, 23}) addFigure(w, id, 64, 32, colour(id % 4 + 1, 1, 0), 2, {15, 0});
    addFigure(w, 6, 144, 20, colour(5, 5, 1), 1, {72, 18});
    addFigure(w, 7, 144, 10, colour(5, 2, 5), 1, {96, 5});
    addWanderer(w);
    addFigure(w, 29, 16, 16, colour(5, 3, 5), 3, {8, 14});
    addVillain(w);
    addFigure(w, 24, 24, 24, colour(0, 0, 4), 2, {12, 20});
    addFigure(w, 27, 16, 20, colour(5, 5, 5), 2, {8, 10});
    {
        // The villain's balloon: a shout of "!!!" with its tail down to him.
        Canvas c(60, 30, 0);
        c.rect(4, 0, 52, 22, colour(5, 5, 5));
        c.rect(0, 4, 60, 14, colour(5, 5, 5));
        c.rect(34, 22, 6, 4, colour(5, 5, 5));
        c.rect(36, 26, 3, 4, colour(5, 5, 5));
        for (int i = 0; i < 3; ++i) {
            c.rect(20 + 8 * i, 4, 3, 9, colour(4, 0, 0));
            c.rect(20 + 8 * i, 15, 3, 3, colour(4, 0, 0));
        }
        addSet(w, 28, {c.p}, {{30, 28}}, {{{0}, 0, 30}});
    }
    // Digits rise as they show: sequence d + 1 is the digit d.
    std::vector<Pixels> digits;
    for (int d = 0; d < 10; ++d) {
        Canvas c(14, 20, 0);
        static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
        const uint8_t on = colour(5, 5, 0), bits = kSegments[d];
        if (bits & 1) c.rect(2, 0, 10, 2, on);
        if (bits & 2) c.rect(12, 1, 2, 9, on);
        if (bits & 4) c.rect(12, 10, 2, 9, on);
        if (bits & 8) c.rect(2, 18, 10, 2, on);
        if (bits & 16) c.rect(0, 10, 2, 9, on);
        if (bits & 32) c.rect(0, 1, 2, 9, on);
        if (bits & 64) c.rect(2, 9, 10, 2, on);
        digits.push_back(c.p);
    }
    std::vector<Seq> digitSeqs = {{{0}, 0, 30}};
    for (int d = 0; d < 10; ++d) digitSeqs.push_back({{d, d, d, d}, d + 1, 4, 0, -1});
    addSet(w, 100, digits, std::vector<std::array<int16_t, 2>>(10, {7, 10}), digitSeqs);
}

void addLevelSounds(tavikres::LibraryWriter& w) {
    const auto rsnd = trail::makeTag("RSND");
    // The level's own signals: the creatures leaving, the villain's
    // arrival, and the figures' sounds.
    for (auto [id, hz] : std::initializer_list<std::pair<int, int>>{{500, 660}, {501, 520}, {1027, 180}, {1101, 90},
                                                                   {1112, 740}, {1113, 600}})
        w.add(rsnd, u(id), qbl::makeRsnd(tone(hz, 11025, 300)));
}

std::vector<uint8_t> levelTune(int mapId) {
    midi::SmfWriter smf(96);
    const int t = smf.addTrack();
    smf.tempo(t, 0, 450000);
    smf.program(t, 0, 0, static_cast<uint8_t>(mapId / 1000 * 8));
    const int root = 48 + mapId / 1000 * 2;
    static constexpr int kSteps[8] = {0, 4, 7, 12, 7, 4, 2, 5};
    uint32_t tick = 0;
    for (int bar = 0; bar < 4; ++bar)
        for (int s : kSteps) {
            smf.note(t, tick, 72, 0, static_cast<uint8_t>(root + s + (bar % 2) * 2), 96);
            tick += 96;
        }
    smf.endAt(t, tick);
    return smf.bytes();
}

}  // namespace frimbledata
