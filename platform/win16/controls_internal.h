// What the control classes (edit, list box, combo box, scroll bar, MDI)
// share with each other: their state on the window, notifications, colours,
// and the scroll bar's geometry and mouse tracking.
#pragma once

#include <functional>

#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16::detail {

template <class T>
T* controlOf(HWND h) {
    Window* w = win(h);
    return w ? static_cast<T*>(w->control.get()) : nullptr;
}
template <class T>
T& makeControl(Window& w) {
    auto p = std::make_shared<T>();
    w.control = p;
    return *p;
}
inline POINT pointOf(LPARAM lp) {
    return POINT{static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))), static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)))};
}
inline bool keyHeld(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// WM_COMMAND from control `from` to `to`: wParam the id, lParam MAKELONG(control, code).
void notifyCommand(HWND to, HWND from, WORD code);
// The control's parent gets the notification.
void notifyParent(HWND h, WORD code);
// The WM_SETFONT font, or the system font.
HFONT controlFont(HWND h);
int lineHeightOf(HDC dc);
// Everything of a control is repainted on the next WM_PAINT.
void repaint(HWND h);

// The caret, drawn by the control that owns it at the end of its painting.
void paintCaret(HWND h, HDC dc);

// One scroll bar: its range and position, and its look while tracked.
struct ScrollBar {
    int min = 0, max = 100, pos = 0;
    int pressed = -1;      // the SB_ part held down, -1 none
    int thumbOffset = -1;  // while the thumb is dragged: its pixel offset
};
// The scroll bar drawn in a rectangle of a DC.
void paintScrollBar(HDC dc, RECT r, bool vertical, const ScrollBar& sb);
// Tracks the mouse from a button press at `start` (screen) until its release:
// WM_HSCROLL / WM_VSCROLL to `notify` for the part under the press, repeated
// on the clock while held; the thumb follows the mouse with SB_THUMBTRACK
// and ends with SB_THUMBPOSITION; SB_ENDSCROLL last.
struct ScrollTrack {
    HWND notify;   // gets the messages
    HWND control;  // a scroll bar control (lParam's high word), or none
    HWND capture;  // holds the mouse meanwhile
    bool vertical = true;
    std::function<RECT()> screenRect;
    std::function<ScrollBar*()> state;
    std::function<void()> redraw;
};
void trackScrollBar(const ScrollTrack& t, POINT start);
// A control's own frame bar: range and position set together, and the bar
// stays where it is even when there is nothing to scroll.
void setOwnScrollBar(HWND h, int bar, int min, int max, int pos);

// Owner-drawn items: WM_MEASUREITEM and WM_DRAWITEM to the owner.
constexpr UINT kOdtListBox = 2, kOdtComboBox = 3;
struct OwnerDraw {
    HWND owner;  // gets the messages
    HWND item;   // the control named in them
    UINT type = kOdtListBox;
    UINT id = 0;
};
// The item height the owner asks for (`fallback` when it does not answer).
int measureOwnerItem(const OwnerDraw& od, int item, int fallback);
void ownerDrawItem(const OwnerDraw& od, HDC dc, int item, const RECT& r, DWORD data, bool selected, bool focused);

// List boxes, for the combo box: the item under a point of the list (-1
// none), and choosing one as the user does.
int listItemAt(HWND list, POINT client);
void chooseListItem(HWND list, int index);
// LB_DIR / CB_DIR: the file names matching a pattern, added with `addMessage`.
int listDirectory(HWND h, UINT attributes, LPCSTR pattern, UINT addMessage);

// Whether a combo box takes a key message itself (Enter and Esc close its dropped list).
bool comboWantsKey(HWND combo, const MSG* m);

// Classes of the controls' own files.
void registerScrollBarClass();
void registerEditClass();
void registerListBoxClass();
void registerComboBoxClass();
void registerMdiClientClass();

}  // namespace win16::detail
