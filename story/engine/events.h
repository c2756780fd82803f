// Input and the clock: the event record and PollEvent, the mouse with its
// limits and the cursor sprite, the timer interrupt that keeps the tick
// counter (59.92 ticks a second) and drives the music, and the waits, the
// beep and the click.
#pragma once

#include <cstdint>

#include "story/engine/toolbox.h"

namespace story {

enum EventType : uint16_t {
    kNullEvent = 0,
    kMouseDown = 1,
    kMouseUp = 2,
    kKeyDown = 3,
    kAutoKey = 5,  // taken by the dispatcher like a key down
    kMouseMoved = 6,
};

enum Modifier : uint16_t {
    kButtonBit = 0x80,
    kAltKey = 0x100,
    kShiftKey = 0x200,
    kCapsLock = 0x400,
    kControlKey = 0x1000,
};

struct EventRecord {
    uint16_t type = 0;
    int32_t message = 0;  // a key: the BIOS key word, sign-extended
    uint32_t when = 0;
    Point where;
    uint16_t modifiers = 0;
};

// One event, built from the mouse driver, the BIOS keyboard and the tick
// counter; 1 when `event` holds one. The mask is not looked at.
bool PollEvent(uint16_t mask, EventRecord& event);
void ReadModifiers(EventRecord& event);

// The mouse (its driver works in 640 x 200; columns are halved on the way
// in and doubled on the way out).
bool InitMouse();
bool MousePresent();
// Loads CURSORS.ACT and puts the mouse in its start state.
void InitCursors();
void GetMouse(Point& p);
void SetMouseLoc(Point p);
void SetMouseHRange(int min, int max);  // in the driver's 640-wide space
void SetMouseVRange(int min, int max);
void ResetMouseLimits();
bool MouseButtonDown();
int GetMousePress(Point& p);
int GetMouseRelease(Point& p);

// The cursor: a sprite of the sprite table drawn by RefreshScreen while
// visible.
struct CursorState {
    Point where;
    int16_t minH = 0, maxH = 319, minV = 0, maxV = 199;
    uint8_t sprite = 0;
    uint8_t width = 0, height = 0;
    bool visible = false;
};
CursorState& Cursor();
void SetCursor(int n);
int GetCursor();
void ShowCursor();
void HideCursor();

// The timer: channel 0 at divisor 23,864 (49.99 interrupts a second); the
// handler turns every 19,912 input clocks into a tick and calls the music
// kit's tick; the BIOS clock is chained at its own 18.2 Hz.
constexpr uint16_t kTimerDivisor = 23864;
constexpr uint32_t kClocksPerTick = 19912;
void InstallTimer();
void RestoreTimer();
uint32_t TickCount();
// The music kit's tick, run by the handler (null: none).
void SetMusicTick(void (*tick)());
// Waits until the tick counter has moved on by `ticks`.
void Delay(int ticks);
// The speaker at 600 Hz for `ticks` ticks; at 200 Hz for one.
void Beep(int ticks);
void Click();

}  // namespace story
