// What the control classes share: notifications to the parent, colours from
// WM_CTLCOLOR, fonts, and the registration of their classes.
#include "platform/win16/controls_internal.h"

namespace win16::detail {

// The control's id is cut to 16 bits. Nothing is sent once either handle has stopped naming a
// window.
void notifyCommand(HWND to, HWND from, WORD code) {
    Window* w = win(from);
    if (!w || !to || !win(to)) return;
    sendMessage(to, WM_COMMAND, static_cast<WPARAM>(w->id & 0xFFFF), MAKELPARAM(from.value, code));
}

// A control without a parent reports to its owner; with neither, notifyCommand drops the message.
void notifyParent(HWND h, WORD code) {
    Window* w = win(h);
    if (w) notifyCommand(w->parent ? w->parent : w->owner, h, code);
}

HFONT controlFont(HWND h) {
    Window* w = win(h);
    return w && w->font ? w->font : systemFont();
}

// At least 1, so callers can divide by the result.
int lineHeightOf(HDC dc) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    return std::max(1, tm.tmHeight);
}

// No erase is requested, so the control's own painting must cover its old pixels.
void repaint(HWND h) {
    Window* w = win(h);
    if (w && isVisibleTree(*w)) InvalidateRect(h, nullptr, FALSE);
}

void resetClipboard();
void resetCaret();

void resetControls() {
    resetClipboard();
    resetCaret();
}

void registerControlClasses() {
    registerScrollBarClass();
    registerEditClass();
    registerListBoxClass();
    registerComboBoxClass();
    registerMdiClientClass();
}

}  // namespace win16::detail
