// DailySimulation: the rule book of one day on the trail. The travel screens
// call advanceDay once for every day that passes; it moves the calendar, lets
// the party eat, draws the weather and rolls for sea events, trail hardships,
// hazards and food theft, and leaves a day event code and its text behind.
// Everything that must survive a saved game lives in the GameContext.
#pragma once

#include <cstdint>
#include <string>

namespace trail {

class GameContext;
class GameShell;
class JournalStore;
class StringSource;

// The seven words that a travel screen hands to advanceDay.
struct TravelState {
    int16_t mode = 0;  // 0 ship, 1 foot, 2 raft
    int16_t spare = 0;
    int16_t stretchKind = 0;  // kind of the current stretch; 0 a plain one
    int16_t hazardSeen = 0;   // set to 1 by the hazard roll
    int16_t locationKind = 400;
    int16_t route = 0;
    int16_t step = 0;
};

enum TravelMode : int16_t { kShip = 0, kFoot = 1, kRaft = 2 };

// Day event codes (what the travel screens and the conditions see).
namespace dayevent {
constexpr int kStormAtSea = 31;
constexpr int kWinterStorm = 32;
constexpr int kSeaEventBase = 33;  // + sea event 1..6
constexpr int kHardshipBase = 40;  // + hardship kind 2..8
constexpr int kHazardBase = 49;    // + hazard kind 1..4
constexpr int kLowFood = 56;
constexpr int kNoFood = 58;
constexpr int kFoodTheft = 60;
// The logged flag of the food theft takes an id that no other event uses.
constexpr int kFoodTheftId = 24;
constexpr int kNoEvent = -1;
}  // namespace dayevent

// The food warning's estimates of the days of trail ahead of and behind a
// party at a route step (the foot travel screen's, from the step alone).
int16_t daysAheadAtStep(int step);
int16_t daysBehindAtStep(int step);

class DailySimulation {
public:
    static constexpr size_t kTextBytes = 255;

    DailySimulation(GameContext& game, const StringSource& strings, JournalStore& journal, GameShell* shell);

    void advanceDay(TravelState& travel);
    void haltForDays(uint16_t n);
    void showDayEvent();
    void eatDailyRation();

    int16_t dayEventCode() const { return dayEventCode_; }
    const std::string& dayEventText() const { return dayEventText_; }
    int16_t dayEventId() const { return dayEventId_; }

    // Read directly by the travel screens.
    int16_t weather() const { return weather_; }
    int16_t eventToday() const { return eventToday_; }
    int16_t troubleState() const { return troubleState_; }
    int16_t halted() const { return halted_; }

private:
    int foodLoss();
    void weatherDraw(const TravelState& travel);
    void seaRoll(const TravelState& travel);
    void hardshipRoll(const TravelState& travel);
    void hardshipDraw();
    void hazardRoll(TravelState& travel);
    void theftRoll();
    void composeDay(const TravelState& travel);
    void foodCheck();
    void loadText(uint16_t list, int entry);
    bool winterMonth() const;

    GameContext& game_;
    const StringSource& strings_;
    JournalStore& journal_;
    GameShell* shell_;

    int16_t weather_ = 0;
    int16_t eventToday_ = 0;
    int16_t troubleState_ = 0;
    int16_t halted_ = 0;
    std::string dayEventText_;
    int16_t hardshipRollDays_ = 0;
    int16_t seaRollDays_ = 0;
    int16_t dayEventCode_ = 0;
    int16_t weatherEvent_ = 0;
    int16_t seaEvent_ = 0;
    int16_t hardshipKind_ = 0;
    int16_t hazardKind_ = 0;
    int16_t theftEvent_ = 0;
    int16_t dayEventId_ = dayevent::kNoEvent;
    int16_t lowFood_ = 0;
    int16_t lowFoodDays_ = 0;
};

}  // namespace trail
