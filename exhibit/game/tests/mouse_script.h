// Scripted mouse and keys for the modal loops' tests: each step happens once
// the tick count reaches its time, read when the loop looks for input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/game/routines.h"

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

// The archive built in memory opened as the game opens its own (its font
// 32033 the current font, its sprite set 100 loaded as set 1), the script
// bound and every page cleared; CloseModalRig undoes it. The two vectors
// must live until then.
inline void OpenModalRig(const std::vector<uint8_t>& index, const std::vector<uint8_t>& data) {
    ServeArchive(index, data);
    OpenArchive("vestro");
    ResetTextState();
    DiscardSavedRects();
    StartGameRoutines();
    SetFont(LoadFont(32033));
    BindScript();
    for (int page : {SCRDESTIN, MEMDESTIN, STGDESTIN, BUFDESTIN})
        DispEx(DisplayList().cmd(static_cast<uint8_t>(page)).cmd(CLRDESTIN, {0x0A0A}));
    DispEx(DisplayList().cmd(MEMDESTIN));
    LoadedSpriteSets.fill(0);
    LoadedSpriteSets[1] = LoadSpriteSet(100, true);
    LastKey = 0;
    g_steps.clear();
}

inline void CloseModalRig() {
    g_probe = nullptr;
    g_steps.clear();
    LoadedSpriteSets.fill(0);
    ResetTextState();
    DiscardSavedRects();
    CloseArchive();
    SetFileOpener(nullptr);
}

}  // namespace exhibit::testing
