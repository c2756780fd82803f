// The alarm set: the trail game's only timer for game logic. Five slots, each
// an alarm with a period in game ticks (16 ms); an alarm that falls due during
// the idle tick sends the alarm event with its slot number to the current
// screen.
#pragma once

#include <cstdint>

#include "trail/engine/foundation.h"

namespace trail {

// The game tick: the millisecond clock shifted right by 4.
uint32_t gameTick();
// The millisecond clock the game tick is taken from: start-up installs the
// multimedia timer; tests drive their own. Without one the tick stands at 0.
using MillisecondSource = uint32_t (*)();
void setMillisecondSource(MillisecondSource source);

class AlarmSet : public RootObject {
public:
    static constexpr int kSlots = 5;

    AlarmSet() = default;
    ~AlarmSet() override;

    // The first free slot (lowest number), or -1 when all are used.
    int16_t add(int16_t period);
    void remove(int16_t slot);
    void pause(int16_t slot);
    void resume(int16_t slot);
    void tick();

    struct Alarm {
        uint8_t active = 1;
        int16_t period = 0;
        uint32_t due = 0;
    };
    const Alarm* alarm(int16_t slot) const { return valid(slot) ? slots_[slot] : nullptr; }

private:
    static bool valid(int16_t slot) { return slot >= 0 && slot < kSlots; }
    Alarm* slots_[kSlots] = {};
};

extern AlarmSet* gAlarmSet;

}  // namespace trail
