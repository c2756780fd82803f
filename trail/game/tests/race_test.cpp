// The race played headless on the demo data: the picture sign of place 4000
// stands in for the conversation that books the bet. Settling as a table of
// bets, the same seed giving the same race, the way on to place 14000, and
// Close Game in the middle of a race.
#include <gtest/gtest.h>

#include <vector>

#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/game_context.h"
#include "trail/game/newspaper_screen.h"
#include "trail/game/picture_screens.h"
#include "trail/game/place_screen.h"
#include "trail/game/race_screen.h"
#include "trail/game/talk_screen.h"
#include "trail/game/tests/demo_run.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

constexpr int kRace = 32;

// The bet: the runner backed is 1 or 2 as given, or the one that wins or
// loses (chosen once the race is run), and the money the party holds.
enum class Pick { kNone, kWinner, kLoser };
struct Bet {
    Pick pick = Pick::kWinner;
    int16_t stake = 20;
    int16_t cash = 350, gold = 0;
    int16_t won = 7, payout = 9;  // the words before the race
};
Bet gBet;

struct Outcome {
    int16_t winner = 0;
    uint32_t startedAt = 0;
    uint32_t finishedAt = 0;  // when the race was over
    int16_t cash = 0, gold = 0, won = 0, payout = 0;
};
std::vector<Outcome> gRaces;
std::vector<uint16_t> gTalks, gPlaces, gScreens;

void setMoney(GameContext& g, int16_t cash, int16_t gold) {
    g.changeSupply(kCash, -g.supply(kCash));
    g.changeSupply(kGold, gold - g.supply(kGold));
    g.changeSupply(kCash, cash);
}

struct RecordingRace : RaceScreen {
    RecordingRace() : RaceScreen(0) { outcome_.startedAt = win16::GetTickCount(); }
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        if (raceOver() && !resolved_) {
            resolved_ = true;
            outcome_.finishedAt = win16::GetTickCount();
            outcome_.winner = runner(1) && runner(1)->won ? 2 : 1;
            const int16_t loser = static_cast<int16_t>(3 - outcome_.winner);
            if (gBet.pick != Pick::kNone)
                gGameContext->setWagerPick(kRace, gBet.pick == Pick::kWinner ? outcome_.winner : loser);
        }
        return RaceScreen::handleEvent(event, parameter);
    }
    ~RecordingRace() override {
        const GameContext& g = *gGameContext;
        outcome_.cash = g.supply(kCash);
        outcome_.gold = g.supply(kGold);
        outcome_.won = g.wagerWon(kRace);
        outcome_.payout = g.wagerPayout(kRace);
        gRaces.push_back(outcome_);
    }

private:
    bool resolved_ = false;
    Outcome outcome_;
};

int raceEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gRaces.clear();
    gTalks.clear();
    gPlaces.clear();
    gScreens.clear();
    // The sign stands in for the bet: it books it and goes to the race.
    registerScreenClass(1700, [](uint16_t, uint16_t) -> Screen* {
        GameContext& g = *gGameContext;
        g.setWagerPick(kRace, 0);
        g.setWagerStake(kRace, gBet.stake);
        g.setWagerWon(kRace, gBet.won);
        g.setWagerPayout(kRace, gBet.payout);
        setMoney(g, gBet.cash, gBet.gold);
        queueScreen(1, 1300, 0);
        return new PictureScreen(12001);
    });
    registerScreenClass(1300, [](uint16_t, uint16_t) -> Screen* { return new RecordingRace; });
    registerScreenClass(300, [](uint16_t value, uint16_t current) -> Screen* {
        gTalks.push_back(value);
        return makeTalkScreen(value, current);
    });
    registerScreenClass(200, [](uint16_t value, uint16_t) -> Screen* {
        gPlaces.push_back(value);
        return new PlaceScreen(value);
    });
    registerScreenClass(1100, [](uint16_t value, uint16_t) -> Screen* {
        gScreens.push_back(1100);
        return new NewspaperScreen(value);
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

struct RaceRun : DemoRun {
    // The race, the outcome talk closed, place 14000.
    void runRace() {
        const std::string script = toTheLanding() + pictureSign() + wait(40000) + clickAt(250, 310) + wait(3000) +
                                   quitWithoutSaving();
        run(script, 90000, raceEntry);
    }
};

TEST_F(RaceRun, SettlingTheBet) {
    struct Case {
        const char* name;
        Bet bet;
        uint16_t talk;
        int16_t cash, gold, won, payout;
    };
    const Case cases[] = {
        {"no runner picked", {Pick::kNone, 20, 350, 0}, 14030, 350, 0, 7, 9},
        {"a stake of 0", {Pick::kWinner, 0, 350, 0}, 14030, 350, 0, 7, 0},
        {"a win", {Pick::kWinner, 20, 350, 0}, 14010, 370, 0, 1, 20},
        {"a loss paid from cash, then gold", {Pick::kLoser, 50, 30, 100}, 14020, 0, 80, 0, -50},
        {"a loss above cash and gold", {Pick::kLoser, 500, 30, 100}, 14020, 0, 0, 0, -130},
    };
    for (const Case& c : cases) {
        gBet = c.bet;
        runRace();
        ASSERT_EQ(gRaces.size(), 1u) << c.name;
        EXPECT_EQ(gTalks, (std::vector<uint16_t>{c.talk})) << c.name;
        const Outcome& o = gRaces[0];
        EXPECT_EQ(o.cash, c.cash) << c.name;
        EXPECT_EQ(o.gold, c.gold) << c.name;
        EXPECT_EQ(o.won, c.won) << c.name;
        EXPECT_EQ(o.payout, c.payout) << c.name;
        // The talk gone, the race sends the party on to place 14000.
        EXPECT_EQ(gPlaces, (std::vector<uint16_t>{4000, 14000})) << c.name;
        host::endSessionForTest();
    }
}

TEST_F(RaceRun, TheSameSeedRunsTheSameRace) {
    gBet = Bet{};
    std::vector<Outcome> races;
    for (uint32_t s : {7u, 7u, 8u}) {
        seed = s;
        runRace();
        ASSERT_EQ(gRaces.size(), 1u);
        races.push_back(gRaces[0]);
        host::endSessionForTest();
    }
    EXPECT_EQ(races[0].winner, races[1].winner);
    EXPECT_EQ(races[0].finishedAt, races[1].finishedAt);
    EXPECT_NE(races[0].finishedAt, races[2].finishedAt);
    // Two passes of 600 pixels at 8 a step, one step an idle tick at best.
    EXPECT_GT(races[0].finishedAt - races[0].startedAt, 2u * 75 * 55);
}

TEST_F(RaceRun, CloseGameInTheMiddleReachesTheNewspaper) {
    gBet = Bet{};
    std::string script = toTheLanding() + pictureSign() + wait(4000);
    script += "key Alt+F\nwait 150\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n" + wait(300);
    script += "key n\n" + wait(6000) + clickAt(250, 310) + wait(2000) + quitWithoutSaving();
    run(script, 60000, raceEntry);
    ASSERT_EQ(gRaces.size(), 1u);
    EXPECT_EQ(gRaces[0].finishedAt, 0u);  // never finished
    EXPECT_EQ(gRaces[0].cash, 350);
    // The closing talk, then the newspaper; never the race's outcome or 14000.
    ASSERT_EQ(gTalks.size(), 1u);
    EXPECT_GE(gTalks[0], 35800);
    EXPECT_EQ(gScreens, (std::vector<uint16_t>{1100}));
    EXPECT_EQ(gPlaces, (std::vector<uint16_t>{4000}));
}

}  // namespace
}  // namespace trail
