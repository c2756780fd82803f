// Scripted mouse and keys for the modal loops' tests: each step happens once
// the tick count reaches its time, read when the loop looks for input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"

namespace exhibit::testing {

struct Step {
    uint32_t tick;
    int x, y;
    uint16_t buttons;  // added to the mouse state: 0100 press, 1000 double-click
    uint16_t key = 0;
};
inline std::deque<Step> g_steps;
// Called at every look for input (a shot at the right moment).
inline std::function<void()> g_probe;

inline bool stepsDue() {
    if (std::function<void()> probe = g_probe) probe();
    while (!g_steps.empty() && Ticks() >= g_steps.front().tick) {
        Step s = g_steps.front();
        g_steps.pop_front();
        MoveCursor(s.x, s.y);
        AddButtons(s.buttons);
        if (s.key) LastKey = s.key;
    }
    return false;
}

// Binds the script as the keyboard's and mouse's input.
inline void BindScript() {
    InputDevices d;
    d.keyWaiting = stepsDue;
    d.readKey = [] { return uint16_t{0}; };
    BindInputDevices(d);
    int16_t present = 0;
    DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &present).cmd(ENABLECURSOR));
}

}  // namespace exhibit::testing
