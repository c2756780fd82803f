/*
 * Drives the game state object through its setters and checks the getters, the raw record and the
 * document's changed mark. Each test builds its own Game, so each starts from a new game's values.
 * Tests that look at the mark after a setup clear it first, so that only the calls under test
 * count. Where nothing may change, the whole record is copied first and compared afterwards, which
 * also catches a write to a wrong field.
 */
#include <gtest/gtest.h>

#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::Game;

TEST(GameContext, NewGameStartValues) {
    for (uint32_t seed : {1u, 2u, 3u, 77u}) {
        Game g(seed);
        const GameContext& c = *g.context;
        EXPECT_EQ(c.getDate(), (DayMonth{23, 8}));
        EXPECT_EQ(c.supply(kCash), 350);
        EXPECT_EQ(c.supply(kGold), 0);
        EXPECT_EQ(c.partner(), -1);
        EXPECT_EQ(c.daysElapsed(), 1);
        EXPECT_EQ(c.monthsElapsed(), 1);
        // The pair is drawn at random, so three outcomes are allowed; in each of them B is A + 3.
        const std::pair<int, int> pair{c.goodVariantA(), c.goodVariantB()};
        EXPECT_TRUE(pair == std::pair(7, 10) || pair == std::pair(8, 11) || pair == std::pair(9, 12));
        EXPECT_EQ(g.document->dirty(), 0);
    }
}

struct SupplyCase {
    int cash, gold, food;
    int kind, amount;
    int result, cashAfter, goldAfter, foodAfter;
};

TEST(GameContext, ChangeSupplyTakesCashThenGold) {
    const SupplyCase cases[] = {
        {350, 100, 0, kCash, -400, 1, 0, 50, 0},    // cash first, the rest from gold
        {350, 100, 0, kCash, -500, 0, 350, 100, 0}, // cannot pay: nothing changes
        {30, 100, 0, kGold, -50, 1, 0, 80, 0},      // a gold payment also takes cash first
        {30, 100, 0, kCash, -30, 1, 0, 100, 0},     // exactly the cash
        {30, 100, 0, kCash, -130, 1, 0, 0, 0},      // exactly cash and gold
        {10, 0, 0, kGold, 25, 1, 10, 25, 0},        // a gain goes to the kind named
        {10, 0, 20, kFood, -30, 1, 10, 0, 0},       // food stops at 0
        {10, 0, 20, kFood, 5, 1, 10, 0, 25},
        {32000, 0, 0, kCash, 1000, 1, 32767, 0, 0}, // a gain stops at the largest word
    };
    for (const auto& k : cases) {
        Game g;
        GameContext& c = *g.context;
        // A new game holds 350 cash, so the difference is passed: for a row with 30 cash this is
        // -320, which cash alone covers.
        c.changeSupply(kCash, k.cash - c.supply(kCash));
        c.changeSupply(kGold, k.gold);
        c.changeSupply(kFood, k.food);
        // The setup calls leave a mark and bag entries behind; both are cleared to show only the
        // call under test.
        g.document->setDirty(0);
        g.shell.bag.clear();
        SCOPED_TRACE(::testing::Message() << k.cash << "/" << k.gold << " kind " << k.kind << " " << k.amount);
        EXPECT_EQ(c.changeSupply(k.kind, k.amount), k.result);
        EXPECT_EQ(c.supply(kCash), k.cashAfter);
        EXPECT_EQ(c.supply(kGold), k.goldAfter);
        EXPECT_EQ(c.supply(kFood), k.foodAfter);
        EXPECT_EQ(g.document->dirty(), 1);  // also when the payment fails
        // The shell hears true for a gain and false for a payment, and only once per call, even
        // when cash and gold both pay.
        if (k.kind != kFood && k.result == 1) {
            EXPECT_EQ(g.shell.bag, std::vector<bool>{k.amount >= 0});
        }
    }
}

