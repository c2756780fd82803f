// Screen 1000, the opening: a new game, then four scripted tables of
// pictures, animations and spoken lines run on alarms (Title, Story,
// Departure, Last), the player's name and the first journal paragraphs, and
// then the journal screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "trail/engine/animsprite.h"
#include "trail/engine/screen.h"
#include "trail/game/screen_support.h"

namespace trail {

class CelSource;
class LinkedList;
class MediaObject;

// One record of an opening table: op, a, b, c, d, e, and the delay in 16-ms
// ticks before the next record runs.
struct OpeningOp {
    uint16_t op, a, b, c, d, e, delay;
};

enum OpeningTable : int { kTitleTable = 0, kStoryTable = 1, kDepartureTable = 2, kLastTable = 3 };
std::span<const OpeningOp> openingTable(int table);

// A sprite that hides itself once its lifetime in 16-ms ticks has passed.
class TimedSprite : public Sprite {
public:
    TimedSprite(Stage* stage, CelSource* source, uint32_t lifetime);
    void tick() override;

private:
    uint32_t lifetime_;
    uint32_t start_;
};

// The speaker's sprite: it animates only while its speech is loud enough
// (or when it has none).
class TalkingSprite : public CelAnimSprite {
public:
    using CelAnimSprite::CelAnimSprite;
    void tick() override;
    MediaObject* speech = nullptr;
};

class OpeningScreen : public Screen {
public:
    static constexpr int kMaxRecords = 30;
    explicit OpeningScreen(uint16_t value);
    ~OpeningScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;

    int table() const { return table_; }
    size_t index() const { return index_; }

private:
    void startTable(int table);
    void changeTable(int table);
    void run();
    // False when the run stops at this record.
    bool perform(const OpeningOp& record, size_t index);
    void playSpeech(uint16_t id);
    void stopSpeech();
    void releaseTable();
    void nameAndJournal();

    CelSource* background_ = nullptr;
    std::array<CelSource*, kMaxRecords> pictures_{};
    size_t index_ = 0;
    int table_ = kTitleTable;
    KeptStage kept_;
    MediaObject* speech_ = nullptr;
    int16_t alarm_ = -1;
    std::string name_;
    TalkingSprite* talker_ = nullptr;
};

}  // namespace trail
