// Screens: everything the trail game shows is a Screen that handles the main
// window's events while it is on top of the screen manager's stack.
#pragma once

#include <cstdint>

#include "trail/engine/foundation.h"

namespace trail {

// Screen event codes: the high word of an event, the low word its value.
enum ScreenEventCode : uint16_t {
    kEventMouseDown = 1124,  // value x, parameter y
    kEventPaint = 1125,
    kEventAlarm = 1126,      // value: the alarm slot
    kEventCommand = 1127,    // value: control id, parameter: the control's window
    kEventEdit = 1129,       // value: menu command 2000-2004
    kEventSuspend = 1130,
    kEventResume = 1131,
    kEventMouseUp = 1134,
};

constexpr uint32_t screenEvent(uint16_t code, uint16_t value = 0) { return (uint32_t{code} << 16) | value; }
constexpr uint16_t eventCode(uint32_t event) { return static_cast<uint16_t>(event >> 16); }
constexpr uint16_t eventValue(uint32_t event) { return static_cast<uint16_t>(event & 0xFFFF); }

// A screen key: (screen id << 16) | value.
constexpr uint32_t screenKey(uint16_t id, uint16_t value) { return (uint32_t{id} << 16) | value; }

class Screen : public RootObject {
public:
    // Non-zero when the event was handled.
    virtual uint32_t handleEvent(uint32_t event, uint32_t parameter) = 0;
    // Redraws the screen's own content (overlays repaint the screen beneath).
    virtual void draw() {}
    // The base shows the arrow cursor.
    virtual void mouseMoved(Point point);

    uint16_t value = 0;
    uint16_t id = 0;
    uint16_t covered = 0;
};

}  // namespace trail
