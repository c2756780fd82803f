// The demo data of the gold fields: the claim map with its spots, names and
// areas, each claim's mine, the claim's ground with the digger, the finds and
// the partners, the partners' remarks while digging, and the season of work
// with its scenes.
#include <algorithm>
#include "tools/psnd/demosounds.h"
#include "tools/psnd/psndwriter.h"
#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"
#include "trail/game/claims.h"
#include "trail/game/le_bytes.h"

namespace tavikdata {

using tavikres::Action;
using tavikres::Pixels;
using tavikres::TreeRecordDef;
using trail::makeTag;
namespace claims = trail::claims;

namespace {

// The labelled areas of the map: creeks (ids 1-4, labels in 'CLMN'), the way
// back to the town (23) and the map's legend (24, which does nothing).
struct AreaDef {
    uint16_t left, right, top, bottom, id;
    const char* label;
};
constexpr AreaDef kAreas[] = {
    {20, 140, 20, 110, claims::kTownArea, "Back to Town"},
    {440, 590, 350, 395, claims::kNothingArea, "The Gold Fields"},
    {150, 300, 60, 370, 1, "Bonanza Creek"},
    {320, 600, 60, 230, 2, "Hunker Creek"},
    {400, 600, 230, 345, 3, "Germaine Creek"},
    {300, 400, 240, 380, 4, "Tolliver Creek"},
};

Pixels blank(int w, int h, uint8_t fill = 0) {
    return Pixels{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, fill)};
}

void centredText(Pixels& p, int cx, int y, const std::string& text, uint8_t c, int scale) {
    drawText(p, cx - textWidth(text, scale) / 2, y, text, c, scale);
}

Pixels claimMap() {
    Pixels p = blank(600, 400, artColour(200, 190, 150));
    const uint8_t water = artColour(60, 110, 200), ink = artColour(60, 40, 20);
    for (const AreaDef& a : kAreas) {
        if (a.id == claims::kTownArea) {
            fillRect(p, a.left, a.top, a.right - a.left, a.bottom - a.top, artColour(150, 100, 60));
            centredText(p, (a.left + a.right) / 2, a.top + 36, "TOWN", artColour(255, 255, 220), 2);
        } else {
            frameRect(p, a.left, a.top, a.right - a.left, a.bottom - a.top, artColour(170, 160, 120), 1);
        }
    }
    // The creeks the claims lie along.
    for (int y = 60; y < 370; ++y) fillRect(p, 205 + (y % 40 < 20 ? y % 20 : 20 - y % 20) / 4, y, 4, 1, water);
    for (int x = 330; x < 590; ++x) fillRect(p, x, 240 - (x - 330) * 140 / 260, 1, 4, water);
    for (int x = 400; x < 590; ++x) fillRect(p, x, 250 + (x - 400) * 60 / 190, 1, 4, water);
    frameRect(p, 0, 0, 600, 400, ink, 3);
    centredText(p, 515, 365, "CLAIM MAP 42000", ink, 1);
    return p;
}

// 'CLMN': six bytes, the 35 names of 38 bytes, the labels of 25 bytes at 1355.
tavikres::Bytes claimNames() {
    tavikres::Bytes b(1355 + 25 * 25, 0);
    for (int i = 0; i < claims::kClaims; ++i) {
        const std::string name = claims::claimTable()[i].name;
        std::copy(name.begin(), name.end(), b.begin() + 6 + 38 * i);
    }
    for (const AreaDef& a : kAreas) {
        const std::string label = a.label;
        std::copy(label.begin(), label.end(), b.begin() + 1355 + 25 * a.id);
    }
    return b;
}

// Mines: the claims near the mouth of Bonanza Creek are the rich ones. Each
// place's yield comes from a small hash, so every claim differs.
tavikres::Bytes mineBytes(int claim) {
    tavikres::Bytes b(2 + 2 * claims::kRows * claims::kColumns, 0);
    const int richness = claim < 11 ? 3 : claim < 25 ? 2 : 1;
    for (int r = 0; r < claims::kRows; ++r)
        for (int c = 0; c < claims::kColumns; ++c) {
            const unsigned h = static_cast<unsigned>((claim * 37 + r * 11 + c * 7) * 2654435761u) >> 24;
            uint16_t yield = static_cast<uint16_t>(h % (richness + 2));
            if (h % 97 == 0) yield = 4;
            trail::writeLe16(b, 2 + 2 * static_cast<size_t>(r * claims::kColumns + c), std::min<uint16_t>(yield, 4));
        }
    return b;
}

AnimationDef still(uint16_t id, int cels, int w, int h, int hue, const char* purpose, int sequences,
                   bool corner = true) {
    AnimationDef a{id, id, cels, w, h, hue, purpose, {}, corner};
    for (int s = 0; s < sequences; ++s) a.sequences.push_back({{static_cast<uint16_t>(s % cels)}, 30, static_cast<uint16_t>(s)});
    return a;
}

void addAnimation(tavikres::LibraryWriter& library, const AnimationDef& a, std::vector<Pixels> cels = {}) {
    library.add(makeTag("CBMP"), a.pictureId, tavikres::makeCbmp(cels.empty() ? drawAnimationCels(a) : cels));
    library.add(makeTag("ACEL"), a.animId, animationHotSpots(a));
    library.add(makeTag("ASEQ"), a.animId, animationSequences(a));
}

// The claim spots: free, taken by others, staked by the player; centred on
// the claim's point.
void addClaimSpots(tavikres::LibraryWriter& library) {
    std::vector<Pixels> cels;
    const uint8_t colours[3] = {artColour(40, 170, 40), artColour(120, 120, 120), artColour(240, 200, 0)};
    for (uint8_t colour : colours) {
        Pixels p = blank(14, 14);
        fillDisc(p, 7, 7, 6, artColour(20, 20, 20));
        fillDisc(p, 7, 7, 5, colour);
        cels.push_back(std::move(p));
    }
    AnimationDef a = still(42032, 3, 14, 14, 2, "CLAIM SPOT", 3);
    library.add(makeTag("CBMP"), 42032, tavikres::makeCbmp(cels));
    library.add(makeTag("ACEL"), 42032, tavikres::makeAcel({{7, 7}, {7, 7}, {7, 7}}));
    library.add(makeTag("ASEQ"), 42032, animationSequences(a));
}

// The claim's figures (42034): 0-4 the digger digging, 5-21 finds coming up,
// 22-25 surface finds and 29-32 deep finds stamped into the ground, 19-21 the
// adviser. Sequence 2 rests, 0 digs, 3 digs deep, 4-17 show finds, 18 the adviser.
AnimationDef claimFigures() {
    AnimationDef a{42034, 42034, 33, 50, 50, 4, "CLAIM FIGURES", {}, false};
    a.sequences = {
        {{0, 1, 0, 1, 0, 1}, 8, 2},  // 0 digs
        {{2}, 30, 1},
        {{2}, 30, 2},                // 2 rests
        {{3, 4, 3, 4, 3, 4}, 8, 2},  // 3 digs deep
    };
    for (uint16_t s = 4; s <= 17; ++s) a.sequences.push_back({{static_cast<uint16_t>(s + 1), static_cast<uint16_t>(s + 4)}, 25, s});
    a.sequences.push_back({{19, 20, 19, 21}, 20, 18});  // 18 the adviser beckons
    return a;
}

// A partner (picture and animation 100, 200, 300, 400): 0 stands, 1 waits,
// 6 walks in.
AnimationDef partnerFigure(int partner) {
    const auto id = static_cast<uint16_t>(100 * partner);
    AnimationDef a{id, id, 4, 60, 90, partner + 1, "PARTNER", {}, true};
    a.sequences = {{{0}, 30, 0}, {{0, 1}, 20, 1}, {{0}, 30, 2}, {{0}, 30, 3}, {{0}, 30, 4}, {{0}, 30, 5},
                   {{2, 3, 2, 3, 2, 3}, 8, 1, 4, 0}};
    return a;
}

// The timed work's figures: 42030 the camp (clickable scenes), 42035 the
// people (42035 cel 4 the way to the newspaper), 42036 the sluice (0-4) and
// the growing pile (5, sequence 6), 42037 unused.
std::vector<Pixels> workCels(uint16_t id, int cels, int w, int h, int hue) {
    AnimationDef a{id, id, cels, w, h, hue, "", {}, true};
    std::vector<Pixels> out = drawAnimationCels(a);
    if (id == 42036) {
        Pixels pile = blank(w, h);
        for (int y = 10; y < h; ++y) fillRect(pile, w / 2 - (y - 10) / 2, y, y - 10, 1, artColour(130, 100, 60));
        out[5] = pile;
        out[6] = pile;
    }
    if (id == 42035) {
        Pixels sign = blank(w, h, artColour(250, 240, 200));
        frameRect(sign, 0, 0, w, h, artColour(150, 0, 0), 2);
        centredText(sign, w / 2, h / 2 - 7, "NEWS", artColour(150, 0, 0), 2);
        out[4] = sign;
    }
    return out;
}

void addWorkFigures(tavikres::LibraryWriter& library) {
    struct Def {
        uint16_t id;
        int cels, w, h, hue;
    };
    for (const Def& d : {Def{42030, 8, 48, 48, 3}, Def{42035, 5, 48, 48, 5}, Def{42036, 7, 40, 40, 6},
                         Def{42037, 4, 40, 40, 1}}) {
        // The piles stand on their places: their hot spot at the middle of the bottom edge.
        AnimationDef a = still(d.id, d.cels, d.w, d.h, d.hue, "WORK", 8, d.id != 42036);
        if (d.id == 42036) a.sequences[6] = {{6, 5}, 40, 6};
        addAnimation(library, a, workCels(d.id, d.cels, d.w, d.h, d.hue));
    }
    AnimationDef extra = still(42042, 4, 60, 60, 2, "SLUICE BOX", 4);
    extra.sequences[3] = {{1, 2, 3, 2}, 10, 3};
    addAnimation(library, extra);
}

// The partners' remarks: conversation 180, 580, 380 or 780 picks the tree of
// the remark number; 166 offers the season's work.
struct Remark {
    uint16_t number;
    const char* text;
};
constexpr Remark kRemarks[] = {
    {161, "Just a little colour. Keep digging!"},
    {162, "That hole is dug out already, partner. Try fresh ground."},
    {163, "Now that is a good find!"},
    {164, "A nugget! We are getting rich."},
    {165, "The mother lode! Look at it shine!"},
    {167, "Here is our claim. Click the ground to dig."},
    {168, "Pick a free claim on the map. The green ones are free."},
    {169, "With the sluice box we brought, we can work much faster."},
    {185, "Look at that sluice box go!"},
};

void addRemarks(tavikres::LibraryWriter& library) {
    const TreeRecordDef end = tavikres::treeMarker();
    const uint16_t convs[4] = {180, 580, 380, 780};
    for (int partner = 0; partner < 4; ++partner) {
        const uint16_t conv = convs[partner];
        const auto treeBase = static_cast<uint16_t>(conv * 10);
        std::vector<tavikres::ConvRecordDef> records;
        for (const Remark& r : kRemarks) {
            const auto tree = static_cast<uint16_t>(treeBase + (r.number == 185 ? 9 : r.number - 160));
            records.push_back({tree, {{160, r.number}}});
            library.add(makeTag("TREE"), tree,
                        tavikres::makeTree({end, {0, {}, {}, 0, r.text}, {1, {3, 0, 0}, {}, 0, "All right."}, end, end}));
        }
        // Anything else: the season's work.
        records.push_back({treeBase, {}});
        library.add(makeTag("TREE"), treeBase,
                    tavikres::makeTree({end,
                                        {0, {}, {}, 0, "Shall we work this claim for the rest of the season?"},
                                        {1, {450, 2, 0}, {}, 0, "Yes, we work it until the fall."},
                                        end,
                                        {1, {450, 3, 0}, {}, 0, "Let us go back to town."},
                                        end,
                                        {1, {3, 0, 0}, {}, 0, "Not yet, I will dig some more."},
                                        end,
                                        end}));
        library.add(makeTag("CONV"), conv,
                    tavikres::makeConv(static_cast<uint16_t>(partner + 1), 38030, 38030, records));
    }
}

tavikres::Bytes tone(uint32_t seed, double seconds) {
    return psnd::encode(psnd::speechWarble(seed, seconds), psnd::Options{});
}

}  // namespace