TEST(GameContext, FrozenMutatorsChangeNothing) {
    Game g;
    GameContext& c = *g.context;
    c.freeze();
    const auto before = c.record();
    // A frozen call still returns 1, so the caller cannot tell from the result that nothing was
    // taken.
    EXPECT_EQ(c.changeSupply(kCash, -100), 1);
    c.advanceDate();
    c.setPartner(2);
    c.setPlayerName("Someone");
    c.setLocation({200, 3, 4000});
    c.markPlaceVisited(5);
    c.setClaimCell(1, 2, 3, 9);
    c.setSavedScreenId(200);
    EXPECT_EQ(c.record(), before);
    EXPECT_EQ(g.document->dirty(), 0);
    // The exceptions: the counters and words with no freeze test.
    c.countEvent();
    EXPECT_EQ(c.eventCount(), 1);
    c.thaw();
    c.advanceDate();
    EXPECT_EQ(c.getDate(), (DayMonth{24, 8}));
    EXPECT_EQ(g.document->dirty(), 1);
}

TEST(GameContext, ChangedFlagExceptions) {
    Game g;
    GameContext& c = *g.context;
    c.markPlaceVisited(4);
    c.setSavedScreenId(200);
    c.setSavedScreenValue(4000);
    c.setPassageDestination(5000);
    c.countEvent();
    c.setWinterStorm(1);
    c.setTalkValue(1, 3);
    c.setHardshipDays(0);  // a guarded setter: marks
    EXPECT_EQ(g.document->dirty(), 1);
    g.document->setDirty(0);
    c.countDownHardshipDays();
    EXPECT_EQ(g.document->dirty(), 0);
    EXPECT_EQ(c.placeVisited(4), 1);
    EXPECT_EQ(c.talkValue(1), 3);
    EXPECT_EQ(c.talkValue(2), 0);
}

struct DateCase {
    DayMonth from;
    DayMonth to;
    int monthsAdded;
};

// February has 28 days here. A starting date must exist in this calendar, because the walk to 29
// February would never end.
TEST(GameContext, AdvanceDateAcrossMonthEnds) {
    const DateCase cases[] = {
        {{31, 12}, {1, 1}, 1}, {{28, 2}, {1, 3}, 1}, {{30, 4}, {1, 5}, 1}, {{30, 1}, {31, 1}, 0},
        {{31, 8}, {1, 9}, 1},  {{30, 9}, {1, 10}, 1}, {{23, 8}, {24, 8}, 0},
    };
    for (const auto& k : cases) {
        Game g;
        GameContext& c = *g.context;
        // Walk from 23 August to the starting date.
        while (!(c.getDate() == k.from)) c.advanceDate();
        const int months = c.monthsElapsed();
        const int days = c.daysElapsed();
        c.advanceDate();
        EXPECT_EQ(c.getDate(), k.to) << k.from.day << "/" << k.from.month;
        EXPECT_EQ(c.monthsElapsed(), months + k.monthsAdded);
        EXPECT_EQ(c.daysElapsed(), days + 1);
    }
}

// The count runs to the coming 29 May: from 1 September, 242 days lead to 1 May and 28 more to the
// 29th, giving 270. The rows for 1 June and 23 August, after that day, expect 0.
TEST(GameContext, DaysUntilMay29) {
    const std::pair<DayMonth, int> cases[] = {
        {{23, 8}, 0}, {{1, 9}, 270}, {{1, 1}, 148}, {{28, 5}, 1}, {{29, 5}, 0},
        {{1, 6}, 0},  {{1, 3}, 89},  {{31, 12}, 149}, {{1, 10}, 240},
    };
    for (const auto& [date, expected] : cases) {
        Game g;
        while (!(g.context->getDate() == date)) g.context->advanceDate();
        EXPECT_EQ(g.context->daysUntilMay29(), expected) << date.day << "/" << date.month;
    }
}

