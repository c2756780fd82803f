/*
 * Holds the demo library's contents as in-memory tables and turns their rows into resources.
 * addAll walks the tables in turn: a picture row is drawn and packed as a CBMP, an animation row
 * becomes a CBMP with an ACEL and an ASEQ, and string, font and run-length rows pass through their
 * own tavikres makers into the caller's LibraryWriter. The tables are function-local statics,
 * built on the first call and then shared by reference. Travel, story, end-game, wager and claim
 * data join last, through further add functions that also receive the edition.
 */
#include "trail/data/tavikdata.h"

#include "tools/psnd/demosounds.h"

#include "trail/data/demodraw.h"
#include "trail/data/traveldata.h"

namespace tavikdata {

using tavikres::Pixels;
using trail::makeTag;

// The returned reference stays valid until the program ends, so callers may keep pointers to rows.
const std::vector<PictureDef>& pictures() {
    static const std::vector<PictureDef> table = {
        {36000, 600, 400, 5, "OPENING - STORY BACKGROUND"},
        {36020, 600, 400, 6, "OPENING - TITLE BACKGROUND"},
        {36001, 240, 64, 1, "TITLE CAPTION"},
    };
    return table;
}

// A cel number in a sequence must stay below the row's cel count, and a follow-on number below its
// count of sequences: JOURNAL has 4 cels and 6 sequences, so 3 and 5 are the highest it may use.
const std::vector<AnimationDef>& animations() {
    static const std::vector<AnimationDef> table = {
        // The journal button: 0 rests, 1-4 flip through its pages, 5 opens.
        {37500, 37500, 4, 64, 48, 2, "JOURNAL",
         {{{0}, 30, 0},
          {{1, 2, 3, 0}, 8, 0},
          {{0, 1, 0, 1}, 12, 0},
          {{3, 2, 1, 0}, 8, 0},
          {{1, 1, 2, 2}, 10, 0},
          {{1, 2, 3, 2, 1}, 6, 5}}},
        // The money bag: 0 rests, 1 a gain, 2 a loss.
        {37501, 37501, 3, 48, 48, 3, "MONEY",
         {{{0}, 30, 0}, {{1, 0, 1, 0}, 8, 0}, {{2, 0, 2, 0}, 8, 0}}},
        // The title's wagon rolling across, and the opening's walker.
        {5001, 5003, 4, 96, 64, 4, "WAGON",
         // 1 rolls right, then 2 and 3 turn about and roll back and forth.
         {{{0}, 20, 0},
          {{0, 1, 2, 3, 0, 1, 2, 3}, 6, 2, 4, 0},
          {{0, 1, 2, 3, 0, 1, 2, 3}, 6, 3, 4, 0, true},
          {{0, 1, 2, 3, 0, 1, 2, 3}, 6, 2, 4, 0, true},
          // 4 (the title's op 5): a short roll left that comes to rest.
          {{3, 2, 1, 0}, 8, 0, -4, 0}}},
        {36021, 36021, 3, 56, 80, 1, "WALKER",
         {{{0}, 20, 0}, {{0, 1, 2}, 8, 1}, {{2, 1, 0}, 8, 2}, {{0, 1, 2, 1}, 7, 3, 2, 0}}},
    };
    return table;
}

// A lambda run once fills the table, because the numbered and appended lists need loops. makeCstr
// receives each list in this order, so inserting a text shifts the place of those after it.
const std::vector<StringsDef>& stringLists() {
    static const std::vector<StringsDef> table = [] {
        // Numbering starts at 0 and stops below count: a count of 4 gives "stem 0." to "stem 3.".
        auto numbered = [](const std::string& stem, int count) {
            std::vector<std::string> list;
            for (int i = 0; i < count; ++i) list.push_back(stem + " " + std::to_string(i) + ".");
            return list;
        };
        std::vector<StringsDef> t;
        // The people the party may meet (the journal names them).
        std::vector<std::string> people;
        for (int i = 0; i < 30; ++i) people.push_back("Person " + std::to_string(i));
        t.push_back({500, people});
        t.push_back({501, numbered("A remark on the outfit, number", 18)});
        t.push_back({502, numbered("An early remark on the food, number", 5)});
        t.push_back({503, numbered("A late remark on the food, number", 5)});
        t.push_back({504, {"The journey begins today at the landing.", "This journal belongs to ",
                           "I mean to find gold in the north."}});
        t.push_back({505, numbered("A partner joins the party: partner", 4)});
        t.push_back({506, numbered("The journey ends, in the way numbered", 3)});
        // t.back() is list 506 only until the next push_back, so both labels must be added here.
        // They take places 3 and 4, after the numbered endings 0 to 2.
        t.back().strings.push_back(" Gold found: ");
        t.back().strings.push_back(" Cash left: ");
        t.push_back({507, numbered("The outcome of a talk, number", 8)});
        // Four plain lines take places 0 to 3, so the saved-game messages start at place 4 and the
        // full-journal warning sits at 8.
        t.push_back({1000,
                     {"Message 0.", "Message 1.", "Message 2.", "Message 3.",
                      "This saved game is older than the program and cannot be read.",
                      "This file is not a saved game of the trail.",
                      "This saved game belongs to another game.",
                      "This saved game is newer than the program and cannot be read.",
                      "The trail journal is full. Delete some of its text before you go on."}});
        // Each ending takes two neighbouring strings: ending v has its headline at 2v and its text
        // at 2v + 1, so ending 3 is at 6 and 7.
        std::vector<std::string> news;
        for (int v = 0; v < 8; ++v) {
            news.push_back("The news of ending " + std::to_string(v));
            news.push_back("and what came of it.");
        }
        t.push_back({1800, news});
        // The texts of the days on the way: at sea (a storm by passage class,
        // then the sea events by stretch and class), a winter storm (summer,
        // winter), the trail's hardships, its hazards, and food stolen.
        t.push_back({2000,
                     {"A storm at sea! Down in steerage the water sloshes over the floor.",
                      "A storm at sea! The second-class cabins creak and roll all night.",
                      "A storm at sea! Even in first class the dishes slide off the tables.",
                      "Whales swim beside the ship. The steerage passengers crowd the rail.",
                      "Whales swim beside the ship, blowing spray over the deck.",
                      "Whales swim beside the ship. The captain stops to let you watch.",
                      "Ice blocks the channel and the ship must wait for the tide.",
                      "Fog hides the coast. The ship creeps on, sounding its horn.",
                      "The engine breaks down. The crew mend it while the ship drifts."}});
        t.push_back({2001, {"A cold rain storm sweeps over the trail. You stop and wait it out.",
                            "A blizzard! Snow and wind keep everyone in the tents today."}});
        // These texts run in the order of the partners' lines for codes 41 to 48 in addTalks: text
        // 3, the lame horse, goes with code 44, "Poor horse". Reordering one list alone would
        // break that match.
        t.push_back({2002,
                     {"The trail is steep and muddy today.", "Someone in the party twisted an ankle on the rocks.",
                      "The loads are too heavy and everyone is worn out.", "A horse went lame and had to be left behind.",
                      "Mosquitoes swarm over the party all day.", "Someone in the party has a fever.",
                      "The trail is jammed with other parties and nobody can move.",
                      "A snow slide has buried part of the trail."}});
        // The same match holds for codes 50 to 53: text 2, the bear, goes with code 52.
        t.push_back({2003, {"A rock slide crashes down beside the trail!", "The party must ford an icy stream.",
                            "A bear wanders through the camp at night.",
                            "The ice on the lake cracks under the sleds."}});
        t.push_back({2004, {"Thieves crept into the camp last night and stole some of your food."}});
        return t;
    }();
    return table;
}

const std::vector<RunLengthDef>& runLengthCels() {
    static const std::vector<RunLengthDef> table = {
        {39000, 4, 24, 24, 5},
    };
    return table;
}

const std::vector<trail::FontListEntry>& fontList() {
    static const std::vector<trail::FontListEntry> table = {
        {"Times New Roman", 1, 12, 0, 0},
        {"Times New Roman", 2, 14, trail::kFontBold, 0},
        {"Arial", 3, 10, 0, 0},
        {"Arial", 4, -20, trail::kFontBold | trail::kFontCondensed, 0},
        {"Times New Roman", 5, 12, trail::kFontBold | trail::kFontItalic, 0},
    };
    return table;
}

Pixels drawPicture(const PictureDef& def) { return labelledPicture(def.width, def.height, def.id, def.purpose, def.hue); }

// Cels come back in number order, which the sequences' cel numbers and the per-cel hot spots rely
// on.
std::vector<Pixels> drawAnimationCels(const AnimationDef& def) {
    std::vector<Pixels> cels;
    for (int c = 0; c < def.cels; ++c) {
        // A disc on a transparent background whose edge mark turns with the
        // cel number, with the cel number in it.
        Pixels p{def.celWidth, def.celHeight, std::vector<uint8_t>(static_cast<size_t>(def.celWidth) * def.celHeight, 0)};
        // The shorter side sets the radius, less one pixel so that the disc keeps inside the cel:
        // 64 by 48 gives 48 / 2 - 1 = 23.
        const int r = std::min(def.celWidth, def.celHeight) / 2 - 1;
        const int cx = def.celWidth / 2, cy = def.celHeight / 2;
        // The hue's three low bits lift red, green and blue from 90 to 230: hue 3 gives 230, 230,
        // 90, a yellow.
        fillDisc(p, cx, cy, r, artColour(def.hue & 1 ? 230 : 90, def.hue & 2 ? 230 : 90, def.hue & 4 ? 230 : 90));
        // The mark sits up, right, down and left for cels 0 to 3 (y grows downward) and then
        // repeats, so from cel 4 on the number tells cels apart.
        static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        fillDisc(p, cx + dx[c % 4] * (r - 4), cy + dy[c % 4] * (r - 4), 3, artColour(200, 0, 0));
        std::string n = std::to_string(c);
        // The width is measured at the scale of 2 used for drawing, so numbers of one or two
        // digits are both centred.
        drawText(p, cx - textWidth(n, 2) / 2, cy - 7, n, artColour(0, 0, 0), 2);
        cels.push_back(std::move(p));
    }
    return cels;
}

// Size and shade follow the cel number: a 24-pixel cel gets radius 11, 10, 9, 8 and green 80, 110,
// 140, 170 for cels 0 to 3. The cel count must stay below half the width, or the radius reaches
// zero.
std::vector<Pixels> drawRunLengthCels(const RunLengthDef& def) {
    std::vector<Pixels> cels;
    for (int c = 0; c < def.cels; ++c) {
        Pixels p{def.celWidth, def.celHeight, std::vector<uint8_t>(static_cast<size_t>(def.celWidth) * def.celHeight, 0)};
        // A buoy colour that shows on the rapids' water.
        fillDisc(p, def.celWidth / 2, def.celHeight / 2, def.celWidth / 2 - 1 - c, artColour(230, 80 + 30 * c, 40));
        drawText(p, def.celWidth / 2 - 5, def.celHeight / 2 - 7, std::to_string(c), artColour(255, 255, 255), 2);
        cels.push_back(std::move(p));
    }
    return cels;
}

// Flattens the sequences into one shared frame list; each sequence keeps the index of its first
// frame and its length. MONEY, with 1, 4 and 4 cels, gets starts 0, 1 and 5 and nine frames in
// all.
tavikres::Bytes animationSequences(const AnimationDef& def) {
    std::vector<trail::SequenceEntry> seqs;
    std::vector<trail::FrameEntry> frames;
    for (const SequenceDef& s : def.sequences) {
        // Must come before the loop below: frames.size() is this sequence's start only until its
        // own frames are added.
        seqs.push_back({static_cast<uint16_t>(frames.size()), s.next, s.delay, static_cast<uint16_t>(s.cels.size())});
        for (size_t i = 0; i < s.cels.size(); ++i) {
            trail::FrameEntry f;
            f.cel = s.cels[i];
            // The step is repeated in every frame, so WAGON's sequence 1 moves 8 x 4 = 32 across
            // in one pass.
            f.stepH = s.stepH;
            f.stepV = s.stepV;
            // Marking the first frame alone flips the mirror once per pass; marking all would flip
            // it at each cel.
            f.toggle = s.toggleMirror && i == 0 ? 1 : 0;
            frames.push_back(f);
        }
    }
    return tavikres::makeAseq(seqs, frames);
}

// Writes one spot for each cel, all alike. A 64 by 48 cel gives (32, 47), 47 being the last row
// inside it.
tavikres::Bytes animationHotSpots(const AnimationDef& def) {
    // The hot spot sits at the middle of the cel's bottom edge.
    std::vector<std::array<int16_t, 2>> spots(def.cels, {static_cast<int16_t>(def.celWidth / 2),
                                                         static_cast<int16_t>(def.celHeight - 1)});
    if (def.hotSpotAtCorner) spots.assign(def.cels, {0, 0});
    return tavikres::makeAcel(spots);
}

// 36000 and 36001 are picture ids too. Resources are added under a type tag together with an id,
// so a PSND and a CBMP can share a number.
const std::vector<uint16_t>& openingSpeechIds() {
    static const std::vector<uint16_t> ids = {36000, 36001, 36002, 36003, 36004, 36005, 36006, 36007, 36100, 36101};
    return ids;
}

void addAll(tavikres::LibraryWriter& library, uint16_t edition) {
    library.add(makeTag("VERS"), edition, tavikres::makeVers(edition));
    library.add(makeTag("FNTL"), 1001, tavikres::makeFntl(fontList()));
    for (const StringsDef& s : stringLists()) library.add(makeTag("CSTR"), s.id, tavikres::makeCstr(s.strings));
    for (const PictureDef& p : pictures()) library.add(makeTag("CBMP"), p.id, tavikres::makeCbmp({drawPicture(p)}));
    for (const AnimationDef& a : animations()) {
        // WAGON needs both ids: its cels go under 5001, its hot spots and sequences under 5003.
        library.add(makeTag("CBMP"), a.pictureId, tavikres::makeCbmp(drawAnimationCels(a)));
        library.add(makeTag("ACEL"), a.animId, animationHotSpots(a));
        library.add(makeTag("ASEQ"), a.animId, animationSequences(a));
    }
    // The ACEL and ASEQ for 39000 are added in addTravel, which states the count of 4 cels again,
    // so a change to the row must be repeated there.
    for (const RunLengthDef& r : runLengthCels()) library.add(makeTag("RLEA"), r.id, tavikres::makeRlea(drawRunLengthCels(r)));
    // The opening's sounds: the title sound, the opening tune with its cues,
    // and in the full edition its lines of speech.
    const std::vector<uint16_t> noSpeech;
    for (const psnd::DemoSound& d : psnd::openingSounds(edition == 2 ? noSpeech : openingSpeechIds())) {
        library.add(makeTag("PSND"), d.id, d.psnd);
        // Cues are optional; where a sound has them, they are stored under the sound's own id.
        if (d.sndq) library.add(makeTag("SNDQ"), d.id, *d.sndq);
    }
    addTravel(library, edition);
    addStoryData(library, edition);
    addEndGame(library, edition);
    addWagerGames(library, edition);
    addClaims(library, edition);
}

}  // namespace tavikdata
