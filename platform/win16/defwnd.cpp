// DefWindowProc and the frames our window manager draws: borders, caption
// with system menu box and minimise and maximise boxes, and the menu bar.
#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// True while Alt or F10 is down and no other key has come between. One flag serves all windows,
// since the press and the release may reach different ones.
bool altAlone = false;

// The brush is also put in `made`, which the caller must empty with DeleteObject when done. Stock
// brushes stay out of that list.
HBRUSH sysBrush(int colour, std::vector<HBRUSH>& made) {
    HBRUSH b = CreateSolidBrush(GetSysColor(colour));
    made.push_back(b);
    return b;
}

void fill(HDC dc, RECT r, HBRUSH b) {
    FillRect(dc, &r, b);
}

// Four rows, 1, 3, 5 and 7 pixels wide, as row i spans cx - i to cx + i. Pointing up, the tip is
// at cy - 2; pointing down, at cy + 1.
void triangle(HDC dc, int cx, int cy, bool up) {
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    for (int i = 0; i < 4; ++i) {
        int y = up ? cy - 2 + i : cy + 1 - i;
        RECT r{cx - i, y, cx + i + 1, y + 1};
        FillRect(dc, &r, black);
    }
}

}  // namespace

void resetDefWindow() {
    altAlone = false;
}

// Pressed, only the top and left edges are shaded. Raised, the light lines stop one pixel short,
// so the corners they share with the two-pixel shadow at the right and bottom go to the shadow.
void draw3dBox(HDC dc, RECT r, bool pressed) {
    std::vector<HBRUSH> made;
    HBRUSH face = sysBrush(COLOR_BTNFACE, made), shadow = sysBrush(COLOR_BTNSHADOW, made),
           light = sysBrush(COLOR_BTNHIGHLIGHT, made);
    fill(dc, r, face);
    if (pressed) {
        fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, shadow);
        fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, shadow);
    } else {
        fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
        fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
        fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, shadow);
        fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, shadow);
        fill(dc, RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, shadow);
        fill(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, shadow);
    }
    for (HBRUSH b : made) DeleteObject(b);
}

