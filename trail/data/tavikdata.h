// The trail game's demo data set, declared as tables: what each resource of
// TAVIKRES is, what it stands for and how its placeholder is drawn. The
// generator (generate.cpp) turns these into the library; the tests read the
// library back against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavikres/tavikres.h"

namespace tavikdata {

// A still picture (a CBMP of one cel).
struct PictureDef {
    uint16_t id;
    int width, height;
    int hue;
    const char* purpose;
};

// One sequence of a cel animation: the cels shown in turn, the default delay
// in 17 ms ticks, the sequence that follows (itself: a loop), a step per frame.
struct SequenceDef {
    std::vector<uint16_t> cels;
    uint16_t delay;
    uint16_t next;
    int16_t stepH = 0;
    int16_t stepV = 0;
    bool toggleMirror = false;  // the first frame flips the mirror flag
};

// A cel animation: CBMP picture cels plus ACEL and ASEQ of one id.
struct AnimationDef {
    uint16_t pictureId;
    uint16_t animId;
    int cels;
    int celWidth, celHeight;
    int hue;
    const char* purpose;
    std::vector<SequenceDef> sequences;
    bool hotSpotAtCorner = false;  // the cels' hot spot at their top-left corner
};

struct StringsDef {
    uint16_t id;
    std::vector<std::string> strings;
};

// A run-length cel set (RLEA): cels of a size showing their number.
struct RunLengthDef {
    uint16_t id;
    int cels;
    int celWidth, celHeight;
    int hue;
};

const std::vector<PictureDef>& pictures();
const std::vector<AnimationDef>& animations();
const std::vector<StringsDef>& stringLists();
const std::vector<RunLengthDef>& runLengthCels();
const std::vector<trail::FontListEntry>& fontList();  // FNTL 1001

// The placeholders, drawn by code.
tavikres::Pixels drawPicture(const PictureDef& def);
std::vector<tavikres::Pixels> drawAnimationCels(const AnimationDef& def);
std::vector<tavikres::Pixels> drawRunLengthCels(const RunLengthDef& def);
tavikres::Bytes animationSequences(const AnimationDef& def);
tavikres::Bytes animationHotSpots(const AnimationDef& def);

// The lines of speech the opening plays (the full edition's only).
const std::vector<uint16_t>& openingSpeechIds();

// Records of a conversation tree: a line (of a node), and a choice whose
// level is one more than the depth the talk goes back to.
tavikres::TreeRecordDef say(std::string text, tavikres::Action action = {}, tavikres::Cond condition = {},
                            uint16_t speech = 0, uint16_t level = 0);
tavikres::TreeRecordDef ask(uint16_t level, std::string text, tavikres::Action action = {},
                            tavikres::Cond condition = {});
// A conversation tree of one remark (carrying the action) and one answer
// that closes it.
std::vector<tavikres::TreeRecordDef> remarkTree(const std::string& text, tavikres::Action action = {});

// The opening, journal, places, conversations and picture screens.
void addStoryData(tavikres::LibraryWriter& library, uint16_t edition);

// The end of a game: newspapers, their conversations, the high-score page.
void addEndGame(tavikres::LibraryWriter& library, uint16_t edition);

// The wager games: the shell game, cards, the gallery and the race.
void addWagerGames(tavikres::LibraryWriter& library, uint16_t edition);

// The gold fields: the claim map, the claims, the season of work.
void addClaims(tavikres::LibraryWriter& library, uint16_t edition);

// Every resource of the library of an edition (1 full, 2 speech-less).
void addAll(tavikres::LibraryWriter& library, uint16_t edition);

}  // namespace tavikdata
