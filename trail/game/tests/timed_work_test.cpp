// The season of timed work without the program: the gold found per day to
// 2 November, the hand-over into the party's gold (the supply holds at most
// 32767, the rest is kept beside it and scored; twice is once, also when
// leaving early), a worthless claim, and the season's end.
#include <gtest/gtest.h>

#include <memory>

#include "platform/crt/crt.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/game/claim_screens.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/highscore_screen.h"

namespace trail {
namespace {

uint32_t gClock = 0;
uint32_t advancingClock() { return gClock += 1000; }

struct Season {
    uint16_t day, month;
    uint32_t claimValue;
    int16_t partner;
    int16_t cash, gold;
};

// The running game (no program: the screens use the stand-in context).
GameContext& start(const Season& s) {
    setMillisecondSource(advancingClock);
    GameContext& g = game();
    GameContext::Record record{};
    writeLe16(record, ctx::day, s.day);
    writeLe16(record, ctx::month, s.month);
    g.replaceRecord(record);
    g.setPartner(s.partner);
    g.setClaimGoldValue(s.claimValue);
    g.setSupply(kCash, s.cash);
    g.setSupply(kGold, s.gold);
    screenWords() = ScreenWords{};
    return g;
}

// Work ticks until the season ends; the number of days worked.
int workToTheEnd(TimedWorkScreen& w) {
    int days = 0;
    while (!screenWords().workFinished && days < 400) {
        w.workTick(false);
        ++days;
    }
    return days;
}

TEST(TimedWork, GoldPerDayToTheSecondOfNovember) {
    struct Case {
        Season season;
        int days;
        uint32_t goldAfter;  // the supply and what lies beyond it
    };
    const Case cases[] = {
        {{1, 10, 5000, 4, 100, 50}, 32, 50 + 50 * 32},       // 1 Oct to 2 Nov at 50 a day
        {{31, 10, 11000, 1, 0, 0}, 2, 200},                   // 1 Nov goes on, 2 Nov ends
        {{1, 11, 9000, 2, 0, 0}, 1, 100},
        {{15, 11, 9000, 2, 0, 7}, 1, 107},                    // past the end: the next tick ends it
        {{12, 8, 5000000, 4, 0, 100}, 82, 100 + 82 * 50000u},  // 50,000 a day: far beyond the supply
        {{1, 10, 1050000, 3, 0, 32000}, 32, 32000 + 32 * 10000u},
    };
    for (const Case& c : cases) {
        GameContext& g = start(c.season);
        const auto supply = static_cast<int16_t>(std::min<uint32_t>(c.goldAfter, 32767));
        auto expectGold = [&] {
            EXPECT_EQ(g.supply(kGold), supply);
            EXPECT_EQ(g.goldBeyondSupply(), c.goldAfter - static_cast<uint32_t>(supply));
            EXPECT_EQ(gameScore(), static_cast<uint32_t>(c.season.cash) + c.goldAfter);
        };
        {
            TimedWorkScreen w;
            EXPECT_EQ(workToTheEnd(w), c.days) << c.season.day << "/" << c.season.month;
            EXPECT_EQ(g.getDate(), (DayMonth{static_cast<uint16_t>(c.season.month == 11 && c.season.day > 2 ? c.season.day + 1 : 2), 11}));
            expectGold();
            EXPECT_EQ(g.supply(kCash), c.season.cash);
            EXPECT_EQ(g.claimGoldValue(), 0u);
            // After the season no more days pass here.
            const DayMonth end = g.getDate();
            w.workTick(false);
            EXPECT_EQ(g.getDate(), end);
        }
        expectGold();  // the second hand-over changes nothing
        EXPECT_EQ(screenWords().workFinished, 1);
        TimedWorkScreen again;
        again.workTick(false);
        expectGold();
    }
}

// A game saved on 18 October with the gold supply full: the season's last
// fifteen days at 469,090 / 90 = 5,212 a day are all scored.
TEST(TimedWork, GoldBeyondTheSupplyCountsInTheScore) {
    GameContext& g = start({18, 10, 469090, 2, 445, 32767});
    {
        TimedWorkScreen w;
        EXPECT_EQ(workToTheEnd(w), 15);
        EXPECT_EQ(w.gold(), 110947u);
    }
    EXPECT_EQ(g.supply(kGold), 32767);
    EXPECT_EQ(g.goldBeyondSupply(), 110947u - 32767);
    EXPECT_EQ(gameScore(), 111392u);
}

// Left on 1 September with more than the supply holds: the counter goes on
// from the whole sum when the season's screen comes back (a loaded game).
TEST(TimedWork, TheSeasonGoesOnFromTheWholeSum) {
    GameContext& g = start({1, 9, 6000000, 4, 0, 32000});  // 60,000 a day
    {
        TimedWorkScreen w;
        w.workTick(false);
        EXPECT_EQ(w.gold(), 92000u);
    }
    EXPECT_EQ(g.supply(kGold), 32767);
    EXPECT_EQ(g.goldBeyondSupply(), 92000u - 32767);
    TimedWorkScreen again;
    EXPECT_EQ(again.gold(), 92000u);
    again.workTick(false);
    EXPECT_EQ(again.gold(), 152000u);
    // Leaving early, the claim's value is scored as well.
    EXPECT_EQ(gameScore(), 152000u + 6000000u);
}

TEST(TimedWork, LeavingEarlyHandsOverAndKeepsTheClaimValue) {
    GameContext& g = start({1, 9, 40000, 4, 100, 50});
    {
        TimedWorkScreen w;
        EXPECT_EQ(w.perDay(), 400);
        for (int i = 0; i < 1; ++i) w.workTick(false);
        EXPECT_EQ(w.gold(), 450u);
    }
    EXPECT_EQ(g.supply(kCash), 100);
    EXPECT_EQ(g.supply(kGold), 450);
    EXPECT_EQ(g.claimGoldValue(), 40000u);
    EXPECT_EQ(screenWords().workFinished, 0);
}

TEST(TimedWork, AWorthlessClaimStillGivesOneToThreeADay) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        GameContext& g = start({1, 9, 0, 1, 0, 0});
        crt::srand(seed);
        TimedWorkScreen w;
        EXPECT_GE(w.perDay(), 1) << seed;
        EXPECT_LE(w.perDay(), 3) << seed;
        w.workTick(false);
        w.workTick(false);
        EXPECT_EQ(g.supply(kGold), 2 * w.perDay());
    }
    // No partner: the same.
    start({1, 9, 90000, 0, 0, 0});
    TimedWorkScreen w;
    EXPECT_GE(w.perDay(), 1);
    EXPECT_LE(w.perDay(), 3);
}

}  // namespace
}  // namespace trail
