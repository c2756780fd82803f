// USER's windows, classes and message queue, shared by the USER files.
#pragma once

#include <deque>
#include <functional>

#include "platform/win16/backend.h"
#include "platform/win16/gdi.h"

namespace win16::detail {

struct WindowClass {
    WNDCLASS wc;
    std::string name;  // upper case
    HINSTANCE instance;
    std::string menuName;
    bool system = false;
};

struct Window {
    HWND handle;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND parent;  // children: the parent; others: none
    HWND owner;   // pop-ups and top-level windows: the owner
    HINSTANCE instance;
    HMENU menu;   // top-level windows: the menu bar
    UINT id = 0;  // children: the control id
    std::string text;
    RECT rect;    // children: in the parent's client coordinates; others: screen
    std::vector<uint8_t> extra;
    std::vector<HWND> children;  // front first
    // Painting.
    bool hasUpdate = false;
    Rects update;  // client coordinates, banded
    bool erase = false;
    bool frameDirty = false;
    HDC ownDc;
    bool inPaint = false;
    HWND lastActivePopup;
    // Push buttons.
    bool pressed = false, tracking = false, checked = false;
    HFONT font;
    bool destroying = false;
    bool ncActive = false;
    // The state of the layer's control classes (edit, list box, combo box,
    // scroll bar, MDI), and of the window's own scroll bars.
    std::shared_ptr<void> control;
    std::shared_ptr<void> scrollBars;
};

Window* win(HWND h);
// Top-level windows (overlapped and pop-up), front first.
std::vector<HWND>& topLevels();
HWND desktop();

// Geometry.
RECT windowScreenRect(const Window& w);
RECT clientScreenRect(const Window& w);
// Frame widths of a window: left, top (border + caption + menu), right, bottom.
RECT frameInsets(const Window& w);
int captionHeight(const Window& w);
int menuBarHeight(const Window& w);
bool isVisibleTree(const Window& w);
HWND topLevelOf(HWND h);
bool isDescendant(HWND ancestor, HWND h);
int hitTest(HWND h, POINT screen);
HWND windowAt(POINT screen);
// The icons of minimised top-level windows on the desktop.
std::vector<std::pair<HWND, RECT>> iconRects();

// Painting.
void invalidateScreenRect(const RECT& screen);  // every window under the area
void invalidateScreenArea(const Rects& screen);
// One window (and its children) under an area of the screen; false when it is not under it.
bool invalidateWindowScreenArea(Window& w, const Rects& screen);
void invalidateWindow(Window& w, const RECT* client, bool erase, bool withChildren);
void drawFrame(Window& w);
HWND findPaintWindow(HWND filter);
void paintAllNow();

// Messages.
LRESULT sendMessage(HWND, UINT, WPARAM, LPARAM);
bool pumpInput();  // moves due host input into the input queue; true when any
uint64_t nextTimerDue();
void killTimersOf(HWND h);
void resetQueue();
void resetKeyboard();
// The note a second run leaves for the first: its path, the program whose
// note the idle loop looks for (empty: none), and the look itself.
std::string raiseNotePath(const std::string& moduleName);
void watchRaiseNote(const std::string& moduleName);
void checkRaiseNote();
void resetDefWindow();
void idleWait(uint64_t maxUs);
void enterIdleOwner(HWND owner, WPARAM reason, HWND hwnd);
// One message for a modal loop (message box, menu): taken and dispatched
// unless the loop's filter handles it. False when WM_QUIT was seen (it is
// posted again for the outer loop).
bool modalStep(MSG& msg);
extern int modalDepth;
// The loop of a modal box (message box, dialog): runs until `done` says so or
// the box is gone. Each message goes to `filter` first (true: it took it),
// else it is translated and dispatched. When the queue runs dry the owner
// gets WM_ENTERIDLE once, `idle` runs, and the loop sleeps until something
// is due. False when WM_QUIT ended it (posted again for the outer loop).
bool modalLoop(HWND box, HWND owner, const std::function<bool()>& done, const std::function<bool(MSG&)>& filter,
               const std::function<void()>& idle = {});

// Activation and focus.
void activate(HWND h, UINT how);
HWND activeWindow();
// The host window lost or regained the input focus: the application is
// deactivated (WM_ACTIVATE, WM_ACTIVATEAPP) and later reactivated with the
// window that was active.
void hostFocus(bool gained);
void windowGone(HWND h);

// Keys.
void keyEvent(uint16_t scancode, bool down, uint16_t mods, MSG& out);
int virtualKey(uint16_t scancode, uint16_t mods);
void setKeyDown(int vk, bool down);
char charOfKey(int vk, bool shift, bool caps);

// Menus.
void drawMenuBar(Window& w);
bool menuBarClick(HWND h, POINT screen);
bool menuKey(HWND h, int vk, char ch);
void trackMenuBar(HWND h, int item, bool byKeyboard);
void trackSystemMenu(HWND h);
void destroyMenuTree(HMENU h);

// Cursors.
HCURSOR systemCursor(int id);

// Buttons.
LRESULT CALLBACK_button(HWND, UINT, WPARAM, LPARAM);
void registerSystemClasses();
void registerControlClasses();

// The scroll bars of a window's frame (WS_HSCROLL, WS_VSCROLL): the room they
// take from the client area, the hit test, drawing and mouse tracking.
void addScrollBarInsets(const Window& w, RECT& insets);
int scrollBarHit(const Window& w, POINT screen);
void drawScrollBars(Window& w);
void trackWindowScrollBar(HWND h, int hit, POINT screen);

// Layer-drawn text and frames (captions, menus, buttons).
void draw3dBox(HDC dc, RECT r, bool pressed);

}  // namespace win16::detail
