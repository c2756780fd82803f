// The panes of the maths game's scenes: a child window of the main window
// with an object behind it that paints it, steps with its scene and takes
// its mouse presses and keys.
#pragma once

#include <cstdint>

#include "math/celset.h"
#include "platform/win16/windows.h"

namespace frimble {

class CModule;

class CPane {
public:
    CPane(CModule* owner, const CelRect& rect) : owner(owner), rect(rect) {}
    virtual ~CPane();
    CPane(const CPane&) = delete;
    CPane& operator=(const CPane&) = delete;

    // Asks the window to repaint the pane's rectangle, without erasing.
    virtual void Invalidate();
    virtual void Step() = 0;
    // Points are {y, x} in the pane's window.
    virtual void MouseDown(int /*y*/, int /*x*/) {}
    virtual void MouseUp(int /*y*/, int /*x*/) {}
    virtual void Paint() = 0;
    virtual void Key(int /*key*/) {}

    CModule* owner;
    CelRect rect;
    win16::HWND window{};
    // The pointer where the window last saw it move.
    int pointerY = 0, pointerX = 0;

protected:
    // Creates the pane's child window of the main window (class `className`,
    // registered with RegisterPaneClass) and shows it; a window that cannot
    // be made ends the game with `failure`.
    void CreatePaneWindow(const char* className, int x, int y, int width, int height, win16::DWORD style,
                          const char* failure);
    void DestroyPaneWindow();
};

// Registers a window class whose messages go to the pane of the window:
// paint, either button down and up (the window holds the mouse between
// them), pointer moves (remembered in the pane). `cursor`: the class's
// cursor (null: the arrow).
void RegisterPaneClass(win16::HINSTANCE instance, const char* className, win16::HCURSOR cursor);
// The pane a window of a pane class belongs to (null for others).
CPane* PaneOfWindow(win16::HWND window);
// The hourglass, now.
void SetWaitCursor();
// The current game clock and the game tick of the status bar (timeGetTime / 16).
int32_t GameClock();

}  // namespace frimble
