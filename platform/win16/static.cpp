// The "static" class: text (left, centred, right, unwrapped or simple),
// filled rectangles and frames in the system colours, and icons.
#include <cstdlib>

#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// Picks what the control shows from the type bits of its style. staticProc takes the messages,
// looks the window up by its handle and passes WM_PAINT to paintStatic, while changes of text,
// icon, font or enabled state go through redraw, which only invalidates, so the new look appears
// at the next WM_PAINT. The icon handle is kept in the window's extra word, which
// registerStaticClass has to reserve in the class before staticProc can use it.
DWORD kindOf(const Window& w) {
    return w.style & SS_TYPEMASK;
}

// The icon lives in the control's extra word.
HICON iconWord(HWND h) {
    return HICON{GetWindowWord(h, 0)};
}

bool isText(DWORD kind) {
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

// The icon a static of SS_ICON shows: its text names the resource ("#n" for a number).
HICON iconOf(const Window& w) {
    if (w.text.empty()) return HICON{};
    if (w.text[0] == '#' && w.text.size() > 1) {
        char* end = nullptr;
        unsigned long n = std::strtoul(w.text.c_str() + 1, &end, 10);
        // The whole text after "#" must be a number that fits a nonzero WORD: "#12" loads resource
        // 12, while "#12a", "#0" and "#70000" fall through and are looked up by name as they
        // stand.
        if (end && !*end && n > 0 && n <= 0xFFFF) {
            HICON i = LoadIcon(w.instance, MAKEINTRESOURCE(static_cast<WORD>(n)));
            // The program's own resource wins; a null instance then asks for the system's icon of
            // that number.
            return i ? i : LoadIcon(HINSTANCE{}, MAKEINTRESOURCE(static_cast<WORD>(n)));
        }
    }
    return LoadIcon(w.instance, w.text.c_str());
}

void paintStatic(HWND h, HDC dc) {
    Window* w = win(h);
    if (!w) return;
    RECT r;
    GetClientRect(h, &r);
    const DWORD kind = kindOf(*w);
    switch (kind) {
        // A system colour passed as a brush is its index plus one, which keeps index 0 apart from
        // a null handle.
        case SS_BLACKRECT: FillRect(dc, &r, HBRUSH{COLOR_WINDOWFRAME + 1}); return;
        case SS_GRAYRECT: FillRect(dc, &r, HBRUSH{COLOR_BACKGROUND + 1}); return;
        case SS_WHITERECT: FillRect(dc, &r, HBRUSH{COLOR_WINDOW + 1}); return;
        case SS_BLACKFRAME: FrameRect(dc, &r, HBRUSH{COLOR_WINDOWFRAME + 1}); return;
        case SS_GRAYFRAME: FrameRect(dc, &r, HBRUSH{COLOR_BACKGROUND + 1}); return;
        case SS_WHITEFRAME: FrameRect(dc, &r, HBRUSH{COLOR_WINDOW + 1}); return;
        default: break;
    }
    // Rectangles and frames have returned by now, so the parent is not asked for a colour it could
    // not change.
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_STATIC);
    if (kind == SS_ICON) {
        FillRect(dc, &r, bg);
        if (HICON icon = iconWord(h)) DrawIcon(dc, 0, 0, icon);
        return;
    }
    if (!isText(kind)) return;
    if (kind != SS_SIMPLE) FillRect(dc, &r, bg);
    HGDIOBJ oldFont = SelectObject(dc, w->font ? w->font : systemFont());
    UINT format = DT_EXPANDTABS;
    switch (kind) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        // Assigned, not or-ed: simple text drops the tab expansion set above and is neither
        // wrapped nor clipped.
        case SS_SIMPLE: format = DT_SINGLELINE | DT_NOCLIP; break;
        case SS_LEFTNOWORDWRAP: break;
        default: format |= DT_WORDBREAK; break;
    }
    // Must follow the switch, because the SS_SIMPLE case overwrites the flags gathered so far.
    if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // Set after controlColor, so grey wins over a text colour chosen there.
    if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Simple text had no background fill, so it paints the background behind its own characters.
    SetBkMode(dc, kind == SS_SIMPLE ? OPAQUE : TRANSPARENT);
    DrawText(dc, w->text.c_str(), -1, &r, format);
    SelectObject(dc, oldFont);
}

void redraw(HWND h) {
    Window* w = win(h);
    if (w && isVisibleTree(*w)) InvalidateRect(h, nullptr, TRUE);
}

LRESULT staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
        case WM_CREATE:
            if (kindOf(*w) == SS_ICON) {
                SetWindowWord(h, 0, iconOf(*w).value);
                // The control takes the icon's size.
                if (iconWord(h)) SetWindowPos(h, HWND{}, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paintStatic(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        // Reports the background as erased, since paintStatic does its own filling.
        case WM_ERASEBKGND: return 1;
        case WM_SETTEXT:
            // The default procedure runs first because iconOf reads the text it stores; the window
            // is then looked up again instead of reusing the pointer held across that call.
            DefWindowProc(h, msg, wp, lp);
            if ((w = win(h)) && kindOf(*w) == SS_ICON) SetWindowWord(h, 0, iconOf(*w).value);
            redraw(h);
            return TRUE;
        case WM_ENABLE: redraw(h); return 0;
        case WM_SETFONT:
            w->font = HFONT{static_cast<WORD>(wp)};
            if (lp) redraw(h);
            return 0;
        case WM_GETFONT: return w->font.value;
        case STM_SETICON: {
            WORD old = SetWindowWord(h, 0, static_cast<WORD>(wp));
            redraw(h);
            return old;
        }
        case STM_GETICON: return iconWord(h).value;
        case WM_GETDLGCODE: return DLGC_STATIC;
        // Labels and frames let the mouse through to what lies under them.
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void registerStaticClass() {
    WNDCLASS wc;
    wc.style = CS_PARENTDC;
    // Two bytes hold the one WORD at offset 0, the icon handle.
    wc.cbWndExtra = 2;
    wc.lpfnWndProc = staticProc;
    wc.lpszClassName = "STATIC";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace detail
}  // namespace win16
