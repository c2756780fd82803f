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
}

}  // namespace tavikdata