void drawFrame(Window& w) {
    if (!isVisibleTree(w) || w.handle == desktop()) return;
    HWND h = w.handle;
    HDC dc = GetWindowDC(h);
    RECT wr = windowScreenRect(w);
    int W = wr.right - wr.left, H = wr.bottom - wr.top;
    RECT in = frameInsets(w);
    int cap = captionHeight(w), menu = menuBarHeight(w);
    // The top inset includes caption and menu bar, so taking both off leaves the border alone: 43
    // less 20 and 19 gives 4. All coordinates here count from the window's own corner.
    int bx = in.left, by = in.top - cap - menu;
    std::vector<HBRUSH> made;
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    bool active = w.ncActive;
    if (bx > 0) {
        // Outer line black; a wider frame filled with the border colour inside it.
        Rects frame = rectsDiff(Rects{RECT{0, 0, W, H}}, Rects{RECT{bx, by, W - bx, H - by}});
        // A one-pixel border is plain black. A wider one takes the caption colour when active if
        // the window is a dialog frame or cannot be sized, otherwise the border colour.
        HBRUSH fb = bx > 1 ? sysBrush((w.exStyle & WS_EX_DLGMODALFRAME) || !(w.style & WS_THICKFRAME)
                                          ? (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER)
                                          : (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER),
                                      made)
                           : black;
        for (const RECT& r : frame) fill(dc, r, fb);
        RECT outer{0, 0, W, H};
        FrameRect(dc, &outer, black);
        if (bx > 1) {
            // The second black line is the innermost pixel of the border, next to the caption and
            // client area.
            RECT inner{bx - 1, by - 1, W - bx + 1, H - by + 1};
            FrameRect(dc, &inner, black);
        }
    }
    if (cap) {
        int top = by, left = bx, right = W - bx;
        // The caption's last row is the black line below it, so the bar, boxes and title all end
        // at cap - 1.
        RECT bar{left, top, right, top + cap - 1};
        fill(dc, bar, sysBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION, made));
        fill(dc, RECT{left, top + cap - 1, right, top + cap}, black);
        int size = GetSystemMetrics(SM_CXSIZE);
        int textLeft = left, textRight = right;
        if (w.style & WS_SYSMENU) {
            RECT box{left, top, left + size, top + cap - 1};
            fill(dc, box, sysBrush(COLOR_BTNFACE, made));
            fill(dc, RECT{box.right - 1, top, box.right, top + cap - 1}, black);
            int cy = top + (cap - 1) / 2;
            RECT handle{left + 3, cy - 1, left + size - 4, cy + 2};
            fill(dc, handle, GetStockObject(WHITE_BRUSH));
            FrameRect(dc, &handle, black);
            textLeft = box.right;
        }
        // Takes the rightmost free box and moves textRight past it and its dividing line. With
        // size 18 and textRight 200, the box covers 182 to 199, the line is at 181, and the next
        // box ends there.
        auto button = [&](bool up) {
            RECT box{textRight - size, top, textRight, top + cap - 1};
            fill(dc, RECT{box.left - 1, top, box.left, top + cap - 1}, black);
            draw3dBox(dc, box, false);
            triangle(dc, (box.left + box.right) / 2, (box.top + box.bottom) / 2, up);
            textRight = box.left - 1;
        };
        // The maximise box must come first, as it belongs at the outer right.
        if (w.style & WS_MAXIMIZEBOX) button(true);
        if (w.style & WS_MINIMIZEBOX) button(false);
        HGDIOBJ oldFont = SelectObject(dc, systemFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The title is centred in what the boxes have left, not in the whole caption.
        RECT tr{textLeft, top, textRight, top + cap - 1};
        DrawText(dc, w.text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    ReleaseDC(h, dc);
    for (HBRUSH b : made) DeleteObject(b);
    // Scroll bars and menu bar are given just the window, so this function's DC is already
    // released.
    drawScrollBars(w);
    if (menu) drawMenuBar(w);
}

}  // namespace detail

using namespace detail;

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
        // A zero here would make the window's creation fail.
        case WM_NCCREATE: return TRUE;
        case WM_NCPAINT: drawFrame(*w); return 0;
        // The words are read as signed, so that points left of or above the screen's origin stay
        // negative: 0xFFFF is -1.
        case WM_NCHITTEST: return hitTest(h, POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))});
        case WM_NCACTIVATE:
            // Kept even when the window is hidden, so that a later drawFrame picks the right
            // colours.
            w->ncActive = wp != 0;
            if (isVisibleTree(*w)) drawFrame(*w);
            return TRUE;
        case WM_ERASEBKGND: {
            HBRUSH b = w->cls ? w->cls->wc.hbrBackground : HBRUSH{};
            // Zero tells the sender that the background was not erased.
            if (!b) return 0;
            RECT r;
            GetClientRect(h, &r);
            HDC dc{static_cast<WORD>(wp)};
            FillRect(dc, &r, b);
            return 1;
        }
        case WM_PAINT: {
            // The pair draws nothing itself but marks the area as painted; without it WM_PAINT
            // would keep coming.
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_CLOSE: DestroyWindow(h); return 0;
        case WM_CTLCOLOR: return defaultControlColor(HDC{static_cast<WORD>(wp)}, HIWORD(static_cast<uintptr_t>(lp))).value;
        case WM_SETTEXT:
            w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
            // WS_CAPTION is made of two style bits, so both must be set; a mere border does not
            // count.
            if ((w->style & WS_CAPTION) == WS_CAPTION && isVisibleTree(*w)) drawFrame(*w);
            return TRUE;
        case WM_GETTEXT: return copyOut(w->text, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_ACTIVATE:
            // A minimised window is activated without taking the focus.
            if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(h);
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->parent) {
                // The parent is asked first, and any answer but zero is final. Parents that also
                // end up here pass the question further up.
                LRESULT r = sendMessage(w->parent, WM_MOUSEACTIVATE, wp, lp);
                if (r) return r;
            }
            return 1;  // MA_ACTIVATE
        case WM_SETCURSOR: {
            // A parent that answers TRUE has dealt with the cursor, and the child leaves it alone.
            if (w->parent && sendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
            int hit = static_cast<int16_t>(LOWORD(lp));
            if (hit == HTCLIENT) {
                if (w->cls && w->cls->wc.hCursor) {
                    SetCursor(w->cls->wc.hCursor);
                    return TRUE;
                }
                // FALSE lets the child that asked go on with its own class cursor.
                return FALSE;
            }
            SetCursor(LoadCursor(HINSTANCE{}, IDC_ARROW));
            return FALSE;
        }
        case WM_NCLBUTTONDOWN:
            switch (static_cast<int>(wp)) {
                case HTMENU: menuBarClick(topLevelOf(h), POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))}); break;
                case HTSYSMENU: trackSystemMenu(h); break;
                // Sent as a command instead of acting directly, so the window's own procedure can
                // intercept it.
                case HTMINBUTTON: sendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, lp); break;
                case HTMAXBUTTON: sendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, lp); break;
                case HTHSCROLL:
                case HTVSCROLL: trackWindowScrollBar(h, static_cast<int>(wp), POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))}); break;
                default: break;
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wp == HTSYSMENU) sendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
            // The second of two quick presses arrives as a double click; without this, fast
            // clicking on a scroll bar would lose presses.
            if (wp == HTHSCROLL || wp == HTVSCROLL) trackWindowScrollBar(h, static_cast<int>(wp), POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))});
            return 0;
        case WM_SYSKEYDOWN:
            if (wp == VK_MENU) {
                // Bit 30 is set when the key was already down. Ignoring repeats keeps a held Alt
                // from setting the flag again after another key has cleared it.
                if (!(lp & (1 << 30))) altAlone = true;
                return 0;
            }
            altAlone = false;
            // Bit 29 says that Alt is held. The command goes to the top-level window, as the focus
            // may be in a child.
            if (wp == VK_F4 && (lp & (1 << 29))) {
                sendMessage(topLevelOf(h), WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (wp == VK_F10) {
                // F10 comes as a system key even without Alt and opens the menu on release in the
                // same way.
                altAlone = true;
            }
            return 0;
        case WM_SYSKEYUP:
            // Alt down, F down, Alt up does nothing here, because F has cleared the flag.
            if ((wp == VK_MENU || wp == VK_F10) && altAlone) {
                altAlone = false;
                sendMessage(topLevelOf(h), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_KEYDOWN:
            altAlone = false;
            return 0;
        case WM_SYSCHAR:
            altAlone = false;
            // Space and Esc are swallowed, otherwise they would be looked up as menu letters and
            // could beep.
            if (wp == ' ' || wp == 0x1B) return 0;
            sendMessage(topLevelOf(h), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command, so 0xF063 still counts as SC_CLOSE,
            // 0xF060.
            switch (wp & 0xFFF0) {
                // WM_CLOSE gives the window the chance to refuse; it is destroyed only if that
                // message comes back to this procedure.
                case SC_CLOSE: sendMessage(h, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
                case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
                case SC_KEYMENU:
                    // Without a menu, a letter beeps while Alt alone stays silent.
                    if (!w->menu) {
                        if (lp) MessageBeep(0);
                        break;
                    }
                    // A nonzero lParam is the letter typed with Alt; zero means Alt or F10 alone,
                    // which starts at the first menu.
                    if (lp) {
                        if (!menuKey(h, 0, static_cast<char>(lp))) MessageBeep(0);
                    } else {
                        trackMenuBar(h, 0, true);
                    }
                    break;
                default: break;
            }
            return 0;
        case WM_CANCELMODE:
            // A capture held by another window is left in place.
            if (GetCapture() == h) ReleaseCapture();
            return 0;
        case WM_QUERYENDSESSION:
        // TRUE agrees to the request; a window that wants to object must answer zero itself.
        case WM_QUERYOPEN: return TRUE;
        default: return 0;
    }
}

}  // namespace win16