void addClaims(tavikres::LibraryWriter& library, uint16_t /*edition*/) {
    library.add(makeTag("CBMP"), 42000, tavikres::makeCbmp({claimMap()}));
    library.add(makeTag("CLMN"), 42000, claimNames());
    std::vector<tavikres::HotSpotDef> areas;
    for (const AreaDef& a : kAreas) areas.push_back({a.left, a.right, a.top, a.bottom, {a.id, 0, 0}});
    library.add(makeTag("HSPT"), 42020, tavikres::makeHspt(areas));
    addClaimSpots(library);
    for (int i = 0; i < claims::kClaims; ++i)
        library.add(makeTag("CMIN"), static_cast<uint16_t>(claims::kFirstMineId + i), mineBytes(i));

    Pixels ground = labelledPicture(600, 400, 43000, "THE CLAIM", 4);
    // The digging grid, inside the picture's frame: the figures that stand
    // past the stage's edges show against the frame alone.
    constexpr int kFrame = 10;
    for (int r = 0; r <= claims::kRows; ++r)
        fillRect(ground, kFrame, 120 + 30 * r, 600 - 2 * kFrame, 1, artColour(90, 60, 30));
    for (int c = 0; c <= claims::kColumns; ++c)
        fillRect(ground, std::clamp(75 * c, kFrame, 599 - kFrame), 120, 1, 150, artColour(90, 60, 30));
    library.add(makeTag("CBMP"), 43000, tavikres::makeCbmp({ground}));
    addAnimation(library, claimFigures());
    for (int partner = 1; partner <= 4; ++partner) addAnimation(library, partnerFigure(partner));
    addRemarks(library);

    // The season's picture has the counter's box in its back colour (70) under
    // the counter's rectangle, so that a repaint writes the sum on it.
    Pixels season = labelledPicture(600, 400, 44000, "THE SEASON OF WORK", 5);
    frameRect(season, 505, 87, 74, 24, artColour(90, 60, 30), 2);
    fillRect(season, 507, 89, 70, 20, 70);
    library.add(makeTag("CBMP"), 44000, tavikres::makeCbmp({season}));
    for (uint16_t id = 42060; id <= 42066; ++id)
        library.add(makeTag("CBMP"), id,
                    tavikres::makeCbmp({labelledPicture(360, 240, id, id == 42066 ? "THE SEASON IS OVER" : "AT THE CLAIM", 1 + id % 6)}));
    addWorkFigures(library);
    for (uint16_t id : {7008, 42001, 42002, 42003, 42004, 42006}) library.add(makeTag("PSND"), id, tone(id, 0.3));
}

}  // namespace tavikdata
