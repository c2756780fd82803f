// The demo data of the opening, the journal, the date panel, the places, the
// conversations and the picture screens: placeholder pictures and cels, the
// place records, the scene scripts and the conversation trees.
#include <algorithm>

#include "tools/psnd/demosounds.h"
#include "tools/psnd/psndwriter.h"
#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"

namespace tavikdata {

using tavikres::Action;
using tavikres::Bytes;
using tavikres::Cond;
using tavikres::Pixels;
using tavikres::TreeRecordDef;
using trail::makeTag;

namespace {

struct CelSetDef {
    uint16_t id;
    int cels;
    int width, height;
    int hue;
    const char* purpose;
};

// Still pictures (one cel or several, without animation tables).
const std::vector<CelSetDef>& celSets() {
    static const std::vector<CelSetDef> table = {
        // The opening's timed pictures.
        {36004, 1, 160, 90, 2, "DEPARTURE SIGN"},
        {36008, 1, 130, 90, 3, "STORY PICTURE A"},
        {36009, 1, 130, 90, 4, "STORY PICTURE B"},
        {36010, 1, 130, 90, 5, "STORY PICTURE C"},
        {36012, 1, 150, 100, 6, "NEWS OF GOLD"},
        {36013, 1, 200, 90, 1, "CROWD AT THE DOCK"},
        {36014, 1, 150, 100, 2, "STORY PICTURE D"},
        {36015, 1, 300, 120, 3, "THE TRAIL AHEAD"},
        {36017, 1, 150, 100, 4, "A NEWSPAPER"},
        {36018, 1, 150, 100, 5, "A LETTER"},
        // The journal: its background, the outfit cels, the progress map and its marker.
        {37000, 1, 600, 400, 7, "JOURNAL PAGES"},
        {37001, 16, 90, 60, 6, "OUTFIT"},
        {37020, 1, 32, 32, 1, "MARK"},
        {37021, 1, 440, 380, 2, "PROGRESS MAP"},
        {37022, 1, 440, 380, 3, "PROGRESS MAP 2"},
        {37023, 1, 440, 380, 4, "PROGRESS MAP 3"},
        {37024, 1, 440, 380, 5, "PROGRESS MAP 4"},
        {37025, 1, 440, 380, 6, "PROGRESS MAP 5"},
        // Screen 1800's picture and a picture of screen 1700.
        {10, 1, 440, 300, 3, "NEWS"},
        {12001, 1, 320, 220, 4, "PICTURE OF THE HARBOUR"},
        // Speech balloons: 1 for partners, 2 for everyone else.
        {1, 1, 560, 100, 7, "BALLOON"},
        {2, 1, 540, 100, 7, "BALLOON"},
        // Place backgrounds.
        {5000, 1, 600, 400, 2, "PLACE 5000"},
        {9000, 1, 600, 400, 4, "PLACE 9000"},
        {19000, 1, 600, 400, 6, "PLACE 19000 - WINTER CAMP"},
        // Place 19000: drifting ice, the break-up and the winter plans; the choice screen.
        {19400, 3, 70, 30, 7, "ICE"},
        {19500, 5, 90, 50, 5, "BREAK"},
        {19510, 3, 80, 60, 3, "PLAN"},
        {39006, 1, 520, 340, 2, "CHOOSE A WINTER PLAN"},
    };
    return table;
}

// Animated pictures: cels plus ACEL and ASEQ.
const std::vector<AnimationDef>& storyAnimations() {
    static const std::vector<AnimationDef> table = {
        {36002, 36002, 3, 80, 110, 1, "SPEAKER", {{{0}, 30, 0}, {{0, 1, 2, 1}, 6, 1}}, true},
        {36003, 36003, 3, 70, 70, 2, "DOG", {{{0}, 30, 0}, {{0, 1, 2, 1}, 8, 1, 2, 0}}},
        {36005, 36005, 3, 70, 90, 3, "MINER", {{{0}, 30, 0}, {{0, 1, 2}, 8, 1}}},
        {36006, 36006, 3, 70, 90, 4, "SAILOR", {{{0}, 30, 0}, {{1, 2, 1, 0}, 8, 1}}},
        {36007, 36007, 2, 120, 60, 5, "SHIP", {{{0, 1}, 10, 0, 3, 0}}},
        {36019, 36019, 2, 60, 60, 6, "GULL", {{{0, 1}, 6, 0, 2, -1}}},
        // The departing wagon: 0 waits, 1-5 roll and turn.
        {5011, 5013, 4, 96, 64, 2, "WAGON",
         {{{0}, 20, 0},
          {{0, 1, 2, 3}, 6, 1, 4, 0},
          {{0, 1, 2, 3}, 6, 2, -4, 0},
          {{0, 1}, 10, 3},
          {{2, 3}, 10, 4, 2, 0},
          {{0, 1, 2, 3}, 6, 5, 3, 0}}},
        // Speakers: 0 silent, 1 talking.
        {38010, 38010, 3, 100, 150, 1, "PARTNER AGENT", {{{0}, 30, 0}, {{0, 1, 2, 1}, 7, 1}}, true},
        {38020, 38020, 3, 90, 160, 3, "SHOPKEEPER", {{{0}, 30, 0}, {{0, 1, 2, 1}, 7, 1}}, true},
        {38030, 38030, 3, 100, 150, 5, "PARTNER", {{{0}, 30, 0}, {{0, 1, 2, 1}, 7, 1}}, true},
        {38040, 38040, 3, 90, 160, 6, "TRAPPER", {{{0}, 30, 0}, {{0, 1, 2, 1}, 7, 1}}, true},
        // A harbour worker walking at place 4000: 0 appears, 1 walks, 2 waves, 3 rests.
        {4010, 4010, 4, 60, 90, 4, "WORKER",
         {{{0, 1, 2, 3}, 8, 0}, {{0, 1, 2, 1}, 8, 1}, {{3, 2, 3, 2}, 10, 2}, {{0}, 30, 3}}},
        // Screen 2200: options 0-2 (cels 0-5), the confirm button (6-8), back (9-10).
        {39005, 39005, 11, 120, 90, 5, "WINTER PLAN", {{{0}, 30, 0}}},
    };
    return table;
}

// Speaker pictures used in the speech-less edition: id + 2, with the
// animation 9999.
const std::vector<uint16_t>& speakerPictures() {
    static const std::vector<uint16_t> ids = {38010, 38020, 38030, 38040};
    return ids;
}

Pixels labelledCel(const CelSetDef& def, int cel) {
    const std::string purpose = def.cels > 1 ? std::string(def.purpose) + " " + std::to_string(cel) : def.purpose;
    return labelledPicture(def.width, def.height, def.id, purpose, def.hue + cel);
}

// The date panel's calendar: 0 the page of 1897, 1-5 the turning page, 6 1898.
// A light page under the month (its top at 31) and the day (at 48), which the
// panel writes in dark brown; a red band (with the year on the base pages);
// the turning cels 2-5 lift a growing corner of the page.
Pixels calendarCel(int cel) {
    constexpr int kWidth = 90, kHeight = 80;
    Pixels p{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight, artColour(255, 250, 220))};
    fillRect(p, 0, 0, kWidth, 24, artColour(180, 30, 30));
    if (cel == 0 || cel == 6) {
        const std::string year = cel == 6 ? "1898" : "1897";
        drawText(p, (kWidth - textWidth(year, 2)) / 2, 5, year, artColour(255, 255, 255), 2);
    }
    if (cel >= 2 && cel <= 5) {
        const int fold = 12 * (cel - 1);
        for (int i = 0; i < fold; ++i) fillRect(p, kWidth - fold + i, kHeight - i - 1, fold - i, 1, artColour(190, 180, 150));
    }
    frameRect(p, 0, 0, kWidth, kHeight, artColour(90, 60, 30), 2);
    return p;
}

// Place 4000: the landing, with its hot spots drawn as signs.
struct Sign {
    int left, right, top, bottom;
    const char* text;
};
const Sign kLandingSigns[] = {
    {30, 150, 170, 330, "PARTNERS"}, {170, 290, 170, 330, "STORE"},     {310, 430, 190, 330, "SHIP"},
    {450, 580, 20, 120, "MAP"},      {450, 580, 190, 330, "PICTURE"},
};

const Sign kTownSigns[] = {{20, 200, 150, 390, "GAMES"}, {400, 590, 150, 390, "CLAIMS"}};

// A place's picture with its hot spots drawn as signs.
template <size_t N>
Pixels signedPicture(uint16_t id, const char* purpose, int hue, const Sign (&signs)[N]) {
    Pixels p = labelledPicture(600, 400, id, purpose, hue);
    for (const Sign& s : signs) {
        fillRect(p, s.left, s.top, s.right - s.left, s.bottom - s.top, artColour(120, 80, 40));
        frameRect(p, s.left, s.top, s.right - s.left, s.bottom - s.top, artColour(255, 255, 200), 2);
        drawText(p, s.left + (s.right - s.left - textWidth(s.text, 2)) / 2, s.top + 10, s.text, artColour(255, 255, 200), 2);
    }
    return p;
}

Action go(uint16_t kind, uint16_t id, uint32_t value) { return {kind, id, value}; }

const TreeRecordDef kEnd = tavikres::treeMarker();

// Partner office 3100: take a partner, book a passage, wait for the ship.
// A choice's level is one more than the depth the talk goes back to.
std::vector<TreeRecordDef> partnerTree() {
    return {
        say("Welcome, stranger! Folks who go north alone seldom come back. You will want a partner.", {},
            {2, 2}, 3101),
        say("Back again? A partner makes the trail shorter.", {}, {2, 1}),
        kEnd,
        say("What can I do for you?"),
        ask(2, "Who could be my partner?"),
        say("Four good people are looking for a party. Pick one.", {}, {}, 3102),
        ask(3, "The first one, please.", {240, 1, 500}), say("A fine choice."), kEnd,
        ask(3, "The second one, please.", {240, 2, 450}), say("A fine choice."), kEnd,
        ask(3, "The third one, please.", {240, 3, 400}), say("A fine choice."), kEnd,
        ask(3, "The fourth one, please.", {240, 4, 350}), say("A fine choice."), kEnd,
        ask(2, "Let me think about it."), kEnd,
        kEnd,
        ask(2, "How do I get a passage north?", {}, {3, 1}),
        say("Steerage to 5000, or second class to 9000?"),
        ask(3, "Steerage to 5000, 50 dollars.", {250, 251, 50}), say("Here is your ticket."), kEnd,
        ask(3, "Second class to 9000, 120 dollars.", {250, 255, 120}), say("Here is your ticket."), kEnd,
        ask(3, "What does my partner say?", {230, 238, 0}), say("Ask away."), kEnd,
        ask(2, "Never mind."), kEnd,
        kEnd,
        ask(1, "I will wait three days for the ship.", {320, 3, 0}, {8, 1}), kEnd,
        ask(1, "Good day.", {3, 0, 0}), kEnd,
        kEnd,
    };
}

// The store 4100: outfits, an axe, food and a tent.
std::vector<TreeRecordDef> storeTree() {
    return {
        say("Outfits for the gold fields! Buy now, before the prices climb.", {}, {}, 4101),
        kEnd,
        say("What will it be?"),
        ask(2, "I need a good outfit."),
        say("A warm outfit, or the best one in the store?"),
        ask(3, "The warm outfit, 100 dollars.", {220, 102, 100}), say("A good choice. Here it is."), kEnd,
        ask(3, "The best outfit, 9000 dollars.", {220, 103, 9000}), say("The best there is."), kEnd,
        ask(3, "An axe for the winter, 5 dollars.", {220, 109, 5}), say("A good sharp axe."), kEnd,
        ask(2, "That is all I need."), kEnd,
        kEnd,
        ask(2, "Food for the trail, 50 dollars.", {210, 50, 200}), say("Two hundred pounds of food."), kEnd,
        ask(2, "A tent and food, 80 dollars.", {200, 80, 100}), say("A tent, and food to go with it."), kEnd,
        ask(1, "Nothing today, thank you.", {3, 0, 0}), kEnd,
        kEnd,
    };
}


struct ConversationDef {
    uint16_t id;
    uint16_t speaker;
    uint16_t picture;
    std::vector<TreeRecordDef> tree;
};

std::vector<ConversationDef> conversations() {
    std::vector<ConversationDef> list = {
        {3100, 1, 38010, partnerTree()},
        {4100, 20, 38020, storeTree()},
        {19700, 21, 38040,
         {kEnd, say("The ice is breaking up! Time to build a raft and go."), ask(1, "Let's go!", {1, 400, 33000}),
          kEnd, ask(1, "Not yet.", {3, 0, 0}), kEnd, kEnd}},
        {19750, 21, 38040, remarkTree("You have no axe. Nobody winters here without one.")},
        {19900, 21, 38040,
         {kEnd, say("Your partner thinks that plan is a poor one, but you will wait for spring."),
          ask(1, "We wait.", {424, 0, 0}), kEnd, kEnd}},
        // The town's claims office: its map of the creeks.
        {21020, 21, 38040,
         {kEnd, say("Claims on every creek! The map shows which are still free."),
          ask(1, "Show me the claim map.", {450, 1, 0}), kEnd, ask(1, "Not now.", {3, 0, 0}), kEnd, kEnd}},
    };
    // The partners' money remarks and their remarks on the passage.
    const uint16_t money[] = {1, 400, 200, 600};
    const uint16_t passage[] = {152, 552, 352, 752};
    for (int partner = 0; partner < 4; ++partner) {
        list.push_back({money[partner], static_cast<uint16_t>(partner + 1), 38030,
                        remarkTree("Partner " + std::to_string(partner + 1) + ": we cannot pay for that.")});
        list.push_back({passage[partner], static_cast<uint16_t>(partner + 1), 38030,
                        remarkTree("Partner " + std::to_string(partner + 1) + ": take the cheapest passage.")});
    }
    return list;
}

// The speech of the conversations (full edition only).
const std::vector<uint16_t>& conversationSpeechIds() {
    static const std::vector<uint16_t> ids = {3101, 3102, 4101};
    return ids;
}

void addSpriteScript(tavikres::LibraryWriter& library) {
    // Place 4000: a worker who walks on (appearance), then walks, waves
    // (once) or rests; a click sends the player to the partner office.
    tavikres::SpriteDef worker;
    worker.picture = 4010;
    worker.animation = 4010;
    worker.x = 330;
    worker.y = 370;
    worker.appearSequence = 0;
    worker.afterAppear = 1;
    worker.click = {2, 300, 3100};
    worker.clickSequence = 2;
    worker.afterClick = 3;
    worker.steps = {{1, 120, 1, 0}, {2, 60, 0, 50}, {3, 90, 1, 30}};
    library.add(makeTag("SPRT"), 4001, tavikres::makeSprt(worker));
    // Only before the party has a partner (condition 3, arg 2).
    library.add(makeTag("SCRP"), 4000, tavikres::makeScrp({{3, 4001, {{3, 2}}}, {2, 7, {}}}));
    // Place 21000: eight scripts, one picked at random, each with one sprite.
    for (uint16_t k = 0; k < 8; ++k) {
        tavikres::SpriteDef miner = worker;
        miner.x = static_cast<uint16_t>(100 + 50 * k);
        miner.click = {};
        miner.clickSequence = -1;
        library.add(makeTag("SPRT"), static_cast<uint16_t>(21100 + k), tavikres::makeSprt(miner));
        library.add(makeTag("SCRP"), static_cast<uint16_t>(21000 + k),
                    tavikres::makeScrp({{3, static_cast<uint16_t>(21100 + k), {}}}));
    }
}

void addPlaces(tavikres::LibraryWriter& library, uint16_t edition) {
    std::vector<tavikres::HotSpotDef> landing;
    const Action landingActions[] = {go(2, 300, 3100), go(2, 300, 4100), go(1, 400, 31000), go(2, 1600, 37021),
                                     go(2, 1700, 12001)};
    for (size_t i = 0; i < std::size(kLandingSigns); ++i) {
        const Sign& s = kLandingSigns[i];
        landing.push_back({static_cast<uint16_t>(s.left), static_cast<uint16_t>(s.right), static_cast<uint16_t>(s.top),
                           static_cast<uint16_t>(s.bottom), landingActions[i]});
    }
    library.add(makeTag("SCNE"), 4000, tavikres::makeScne(4000, 4000, 4000, 0));
    library.add(makeTag("HSPT"), 4000, tavikres::makeHspt(landing));
    if (edition == 2) library.add(makeTag("SCNE"), 4001, tavikres::makeScne(4000, 4000, 4000, 0));
    library.add(makeTag("SCNE"), 5000, tavikres::makeScne(5000, 5000, 0, 3));
    library.add(makeTag("HSPT"), 5000, tavikres::makeHspt({{200, 400, 150, 350, go(1, 400, 32000)}}));
    library.add(makeTag("SCNE"), 9000, tavikres::makeScne(9000, 9000, 0, 2));
    library.add(makeTag("HSPT"), 9000, tavikres::makeHspt({{200, 400, 150, 350, go(1, 400, 32001)}}));
    library.add(makeTag("SCNE"), 19000, tavikres::makeScne(19000, 19000, 0, 4));
    library.add(makeTag("HSPT"), 19000, tavikres::makeHspt({{100, 300, 150, 350, {460, 0, 0}}}));
    library.add(makeTag("SCNE"), 21000, tavikres::makeScne(21000, 21000, 21000, 2));
    library.add(makeTag("HSPT"), 21000,
                tavikres::makeHspt({{20, 200, 150, 390, go(2, 300, 21010)}, {400, 590, 150, 390, go(2, 300, 21020)}}));
    addSpriteScript(library);
}

void addConversations(tavikres::LibraryWriter& library, uint16_t edition) {
    for (const ConversationDef& c : conversations()) {
        library.add(makeTag("CONV"), c.id, tavikres::makeConv(c.speaker, c.picture, c.picture, {{c.id, {}}}));
        library.add(makeTag("TREE"), c.id, tavikres::makeTree(c.tree));
    }
    if (edition != 2) return;
    // The speech-less edition's speakers: picture id + 2, animation 9999.
    for (const AnimationDef& a : storyAnimations()) {
        if (std::find(speakerPictures().begin(), speakerPictures().end(), a.pictureId) == speakerPictures().end())
            continue;
        AnimationDef quiet = a;
        quiet.pictureId = static_cast<uint16_t>(a.pictureId + 2);
        library.add(makeTag("CBMP"), quiet.pictureId, tavikres::makeCbmp(drawAnimationCels(quiet)));
    }
    AnimationDef speaker = storyAnimations()[0];
    speaker.animId = 9999;
    library.add(makeTag("ACEL"), 9999, animationHotSpots(speaker));
    library.add(makeTag("ASEQ"), 9999, animationSequences(speaker));
}

void addSounds(tavikres::LibraryWriter& library, uint16_t edition) {
    psnd::Options o;
    o.order = 1;
    o.seekEvery = 32;
    // The page turn and the picture screens' sound.
    for (uint16_t id : {uint16_t{6233}, uint16_t{7002}}) {
        const auto samples = psnd::speechWarble(id, 0.4);
        o.markers = psnd::markersEvery(static_cast<uint32_t>(samples.size()), 4096);
        library.add(makeTag("PSND"), id, psnd::encode(samples, o));
    }
    // The music table: the looping tunes (2, 3, 16, 19, 20) with their cues.
    static constexpr bool kLoops[21] = {false, false, true, false, false, false, false, false, false, false, false,
                                        false, false, false, false, false, true,  false, false, true,  true};
    for (uint16_t index = 0; index < 21; ++index) {
        const uint16_t id = static_cast<uint16_t>(50000 + index);
        if (id == 50002) continue;  // the opening tune comes with the opening's sounds
        const auto tune = psnd::loopingTune(1.0, 2.0);
        o.order = 2;
        o.markers = psnd::markersEvery(static_cast<uint32_t>(tune.size()), 4096);
        library.add(makeTag("PSND"), id, psnd::encode(tune, o));
        if (kLoops[index]) {
            const uint32_t loopStart = 22050;
            library.add(makeTag("SNDQ"), id,
                        psnd::cueTable({{0, 1}, {loopStart, 2}, {static_cast<uint32_t>(tune.size()), 3}}));
        }
    }
    if (edition == 2) return;
    o.order = 1;
    uint32_t seed = 40;
    for (uint16_t id : conversationSpeechIds()) {
        const auto speech = psnd::speechWarble(seed++, 2.0);
        o.markers = psnd::markersEvery(static_cast<uint32_t>(speech.size()), 4096);
        library.add(makeTag("PSND"), id, psnd::encode(speech, o));
    }
}

}  // namespace

