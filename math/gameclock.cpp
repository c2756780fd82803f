/*
 * Advances a tick clock that can be stopped and, at most about once every 60 running ticks, lets
 * an encounter rule decide whether to raise encounterPending in the game record. Update hands the
 * rule the ticks since its previous run, so the odds follow elapsed time and not the rate of
 * calls. The rule reads the record and the EncounterView kept in the timer, both of which the
 * owner has to keep current. Apart from the clock, two key functions work as a pair:
 * TranslateGameKey turns a virtual key into a game key and ApplyControlKey then adjusts that
 * result for Ctrl.
 */
#include "math/gameclock.h"

#include "math/scenes.h"
#include "platform/win16/mmsystem.h"

namespace frimble {

namespace {

// Encounters per thousand per event, by level 1..8.
constexpr int32_t kChance[9] = {0, 48, 55, 67, 83, 111, 167, 250, 333};

}  // namespace

void ClockEvent(CFrimGame& g, int32_t clock, int32_t elapsed, const EncounterView& view) {
    if (g.sceneType != kSceneLevel || g.encounterGate < g.highestLevel) return;
    if (g.encountersArmed == 0) {
        // While disarmed the waiting time keeps restarting.
        g.lastEncounterClock = clock;
        // The frame stamp moves only while a world exists; without one its counter means nothing
        // and the old stamp stays.
        if (view.haveWorld) g.lastEncounterFrame = static_cast<int32_t>(view.worldFrames);
        return;
    }
    // States 3 to 5 hold an encounter back without restarting the wait, so one that is overdue can
    // come at the first event after the player leaves them.
    const bool allowed = view.calculatorState < 3 || view.calculatorState > 5;
    const int32_t sinceClock = clock - g.lastEncounterClock;
    const uint32_t sinceFrames = view.worldFrames - static_cast<uint32_t>(g.lastEncounterFrame);
    const bool due = sinceClock > 420 && sinceFrames > 50;
    // Past 1260 ticks the draw is skipped, but the other conditions still hold: without more than
    // 50 world frames nothing happens however long the wait.
    const bool forced = sinceClock > 1260;
    if (!allowed || g.encounterActive || g.lives <= 0 || !due) return;
    const int level = g.level >= 1 && g.level <= 8 ? g.level : 1;
    // The chance scales with the gap: at level 1, 60 ticks give 48 in a thousand and 120 ticks
    // give 96.
    const int32_t chance = kChance[level] * elapsed / 60;
    if (!forced) {
        // Scales 0..32767 down to 0..999. At chance 48 a draw of 1572 gives 47 and passes, while
        // 1573 gives 48 and fails. With no random function r is 0.
        const int32_t r = (view.random ? view.random() : 0) * 1000 / 32768;
        if (r >= chance) return;
    }
    g.encounterPending = 1;
}

GameTimer::GameTimer(int32_t now) : last_(now) { Update(now); }

void GameTimer::Update(int32_t now) {
    // A `now` that is behind last_ adds nothing, yet last_ still follows it below, so counting
    // resumes from the new value.
    if (running_ && last_ < now) {
        clock_ += now - last_;
        if (game && clock_ >= next_) {
            ClockEvent(*game, clock_, clock_ - prevEvent_, view);
            prevEvent_ = clock_;
            // Counted from the present clock and not from the missed due time, so a long gap is
            // not followed by a burst of events.
            next_ = clock_ + 60;
        }
    }
    last_ = now;
}

void GameTimer::Stop(int32_t now) {
    // Must come before the flag is cleared, or the ticks run since the last update would be lost.
    Update(now);
    running_ = false;
}

void GameTimer::Start(int32_t now) {
    // While the timer is still stopped this only moves last_ forward, which keeps the stopped time
    // out of the clock.
    Update(now);
    running_ = true;
}

// The shift leaves 28 bits, so the signed result is never negative; it falls back to zero when the
// millisecond counter wraps.
int32_t GameTicks() { return static_cast<int32_t>(win16::timeGetTime() >> 4); }

int TranslateGameKey(int vk, bool shift) {
    switch (vk) {
        case 8:
        case 13:
            return vk;
        case 3:
            return 149;
        case 18:
            return 150;
        case 106:
            return 42;
        case 107:
            return 43;
        case 109:
        case 189:
            return 45;
        case 110:
        case 190:
            return 46;
        case 111:
        case 191:
            return 47;
        case 187:
            return shift ? 43 : 61;
        case 221:
            return 152;
        case 222:
            return 151;
        default:
            break;
    }
    if (vk >= '0' && vk <= '9') {
        // Shift matters only for the digits here and for key 187 above; a shifted letter gives the
        // same code as a plain one.
        if (!shift) return vk;
        switch (vk) {
            case '3':
                return 156;
            case '5':
                return 155;
            case '8':
                return 42;
            case '9':
                return 153;
            case '0':
                return 154;
            default:
                return 0;  // no meaning to the calculator
        }
    }
    // The numeric pad gives the same codes as the digit row: 103 becomes 55, which is '7'.
    if (vk >= 96 && vk <= 105) return vk - 96 + '0';
    if (vk >= 'A' && vk <= 'Z') return vk;
    switch (vk) {
        case 16:
        case 27:
        case 32:
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
            return vk;
        default:
            return 0;
    }
}

int ApplyControlKey(int key, bool ctrl) {
    // A plain C becomes lower case, while Ctrl+C gives 149, the code TranslateGameKey also returns
    // for virtual key 3.
    if (!ctrl) return (key == 'C') ? 'c' : key;
    switch (key) {
        case '+':
            return 147;
        case '-':
            return 148;
        case '/':
            return 146;
        case 'C':
        case 'c':
            return 149;
        case 'R':
        case 'r':
            return 150;
        default:
            return key;
    }
}

}  // namespace frimble
