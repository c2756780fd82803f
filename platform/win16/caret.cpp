// The caret: one for the system, owned by one window. Showing, hiding and
// moving it asks the owner to repaint the caret's cell; the layer's controls
// draw it at the end of their painting, as a solid bar that does not blink,
// so that painting it twice leaves the same picture.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

struct CaretState {
    HWND owner;
    int width = 0, height = 0;
    POINT pos;
    int hidden = 1;  // ShowCaret undoes one HideCaret; shown at 0
    UINT blinkMs = 530;
};
CaretState& cs() {
    static CaretState s;
    return s;
}

RECT caretRect() {
    const CaretState& c = cs();
    return RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
}

void touch() {
    const CaretState& c = cs();
    if (c.hidden == 0 && win(c.owner)) {
        RECT r = caretRect();
        InvalidateRect(c.owner, &r, FALSE);
    }
}

}  // namespace

void paintCaret(HWND h, HDC dc) {
    const CaretState& c = cs();
    if (c.owner != h || c.hidden != 0) return;
    RECT r = caretRect();
    FillRect(dc, &r, HBRUSH{COLOR_WINDOWTEXT + 1});
}

void resetCaret() {
    cs() = CaretState{};
}

}  // namespace detail

using namespace detail;

BOOL CreateCaret(HWND owner, HBITMAP, int width, int height) {
    if (!win(owner)) return FALSE;
    DestroyCaret();
    CaretState& c = cs();
    c.owner = owner;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = POINT{};
    c.hidden = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    CaretState& c = cs();
    if (!c.owner) return FALSE;
    touch();
    UINT blink = c.blinkMs;
    c = CaretState{};
    c.blinkMs = blink;
    return TRUE;
}

BOOL ShowCaret(HWND h) {
    CaretState& c = cs();
    if (!c.owner || (h && h != c.owner) || c.hidden == 0) return FALSE;
    if (--c.hidden == 0) touch();
    return TRUE;
}

BOOL HideCaret(HWND h) {
    CaretState& c = cs();
    if (!c.owner || (h && h != c.owner)) return FALSE;
    touch();
    ++c.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    CaretState& c = cs();
    if (!c.owner) return FALSE;
    if (c.pos.x == x && c.pos.y == y) return TRUE;
    touch();
    c.pos = POINT{x, y};
    touch();
    return TRUE;
}

BOOL GetCaretPos(POINT* p) {
    if (!p) return FALSE;
    *p = cs().pos;
    return TRUE;
}

void SetCaretBlinkTime(UINT ms) {
    cs().blinkMs = ms;
}

UINT GetCaretBlinkTime() {
    return cs().blinkMs;
}

}  // namespace win16
