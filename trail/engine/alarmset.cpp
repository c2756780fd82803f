#include "trail/engine/alarmset.h"

#include <new>

#include "trail/engine/screenmanager.h"

namespace trail {

AlarmSet* gAlarmSet = nullptr;

namespace {
uint32_t noClock() { return 0; }
MillisecondSource milliseconds = noClock;

// Due when `now` has reached `due`. The game tick has 28 bits (the millisecond
// count shifted by 4), so the comparison is made in that modular space and
// alarms keep firing when the millisecond count wraps after 49.7 days.
bool isDue(uint32_t due, uint32_t now) { return ((now - due) & 0x0FFFFFFFu) < 0x08000000u; }

}  // namespace

uint32_t gameTick() { return milliseconds() >> 4; }
void setMillisecondSource(MillisecondSource source) { milliseconds = source ? source : noClock; }

AlarmSet::~AlarmSet() {
    for (Alarm*& a : slots_) {
        delete a;
        a = nullptr;
    }
}

int16_t AlarmSet::add(int16_t period) {
    for (int16_t slot = 0; slot < kSlots; ++slot) {
        if (slots_[slot]) continue;
        Alarm* a = new (std::nothrow) Alarm;
        if (!a) return -1;
        a->active = 1;
        a->period = period;
        a->due = gameTick() + static_cast<uint32_t>(static_cast<int32_t>(period));
        slots_[slot] = a;
        return slot;
    }
    return -1;
}

void AlarmSet::remove(int16_t slot) {
    if (!valid(slot)) return;
    delete slots_[slot];
    slots_[slot] = nullptr;
}

void AlarmSet::pause(int16_t slot) {
    if (valid(slot) && slots_[slot]) slots_[slot]->active = 0;
}

void AlarmSet::resume(int16_t slot) {
    if (valid(slot) && slots_[slot]) slots_[slot]->active = 1;
}

void AlarmSet::tick() {
    const uint32_t now = gameTick();
    for (int16_t slot = 0; slot < kSlots; ++slot) {
        Alarm* a = slots_[slot];
        if (!a || !isDue(a->due, now) || !a->active) continue;
        if (gScreenManager) gScreenManager->postEvent(screenEvent(kEventAlarm, static_cast<uint16_t>(slot)), 0);
        // The handler may have removed, re-armed or replaced the alarm.
        if (Alarm* after = slots_[slot])
            after->due = gameTick() + static_cast<uint32_t>(static_cast<int32_t>(after->period));
    }
}

}  // namespace trail
