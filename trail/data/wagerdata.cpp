// The demo data of the wager games: the shell game's table, cups, ball and
// the dealer's hands; the cards; the race course and its runners; the target
// gallery; the town's games host and the talks after each game; place 14000,
// where the races are run.
#include <cstdlib>
#include <tuple>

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

// --- The race ---------------------------------------------------------------

constexpr int kRunnerW = 60, kRunnerH = 80;

// Cels of picture 34100 (hot spots at the middle of the bottom edge): 0-3
// runner 1 striding, 4-7 runner 2, 8-9 the starter with the flag down and up.
std::vector<Pixels> runnerCels() {
    std::vector<Pixels> cels;
    const uint8_t skin = artColour(230, 180, 140), ink = artColour(20, 20, 20);
    for (int c = 0; c < 10; ++c) {
        Pixels p = blank(kRunnerW, kRunnerH);
        const bool starter = c >= 8;
        const uint8_t shirt = starter ? artColour(80, 80, 80) : c < 4 ? artColour(40, 80, 220) : artColour(220, 40, 40);
        fillDisc(p, 30, 10, 8, skin);
        fillRect(p, 22, 19, 16, 28, shirt);
        if (!starter) {
            // Legs and arms swing with the stride.
            const int s = (c % 4) * 6 - 9;
            fillRect(p, 28 + s, 47, 5, 32, ink);
            fillRect(p, 28 - s, 47, 5, 32, ink);
            fillRect(p, 16 - s / 2, 22, 6, 18, skin);
            fillRect(p, 38 + s / 2, 22, 6, 18, skin);
            drawText(p, 25, 26, c < 4 ? "1" : "2", artColour(255, 255, 255), 2);
        } else {
            fillRect(p, 24, 47, 5, 32, ink);
            fillRect(p, 32, 47, 5, 32, ink);
            const int flagTop = c == 8 ? 30 : 0;
            fillRect(p, 44, flagTop, 3, 30, ink);
            fillRect(p, 47, flagTop, 12, 9, artColour(250, 250, 250));
        }
        cels.push_back(std::move(p));
    }
    return cels;
}

// The race's sequences: 0-3 runner 2 (running, trip, standing, fall), 4-7
// runner 1 likewise, 8-9 the starter (still, waving). A running frame takes
// the runner 8 pixels to the left.
AnimationDef runnerAnimation() {
    AnimationDef a{34100, 34100, 10, kRunnerW, kRunnerH, 4, "RUNNERS", {}};
    a.sequences = {
        {{4, 5, 6, 7}, 1, 0, -8, 0},  // 0 runner 2 runs
        {{5, 4}, 8, 0, -4, 0},        // 1 trips
        {{4}, 30, 2},                 // 2 stands
        {{7}, 30, 3},                 // 3 lies fallen
        {{0, 1, 2, 3}, 1, 4, -8, 0},  // 4 runner 1 runs
        {{1, 0}, 8, 4, -4, 0},        // 5 trips
        {{0}, 30, 6},                 // 6 stands
        {{3}, 30, 7},                 // 7 lies fallen
        {{8}, 30, 8},                 // 8 the starter waits
        {{9, 8}, 12, 9},              // 9 waves the runners off
    };
    return a;
}

Pixels raceCourse() {
    Pixels p{600, 400, std::vector<uint8_t>(600 * 400, artColour(120, 190, 90))};
    fillRect(p, 0, 0, 600, 110, artColour(150, 200, 240));
    // Hills on the left only, so that the mirrored course shows.
    for (int x = 0; x < 260; ++x) {
        const int h = 60 - std::abs(x - 120) / 3;
        fillRect(p, x, 110 - h, 1, h, artColour(90, 130, 70));
    }
    fillRect(p, 0, 120, 600, 100, artColour(190, 150, 100));
    for (int lane : {120, 170, 218}) fillRect(p, 0, lane, 600, 2, artColour(250, 250, 250));
    fillRect(p, 2, 110, 4, 120, artColour(250, 250, 250));
    drawText(p, 20, 250, "THE RACE - 34000", artColour(40, 60, 30), 3);
    return p;
}

// --- The target gallery ------------------------------------------------------------

constexpr int kTargetW = 50, kTargetH = 60;

