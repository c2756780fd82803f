// The demo data of the wager games: the shell game's table, its cups, ball
// and the dealer's hands with their moves, and its sounds.
#include "tools/psnd/demosounds.h"
#include "tools/psnd/psndwriter.h"
#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"

namespace tavikdata {

using tavikres::Pixels;
using trail::makeTag;

namespace {

constexpr int kCelW = 60, kCelH = 50;
constexpr int kCardW = 50, kCardH = 70;

Pixels blank(int w, int h) { return Pixels{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)}; }

// Cels of picture 40001 (hot spots at their top-left corners): 0-2 the right
// hand, 7-8 the left hand, 9 the ball, 10 a cup resting, 11 a cup lifted.
std::vector<Pixels> shellCels() {
    std::vector<Pixels> cels;
    const uint8_t skin = artColour(230, 180, 140), cup = artColour(150, 90, 40), rim = artColour(90, 50, 20);
    for (int c = 0; c < 12; ++c) {
        Pixels p = blank(kCelW, kCelH);
        if (c <= 8 && c != 3 && c != 4 && c != 5 && c != 6) {
            // A hand above the cup it holds, fingers spread by the pose.
            fillDisc(p, 30, 10, 9, skin);
            for (int f = 0; f < 4; ++f) fillRect(p, 18 + 7 * f, 14, 3, 6 + (c % 3) * 2, skin);
            drawText(p, c < 7 ? 4 : 48, 2, c < 7 ? "R" : "L", rim, 1);
        } else if (c == 9) {
            fillDisc(p, 20, 40, 7, artColour(200, 20, 20));
        } else if (c == 10 || c == 11) {
            const int top = c == 10 ? 12 : 0, bottom = c == 10 ? 50 : 28;
            for (int y = top; y < bottom; ++y) {
                const int half = 10 + (y - top) * 14 / (bottom - top);
                fillRect(p, 30 - half, y, 2 * half, 1, cup);
            }
            fillRect(p, 6, bottom - 3, 48, 3, rim);
        }
        cels.push_back(std::move(p));
    }
    return cels;
}

// The shell game's sequences: 0-6 and 13 the hands, 7-12 and 14 the cups.
AnimationDef shellAnimation() {
    AnimationDef a{40001, 40000, 12, kCelW, kCelH, 3, "SHELL GAME", {}, true};
    a.sequences = {
        {{0}, 30, 0},                  // 0 the right hand waits
        {{1, 2, 1, 2}, 6, 0, 20, 0},   // 1 carries a cup one place right
        {{1, 2, 1, 2}, 6, 0, 40, 0},   // 2 two places right
        {{8}, 30, 3},                  // 3 the left hand waits
        {{7, 8, 7, 8}, 6, 3, -20, 0},  // 4 one place left
        {{7, 8, 7, 8}, 6, 3, -40, 0},  // 5 two places left
        {{1, 2, 2}, 8, 0},             // 6 lifts a cup
        {{10, 10, 10, 10}, 6, 12, 20, 0},
        {{10, 10, 10, 10}, 6, 12, 40, 0},
        {{10, 10, 10, 10}, 6, 12, -20, 0},
        {{10, 10, 10, 10}, 6, 12, -40, 0},
        {{11}, 30, 11},                // 11 a cup stays up
        {{10}, 30, 12},                // 12 a cup rests
        {{2, 1, 0}, 8, 0},             // 13 puts a cup down
        {{10}, 30, 12},                // 14 a cup comes down
    };
    return a;
}

// Card cels of a suit: faces 0-12 and the back (13).
std::vector<Pixels> suitCels(int suit) {
    static const char* const kFaces[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "K", "Q", "J"};
    static const char* const kSuits[4] = {"S", "H", "D", "C"};
    std::vector<Pixels> cels;
    const uint8_t ink = suit == 1 || suit == 2 ? artColour(200, 0, 0) : artColour(0, 0, 0);
    for (int f = 0; f < 14; ++f) {
        Pixels p{kCardW, kCardH, std::vector<uint8_t>(kCardW * kCardH, artColour(250, 250, 250))};
        frameRect(p, 0, 0, kCardW, kCardH, artColour(60, 60, 60), 1);
        if (f == 13) {
            fillRect(p, 4, 4, kCardW - 8, kCardH - 8, artColour(40, 60, 160));
        } else {
            drawText(p, 5, 5, kFaces[f], ink, 2);
            drawText(p, 5, 25, kSuits[suit], ink, 2);
        }
        cels.push_back(std::move(p));
    }
    return cels;
}

std::vector<tavikres::TreeRecordDef> closingTree(const std::string& text, tavikres::Action leave,
                                                 const std::string& answer, bool stay) {
    const tavikres::TreeRecordDef end = tavikres::treeMarker();
    std::vector<tavikres::TreeRecordDef> tree = {end, {0, {}, {}, 0, text}, {1, leave, {}, 0, answer}, end};
    if (stay) tree.insert(tree.end(), {{1, {3, 0, 0}, {}, 0, "No, let us play on."}, end});
    tree.push_back(end);
    return tree;
}

tavikres::Bytes effect(uint32_t seed, double seconds) {
    return psnd::encode(psnd::speechWarble(seed, seconds), psnd::Options{});
}

}  // namespace

