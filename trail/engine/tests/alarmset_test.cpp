/*
 * Checks AlarmSet on a clock moved by hand, where 16 ms make one game tick. The fixture's screen
 * manager shows one recording screen: tick() sends it the due alarms as events, it notes their
 * slots in fired, and an optional hook lets a test change the alarms during handling. Time stands
 * still until a test adds to clockMs.
 */
#include "trail/engine/alarmset.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "trail/engine/screenmanager.h"

using namespace trail;

namespace {

uint32_t clockMs = 0;
uint32_t testClock() { return clockMs; }

// The current screen: records alarm slots and runs a hook for each.
struct AlarmScreen : Screen {
    std::vector<int>* fired;
    std::function<void(int)> onAlarm;
    explicit AlarmScreen(std::vector<int>* f) : fired(f) {}
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventAlarm) return 0;
        fired->push_back(eventValue(event));
        if (onAlarm) onAlarm(eventValue(event));
        return 1;
    }
};

struct Alarms : ::testing::Test {
    std::vector<int> fired;
    ScreenManager manager;
    AlarmSet alarms;
    AlarmScreen* screen = nullptr;
    void SetUp() override {
        clockMs = 1000 * 16;
        setMillisecondSource(testClock);
        clearScreenClasses();
        // The factory captures this fixture, so TearDown clears the classes again; one left behind
        // would write to an object that is gone.
        registerScreenClass(500, [this](uint16_t, uint16_t) { return screen = new AlarmScreen(&fired); });
        gScreenManager = &manager;
        manager.goTo(screenKey(500, 0));
    }
    void TearDown() override {
        gScreenManager = nullptr;
        setMillisecondSource(nullptr);
        clearScreenClasses();
    }
    void ticks(uint32_t n) { clockMs += n * 16; }
};

}  // namespace

TEST_F(Alarms, FireInSlotOrderAndRepeatFromHandling) {
    EXPECT_EQ(alarms.add(5), 0);
    EXPECT_EQ(alarms.add(3), 1);
    EXPECT_EQ(alarms.add(0), 2);  // period 0: every idle tick
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{2}));
    fired.clear();
    ticks(5);
    // Slot 1 came due two ticks before slot 0, yet slot 0 is expected first: the order goes by
    // slot, not by due time.
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
    fired.clear();
    ticks(3);  // slot 1 re-armed 3 ticks after it was handled; slot 0 needs 2 more
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    fired.clear();
    ticks(100);  // missed periods are not caught up: one event each
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
}

TEST_F(Alarms, PausedAlarmFiresAtFirstTickAfterResume) {
    int16_t slot = alarms.add(4);
    alarms.pause(slot);
    ticks(10);
    alarms.tick();
    EXPECT_TRUE(fired.empty());
    alarms.resume(slot);
    // Ten ticks went by against a period of 4, yet one event is expected, and the next due time
    // counts from this tick, not from the missed one.
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{slot}));
    EXPECT_EQ(alarms.alarm(slot)->due, gameTick() + 4);
}

TEST_F(Alarms, SlotsRunOutAndBadSlotsAreIgnored) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(alarms.add(1), i);
    EXPECT_EQ(alarms.add(1), -1);
    alarms.remove(-1), alarms.pause(5), alarms.resume(-1), alarms.remove(7);
    alarms.remove(2);
    // Slot 2 is the only free one of the five, so add must reuse it.
    EXPECT_EQ(alarms.add(9), 2);
    EXPECT_EQ(alarms.alarm(2)->period, 9);
}

TEST_F(Alarms, HandlerMayRemoveOrReplaceItsAlarm) {
    int16_t a = alarms.add(1);
    int16_t b = alarms.add(1);
    screen->onAlarm = [&](int slot) {
        if (slot == a) alarms.remove(a);  // not re-armed
        if (slot == b) {
            alarms.remove(b);
            alarms.add(7);  // takes slot 0, freed just before
        }
    };
    ticks(1);
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    ASSERT_TRUE(alarms.alarm(0));
    EXPECT_EQ(alarms.alarm(0)->period, 7);
    // Slot 1 must stay empty: re-arming after the handler without looking again would bring the
    // removed alarm back.
    EXPECT_FALSE(alarms.alarm(1));
}

TEST_F(Alarms, KeepFiringAcrossTheClockWrap) {
    clockMs = 0xFFFFFFFFu - 40;
    int16_t slot = alarms.add(5);
    // The clock goes from 41 ms before the wrap to 59 after it. The 100 ms are a little over 6
    // ticks, past the period of 5.
    clockMs += 100;  // wrapped
    alarms.tick();
    EXPECT_EQ(fired, (std::vector<int>{slot}));
}