// Cels of picture 38001: targets 0-21 (0-5 worth 25 points, 6-12 50, 13-21
// 100), the target knocked over 22-24, the ball 25, the curtains 26 and 27.
std::vector<Pixels> galleryCels() {
    std::vector<Pixels> cels;
    const uint8_t post = artColour(100, 70, 40);
    for (int c = 0; c < 22; ++c) {
        Pixels p = blank(kTargetW, kTargetH);
        const int points = c <= 5 ? 25 : c <= 12 ? 50 : 100;
        const uint8_t face = points == 25 ? artColour(240, 220, 60) : points == 50 ? artColour(60, 200, 90)
                                                                                  : artColour(230, 60, 60);
        fillRect(p, 22, 40, 6, 20, post);
        fillDisc(p, 25, 21, 19 - (c % 3), face);
        fillDisc(p, 25, 21, 8, artColour(250, 250, 250));
        const std::string label = std::to_string(points);
        drawText(p, 25 - textWidth(label, 1) / 2, 18, label, artColour(0, 0, 0), 1);
        cels.push_back(std::move(p));
    }
    for (int k = 0; k < 3; ++k) {
        // Falling back: the face grows thinner.
        Pixels p = blank(kTargetW, kTargetH);
        const int h = 30 - 10 * k;
        fillRect(p, 22, 40, 6, 20, post);
        fillRect(p, 6, 40 - h, 38, h, artColour(160, 160, 160));
        cels.push_back(std::move(p));
    }
    Pixels ball = blank(12, 12);
    fillDisc(ball, 6, 6, 5, artColour(250, 250, 250));
    cels.push_back(std::move(ball));
    for (int side = 0; side < 2; ++side) {
        Pixels curtain{45, 170, std::vector<uint8_t>(45 * 170, artColour(170, 20, 30))};
        for (int x = 4; x < 45; x += 9) fillRect(curtain, x, 0, 2, 170, artColour(110, 10, 20));
        fillRect(curtain, 0, 0, 45, 8, artColour(230, 190, 50));
        cels.push_back(std::move(curtain));
    }
    return cels;
}

// The booth: two rails for the targets and the counter with the shots and
// the score boxes.
Pixels galleryBooth() {
    Pixels p{600, 400, std::vector<uint8_t>(600 * 400, artColour(60, 40, 30))};
    fillRect(p, 0, 100, 600, 180, artColour(230, 220, 180));
    fillRect(p, 0, 163, 600, 6, artColour(100, 70, 40));
    fillRect(p, 0, 238, 600, 6, artColour(100, 70, 40));
    drawText(p, 300 - textWidth("TARGET GALLERY - 38000", 3) / 2, 30, "TARGET GALLERY - 38000", artColour(240, 200, 60), 3);
    fillRect(p, 0, 330, 600, 70, artColour(140, 90, 50));
    for (auto [x, w, label] : {std::tuple{203, 61, "SHOTS"}, std::tuple{329, 70, "SCORE"}}) {
        drawText(p, x + (w - textWidth(label, 1)) / 2, 356, label, artColour(250, 240, 200), 1);
        fillRect(p, x, 366, w, 21, artColour(240, 230, 200));
    }
    return p;
}

// --- Talks and places -------------------------------------------------------------

// The games host of the town (speaker 7, the shell game's number, so that
// its after-game lines book that game): the shell game, the gallery, cards
// and the race, offered while wagering is allowed.
std::vector<tavikres::TreeRecordDef> gamesHostTree() {
    const tavikres::TreeRecordDef end = tavikres::treeMarker();
    const tavikres::Cond wagering{171, 1};
    return {
        say("Games of chance and games of skill! Step right up!"),
        end,
        say("What will it be, friend?"),
        ask(2, "The shell game.", {}, wagering),
        say("Find the pea under the cups. How will you play?"),
        ask(3, "Show me how it goes.", {340, 1, 0}), say("Easy when you see it done.", {344, 0, 0}), end,
        ask(3, "I will play for 10 dollars.", {340, 2, 10}, {110, 2}), say("You found it! Well done.", {345, 1, 0}),
        end,
        ask(3, "Another game for 10 dollars.", {340, 3, 10}, {110, 1}), say("Not this time, friend.", {345, 0, 0}),
        end,
        ask(3, "Enough shells for me.", {343, 0, 0}), end,
        end,
        ask(2, "Throwing balls, or cards.", {}, wagering),
        say("Pick your game."),
        ask(3, "The target gallery, 5 dollars.", {342, 5, 0}), say("Twenty-five balls. Hit a thousand points!"), end,
        ask(3, "Cards at 10 cents a point.", {348, 10, 0}, {170, 1}), say("Sit down, I will deal."), end,
        ask(2, "Something else."), end,
        end,
        ask(2, "The foot race.", {}, wagering),
        say("Two runners, twice over the course. Whom do you back?"),
        ask(3, "20 dollars on runner 1, now.", {346, 20, 1}), say("They are off!"), end,
        ask(3, "20 dollars on runner 2, tomorrow.", {347, 20, 2}), say("Come to the race grounds tomorrow."), end,
        ask(3, "I will just watch.", {346, 0, 0}), say("Enjoy the race."), end,
        ask(2, "Not today."), end,
        end,
        ask(1, "Good day.", {3, 0, 0}), end,
        end,
    };
}

Pixels raceGrounds() {
    Pixels p = labelledPicture(600, 400, 14000, "THE RACE GROUNDS", 5);
    fillRect(p, 460, 270, 120, 110, artColour(120, 80, 40));
    frameRect(p, 460, 270, 120, 110, artColour(255, 255, 200), 2);
    drawText(p, 520 - textWidth("TOWN", 2) / 2, 280, "TOWN", artColour(255, 255, 200), 2);
    return p;
}