void addWagerGames(tavikres::LibraryWriter& library, uint16_t /*edition*/) {
    library.add(makeTag("CBMP"), 40000, tavikres::makeCbmp({labelledPicture(440, 180, 40000, "SHELL GAME TABLE", 3)}));
    const AnimationDef shell = shellAnimation();
    library.add(makeTag("CBMP"), shell.pictureId, tavikres::makeCbmp(shellCels()));
    library.add(makeTag("ACEL"), shell.animId, animationHotSpots(shell));
    library.add(makeTag("ASEQ"), shell.animId, animationSequences(shell));
    for (uint16_t id : {40000, 40001, 40002}) library.add(makeTag("PSND"), id, effect(id, 0.3));

    // Cards: the table, the four suits, the rules button and pages, the score sheet.
    library.add(makeTag("CBMP"), 35000, tavikres::makeCbmp({labelledPicture(600, 400, 35000, "CARD TABLE", 2)}));
    for (int suit = 0; suit < 4; ++suit)
        library.add(makeTag("CBMP"), static_cast<uint16_t>(35001 + suit), tavikres::makeCbmp(suitCels(suit)));
    library.add(makeTag("CBMP"), 35005, tavikres::makeCbmp({labelledPicture(70, 30, 35005, "RULES", 5)}));
    for (int page = 0; page < 3; ++page)
        library.add(makeTag("CBMP"), static_cast<uint16_t>(35100 + page),
                    tavikres::makeCbmp({labelledPicture(600, 400, static_cast<uint16_t>(35100 + page),
                                                        "CARD RULES PAGE " + std::to_string(page + 1), 6 + page)}));
    Pixels sheet{320, 240, std::vector<uint8_t>(320 * 240, artColour(240, 230, 200))};
    frameRect(sheet, 0, 0, 320, 240, artColour(90, 60, 30), 3);
    library.add(makeTag("CBMP"), 35200, tavikres::makeCbmp({sheet}));
    for (uint16_t id = 35000; id <= 35006; ++id) library.add(makeTag("PSND"), id, effect(id, id == 35000 ? 0.8 : 0.25));
    library.add(makeTag("PSND"), 7025, effect(7025, 0.4));
    // The talks after a game of cards and about quitting one early.
    library.add(makeTag("CONV"), 6130, tavikres::makeConv(21, 38040, 38040, {{6130, {}}}));
    library.add(makeTag("TREE"), 6130,
                tavikres::makeTree(closingTree("A good game! Come back any time.", {6, 1500, 0}, "Good day.", false)));
    library.add(makeTag("CONV"), 6400, tavikres::makeConv(21, 38040, 38040, {{6400, {}}}));
    library.add(makeTag("TREE"), 6400,
                tavikres::makeTree(closingTree("Quitting already?", {6, 1500, 0}, "Yes, I quit.", true)));
}

}  // namespace tavikdata
