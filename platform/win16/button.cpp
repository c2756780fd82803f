// The "button" class: push buttons and default push buttons, drawn in the
// system's grey, pressed with the mouse or the space bar, telling their
// parent with WM_COMMAND / BN_CLICKED.
#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

bool isDefault(const Window& w) {
    return (w.style & 0x0F) == BS_DEFPUSHBUTTON;
}

void paintButton(HWND h, HDC dc) {
    Window* w = win(h);
    if (!w) return;
    RECT r;
    GetClientRect(h, &r);
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    int frame = isDefault(*w) ? 2 : 1;
    // A black frame with its corners cut off, the face inside it.
    RECT face{r.left + frame, r.top + frame, r.right - frame, r.bottom - frame};
    draw3dBox(dc, face, w->pressed);
    for (int k = 0; k < frame; ++k) {
        RECT top{r.left + 1, r.top + k, r.right - 1, r.top + k + 1};
        RECT bottom{r.left + 1, r.bottom - 1 - k, r.right - 1, r.bottom - k};
        RECT left{r.left + k, r.top + 1, r.left + k + 1, r.bottom - 1};
        RECT right{r.right - 1 - k, r.top + 1, r.right - k, r.bottom - 1};
        FillRect(dc, &top, black);
        FillRect(dc, &bottom, black);
        FillRect(dc, &left, black);
        FillRect(dc, &right, black);
    }
    HGDIOBJ oldFont = SelectObject(dc, w->font ? w->font : systemFont());
    SetBkMode(dc, TRANSPARENT);
    bool enabled = !(w->style & WS_DISABLED);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT tr = face;
    if (w->pressed) OffsetRect(&tr, 1, 1);
    DrawText(dc, w->text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == h) {
        // A dotted rectangle round the caption.
        RECT calc = tr;
        DrawText(dc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        int tw = calc.right - calc.left, th = calc.bottom - calc.top;
        RECT f{(tr.left + tr.right - tw) / 2 - 2, (tr.top + tr.bottom - th) / 2 - 1, 0, 0};
        f.right = f.left + tw + 4;
        f.bottom = f.top + th + 2;
        for (int x = f.left; x < f.right; x += 2) {
            SetPixel(dc, x, f.top, RGB(0, 0, 0));
            SetPixel(dc, x, f.bottom - 1, RGB(0, 0, 0));
        }
        for (int y = f.top; y < f.bottom; y += 2) {
            SetPixel(dc, f.left, y, RGB(0, 0, 0));
            SetPixel(dc, f.right - 1, y, RGB(0, 0, 0));
        }
    }
    SelectObject(dc, oldFont);
}

void redraw(HWND h) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return;
    HDC dc = GetDC(h);
    paintButton(h, dc);
    ReleaseDC(h, dc);
}

DWORD kind(const Window& w) {
    return w.style & 0x0F;
}

void click(HWND h) {
    Window* w = win(h);
    if (!w || !w->parent) return;
    switch (kind(*w)) {
        case BS_AUTOCHECKBOX: sendMessage(h, BM_SETCHECK, w->checked ? 0 : 1, 0); break;
        case BS_AUTO3STATE: sendMessage(h, BM_SETCHECK, (sendMessage(h, BM_GETCHECK, 0, 0) + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON: {
            // The others of its group go out.
            HWND parent = w->parent;
            HWND c = h;
            do {
                c = GetNextDlgGroupItem(parent, c, FALSE);
                if (c && c != h && win(c) && win(c)->cls == w->cls && kind(*win(c)) == BS_AUTORADIOBUTTON)
                    sendMessage(c, BM_SETCHECK, 0, 0);
            } while (c && c != h);
            sendMessage(h, BM_SETCHECK, 1, 0);
            break;
        }
        default: break;
    }
    if ((w = win(h))) sendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(h.value, BN_CLICKED));
}

LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paintButton(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(h);
            if (GetFocus() != h) SetFocus(h);
            if ((w = win(h))) {
                w->tracking = true;
                w->pressed = true;
                redraw(h);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (w->tracking) {
                RECT r;
                GetClientRect(h, &r);
                bool in = PtInRect(&r, POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))});
                if (in != w->pressed) {
                    w->pressed = in;
                    redraw(h);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (w->tracking) {
                w->tracking = false;
                ReleaseCapture();
                bool was = w->pressed;
                w->pressed = false;
                redraw(h);
                if (was) click(h);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && !w->pressed) {
                w->pressed = true;
                redraw(h);
            }
            return 0;
        case WM_KEYUP:
            if (wp == VK_SPACE && w->pressed) {
                w->pressed = false;
                redraw(h);
                click(h);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            if (msg == WM_KILLFOCUS && w->pressed && !w->tracking) w->pressed = false;
            redraw(h);
            return 0;
        case WM_SETTEXT:
            DefWindowProc(h, msg, wp, lp);
            redraw(h);
            return TRUE;
        case WM_SETFONT:
            w->font = HFONT{static_cast<WORD>(wp)};
            if (lp) redraw(h);
            return 0;
        case WM_GETFONT: return w->font.value;
        case WM_GETDLGCODE:
            switch (kind(*w)) {
                case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case BS_GROUPBOX: return DLGC_STATIC;
                default: return DLGC_BUTTON;
            }
        case BM_SETSTYLE:
            w->style = (w->style & ~0x0Fu) | (static_cast<DWORD>(wp) & 0x0F);
            if (lp) redraw(h);
            return 0;
        case BM_GETSTATE: return (w->checked ? 1 : 0) | (w->pressed ? 4 : 0) | (GetFocus() == h ? 8 : 0);
        case BM_SETSTATE:
            w->pressed = wp != 0;
            redraw(h);
            return 0;
        case BM_GETCHECK: return w->checked ? 1 : 0;
        case BM_SETCHECK:
            w->checked = wp != 0;
            redraw(h);
            return 0;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void clickButton(HWND h) {
    click(h);
}

HFONT systemFont() {
    return GetStockObject(SYSTEM_FONT);
}

void registerSystemClasses() {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = buttonProc;
    wc.lpszClassName = "BUTTON";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
    registerStaticClass();
}

}  // namespace detail
}  // namespace win16
