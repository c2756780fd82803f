// The "button" class: push buttons and default push buttons in the system's
// grey, check boxes (two or three states), radio buttons, group boxes and
// owner-drawn buttons. The mouse or the space bar presses them; the auto
// forms change their own check; the parent hears BN_CLICKED by WM_COMMAND.
#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// One window procedure serves all the button forms, and the low four bits of the style tell them
// apart. Mouse and key messages move two flags in the Window, pressed and tracking. A release
// while still pressed ends in click, which sends the button its own BM_SETCHECK if it is an auto
// form and then tells the parent. WM_PAINT and redraw both go through paintButton, which picks the
// painter for the form.
constexpr int kBoxSize = 12;  // check box square and radio circle
constexpr int kTextGap = 4;

// The form is a number and not a set of flags, so it must be compared with ==, never tested bit by
// bit.
DWORD kind(const Window& w) {
    return w.style & 0x0F;
}
bool isDefault(const Window& w) {
    return kind(w) == BS_DEFPUSHBUTTON;
}
bool isCheck(const Window& w) {
    DWORD k = kind(w);
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool isRadio(const Window& w) {
    return kind(w) == BS_RADIOBUTTON || kind(w) == BS_AUTORADIOBUTTON;
}

// The check state (0, 1, 2) lives in the button's extra word.
UINT checkOf(HWND h) {
    // Offset 0 is valid only because registerSystemClasses reserves two extra bytes for each
    // window of the class.
    return GetWindowWord(h, 0);
}

void drawText(HDC dc, const Window& w, RECT r, UINT format) {
    const bool enabled = !(w.style & WS_DISABLED);
    SetBkMode(dc, TRANSPARENT);
    // Runs after the caller has chosen its text colour, so grey wins on a disabled button.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, w.text.c_str(), -1, &r, format);
}

// The dotted focus rectangle round a caption drawn in `r` with `format`.
void focusAround(HDC dc, const Window& w, RECT r, UINT format) {
    RECT calc{0, 0, r.right - r.left, 0};
    // DT_CALCRECT measures without drawing. The alignment flags are taken out so that the size is
    // counted from 0,0; the lines below apply the alignment again by hand.
    DrawText(dc, w.text.c_str(), -1, &calc, (format & ~(DT_VCENTER | DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int tw = std::min<int>(calc.right - calc.left, r.right - r.left), th = calc.bottom - calc.top;
    int left = (format & DT_CENTER) ? (r.left + r.right - tw) / 2 : (format & DT_RIGHT) ? r.right - tw : r.left;
    int top = (format & DT_VCENTER) ? (r.top + r.bottom - th) / 2 : r.top;
    // With r 100 by 20, a centred caption of 40 by 16 gives left 30 and top 2, so the focus
    // rectangle is 28,1 to 72,19.
    RECT f{left - 2, top - 1, left + tw + 2, top + th + 1};
    // With no caption there is nothing to surround, so the whole area is marked.
    if (w.text.empty()) f = r;
    DrawFocusRect(dc, &f);
}

void paintPush(HDC dc, const Window& w, RECT r, bool focused) {
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    int frame = isDefault(w) ? 2 : 1;
    // A black frame with its corners cut off, the face inside it.
    RECT face{r.left + frame, r.top + frame, r.right - frame, r.bottom - frame};
    draw3dBox(dc, face, w.pressed);
    // Each pass draws a ring one pixel wide, further in by k. The strips stop one pixel short of
    // the outer edge, so just the four outermost corner pixels stay unpainted, even with a frame
    // of 2.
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
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT tr = face;
    // The focus rectangle is computed from the same tr, so it shifts together with the caption.
    if (w.pressed) OffsetRect(&tr, 1, 1);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    drawText(dc, w, tr, format);
    if (focused) focusAround(dc, w, tr, format);
}

void paintCheckOrRadio(HWND h, HDC dc, const Window& w, RECT r, bool focused) {
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_BTN);
    // The whole client area is filled here because WM_ERASEBKGND paints nothing; otherwise the old
    // cross, dot or caption would show through.
    FillRect(dc, &r, bg);
    const bool leftText = (w.style & BS_LEFTTEXT) != 0;
    // Centres the box: in a client area 20 high it starts at 4 and ends at 16.
    const int top = r.top + (r.bottom - r.top - kBoxSize) / 2;
    const int left = leftText ? r.right - kBoxSize : r.left;
    RECT box{left, top, left + kBoxSize, top + kBoxSize};
    const UINT check = checkOf(h);
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    if (isRadio(w)) {
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (w.pressed) Ellipse(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        // An inset of 3 on each side leaves a dot 6 wide in the circle of 12.
        if (check) {
            SelectObject(dc, black);
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    } else {
        // A system colour index plus one stands for that colour's brush. The third state shows as
        // a grey box and gets no cross.
        FillRect(dc, &box, check == 2 ? HBRUSH{COLOR_BTNFACE + 1} : GetStockObject(WHITE_BRUSH));
        FrameRect(dc, &box, black);
        if (w.pressed) {
            RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
            FrameRect(dc, &in, black);
        }
        if (check == 1) {
            // The cross of a checked box.
            for (int i = 1; i < kBoxSize - 1; ++i) {
                // i runs from 1 to 10, so the frame at 0 and 11 is not touched. Row 1 gets the
                // pixels at x 1 and 10, row 2 those at 2 and 9, and so on.
                RECT a{box.left + i, box.top + i, box.left + i + 1, box.top + i + 1};
                RECT b{box.right - 1 - i, box.top + i, box.right - i, box.top + i + 1};
                FillRect(dc, &a, black);
                FillRect(dc, &b, black);
            }
        }
    }
    // In a client area 100 wide the caption runs from 16 to 100, or with BS_LEFTTEXT from 0 to 84
    // with the box at 88.
    RECT tr = leftText ? RECT{r.left, r.top, box.left - kTextGap, r.bottom}
                       : RECT{box.right + kTextGap, r.top, r.right, r.bottom};
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    drawText(dc, w, tr, format);
    if (focused) focusAround(dc, w, tr, format);
}

void paintGroup(HWND h, HDC dc, const Window& w, RECT r) {
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_BTN);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The frame runs through the middle of the caption, which interrupts it.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    // Only the outline is drawn and the inside is not filled, so that the controls standing in the
    // group are not painted over.
    FrameRect(dc, &frame, HBRUSH{COLOR_WINDOWFRAME + 1});
    if (w.text.empty()) return;
    RECT calc{0, 0, r.right - r.left, 0};
    DrawText(dc, w.text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    RECT tr{r.left + 8, r.top, std::min<int>(r.left + 8 + calc.right + 4, r.right - 2), r.top + tm.tmHeight};
    // Wipes out the frame line behind the caption, with 2 pixels spare on either side: a text 40
    // wide is drawn from 10 to 50 on a patch from 8 to 52.
    FillRect(dc, &tr, bg);
    tr.left += 2;
    drawText(dc, w, tr, DT_LEFT | DT_SINGLELINE);
}

void paintOwnerDrawn(HWND h, HDC dc, const Window& w, RECT r, UINT action) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w.id;
    dis.itemAction = action;
    dis.itemState = (w.pressed ? ODS_SELECTED : 0u) | (GetFocus() == h ? ODS_FOCUS : 0u) |
                    ((w.style & WS_DISABLED) ? ODS_DISABLED : 0u);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    // The structure lives on this stack frame, so the pointer is good only until the parent
    // returns from the message.
    sendMessage(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&dis));
}

void paintButton(HWND h, HDC dc, UINT action = ODA_DRAWENTIRE) {
    Window* w = win(h);
    if (!w) return;
    RECT r;
    GetClientRect(h, &r);
    if (kind(*w) == BS_OWNERDRAW) {
        paintOwnerDrawn(h, dc, *w, r, action);
        return;
    }
    // The painters change font, colours and background mode freely and may return early; RestoreDC
    // below undoes all of it in one place.
    const int saved = SaveDC(dc);
    SelectObject(dc, w->font ? w->font : systemFont());
    const bool focused = GetFocus() == h;
    if (isCheck(*w) || isRadio(*w)) paintCheckOrRadio(h, dc, *w, r, focused);
    else if (kind(*w) == BS_GROUPBOX) paintGroup(h, dc, *w, r);
    else paintPush(dc, *w, r, focused);
    RestoreDC(dc, saved);
}

void redraw(HWND h, UINT action = ODA_DRAWENTIRE) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return;
    // Paints at once instead of invalidating, so a new state shows without waiting for a WM_PAINT.
    HDC dc = GetDC(h);
    paintButton(h, dc, action);
    ReleaseDC(h, dc);
}

void setPressed(HWND h, bool pressed) {
    Window* w = win(h);
    // An unchanged state ends here, so repeated mouse moves and key repeats cause no redraw.
    if (!w || w->pressed == pressed) return;
    w->pressed = pressed;
    redraw(h, ODA_SELECT);
}

void click(HWND h) {
    Window* w = win(h);
    if (!w || !w->parent || kind(*w) == BS_GROUPBOX) return;
    switch (kind(*w)) {
        case BS_AUTOCHECKBOX: sendMessage(h, BM_SETCHECK, checkOf(h) ? 0 : 1, 0); break;
        // Steps 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
        case BS_AUTO3STATE: sendMessage(h, BM_SETCHECK, (checkOf(h) + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON: {
            // The others of its group go out.
            HWND parent = w->parent;
            HWND c = h;
            // The walk normally ends on coming back to h; the limit keeps it finite if the group
            // order never leads back there.
            for (int guard = 0; guard < 256; ++guard) {
                c = GetNextDlgGroupItem(parent, c, FALSE);
                if (!c || c == h) break;
                // Plain radio buttons and other classes in the group keep their state.
                if (win(c) && win(c)->cls == w->cls && kind(*win(c)) == BS_AUTORADIOBUTTON)
                    sendMessage(c, BM_SETCHECK, 0, 0);
            }
            sendMessage(h, BM_SETCHECK, 1, 0);
            break;
        }
        default: break;
    }
    // The window is looked up again because the messages sent above may have destroyed it. The
    // parent is told last, so its handler already reads the new check.
    if ((w = win(h)) && w->parent) sendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(h.value, BN_CLICKED));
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
        // Reports the background as done; the painters fill what they need themselves, which
        // avoids flicker.
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST:
            // A group box lets clicks through to the buttons inside it.
            if (kind(*w) == BS_GROUPBOX) return HTTRANSPARENT;
            return DefWindowProc(h, msg, wp, lp);
        case WM_LBUTTONDBLCLK:
            // Radio buttons and owner-drawn buttons tell of a double click; the others take it as a press.
            if (isRadio(*w) || kind(*w) == BS_OWNERDRAW) {
                sendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(h.value, BN_DOUBLECLICKED));
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (kind(*w) == BS_GROUPBOX) return 0;
            // Capture brings the moves and the release here even when the pointer has left the
            // button.
            SetCapture(h);
            if (GetFocus() != h) SetFocus(h);
            // SetFocus runs other windows' handlers, so w has to be fetched anew before it is
            // written to.
            if ((w = win(h))) {
                w->tracking = true;
                setPressed(h, true);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (w->tracking) {
                RECT r;
                GetClientRect(h, &r);
                // Under capture the pointer can be left of or above the button, so the coordinates
                // are read as signed: 0xFFFB is -5. Leaving the button lifts it, coming back
                // presses it again.
                setPressed(h, PtInRect(&r, POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))}));
            }
            return 0;
        case WM_LBUTTONUP:
            if (w->tracking) {
                w->tracking = false;
                ReleaseCapture();
                // Kept before setPressed clears it. A release outside finds it false already, and
                // no click follows.
                bool was = w->pressed;
                setPressed(h, false);
                if (was) click(h);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && !w->tracking) setPressed(h, true);
            return 0;
        case WM_KEYUP:
            // The tracking test keeps the space bar from ending a press that the mouse began.
            if (wp == VK_SPACE && w->pressed && !w->tracking) {
                setPressed(h, false);
                click(h);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Losing the focus with the space bar held drops the press without a click; the later
            // key release finds pressed false.
            if (msg == WM_KILLFOCUS && w->pressed && !w->tracking) w->pressed = false;
            // On WM_KILLFOCUS wParam is the window that gets the focus, so pushButtonFocus is
            // given the new holder in both cases.
            if (kind(*w) == BS_PUSHBUTTON || kind(*w) == BS_DEFPUSHBUTTON)
                pushButtonFocus(h, msg == WM_SETFOCUS ? h : HWND{static_cast<WORD>(wp)});
            redraw(h, ODA_FOCUS);
            return 0;
        case WM_ENABLE: redraw(h); return 0;
        case WM_SETTEXT:
            // The new text must be stored first, since the redraw reads it from the window.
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
            // Swaps the form alone; the other style bits, such as BS_LEFTTEXT and WS_DISABLED,
            // stay as they were.
            w->style = (w->style & ~0x0Fu) | (static_cast<DWORD>(wp) & 0x0F);
            if (lp) redraw(h);
            return 0;
        case BM_GETSTATE:
            return checkOf(h) | (w->pressed ? BST_PUSHED : 0u) | (GetFocus() == h ? BST_FOCUS : 0u);
        // Changes the look only: no click follows and the parent hears nothing.
        case BM_SETSTATE: setPressed(h, wp != 0); return 0;
        case BM_GETCHECK: return isCheck(*w) || isRadio(*w) ? checkOf(h) : 0;
        case BM_SETCHECK: {
            if (!isCheck(*w) && !isRadio(*w)) return 0;
            // Only the three-state boxes have a third state.
            UINT check = static_cast<UINT>(wp);
            // Out-of-range values count as checked: 5 becomes 1, and so does 2 on a two-state box
            // or a radio button.
            if (check > 2 || (check == 2 && kind(*w) != BS_3STATE && kind(*w) != BS_AUTO3STATE)) check = 1;
            if (check != checkOf(h)) {
                SetWindowWord(h, 0, static_cast<WORD>(check));
                redraw(h);
            }
            return 0;
        }
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

// Gives code outside the unnamed namespace the full effect of a click, without the pressed look.
void clickButton(HWND h) {
    click(h);
}

HFONT systemFont() {
    return GetStockObject(SYSTEM_FONT);
}

void registerSystemClasses() {
    WNDCLASS wc;
    // Without CS_DBLCLKS the window would never receive WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = buttonProc;
    // Room for the one word that holds the check state.
    wc.cbWndExtra = 2;
    wc.lpszClassName = "BUTTON";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
    registerStaticClass();
    registerControlClasses();
}

}  // namespace detail
}  // namespace win16
