// Screen 400 on the river (values 33000 and 33001): the party floats down in
// the boat it built, over two maps (the second after step 74), with scenery
// to look at and rapids that lead through a scene to the world map.
#pragma once

#include <cstdint>

#include "trail/game/travel_screen.h"

namespace trail {

class RaftTravelScreen : public TravelScreen {
public:
    static constexpr int16_t kGaugeMax = 70;
    static constexpr int16_t kLastStepOfFirstMap = 74;

    explicit RaftTravelScreen(uint16_t value);
    ~RaftTravelScreen() override;

    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void drawRouteProgress() override;
    void playDailySounds() override;
    int16_t countPlayingSounds() override;
    int16_t routeRow() override { return static_cast<int16_t>(currentWord(routeword::kTrailRow)); }
    int16_t walkerSequence() override;

    void raftStep();
    void computeSpeed();

    bool stopped() const { return stopped_ != 0; }
    bool onSecondMap() const { return secondMap_ != 0; }
    int16_t lastTrailRow() const { return lastTrailRow_; }

protected:
    void recomputeSpeed() override { computeSpeed(); }

private:
    void changeMap();

    int16_t conditionRow_ = 0;
    int16_t lastTrailRow_ = 399;
    int16_t mapChanged_ = 0;
    int16_t secondMap_ = 0;
    int16_t stopped_ = 0;
    HeldSound calmWaterSound_, clearSound_;
};

// The raft's speed for the crashes so far, the water, the weather and the
// boat design chosen (1-3, 0 none); at least 1.
int16_t raftSpeed(uint16_t crashes, bool rough, int16_t weather, uint16_t design);

}  // namespace trail
