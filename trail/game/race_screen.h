// The race (1300): two runners on whom the player bet in a conversation run
// from the right edge to the left twice, the course mirrored between the
// passes; the first to reach the left edge on the second pass wins. The
// screen then settles the bet, shows the outcome conversation over itself and
// sends the player on to place 14000.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/animsprite.h"
#include "trail/engine/screen.h"
#include "trail/game/screen_support.h"

namespace trail {

class RaceScreen;

class RacerSprite : public AnimatedSprite {
public:
    // The runner belongs to `race`, which it tells when it reaches the edge.
    RacerSprite(Stage* stage, CelSource* cels, ResourceBlock* hotSpots, ResourceBlock* sequences, RaceScreen* race);
    void tick() override;

    int16_t stepDelay = 1;   // game ticks between two running steps, 1 the fastest
    uint32_t nextStep = 0;   // game tick of the next step
    uint16_t secondPass = 0;
    uint16_t frozen = 0;
    uint16_t won = 0;
    uint16_t stopped = 0;    // reaching the edge no longer counts
    uint16_t fallen = 0;

private:
    RaceScreen* race_;
};

class RaceScreen : public Screen {
public:
    explicit RaceScreen(uint16_t value);
    ~RaceScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    // Books the bet and shows its outcome conversation.
    void settle();

    RacerSprite* runner(int i) const { return runners_[i]; }
    bool raceOver() const { return raceOver_ != 0; }
    bool finishing() const { return finishing_ != 0; }

private:
    friend class RacerSprite;
    // A runner reached the left edge (on the pass it is on).
    void runnerAtEdge(RacerSprite& runner);
    void armFinish(uint16_t phase);
    void endPass();
    void drawMishaps();
    bool soundPlaying(int i) const;
    void freeAlarm(int16_t& slot);

    KeptStage kept_;
    CelSource* background_ = nullptr;
    CelSource* runnerCels_ = nullptr;
    std::unique_ptr<ResourceBlock> hotSpots_, sequences_;
    CelAnimSprite* starter_ = nullptr;
    RacerSprite* runners_[2] = {};
    MoneyBagSprite* moneyBag_ = nullptr;
    int16_t stepAlarm_ = -1, finishAlarm_ = -1, ambientAlarm_ = -1;
    uint16_t finishing_ = 0, mishap_ = 0, phase_ = 0;
    MediaObject* sounds_[5] = {};
    uint16_t ambientChoice_ = 0, awaitingSounds_ = 0, raceOver_ = 0;
    bool courseMirrored_ = false;
};

}  // namespace trail
