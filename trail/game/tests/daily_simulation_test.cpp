/*
 * Plays days of the simulation and checks what they leave behind: date, food, weather, halts, the
 * day's event code, the journal and the calls recorded by the test shell. A day has two steps:
 * advanceDay moves the game on and sets the code, then showDayEvent presents the event and marks
 * it as logged. Random draws come from one shared generator, so tests seed it after their setup
 * and just before the day. Events that depend on chance are found by searching for a seed and then
 * replayed in a new game. The last test compares sixty days of each travel mode with a stored
 * text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/crt/crt.h"
#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::Game;

// The context only takes changes to a supply, so the difference is passed: with 12 pounds held,
// asking for 500 adds 488.
void setFood(Game& g, int food) { g.context->changeSupply(kFood, food - g.context->supply(kFood)); }

// The first seed for which one day of the given setup gives the wanted code.
template <class Setup>
uint32_t seedGiving(Setup setup, TravelState travel, int16_t code) {
    // Each seed gets its own Game, so no try inherits food, dates or logged events from the one
    // before. A caller reproduces the day only by keeping this order: setup, srand, advanceDay.
    for (uint32_t seed = 1; seed < 20000; ++seed) {
        Game g;
        setup(g);
        crt::srand(seed);
        // A copy, because advanceDay takes the state by reference and may write to it.
        TravelState t = travel;
        g.daily->advanceDay(t);
        if (g.daily->dayEventCode() == code) return seed;
    }
    ADD_FAILURE() << "no seed gives code " << code;
    // The failure is already recorded, but the caller goes on with seed 0, so its later checks may
    // fail as well.
    return 0;
}

TEST(DailySimulation, AHaltedDayEatsNothingAndRollsNothing) {
    Game g;
    setFood(g, 500);
    // Five days of weather outlast the three halted ones. A change of weather would draw random
    // numbers and spoil the comparison of states.
    g.context->setWeatherDays(5);
    g.daily->haltForDays(3);
    EXPECT_EQ(g.daily->halted(), 1);
    // Each mode uses up one of the three halted days, so the halt is over exactly when the loop
    // ends.
    for (TravelMode mode : {kShip, kFoot, kRaft}) {
        TravelState t{.mode = mode};
        const uint32_t state = crt::randState();
        const DayMonth date = g.context->getDate();
        g.daily->advanceDay(t);
        EXPECT_EQ(crt::randState(), state);  // no draw at all
        EXPECT_EQ(g.context->supply(kFood), 500);
        EXPECT_NE(g.context->getDate(), date);
    }
    EXPECT_EQ(g.context->haltDays(), 0);
    EXPECT_EQ(g.daily->halted(), 0);
}

TEST(DailySimulation, TheWeatherStillChangesWhileHalted) {
    Game g;
    // The spell has one day left and runs out today, so a new one must be drawn, with 3 to 6 days
    // left afterwards.
    g.context->setWeatherDays(1);
    g.context->setHaltDays(4);
    TravelState t{.mode = kRaft};
    g.daily->advanceDay(t);
    EXPECT_GE(g.context->weatherDays(), 3);
    EXPECT_LE(g.context->weatherDays(), 6);
}

TEST(DailySimulation, OnFootWithArrangementTwoNothingIsEatenOrRolled) {
    Game g;
    setFood(g, 500);
    g.context->setWeatherDays(10);
    g.context->setArrangement(2);
    // A stretch kind other than 0 is one where hardships can occur, so the missing draws are due
    // to the arrangement alone.
    TravelState t{.mode = kFoot, .stretchKind = 3};
    const uint32_t state = crt::randState();
    g.daily->advanceDay(t);
    EXPECT_EQ(crt::randState(), state);
    EXPECT_EQ(g.context->supply(kFood), 500);
    EXPECT_EQ(t.hazardSeen, 0);
}

TEST(DailySimulation, NoFoodGivesCode58AndLogsNothing) {
    Game g;
    g.context->setWeatherDays(30);
    g.context->setArrangement(2);
    g.context->setPartner(1);
    // The weather lasts longer than these five days and the food is never set, so each day meets
    // the same lack of food.
    for (int day = 0; day < 5; ++day) {
        TravelState t{.mode = kFoot};
        g.daily->advanceDay(t);
        EXPECT_EQ(g.daily->dayEventCode(), dayevent::kNoFood);
        g.daily->showDayEvent();
    }
    // The partner talks about it; the journal gets no stale text.
    EXPECT_EQ(g.shell.pushes.size(), 5u);
    EXPECT_EQ(g.shell.pushes[0], (std::pair<uint16_t, uint16_t>{300, 15}));
    EXPECT_EQ(g.journal->text(), "");
    EXPECT_TRUE(g.shell.buttonSequences.empty());
}

TEST(DailySimulation, LowFoodWarnsOnTheFirstDayAndEveryFifthDayAfter) {
    Game g;
    g.context->setWeatherDays(60);
    g.context->setArrangement(2);  // nothing eaten, no rolls
    setFood(g, 100);                // 100 / 12 = 8, below both limits at step 0
    std::vector<int> warned;
    for (int day = 1; day <= 12; ++day) {
        // A new state each day: the five-day rhythm has to come from the game, not from anything
        // kept in TravelState.
        TravelState t{.mode = kFoot};
        g.daily->advanceDay(t);
        if (g.daily->dayEventCode() == dayevent::kLowFood) warned.push_back(day);
        g.daily->showDayEvent();
    }
    EXPECT_EQ(warned, (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(g.journal->text(), "");
    // Resting stops the warnings.
    g.context->setResting(1);
    // Ten days would contain two warnings at the five-day rhythm, and the food is still at 100
    // pounds.
    for (int day = 0; day < 10; ++day) {
        TravelState t{.mode = kFoot};
        g.daily->advanceDay(t);
        EXPECT_EQ(g.daily->dayEventCode(), 0);
    }
}

// The warning reads the travel screen's estimates of the days ahead and
// behind; with no travel screen on top, the stored route step's.
TEST(DailySimulation, LowFoodFollowsTheTravelScreensEstimates) {
    struct Step {
        int step;
        int16_t ahead, behind;
    };
    // Step 51 is the last one here with a day ahead; at 52 both counts are 0, and by 60 the days
    // behind have grown again to 12.
    for (const Step& c : {Step{0, 78, 0}, Step{20, 48, 30}, Step{51, 1, 76}, Step{52, 0, 0}, Step{60, 0, 12}}) {
        EXPECT_EQ(daysAheadAtStep(c.step), c.ahead) << c.step;
        EXPECT_EQ(daysBehindAtStep(c.step), c.behind) << c.step;
    }
    struct Case {
        uint16_t storedStep;
        std::optional<std::pair<int16_t, int16_t>> estimates;
        bool warned;
    };
    // 360 pounds: 30 days of food, a warning when both estimates exceed 15.
    const Case cases[] = {
        {0, std::nullopt, false}, {20, std::nullopt, true},
        {0, std::pair<int16_t, int16_t>{20, 20}, true}, {20, std::pair<int16_t, int16_t>{0, 30}, false},
        {20, std::pair<int16_t, int16_t>{16, 15}, false},
    };
    // Step 20 stores 48 days ahead and 30 behind, both over 15, so it warns; step 0 has none
    // behind and does not. Estimates from the screen override the step either way, and in the last
    // case 15 days behind only equals the limit.
    for (const Case& c : cases) {
        Game g;
        g.context->setWeatherDays(60);
        g.context->setArrangement(2);
        g.context->setTravelStep(c.storedStep);
        setFood(g, 360);
        g.shell.estimates = c.estimates;
        TravelState t{.mode = kFoot};
        g.daily->advanceDay(t);
        EXPECT_EQ(g.daily->dayEventCode() == dayevent::kLowFood, c.warned) << c.storedStep;
    }
}

TEST(DailySimulation, WinterStormOnFoot) {
    auto setup = [](Game& g) {
        while (g.context->getDate().month != 11) g.context->advanceDate();
        // One day left forces a change of weather on the day under test, which is when the storm
        // can come.
        g.context->setWeatherDays(1);
        setFood(g, 1000);
    };
    const TravelState foot{.mode = kFoot};
    const uint32_t seed = seedGiving(setup, foot, dayevent::kWinterStorm);
    Game g;
    setup(g);
    // Set before srand, and not part of the search, so it must not alter the day's draws for the
    // seed found.
    g.context->setPartner(3);
    crt::srand(seed);
    TravelState t = foot;
    g.daily->advanceDay(t);
    EXPECT_EQ(g.daily->dayEventCode(), 32);
    EXPECT_EQ(g.daily->halted(), 1);
    EXPECT_EQ(g.daily->weather(), 2);
    EXPECT_EQ(g.context->winterStorm(), 1);
    // The halt lasts as long as the new spell of weather; today counted one off.
    EXPECT_EQ(g.context->haltDays() + 1, g.context->weatherDays());
    // The day the storm breaks is already a halted one, so no ration is taken.
    EXPECT_EQ(g.context->supply(kFood), 1000);
    g.daily->showDayEvent();
    EXPECT_EQ(g.context->dayEventLogged(2), 1);
    EXPECT_TRUE(std::string(g.journal->text()).ends_with("Winter storm."));
    EXPECT_EQ(g.shell.pushes, (std::vector<std::pair<uint16_t, uint16_t>>{{300, 215}}));
    EXPECT_EQ(g.shell.buttonSequences, std::vector<uint16_t>{4});

    // A second storm gives the code again but no second entry.
    const std::string journal(g.journal->text());
    // Lives through the first storm's halt, so the search below starts from a game that can travel
    // again.
    while (g.context->haltDays() > 0) {
        TravelState u = foot;
        g.daily->advanceDay(u);
    }
    // Searches in the same game, since the record that the storm was already logged lives in its
    // context and a fresh Game would lose it.
    for (uint32_t s = 1; s < 20000; ++s) {
        g.context->setWeatherDays(1);
        g.context->setHaltDays(0);
        crt::srand(s);
        TravelState u = foot;
        g.daily->advanceDay(u);
        if (g.daily->dayEventCode() == 32) break;
    }
    // The loop can also end without a storm, and the journal comparison would then prove nothing.
    ASSERT_EQ(g.daily->dayEventCode(), 32);
    g.daily->showDayEvent();
    EXPECT_EQ(g.journal->text(), journal);
}

TEST(DailySimulation, StormAtSeaOnlyOnce) {
    auto setup = [](Game& g) {
        g.context->setWeatherDays(1);
        g.context->setPassageClass(2);
        setFood(g, 1000);
    };
    const TravelState ship{.mode = kShip};
    const uint32_t seed = seedGiving(setup, ship, dayevent::kStormAtSea);
    Game g;
    setup(g);
    crt::srand(seed);
    TravelState t = ship;
    g.daily->advanceDay(t);
    EXPECT_EQ(g.daily->dayEventText(), "Sea text 1.");  // list 2000, class - 1
    g.daily->showDayEvent();
    EXPECT_EQ(g.context->dayEventLogged(1), 1);
    setup(g);
    // The setup and seed that gave the storm are repeated, but now it is logged. Unlike the winter
    // storm, it does not even return its code.
    crt::srand(seed);
    g.daily->advanceDay(t);
    EXPECT_EQ(g.daily->dayEventCode(), 0);
}

TEST(DailySimulation, FoodTheft) {
    auto setup = [](Game& g) {
        g.context->setWeatherDays(10);
        g.context->setLocation({400, 1, 0});
        setFood(g, 1012);  // 1000 left after the day's ration: not yet low
    };
    const TravelState foot{.mode = kFoot};
    const uint32_t seed = seedGiving(setup, foot, dayevent::kFoodTheft);
    Game g;
    setup(g);
    crt::srand(seed);
    TravelState t = foot;
    g.daily->advanceDay(t);
    // The day's ration of 12 has already reduced 1012 to 1000, so whatever is missing beyond that
    // was stolen.
    const int lost = 1000 - g.context->supply(kFood);
    EXPECT_GE(lost, 10);
    EXPECT_LE(lost, 150);
    EXPECT_EQ(lost % 10, 0);
    // The theft is in the journal before showDayEvent is called; that call only has to mark it as
    // logged.
    EXPECT_EQ(g.journal->text(), "August 24, 1897. The Chilkoot Trail. Lost " + std::to_string(lost) + " pounds of food to theft.");
    EXPECT_EQ(g.shell.buttonSequences, std::vector<uint16_t>{4});
    EXPECT_EQ(g.daily->dayEventText(), "Food was stolen.");
    g.daily->showDayEvent();
    EXPECT_EQ(g.context->dayEventLogged(dayevent::kFoodTheftId), 1);

    // With no food the loss is 0 and the journal still records it.
    Game h;
    h.context->setWeatherDays(10);
    // The ration takes all 12 pounds, so nothing is left when the theft comes.
    setFood(h, 12);
    crt::srand(seed);
    TravelState u = foot;
    h.daily->advanceDay(u);
    EXPECT_TRUE(std::string(h.journal->text()).ends_with("Lost 0 pounds of food to theft."));
}

TEST(DailySimulation, HardshipsNeedSixDaysAndARealStretch) {
    for (int16_t stretch : {0, 3}) {
        Game g;
        setFood(g, 30000);
        g.context->setPace(3);
        crt::srand(1234);
        std::vector<int> began;
        for (int day = 0; day < 400; ++day) {
            TravelState t{.mode = kFoot, .stretchKind = stretch};
            // A halted day rolls nothing, so a halt left standing would stretch the gaps and hide
            // one that is too short.
            g.context->setHaltDays(0);
            g.daily->advanceDay(t);
            if (g.daily->eventToday() == 1) began.push_back(day);
        }
        if (stretch == 0) {
            EXPECT_TRUE(began.empty());
        } else {
            // Without several hardships the loop over the gaps would pass with nothing to check.
            ASSERT_GT(began.size(), 5u);
            for (size_t i = 1; i < began.size(); ++i) EXPECT_GE(began[i] - began[i - 1], 6);
        }
    }
}

// Sixty days on foot, by ship and by raft from one seed: the day-event codes
// and the journal they write.
std::string sixtyDays(TravelMode mode) {
    Game g(2024);
    GameContext& c = *g.context;
    crt::srand(2024);
    setFood(g, mode == kRaft ? 500 : 900);  // the raft runs short of food
    c.setPartner(2);
    c.setPace(1);
    if (mode == kShip) {
        c.setPassageClass(1);
        c.setPassageDestination(5000);
        c.setLocation({400, 0, 0});
    } else {
        c.setLocation({400, static_cast<uint16_t>(mode == kFoot ? 1 : 3), 0});
    }
    std::ostringstream out;
    out << "mode " << mode << "\n";
    for (int day = 1; day <= 60; ++day) {
        // Every seventh day has stretch kind 0, the others go through 2, 3, 1 by day % 3: day 1
        // gives 2, day 2 gives 3, day 3 gives 1 and day 7 gives 0.
        TravelState t{.mode = mode, .stretchKind = static_cast<int16_t>(day % 7 == 0 ? 0 : 1 + day % 3)};
        c.setTravelStep(static_cast<uint16_t>(day));
        g.daily->advanceDay(t);
        const DayMonth d = c.getDate();
        out << "day " << day << " " << d.day << "/" << d.month << " code " << g.daily->dayEventCode() << " weather "
            << g.daily->weather() << " halted " << g.daily->halted() << " food " << c.supply(kFood) << "\n";
        if (g.daily->dayEventCode() > 0) g.daily->showDayEvent();
    }
    std::string journal(g.journal->text());
    // Line breaks become bars so the journal fills a single line of the stored text. The
    // replacement contains no line break, so searching from the start each time still ends.
    for (size_t at; (at = journal.find("\r\n")) != std::string::npos;) journal.replace(at, 2, "|");
    out << "journal " << journal << "\n";
    return out.str();
}

TEST(DailySimulation, SixtyDaysFromOneSeed) {
    const std::string got = sixtyDays(kFoot) + sixtyDays(kShip) + sixtyDays(kRaft);
    const std::string golden = std::string(CLASSICS_TEST_DIR) + "/golden/sixty_days.txt";
    // With the variable set, the stored text is rewritten first; the temporary stream closes at
    // the end of its statement, so the comparison below reads the new file. Otherwise a missing
    // file reads as empty and fails.
    if (std::getenv("TRAIL_UPDATE_GOLDEN")) {
        std::ofstream(golden) << got;
    }
    std::ifstream in(golden);
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace trail