void addStoryData(tavikres::LibraryWriter& library, uint16_t edition) {
    library.add(makeTag("CBMP"), 4000, tavikres::makeCbmp({signedPicture(4000, "THE LANDING", 3, kLandingSigns)}));
    library.add(makeTag("CBMP"), 21000, tavikres::makeCbmp({signedPicture(21000, "PLACE 21000 - GOLD TOWN", 1, kTownSigns)}));
    for (const CelSetDef& c : celSets()) {
        std::vector<Pixels> cels;
        for (int i = 0; i < c.cels; ++i) cels.push_back(labelledCel(c, i));
        library.add(makeTag("CBMP"), c.id, tavikres::makeCbmp(cels));
    }
    std::vector<Pixels> calendar;
    for (int cel = 0; cel < 7; ++cel) calendar.push_back(calendarCel(cel));
    library.add(makeTag("CBMP"), 30200, tavikres::makeCbmp(calendar));
    for (const AnimationDef& a : storyAnimations()) {
        library.add(makeTag("CBMP"), a.pictureId, tavikres::makeCbmp(drawAnimationCels(a)));
        library.add(makeTag("ACEL"), a.animId, animationHotSpots(a));
        library.add(makeTag("ASEQ"), a.animId, animationSequences(a));
    }
    addPlaces(library, edition);
    addConversations(library, edition);
    addSounds(library, edition);
}

TreeRecordDef say(std::string text, Action action, Cond condition, uint16_t speech, uint16_t level) {
    return {level, action, condition, speech, std::move(text)};
}

TreeRecordDef ask(uint16_t level, std::string text, Action action, Cond condition) {
    return {level, action, condition, 0, std::move(text)};
}

// A short remark that ends with a pop.
std::vector<TreeRecordDef> remarkTree(const std::string& text, Action action) {
    return {kEnd, say(text, action), ask(1, "All right.", {3, 0, 0}), kEnd, kEnd};
}

}  // namespace tavikdata
