// Mouse, keyboard and timer: the engine's own cursor drawn on the display
// page, the button history, the keyboard services and the timer tick hook.
#pragma once

#include <cstdint>
#include <functional>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace dos {
class Mouse;
}

namespace exhibit {

struct MouseReport {
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
};

// The services the engine's input sits on (bound by the start-up or a test).
struct InputDevices {
    dos::Mouse* mouse = nullptr;  // null: no int 33h vector
    // Int 16h functions 10h, 11h, 12h.
    uint16_t (*readKey)() = nullptr;
    bool (*keyWaiting)() = nullptr;
    uint16_t (*shiftState)() = nullptr;
    // Installs / removes the int 1Ch tick handler (null: the engine's own count).
    void (*hookTick)(void (*handler)()) = nullptr;
    void (*unhookTick)() = nullptr;
    // A busy-wait for the next timer tick (null: the tick happens at once).
    void (*waitTick)() = nullptr;
};
void BindInputDevices(const InputDevices& devices);
// Called at every look for keys while the mouse is read, on whatever devices
// are bound (a test's player); null for none.
void SetMouseReadWatcher(std::function<void()> watcher);

int StartMouse(bool request);
// Whether the last StartMouse found a driver.
bool MousePresent();
void StopMouse();
void DefineCursor(Handle bitmap, int hotX, int hotY, bool useDefault);
void SetLimits(const ScreenRect& rect);
void SetSpeed(int a, int b);
void MoveCursor(int x, int y);
void ReadMouse(MouseReport& out);
void AddButtons(uint16_t bits);
void HideCursor(const ScreenRect* rect);
void ShowCursor(bool force);
void DisableCursor();
void EnableCursor();
void HideCursorOverRegion(Handle region);
// The driver's event handler (int 33h function 0Ch).
void MouseEventHandler();
// The keyboard's extended shift state (int 16h function 12h; 0 without a keyboard).
uint16_t ShiftState();
// The mouse driver the engine reads (null when none is bound).
dos::Mouse* BoundMouse();
bool MouseDrawn();
ScreenRect CursorRect();

// Timer.
void InstallTimer();
void RemoveTimer();
void TickHandler();
uint32_t Ticks();
int FrameCountdown();
void RestartFrameCountdown();
// Lets time pass until the next tick (the engine's busy-waits go through it).
void WaitForTick();
extern int FrameTicks;

}  // namespace exhibit
