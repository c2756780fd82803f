// The event queue: clicks from the mouse driver's handler, keys from the
// BIOS keyboard (taken when the program looks), and posted events.
#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

namespace detail {

void takeKeys() {
    Kit& k = kit();
    if (!dos::hasMachine()) return;
    while (std::optional<uint16_t> key = dos::bios::peekKeyExtended()) {
        dos::bios::readKeyExtended();
        // The key has already been read from the BIOS, so a masked key is dropped and does not
        // hold up those behind it.
        if (!(k.eventMask & kEventKey)) continue;
        Event e;
        e.kind = kEventKey;
        // The low byte is the character and the high byte the scan code: 0x1E61 gives 0x61 and
        // 0x1E.
        e.ascii = static_cast<uint8_t>(*key & 0xFF);
        e.scan = static_cast<uint8_t>(*key >> 8);
        e.shift = dos::bios::shiftFlags();
        // The pointer's place when the key is taken, not when it was pressed.
        e.x = static_cast<int16_t>(k.pointer.x);
        e.y = static_cast<int16_t>(k.pointer.y);
        k.events.push_back(e);
    }
}

}  // namespace detail

using detail::kit;

void setEventMask(uint16_t mask) { kit().eventMask = mask; }

void clearEvents() {
    // Keys still in the BIOS are fetched first so that they are discarded too.
    detail::takeKeys();
    kit().events.clear();
}

int countEvents() {
    if (dos::hasMachine()) dos::machine().entry();
    detail::takeKeys();
    return static_cast<int>(kit().events.size());
}

// Leaves the event untouched when none waits.
bool getEvent(Event& event) {
    if (countEvents() == 0) return false;
    event = kit().events.front();
    kit().events.pop_front();
    return true;
}

void waitEvent(Event& event) {
    while (!getEvent(event)) dos::machine().idle();
}

// Posted events are not tested against the mask.
void postEvent(const Event& event) { kit().events.push_back(event); }

}  // namespace kits::graphics
