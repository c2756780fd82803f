// The game clock and the encounter trigger, and the translation of keys.
#include <gtest/gtest.h>

#include "math/gameclock.h"
#include "math/scenes.h"

namespace frimble {
namespace {

// A game in which an encounter can occur: in a level and with the gate open. The tests change
// single fields from here, and the rest stays as Reset leaves it.
CFrimGame levelGame() {
    CFrimGame g;
    g.Reset(300);
    g.sceneType = kSceneLevel;
    g.sceneId = 1000;
    g.encounterGate = 1;
    return g;
}

TEST(GameClock, StopStartAndALongGap) {
    // The constructor's time is only the reference point; game time itself starts at 0.
    GameTimer t(1000);
    EXPECT_EQ(t.clock(), 0);
    t.Update(1010);
    EXPECT_EQ(t.clock(), 10);
    // Stop first counts the 10 ticks since the last update, then halts the clock.
    t.Stop(1020);
    EXPECT_EQ(t.clock(), 20);
    t.Update(5000);  // stopped: no game time passes
    // Start takes 9000 as the new reference, so the time spent stopped is never added.
    t.Start(9000);
    EXPECT_EQ(t.clock(), 20);
    t.Update(9005);
    EXPECT_EQ(t.clock(), 25);
    // A clock that goes back counts nothing.
    t.Update(8000);
    EXPECT_EQ(t.clock(), 25);
    // The update at 8000 moved the reference back with it, so this one adds a single tick.
    t.Update(8001);
    EXPECT_EQ(t.clock(), 26);

    // One event per update, however long the gap, with the whole gap as its
    // elapsed time; the next is due 60 ticks later.
    CFrimGame g = levelGame();
    g.lastEncounterClock = -10000;  // long since the last encounter: forced
    GameTimer u(0);
    u.game = &g;
    // The trigger also wants more than 50 frames since the last encounter, so the frame count is
    // set well beyond that.
    u.view.worldFrames = 1000;
    u.Update(5000);
    EXPECT_EQ(g.encounterPending, 1);
    // Cleared by hand so that the next event can be seen. The trigger leaves lastEncounterClock
    // alone, which is why the event at 5060 is forced again.
    g.encounterPending = 0;
    u.Update(5059);
    EXPECT_EQ(g.encounterPending, 0);  // not due yet
    u.Update(5060);
    EXPECT_EQ(g.encounterPending, 1);
}

TEST(GameClock, TheEncounterTriggersConditions) {
    struct Case {
        const char* name;
        int16_t sceneType;
        int16_t gate;
        int16_t armed;
        int16_t active;
        int16_t lives;
        // States 3 and 5 hold encounters back, while 6 lets them through.
        int calculator;
        // The wait must exceed 420 ticks: 421 passes and 420 does not. Beyond 1260 the draw no
        // longer matters, so even 32767 triggers.
        int32_t sinceClock;
        uint32_t sinceFrames;
        // A rand() of 1500 gives 1500 * 1000 / 32768 = 45, below 48, and triggers; 1600 gives 48,
        // which is not below it. With 120 elapsed the chance is 96, so 3000, giving 91, triggers.
        int randomValue;  // rand() result
        int32_t elapsed;
        int pending;
    };
    // Level 1: 48 per thousand for an elapsed 60; r = rand * 1000 / 32768.
    const Case cases[] = {
        {"due and lucky", 3, 1, 1, 0, 3, 0, 421, 51, 1500, 60, 1},
        {"due, unlucky", 3, 1, 1, 0, 3, 0, 421, 51, 1600, 60, 0},
        {"twice the elapsed doubles the chance", 3, 1, 1, 0, 3, 0, 421, 51, 3000, 120, 1},
        {"too soon by the clock", 3, 1, 1, 0, 3, 0, 420, 51, 0, 60, 0},
        {"too few frames", 3, 1, 1, 0, 3, 0, 421, 50, 0, 60, 0},
        {"forced after 1260 ticks", 3, 1, 1, 0, 3, 0, 1261, 51, 32767, 60, 1},
        {"outside a level", 2, 1, 1, 0, 3, 0, 2000, 100, 0, 60, 0},
        {"gate below the highest level", 3, 0, 1, 0, 3, 0, 2000, 100, 0, 60, 0},
        {"an encounter is on the field", 3, 1, 1, 1, 3, 0, 2000, 100, 0, 60, 0},
        {"no lives left", 3, 1, 1, 0, 0, 0, 2000, 100, 0, 60, 0},
        {"calculator state 3", 3, 1, 1, 0, 3, 3, 2000, 100, 0, 60, 0},
        {"calculator state 5", 3, 1, 1, 0, 3, 5, 2000, 100, 0, 60, 0},
        {"calculator state 6", 3, 1, 1, 0, 3, 6, 2000, 100, 0, 60, 1},
        {"disarmed", 3, 1, 0, 0, 3, 0, 2000, 100, 0, 60, 0},
    };
    for (const Case& c : cases) {
        CFrimGame g = levelGame();
        g.sceneType = c.sceneType;
        g.encounterGate = c.gate;
        g.encountersArmed = c.armed;
        g.encounterActive = c.active;
        g.lives = c.lives;
        g.lastEncounterClock = 5000 - c.sinceClock;
        g.lastEncounterFrame = static_cast<int32_t>(900 - c.sinceFrames);
        // Static, because the lambda below captures nothing and can still read it.
        static int value;
        value = c.randomValue;
        EncounterView view{c.calculator, true, 900, [] { return value; }};
        ClockEvent(g, 5000, c.elapsed, view);
        EXPECT_EQ(g.encounterPending, c.pending) << c.name;
        // While disarmed, each event moves both marks up to the present, so the full wait starts
        // over once encounters are armed again.
        if (!c.armed) {
            EXPECT_EQ(g.lastEncounterClock, 5000) << c.name;
            EXPECT_EQ(g.lastEncounterFrame, 900) << c.name;
        }
    }
}

TEST(GameKeys, TranslateAndControl) {
    struct Case {
        int vk;
        bool shift;
        int key;
    };
    // A result of 0 means the key has no use in the game, as for 112 or a shifted 1. Codes 3 and
    // 18 give the same 149 and 150 that Control with C and R gives below.
    const Case cases[] = {{8, false, 8},     {13, false, 13},   {3, false, 149},  {18, false, 150}, {'7', false, '7'},
                          {'3', true, 156},  {'5', true, 155},  {'8', true, 42},  {'9', true, 153}, {'0', true, 154},
                          {96, false, '0'},  {105, false, '9'}, {106, false, 42}, {107, false, 43}, {109, false, 45},
                          {189, false, 45},  {190, false, 46},  {191, false, 47}, {187, false, 61}, {187, true, 43},
                          {221, false, 152}, {222, false, 151}, {16, false, 16},  {'Q', false, 'Q'}, {112, false, 0},
                          {'1', true, 0}};
    for (const Case& c : cases) EXPECT_EQ(TranslateGameKey(c.vk, c.shift), c.key) << c.vk << " shift " << c.shift;
    EXPECT_EQ(ApplyControlKey('+', true), 147);
    EXPECT_EQ(ApplyControlKey('-', true), 148);
    EXPECT_EQ(ApplyControlKey('/', true), 146);
    EXPECT_EQ(ApplyControlKey('C', true), 149);
    // Letters leave TranslateGameKey in upper case; without Control this second step makes them
    // lower case.
    EXPECT_EQ(ApplyControlKey('C', false), 'c');
    EXPECT_EQ(ApplyControlKey('R', true), 150);
    // A key with no Control meaning passes through unchanged.
    EXPECT_EQ(ApplyControlKey('5', true), '5');
}

}  // namespace
}  // namespace frimble
