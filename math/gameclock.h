// The game clock, counted in game ticks (timeGetTime() >> 4, about 16 ms),
// and the clock event that decides when a group of creatures turns up.
#pragma once

#include <cstdint>

#include "math/gamerecord.h"

namespace frimble {

// What the encounter trigger looks at beyond the record.
struct EncounterView {
    int calculatorState = 0;           // 3, 4 and 5: the player is busy with the calculator
    bool haveWorld = false;            // the level's sprite world exists
    uint32_t worldFrames = 0;          // its frame counter
    int (*random)() = nullptr;         // 0..32767; the C runtime's rand
};

// The encounter trigger, run about once a second of running game time with
// the ticks since the previous event.
void ClockEvent(CFrimGame& game, int32_t clock, int32_t elapsed, const EncounterView& view);

class GameTimer {
public:
    explicit GameTimer(int32_t now);
    // Brings the clock up to `now`; while running, counts the ticks since the
    // last update and runs the clock event when it is due (at most one per
    // update, however long the gap).
    void Update(int32_t now);
    void Stop(int32_t now);
    void Start(int32_t now);
    bool running() const { return running_; }
    int32_t clock() const { return clock_; }

    // Where the clock event goes (none: no game record yet).
    CFrimGame* game = nullptr;
    EncounterView view;

private:
    int32_t clock_ = 0;
    int32_t last_;
    int32_t next_ = 0;
    int32_t prevEvent_ = 0;
    bool running_ = true;
};

// Game ticks of the layer's clock.
int32_t GameTicks();

// The game keys of a virtual key (0: ignored) and the Ctrl forms.
int TranslateGameKey(int virtualKey, bool shift);
int ApplyControlKey(int key, bool ctrl);

}  // namespace frimble