TEST(GameContext, PlayerNameKeepsTwentyCharacters) {
    Game g;
    g.context->setPlayerName("ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(g.context->copyPlayerName(), "ABCDEFGHIJKLMNOPQRST");
    // The name starts at record offset 0, so byte 20 follows the twentieth letter and must be the
    // closing NUL.
    EXPECT_EQ(g.context->record()[20], 0);
    g.context->setPlayerName("Al");
    EXPECT_EQ(g.context->copyPlayerName(), "Al");
}

TEST(GameContext, Wagers) {
    Game g;
    GameContext& c = *g.context;
    for (int game : kWagerGames) {
        c.countWagerPlayed(game);
        c.countWagerPlayed(game);
        // Values derived from the game number differ between groups: game 6 gets stake 7, pick 8
        // and payout -6, so a value stored in the wrong group shows.
        c.setWagerStake(game, static_cast<int16_t>(game + 1));
        c.setWagerPick(game, static_cast<int16_t>(game + 2));
        c.setWagerWon(game, 1);
        c.setWagerPayout(game, static_cast<int16_t>(-game));
    }
    for (int game : kWagerGames) {
        EXPECT_EQ(c.wagerPlayed(game), 2);
        EXPECT_EQ(c.wagerStake(game), game + 1);
        EXPECT_EQ(c.wagerPick(game), game + 2);
        EXPECT_EQ(c.wagerWon(game), 1);
        EXPECT_EQ(c.wagerPayout(game), -game);
    }
    // The groups lie at 840, 850, 860, 870 in the order 6, 7, 8, 32.
    EXPECT_EQ(c.record()[ctx::wagerStats + 30 + 2], 33);  // game 32's stake
    // 9 is not a wager game: its setters leave the record alone yet still set the changed mark,
    // and its getters answer -1 or 0.
    const auto before = c.record();
    g.document->setDirty(0);
    c.countWagerPlayed(9);
    c.setWagerPayout(9, 5);
    EXPECT_EQ(c.record(), before);
    EXPECT_EQ(g.document->dirty(), 1);
    EXPECT_EQ(c.wagerPlayed(9), -1);
    EXPECT_EQ(c.wagerWon(9), 0);
    EXPECT_EQ(c.wagerPayout(9), -1);
    // No freeze test.
    c.freeze();
    c.countWagerPlayed(7);
    EXPECT_EQ(c.wagerPlayed(7), 3);
}

TEST(GameContext, ArrangementDrawsAnIndexUpTo21) {
    Game g;
    int seen21 = 0;
    for (int i = 0; i < 280; ++i) {
        g.context->setArrangement(1);
        EXPECT_LE(g.context->arrangementIndex(), 21);
        seen21 += g.context->arrangementIndex() == 21;
    }
    // At that rate about 70 of the 280 draws are 21, while an even draw over 0 to 21 would give
    // about 13; 40 tells the two apart.
    EXPECT_GT(seen21, 40);  // 21 comes up 7 times in 28
    g.context->freeze();
    g.context->setArrangement(2);
    EXPECT_EQ(g.context->arrangement(), 2);
}

TEST(GameContext, CountDownsStopAtZero) {
    Game g;
    GameContext& c = *g.context;
    c.setHaltDays(1);
    c.countDownHaltDays();
    c.countDownHaltDays();
    EXPECT_EQ(c.haltDays(), 0);
    c.setWeatherDays(0);
    c.countDownWeatherDays();
    EXPECT_EQ(c.weatherDays(), 0);
    c.countDownHardshipDays();
    EXPECT_EQ(c.hardshipDays(), 0);
}

// Each setter gets an index just outside its table. Without the range check it would hit a
// neighbour: claim state 50 would land at 66 + 100 = 166, the first claim slot, and supply 9 at
// 762 + 18 = 780, the partnerSpoke word.
TEST(GameContext, IndexesOutsideTheirTablesAreIgnored) {
    Game g;
    GameContext& c = *g.context;
    const auto before = c.record();
    c.setClaimState(50, 1);
    c.setClaimCell(3, 0, 0, 1);
    c.setPersonMet(-1, 1);
    c.markConversationSeen(-1);
    c.setStoryFlag(8);
    c.changeSupply(9, 5);
    EXPECT_EQ(c.record(), before);
    EXPECT_EQ(c.personMet(30), 0);
    EXPECT_EQ(c.supply(-1), 0);
}

}  // namespace
}  // namespace trail
