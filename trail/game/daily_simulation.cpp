/*
 * Plays out one day of travel at a time: weather, food use, hardships, hazards and theft.
 * advanceDay rolls for these in a fixed order, and the rolls leave their results in kind and event
 * fields. composeDay picks one result to become the day's code, id and text, lets foodCheck
 * override the code, and clears the fields for the next day. showDayEvent belongs after that,
 * since it logs the id that composeDay chose.
 */
#include "trail/game/daily_simulation.h"

#include "platform/crt/crt.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/journal_store.h"

namespace trail {

namespace {
int roll(int n) { return crt::rand() % n; }
}  // namespace

// The shell may be null; the methods that use it test for that first, and foodCheck then falls
// back on the stored travel step.
DailySimulation::DailySimulation(GameContext& game, const StringSource& strings, JournalStore& journal,
                                 GameShell* shell)
    : game_(game), strings_(strings), journal_(journal), shell_(shell) {}

bool DailySimulation::winterMonth() const {
    const int month = game_.getDate().month;
    return month < 4 || month > 9;
}

// A loss of 1..15 percent of the food; returns the amount lost.
int DailySimulation::foodLoss() {
    // The division drops the fraction, so a small store can lose nothing: 7 percent of 200 is 14,
    // but 1 percent of 50 is 0.
    const int k = roll(15) + 1;
    const int32_t food = game_.supply(kFood);
    const int lost = static_cast<int>(k * food / 100);
    game_.changeSupply(kFood, -lost);
    return lost;
}

void DailySimulation::advanceDay(TravelState& travel) {
    eventToday_ = 0;
    game_.countDownWeatherDays();
    if (game_.weatherDays() == 0) {
        // weatherDraw does not assign weather_ for every roll (on foot, 75 to 84 leaves it alone),
        // so it has to start from 0.
        weather_ = 0;
        weatherDraw(travel);
    }
    // This comes before the rolls because hardshipRoll adds the days still left to its chance.
    if (travel.mode != kShip) {
        game_.countDownHardshipDays();
        if (game_.hardshipDays() == 0) troubleState_ = 0;
    }
    game_.advanceDate();
    // Tested after the weather, so a winter storm drawn today already keeps the travel rolls and
    // the food use below from happening.
    if (game_.haltDays() == 0) {
        switch (travel.mode) {
        case kShip: seaRoll(travel); break;
        case kFoot:
            if (game_.arrangement() != 2) {
                game_.changeSupply(kFood, -12);
                hardshipRoll(travel);
                // A day with a hardship gets no hazard, and a day with a hazard no theft. A theft
                // can still fall on a hardship day, and composeDay then reports the hardship.
                if (hardshipKind_ == 0) hazardRoll(travel);
                if (hazardKind_ == 0) theftRoll();
            }
            break;
        case kRaft:
            game_.changeSupply(kFood, -12);
            hazardRoll(travel);
            break;
        default: break;
        }
    }
    game_.countDownHaltDays();
    if (game_.haltDays() == 0) halted_ = 0;
    // Must come last, because it reads what the rolls left and then clears it.
    composeDay(travel);
}

// One roll of 0 to 99 decides: below 55 is weather 0, 55 to 74 is weather 1. From 75 up a ship
// gets weather 2, while on foot that takes 85 or more. The result stands for 3 to 6 days, until
// advanceDay finds the count at 0 and draws again.
void DailySimulation::weatherDraw(const TravelState& travel) {
    weatherEvent_ = 0;
    const int a = roll(100);
    if (a < 55) {
        weather_ = 0;
    } else if (a < 75) {
        weather_ = 1;
        game_.countEvent();
    } else if (travel.mode == kShip) {
        game_.countEvent();
        if (game_.passageClass() != 3 && roll(100) >= 80) foodLoss();
        weather_ = 2;
        weatherEvent_ = 1;
    } else if (travel.mode == kFoot && a >= 85) {
        weather_ = 2;
        if (winterMonth()) {
            weatherEvent_ = 2;
            halted_ = 1;
            game_.setWinterStorm(1);
        } else {
            game_.setWinterStorm(0);
        }
    }
    game_.setWeather(static_cast<uint16_t>(weather_));
    const int d = roll(4) + 3;
    game_.setWeatherDays(static_cast<uint16_t>(d));
    // A winter storm halts the party for as many days as the weather itself lasts, so both counts
    // use the same d.
    if (weatherEvent_ == 2) game_.setHaltDays(static_cast<uint16_t>(d));
}

void DailySimulation::seaRoll(const TravelState& travel) {
    const int s = game_.passageClass() - 1;
    // After a roll the counter is reset and then raised to 1, so the next roll comes on the third
    // call after it. With stretchKind 0 it is not reset, and the roll waits for the first day on
    // another stretch.
    if (seaRollDays_ > 2) {
        if (travel.stretchKind == 0) {
            eventToday_ = 0;
            seaEvent_ = 0;
        } else {
            // Each step in class takes 3 off the roll: class 1 has an event from a roll of 60,
            // class 2 from 63 and class 3 from 66.
            const int t = roll(100) - 3 * s;
            // Without a passage class there is no cabin for the event to
            // happen in: no sea event rather than one with a negative number.
            if (t < 60 || s < 0 || s > 2) {
                eventToday_ = 0;
                seaEvent_ = 0;
            } else {
                eventToday_ = travel.stretchKind == 1 ? 1 : 2;
                // Gives 1 to 6, two numbers for each class: class 3 on a stretch of kind 2 is 2 *
                // 2 + 2 = 6.
                seaEvent_ = static_cast<int16_t>(2 * s + eventToday_);
                troubleState_ = 1;
                if (game_.passageClass() != 3 && roll(100) >= 80) foodLoss();
                game_.countEvent();
            }
            seaRollDays_ = 0;
        }
    }
    seaRollDays_ += 1;
}

void DailySimulation::hardshipRoll(const TravelState& travel) {
    int v = 5 * (game_.pace() + weather_) + 2 * game_.hardshipDays();
    eventToday_ = 0;
    // Drawn even on days that do not use it; moving it inside the test would shift all later
    // random numbers for the same seed.
    const int t = roll(100);
    if (hardshipRollDays_ > 5 && travel.stretchKind != 0) {
        v += 5 * travel.stretchKind;
        // Pace 2, weather 1, no hardship days left and stretch kind 1 give v = 15 + 5 = 20, so a
        // roll of 60 or more goes on to the draw.
        if (t >= 80 - v) {
            game_.countEvent();
            hardshipDraw();
        }
    }
    hardshipRollDays_ += 1;
}

void DailySimulation::hardshipDraw() {
    const int a = roll(100);
    // Returns before the day counter is reset, so a draw that comes to nothing leaves the next day
    // free to roll again.
    if (a <= 50) {
        troubleState_ = 0;
        hardshipKind_ = 0;
        return;
    }
    const int b = roll(100);
    // The first roll picks the group and the second the member: above 70 gives kinds 3, 4 or 8,
    // and 51 to 70 gives kinds 2, 5, 6 or 7.
    if (a > 70)
        hardshipKind_ = static_cast<int16_t>(b <= 60 ? roll(2) + 3 : 8);
    else
        hardshipKind_ = static_cast<int16_t>(b <= 60 ? 2 : roll(3) + 5);
    hardshipRollDays_ = 0;
    troubleState_ = 2;
    eventToday_ = 1;
    game_.countEvent();
    game_.setHardshipLevel(2);
    game_.setHardshipDays(static_cast<uint16_t>(roll(3) + 2));
}

void DailySimulation::hazardRoll(TravelState& travel) {
    hazardKind_ = 0;
    travel.hazardSeen = 1;
    // Eleven of the hundred values bring a hazard and a halt of 2 to 4 days. Kind 4 comes up only
    // outside the winter months.
    if (roll(100) >= 89) {
        game_.setHaltDays(static_cast<uint16_t>(roll(3) + 2));
        halted_ = 1;
        hazardKind_ = static_cast<int16_t>(winterMonth() ? roll(3) + 1 : roll(4) + 1);
    }
}

void DailySimulation::theftRoll() {
    if (roll(100) < 94) return;
    const int lost = foodLoss();
    game_.countEvent();
    theftEvent_ = 1;
    journal_.addJournalEntry(JournalStore::kFoodTheft, lost);
    if (shell_) shell_->startJournalButton(4);
}

// A negative entry clears the text, as happens for the ship's weather when the passage class is 0.
// Longer strings are cut to stay under kTextBytes.
void DailySimulation::loadText(uint16_t list, int entry) {
    dayEventText_ = entry >= 0 ? strings_.getString(list, static_cast<uint16_t>(entry)) : std::string();
    if (dayEventText_.size() >= kTextBytes) dayEventText_.resize(kTextBytes - 1);
}

void DailySimulation::composeDay(const TravelState& travel) {
    dayEventCode_ = 0;
    // A day that raises no event of its own has no id: a low-food code must
    // not log the text of an earlier day.
    dayEventId_ = dayevent::kNoEvent;
    const int passage = game_.passageClass();
    if (travel.mode == kShip) {
        bool done = false;
        if (seaEvent_ != 0) {
            // Ids must stay apart because the log goes by them: weather uses 1 and 2, sea events 4
            // to 9, hardships 12 to 18 and hazards 20 to 23.
            dayEventId_ = static_cast<int16_t>(seaEvent_ + 3);
            if (!game_.dayEventLogged(dayEventId_)) {
                // Entries 0 to 2 of this list serve the weather, one for each class, so sea events
                // start at 3: kind 1 with class 1 is entry 3, kind 2 with class 3 is entry 8.
                loadText(2000, 3 * travel.stretchKind + passage - 1);
                dayEventCode_ = static_cast<int16_t>(seaEvent_ + dayevent::kSeaEventBase);
                done = true;
            }
        }
        if (!done) {
            if (weatherEvent_ != 0) {
                dayEventId_ = weatherEvent_;
                if (!game_.dayEventLogged(dayEventId_)) {
                    loadText(2000, passage - 1);
                    dayEventCode_ = static_cast<int16_t>(weatherEvent_ + 30);
                }
            } else if (seaEvent_ != 0 && game_.dayEventLogged(dayEventId_)) {
                // The sea event was logged before and no weather event takes its place, so the day
                // ends up with no id.
                dayEventId_ = dayevent::kNoEvent;
            }
        }
    } else if (travel.mode == kFoot) {
        int list = -1, entry = 0;
        // The order of these tests is the order of importance when several things fell on one day.
        // Code and id are set even for an event already logged; only the text is left alone.
        if (weatherEvent_ != 0) {
            dayEventCode_ = static_cast<int16_t>(weatherEvent_ + 30);
            dayEventId_ = weatherEvent_;
            list = 2001;
            const int month = game_.getDate().month;
            entry = (month >= 4 && month <= 9) ? 0 : 1;
        } else if (hardshipKind_ != 0) {
            dayEventCode_ = static_cast<int16_t>(hardshipKind_ + dayevent::kHardshipBase);
            dayEventId_ = static_cast<int16_t>(hardshipKind_ + 10);
            list = 2002;
            entry = hardshipKind_ - 1;
        } else if (hazardKind_ != 0) {
            dayEventCode_ = static_cast<int16_t>(hazardKind_ + dayevent::kHazardBase);
            dayEventId_ = static_cast<int16_t>(hazardKind_ + 19);
            list = 2003;
            entry = hazardKind_ - 1;
        } else if (theftEvent_ != 0) {
            dayEventCode_ = dayevent::kFoodTheft;
            dayEventId_ = dayevent::kFoodTheftId;
            list = 2004;
            entry = 0;
        }
        if (list >= 0 && !game_.dayEventLogged(dayEventId_)) loadText(static_cast<uint16_t>(list), entry);
    }
    // Runs after the events so that a food warning replaces the day's code, while the id and text
    // of the event stay.
    if (travel.mode != kShip) foodCheck();
    // Weather is not drawn every day, so without this reset one storm would be reported again on
    // each day it lasts.
    weatherEvent_ = 0;
    seaEvent_ = 0;
    hardshipKind_ = 0;
    hazardKind_ = 0;
    theftEvent_ = 0;
}

// Three days for two steps, rounded down, on a route split at step 52: step 0 gives 78, step 50
// gives 3, and from 52 on it is 0.
int16_t daysAheadAtStep(int step) { return static_cast<int16_t>(step > 51 ? 0 : (156 - 3 * step) / 2); }

// Counts up from the start of each part: step 51 gives 76, step 52 starts again at 0, and step 60
// gives 12.
int16_t daysBehindAtStep(int step) { return static_cast<int16_t>((step > 51 ? step - 52 : step) * 3 / 2); }

void DailySimulation::foodCheck() {
    const int food = game_.supply(kFood);
    if (food == 0) {
        dayEventCode_ = dayevent::kNoFood;
        // Clearing the warning state lets a fresh warning come at once if food is bought and runs
        // low again.
        lowFood_ = 0;
        lowFoodDays_ = 0;
        return;
    }
    // The travel screen on top estimates; without one, the stored step does.
    int16_t a = 0, b = 0;
    if (!shell_ || !shell_->routeDayEstimates(a, b)) {
        a = daysAheadAtStep(game_.travelStep());
        b = daysBehindAtStep(game_.travelStep());
    }
    const int resting = game_.resting();
    // Food is turned into days at 12 a day and must fall short of both estimates plus 15. With 240
    // food, that is 20 days, and estimates of 10 and 8 the limits are 25 and 23, so the warning
    // starts.
    if (resting == 0 && lowFood_ == 0 && food / 12 < a + 15 && food / 12 < b + 15) {
        lowFood_ = 1;
        // Starting at 4 makes the branch below warn on this same call. The count then climbs from
        // 0 again, so the warning returns on every fifth call until a rest or empty stores end it.
        lowFoodDays_ = 4;
    }
    if (lowFood_ == 1 && resting == 1) {
        lowFood_ = 0;
        lowFoodDays_ = 0;
    } else if (lowFoodDays_ == 4) {
        dayEventCode_ = dayevent::kLowFood;
        lowFoodDays_ = 0;
    } else if (lowFood_ == 1) {
        lowFoodDays_ += 1;
    }
}

// advanceDay skips the travel rolls while these days last, and clears halted_ itself once the
// count reaches 0.
void DailySimulation::haltForDays(uint16_t n) {
    game_.setHaltDays(n);
    halted_ = 1;
}

void DailySimulation::showDayEvent() {
    static constexpr uint16_t kPartnerTalk[] = {15, 415, 215, 615};
    const int partner = game_.partner();
    // Comes before the check of the log, so a partner's talk opens even when the day has no new
    // event.
    if (shell_ && partner >= 1 && partner <= 4) shell_->pushScreen(300, kPartnerTalk[partner - 1]);
    if (dayEventId_ == dayevent::kNoEvent || game_.dayEventLogged(dayEventId_) != 0) return;
    // Marking the id here is what keeps a later event with the same id out of the journal and
    // stops composeDay from loading its text again.
    game_.setDayEventLogged(dayEventId_, 1);
    journal_.addJournalEntry(JournalStore::kDayEvent, 0);
    if (shell_) shell_->startJournalButton(4);
}

// The same 12 that advanceDay takes on foot or by raft, so calling this for a day already charged
// there takes the food twice.
void DailySimulation::eatDailyRation() { game_.changeSupply(kFood, -12); }

}  // namespace trail
