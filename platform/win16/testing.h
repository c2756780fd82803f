// Driving the layer in tests without a host session: a virtual clock that
// moves only when the layer waits, scripted input, and the screen it draws.
#pragma once

#include "platform/host/host.h"
#include "platform/win16/windows.h"

namespace win16::test {

// Resets the layer and switches to the virtual back end at time 0.
void useVirtualBackend();
uint64_t nowUs();
// Input due at a time (default: now).
void pushEvent(host::Event e);
void pushKey(uint16_t scancode, uint16_t mods = 0);        // down and up
void pushMouseClick(int x, int y, int button = host::ButtonLeft);
void pushMouseMove(int x, int y);
host::Screen& screen();
// Runs the message loop until no message is left and every window is painted.
void pump();

}  // namespace win16::test
