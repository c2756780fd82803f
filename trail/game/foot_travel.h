// Screen 400 on foot (values 32000 and 32001): the party carries its outfit
// up a mountain trail in loads. The walked stretch is recoloured in the trail
// picture, scenery opens scenes, and a party that turned back walks the
// route backwards to its first place.
#pragma once

#include <cstdint>

#include "trail/game/travel_screen.h"

namespace trail {

class FootTravelScreen : public TravelScreen {
public:
    static constexpr int16_t kGaugeMax = 26;

    explicit FootTravelScreen(uint16_t value);
    ~FootTravelScreen() override;

    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void drawRouteProgress() override;
    void playDailySounds() override;
    int16_t countPlayingSounds() override;
    int16_t routeRow() override { return static_cast<int16_t>(currentWord(routeword::kTrailRow)); }
    int16_t walkerSequence() override;

    void footStep();
    void computeSpeed();
    // The food warning's estimates, from the step alone.
    int16_t daysAhead() const;
    int16_t daysBehind() const;
    // The party walks back after the conversation on top (its action 350).
    int16_t turnBack();

    bool returning() const { return returning_ != 0; }
    bool stopped() const { return stopped_ != 0; }
    int16_t lastTrailRow() const { return lastTrailRow_; }

protected:
    void recomputeSpeed() override { computeSpeed(); }
    HeldSound windSound_, stopSound_;

private:
    // The place at the route's start, where a party walking back ends.
    uint16_t firstPlace() const { return value == 32001 ? 9000 : 5000; }
    void actOnCode(uint16_t code);

    int16_t partner_ = 0;
    int16_t terrainCode_ = 0;
    int16_t speedIndex_ = 0;
    int16_t stopped_ = 0;
    int16_t stopSoundPlayed_ = 0;
    int16_t firstDrawReversed_ = 0;
    int16_t lastTrailRow_ = 399;
    int16_t returning_ = 0;
};

// The foot speed table's entry for an index; one past its end reads the last.
int16_t footSpeedEntry(int index);

}  // namespace trail