void addRace(tavikres::LibraryWriter& library, uint16_t edition) {
    library.add(makeTag("CBMP"), 34000, tavikres::makeCbmp({raceCourse()}));
    const AnimationDef runners = runnerAnimation();
    library.add(makeTag("CBMP"), runners.pictureId, tavikres::makeCbmp(runnerCels()));
    library.add(makeTag("ACEL"), runners.animId, animationHotSpots(runners));
    library.add(makeTag("ASEQ"), runners.animId, animationSequences(runners));
    library.add(makeTag("PSND"), 34000, effect(34000, 0.5));
    library.add(makeTag("PSND"), 34002, effect(34002, 0.4));
    library.add(makeTag("PSND"), 34003, effect(34003, 0.8));
    if (edition != 2) {
        // The crowd, as speech of the full edition.
        psnd::Options o;
        o.order = 1;
        o.seekEvery = 32;
        const auto crowd = psnd::speechWarble(34001, 1.5);
        o.markers = psnd::markersEvery(static_cast<uint32_t>(crowd.size()), 4096);
        library.add(makeTag("PSND"), 34001, psnd::encode(crowd, o));
    }
    // The race grounds: the day's wait ends in the race; a way back to town.
    library.add(makeTag("CBMP"), 14000, tavikres::makeCbmp({raceGrounds()}));
    library.add(makeTag("SCNE"), 14000, tavikres::makeScne(14000, 14000, 14000, 0));
    library.add(makeTag("HSPT"), 14000, tavikres::makeHspt({{460, 580, 270, 380, {1, 200, 21000}}}));
    library.add(makeTag("SCRP"), 14000, tavikres::makeScrp({{2, 7, {}}}));
    const struct {
        uint16_t id;
        const char* text;
    } outcomes[] = {{14010, "Your runner won! Here are your winnings."},
                    {14020, "Your runner lost. Better luck next time."},
                    {14030, "No bet, no winnings. A fine race, though!"}};
    for (const auto& o : outcomes) {
        library.add(makeTag("CONV"), o.id, tavikres::makeConv(32, 38040, 38040, {{o.id, {}}}));
        library.add(makeTag("TREE"), o.id, tavikres::makeTree(remarkTree(o.text)));
    }
}

void addGallery(tavikres::LibraryWriter& library) {
    library.add(makeTag("CBMP"), 38000, tavikres::makeCbmp({galleryBooth()}));
    library.add(makeTag("CBMP"), 38001, tavikres::makeCbmp(galleryCels()));
    library.add(makeTag("PSND"), 38002, effect(38002, 0.3));
    library.add(makeTag("PSND"), 38003, effect(38003, 0.2));
    library.add(makeTag("PSND"), 38004, effect(38004, 0.5));
    // Speaker 8, the gallery's number: a perfect score books the game as won.
    library.add(makeTag("CONV"), 5830, tavikres::makeConv(8, 38040, 38040, {{5830, {}}}));
    library.add(makeTag("TREE"), 5830,
                tavikres::makeTree(remarkTree("A thousand points exactly! You are a crack shot.", {345, 1, 0})));
    library.add(makeTag("CONV"), 5860, tavikres::makeConv(8, 38040, 38040, {{5860, {}}}));
    library.add(makeTag("TREE"), 5860, tavikres::makeTree(remarkTree("Not a thousand this time. Come again!", {345, 0, 0})));
}

}  // namespace

void addWagerGames(tavikres::LibraryWriter& library, uint16_t edition) {
    library.add(makeTag("CBMP"), 40000, tavikres::makeCbmp({labelledPicture(440, 180, 40000, "SHELL GAME TABLE", 3)}));
    const AnimationDef shell = shellAnimation();
    library.add(makeTag("CBMP"), shell.pictureId, tavikres::makeCbmp(shellCels()));
    library.add(makeTag("ACEL"), shell.animId, animationHotSpots(shell));
    library.add(makeTag("ASEQ"), shell.animId, animationSequences(shell));
    for (uint16_t id : {40000, 40001, 40002}) library.add(makeTag("PSND"), id, effect(id, 0.3));

    // Cards: the table, the four suits, the rules button and pages, the score sheet.
    // The table, with light plates under the scores the game writes in dark brown.
    Pixels table = labelledPicture(600, 400, 35000, "CARD TABLE", 2);
    for (const auto& [x, y] : {std::pair{37, 59}, std::pair{516, 296}}) {
        fillRect(table, x, y, 48, 28, artColour(255, 250, 220));
        frameRect(table, x, y, 48, 28, artColour(90, 60, 30), 2);
    }
    library.add(makeTag("CBMP"), 35000, tavikres::makeCbmp({table}));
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

    addRace(library, edition);
    addGallery(library);
    library.add(makeTag("CONV"), 21010, tavikres::makeConv(7, 38040, 38040, {{21010, {}}}));
    library.add(makeTag("TREE"), 21010, tavikres::makeTree(gamesHostTree()));
}

}  // namespace tavikdata
