// Scroll bars: the "SCROLLBAR" control class and the bars in a window's frame
// (WS_HSCROLL, WS_VSCROLL). Both draw the same way (arrow boxes at the ends,
// a square thumb on a grey shaft) and track the mouse the same way.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

// Draws scroll bars and turns mouse and key input into WM_HSCROLL and WM_VSCROLL messages. Control
// bars and frame bars each keep a ScrollBar state, and layoutOf turns that state into rectangles
// for both painting and hit testing. A press fills a ScrollTrack with callbacks and runs
// trackScrollBar, a message loop of its own that lasts until the button is released. Tracking
// never changes the position itself: the notified window does that, usually through SetScrollPos.
// Windows may vanish during any message sent, so they are looked up again by handle.
constexpr DWORD kFirstRepeatMs = 350, kRepeatMs = 50;

// The pieces of a bar along its length.
struct BarLayout {
    RECT arrow1, arrow2, thumb;
    bool thumbShown = false;
    // shaftStart is where the thumb begins at the lowest position, and travel is how many pixels
    // it can move from there. A negative travel means the thumb does not fit.
    int shaftStart = 0, travel = 0;
};

RECT span(const RECT& r, bool vertical, int from, int to) {
    return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom};
}

// A horizontal bar 100 long and 16 thick has arrows at 0 to 16 and 84 to 100, shaftStart 15 and
// travel 85 - 15 - 16 = 54. With range 0 to 100 and position 50 the offset is 27, so the thumb
// covers 42 to 58.
BarLayout layoutOf(const RECT& r, bool vertical, const ScrollBar& sb) {
    BarLayout l;
    int a0 = vertical ? r.top : r.left, a1 = vertical ? r.bottom : r.right;
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // On a short bar the two arrows share the length: 20 long and 16 thick gives each 10.
    int arrow = std::min(thick, (a1 - a0) / 2);
    l.arrow1 = span(r, vertical, a0, a0 + arrow);
    l.arrow2 = span(r, vertical, a1 - arrow, a1);
    l.shaftStart = a0 + arrow - 1;  // the thumb's frame lies on the arrows' frames
    int shaftEnd = a1 - arrow + 1;
    l.travel = shaftEnd - l.shaftStart - thick;
    l.thumbShown = sb.max > sb.min && l.travel >= 0;
    if (!l.thumbShown) return l;
    // During a drag thumbOffset holds the thumb's pixel place and overrides the position. The
    // product is taken in 64 bits because a wide range times the travel can overflow an int.
    int64_t offset = sb.thumbOffset >= 0 ? std::min(sb.thumbOffset, l.travel)
                                         : int64_t{sb.pos - sb.min} * l.travel / (int64_t{sb.max} - sb.min);
    int start = l.shaftStart + static_cast<int>(offset);
    l.thumb = span(r, vertical, start, start + thick);
    return l;
}

// The reverse of the thumb placement in layoutOf, rounded to the nearest position. With travel 54
// and range 0 to 100, offset 10 gives (1000 + 27) / 54 = 19. Offsets beyond the shaft count as its
// ends.
int positionAt(const BarLayout& l, const ScrollBar& sb, int offset) {
    if (l.travel <= 0) return sb.min;
    offset = std::clamp(offset, 0, l.travel);
    return sb.min + static_cast<int>((int64_t{offset} * (int64_t{sb.max} - sb.min) + l.travel / 2) / l.travel);
}

int partAt(const BarLayout& l, bool vertical, POINT p, const RECT& r) {
    if (!PtInRect(&r, p)) return -1;
    // The arrows are tested before the thumb, whose frame shares a line with theirs at either end
    // of its travel. Without a thumb the shaft is dead and gives -1.
    if (PtInRect(&l.arrow1, p)) return SB_LINEUP;
    if (PtInRect(&l.arrow2, p)) return SB_LINEDOWN;
    if (!l.thumbShown) return -1;
    if (PtInRect(&l.thumb, p)) return SB_THUMBTRACK;
    int along = vertical ? p.y : p.x;
    return along < (vertical ? l.thumb.top : l.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN;
}

// A solid arrow head of four rows pointing along the bar.
void arrowHead(HDC dc, const RECT& box, bool vertical, bool towardsEnd, bool enabled, bool pressed) {
    HBRUSH ink{static_cast<WORD>((enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT) + 1)};
    int cx = (box.left + box.right) / 2 + (pressed ? 1 : 0), cy = (box.top + box.bottom) / 2 + (pressed ? 1 : 0);
    for (int i = 0; i < 4; ++i) {
        // Row i is 2i + 1 pixels wide, from 1 at the tip to 7 at the base. Pointing towards the
        // end, the tip lies at +1 and the base at -2; the other way, the tip is at -2 and the base
        // at +1.
        int step = towardsEnd ? 1 - i : i - 2;  // the tip row first
        RECT row = vertical ? RECT{cx - i, cy + step, cx + i + 1, cy + step + 1}
                            : RECT{cx + step, cy - i, cx + step + 1, cy + i + 1};
        FillRect(dc, &row, ink);
    }
}

void framedBox(HDC dc, const RECT& r, bool pressed) {
    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (!rectEmpty(in)) draw3dBox(dc, in, pressed);
}

struct WindowBars {
    ScrollBar horz, vert;
};

WindowBars& barsOf(Window& w) {
    // Made on first use and kept with the window, so a frame bar holds its range and position even
    // while its style bit is off.
    if (!w.scrollBars) w.scrollBars = std::make_shared<WindowBars>();
    return *static_cast<WindowBars*>(w.scrollBars.get());
}

bool isScrollBarControl(const Window& w) {
    return w.cls && w.cls->name == "SCROLLBAR";
}

// Gives null for a window that is gone, for SB_CTL on a window of another class, and for SB_BOTH,
// which names no single bar.
ScrollBar* barOf(HWND h, int bar) {
    Window* w = win(h);
    if (!w) return nullptr;
    if (bar == SB_CTL) return isScrollBarControl(*w) ? static_cast<ScrollBar*>(w->control.get()) : nullptr;
    if (bar == SB_HORZ) return &barsOf(*w).horz;
    if (bar == SB_VERT) return &barsOf(*w).vert;
    return nullptr;
}

// A frame bar's rectangle in window coordinates; its outer line lies on the border.
RECT frameBarRect(const Window& w, bool vertical) {
    RECT wr = windowScreenRect(w);
    RECT in = frameInsets(w);
    int W = wr.right - wr.left, H = wr.bottom - wr.top;
    int cl = in.left, ct = in.top, cr = W - in.right, cb = H - in.bottom;
    // With a border the bar is moved one pixel onto it, so that the two black lines fall together
    // and do not look double.
    int overlap = in.left > 0 ? 1 : 0;
    if (vertical) return RECT{cr, ct - overlap, cr + GetSystemMetrics(SM_CXVSCROLL), cb + overlap};
    return RECT{cl - overlap, cb, cr + overlap, cb + GetSystemMetrics(SM_CYHSCROLL)};
}

// Paints at once through a window DC and leaves the update region alone, so the bar follows the
// mouse without waiting for WM_PAINT.
void redrawControl(HWND h) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return;
    HDC dc = GetDC(h);
    RECT r;
    GetClientRect(h, &r);
    if (auto* sb = controlOf<ScrollBar>(h)) paintScrollBar(dc, r, (w->style & SBS_VERT) != 0, *sb);
    ReleaseDC(h, dc);
}

void redrawBar(HWND h, int bar) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return;
    if (bar == SB_CTL) redrawControl(h);
    else drawScrollBars(*w);
}

// The frame changed (a bar came or went): the client area is new.
void frameChanged(HWND h) {
    Window* w = win(h);
    if (!w) return;
    if (isVisibleTree(*w)) {
        w->frameDirty = true;
        invalidateWindow(*w, nullptr, true, true);
    }
    RECT c;
    GetClientRect(h, &c);
    // Sent even when the window is hidden, since its client size has changed all the same.
    sendMessage(h, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

void sendScroll(const ScrollTrack& t, UINT code, int pos) {
    // An earlier message in the same scroll may have destroyed the window. The position travels in
    // the low word, cut to 16 bits, and the control's handle in the high word, which is zero for a
    // frame bar.
    if (!win(t.notify)) return;
    sendMessage(t.notify, t.vertical ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(pos)), t.control.value));
}

bool isMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONDBLCLK + 6);
}

LRESULT scrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    bool vertical = (w->style & SBS_VERT) != 0;
    switch (msg) {
        case WM_CREATE: {
            auto& sb = makeControl<ScrollBar>(*w);
            sb.max = 0;  // a control's range starts empty
            return 0;
        }
        // Reports the background as done, because paintScrollBar fills the whole rectangle;
        // erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            if (auto* sb = controlOf<ScrollBar>(h)) paintScrollBar(dc, r, vertical, *sb);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ScrollTrack t;
            t.notify = w->parent ? w->parent : w->owner;
            t.control = h;
            t.capture = h;
            t.vertical = vertical;
            // The callbacks hold the handle, not the Window pointer, because a message sent while
            // tracking can destroy the control.
            t.screenRect = [h] {
                RECT r{};
                if (Window* x = win(h)) r = clientScreenRect(*x);
                return r;
            };
            t.state = [h] { return controlOf<ScrollBar>(h); };
            t.redraw = [h] { redrawControl(h); };
            POINT p = pointOf(lp);
            ClientToScreen(h, &p);
            // Returns only when the scroll has ended. The control may be gone by then, so w must
            // not be used after this call.
            trackScrollBar(t, p);
            return 0;
        }
        case WM_KEYDOWN: {
            UINT code;
            switch (wp) {
                case VK_UP:
                case VK_LEFT: code = SB_LINEUP; break;
                case VK_DOWN:
                case VK_RIGHT: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: return 0;
            }
            // A key needs no tracking, so only the fields that sendScroll reads are filled in. The
            // parent gets the step and then SB_ENDSCROLL, as after a mouse scroll.
            ScrollTrack t;
            t.notify = w->parent;
            t.control = h;
            t.vertical = vertical;
            sendScroll(t, code, 0);
            sendScroll(t, SB_ENDSCROLL, 0);
            return 0;
        }
        // Tells the dialog manager to leave the arrow keys to this control and not move the focus
        // with them.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ENABLE: repaint(h); return 0;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void paintScrollBar(HDC dc, RECT r, bool vertical, const ScrollBar& sb) {
    if (rectEmpty(r)) return;
    BarLayout l = layoutOf(r, vertical, sb);
    FillRect(dc, &r, HBRUSH{COLOR_SCROLLBAR + 1});
    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
    // With an empty range the arrows are drawn in grey and no thumb is shown.
    bool enabled = sb.max > sb.min;
    for (int end = 0; end < 2; ++end) {
        const RECT& box = end ? l.arrow2 : l.arrow1;
        bool pressed = sb.pressed == static_cast<int>(end ? SB_LINEDOWN : SB_LINEUP);
        framedBox(dc, box, pressed);
        arrowHead(dc, box, vertical, end == 1, enabled, pressed);
    }
    // Drawn last, so that its frame covers the lines it shares with the arrows.
    if (l.thumbShown) framedBox(dc, l.thumb, false);
}

void trackScrollBar(const ScrollTrack& t, POINT start) {
    ScrollBar* sb = t.state();
    if (!sb) return;
    RECT r = t.screenRect();
    BarLayout l = layoutOf(r, t.vertical, *sb);
    int part = partAt(l, t.vertical, start, r);
    if (part < 0) return;
    int along = t.vertical ? start.y : start.x;
    // How far into the thumb the mouse went down, so that the thumb does not jump to it. With the
    // thumb at 42 and a press at 50, grab is 8; moving to 60 then gives offset 60 - 8 - 15 = 37.
    int grab = along - (t.vertical ? l.thumb.top : l.thumb.left);
    int trackPos = sb->pos;
    sb->pressed = part;
    if (part == SB_THUMBTRACK) sb->thumbOffset = along - grab - l.shaftStart;
    if (t.redraw) t.redraw();
    // The first step goes out at once; the repeats start after kFirstRepeatMs.
    if (part != SB_THUMBTRACK) sendScroll(t, static_cast<UINT>(part), 0);
    HWND oldCapture = t.capture ? SetCapture(t.capture) : GetCapture();
    DWORD due = GetTickCount() + kFirstRepeatMs;
    bool over = true;
    for (;;) {
        MSG m;
        if (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // Posts the quit message again, so that the message loop outside this one also
                // sees it and ends.
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
            if (isMouseMessage(m.message)) {
                // Other buttons and double clicks are swallowed while the scroll lasts, as are
                // keys further down.
                if (m.message != WM_MOUSEMOVE && m.message != WM_NCMOUSEMOVE) continue;
                if (!(sb = t.state())) break;
                r = t.screenRect();
                l = layoutOf(r, t.vertical, *sb);
                if (part == SB_THUMBTRACK) {
                    int offset = (t.vertical ? m.pt.y : m.pt.x) - grab - l.shaftStart;
                    sb->thumbOffset = std::clamp(offset, 0, std::max(0, l.travel));
                    int pos = positionAt(l, *sb, offset);
                    if (t.redraw) t.redraw();
                    // Several pixels can map to one position, so a message is sent only when the
                    // position really changes.
                    if (pos != trackPos) {
                        trackPos = pos;
                        sendScroll(t, SB_THUMBTRACK, pos);
                    }
                } else {
                    // Sliding off the pressed part lets it up and pauses the repeats; sliding back
                    // resumes them.
                    bool nowOver = partAt(l, t.vertical, m.pt, r) == part;
                    if (nowOver != over) {
                        over = nowOver;
                        sb->pressed = over ? part : -1;
                        if (t.redraw) t.redraw();
                    }
                }
                continue;
            }
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
            TranslateMessage(&m);
            // Other messages are still delivered, so painting goes on during the scroll. Their
            // handlers may destroy windows, which is why the state is fetched again below.
            DispatchMessage(&m);
        } else if (!keyHeld(VK_LBUTTON)) {
            break;  // released without a message reaching us
        }
        if (!win(t.notify) || !(sb = t.state())) break;
        // The signed difference keeps working when the tick count wraps: at 0xFFFFFFFB with due at
        // 5 it is -10, so not yet due.
        if (part != SB_THUMBTRACK && over && static_cast<int32_t>(GetTickCount() - due) >= 0) {
            // Page repeats stop once the thumb reaches the mouse.
            r = t.screenRect();
            l = layoutOf(r, t.vertical, *sb);
            POINT p;
            GetCursorPos(&p);
            if (part == SB_LINEUP || part == SB_LINEDOWN || partAt(l, t.vertical, p, r) == part)
                sendScroll(t, static_cast<UINT>(part), 0);
            due = GetTickCount() + kRepeatMs;
        }
    }
    // The capture is given back only if it is still ours; a handler may have moved it elsewhere
    // meanwhile.
    if (t.capture && GetCapture() == t.capture) {
        if (oldCapture && win(oldCapture)) SetCapture(oldCapture);
        else ReleaseCapture();
    }
    // Clearing thumbOffset makes the thumb follow the stored position again. Unless the notified
    // window sets a new one, the thumb goes back to where it was at the final redraw.
    if ((sb = t.state())) {
        sb->pressed = -1;
        sb->thumbOffset = -1;
    }
    if (part == SB_THUMBTRACK) sendScroll(t, SB_THUMBPOSITION, trackPos);
    sendScroll(t, SB_ENDSCROLL, 0);
    if (t.state() && t.redraw) t.redraw();
}

// Unlike SetScrollRange, this sets range and position together, never shows or hides a frame bar,
// and has no upper limit on the range. It redraws only when something changed.
void setOwnScrollBar(HWND h, int bar, int min, int max, int pos) {
    ScrollBar* sb = barOf(h, bar);
    if (!sb || max < min) return;
    ScrollBar before = *sb;
    sb->min = min;
    sb->max = max;
    sb->pos = std::clamp(pos, min, max);
    if (before.min != sb->min || before.max != sb->max || before.pos != sb->pos) redrawBar(h, bar);
}

void addScrollBarInsets(const Window& w, RECT& in) {
    // The border insets must already be in place, as the left one decides the overlap. A border of
    // 1 and a bar 17 wide take 17 pixels together, not 18.
    int overlap = in.left > 0 ? 1 : 0;
    if (w.style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL) - overlap;
    if (w.style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL) - overlap;
}

int scrollBarHit(const Window& w, POINT p) {
    if (!(w.style & (WS_VSCROLL | WS_HSCROLL))) return 0;
    RECT wr = windowScreenRect(w);
    // The point comes in screen coordinates, while frameBarRect works from the window's corner.
    POINT q{p.x - wr.left, p.y - wr.top};
    if (w.style & WS_VSCROLL) {
        RECT v = frameBarRect(w, true);
        if (PtInRect(&v, q)) return HTVSCROLL;
    }
    if (w.style & WS_HSCROLL) {
        RECT hb = frameBarRect(w, false);
        if (PtInRect(&hb, q)) return HTHSCROLL;
    }
    return 0;
}

void drawScrollBars(Window& w) {
    if (!(w.style & (WS_VSCROLL | WS_HSCROLL)) || !isVisibleTree(w)) return;
    HDC dc = GetWindowDC(w.handle);
    WindowBars& bars = barsOf(w);
    if (w.style & WS_VSCROLL) paintScrollBar(dc, frameBarRect(w, true), true, bars.vert);
    if (w.style & WS_HSCROLL) paintScrollBar(dc, frameBarRect(w, false), false, bars.horz);
    // With both bars shown, the square between their ends belongs to neither and is filled here.
    if ((w.style & WS_VSCROLL) && (w.style & WS_HSCROLL)) {
        RECT v = frameBarRect(w, true), hb = frameBarRect(w, false);
        RECT corner{v.left + 1, hb.top + 1, v.right - (hb.left < 0 ? 0 : 1), hb.bottom - (v.top < 0 ? 0 : 1)};
        FillRect(dc, &corner, HBRUSH{COLOR_BTNFACE + 1});
    }
    ReleaseDC(w.handle, dc);
}

void trackWindowScrollBar(HWND h, int hit, POINT screen) {
    Window* w = win(h);
    if (!w) return;
    // Any hit code other than HTVSCROLL is taken as the horizontal bar. The control field is left
    // unset, which marks the messages as coming from a frame bar.
    bool vertical = hit == HTVSCROLL;
    ScrollTrack t;
    t.notify = h;
    t.capture = h;
    t.vertical = vertical;
    t.screenRect = [h, vertical] {
        RECT r{};
        if (Window* x = win(h)) {
            RECT wr = windowScreenRect(*x);
            r = rectOffset(frameBarRect(*x, vertical), wr.left, wr.top);
        }
        return r;
    };
    t.state = [h, vertical] { return barOf(h, vertical ? SB_VERT : SB_HORZ); };
    t.redraw = [h] {
        if (Window* x = win(h)) drawScrollBars(*x);
    };
    trackScrollBar(t, screen);
}

void registerScrollBarClass() {
    WNDCLASS wc;
    // With CS_DBLCLKS the second of two quick clicks arrives as a double click, which
    // scrollBarProc handles as another press.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = scrollBarProc;
    wc.lpszClassName = "SCROLLBAR";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace detail

using namespace detail;

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    ScrollBar* sb = barOf(h, bar);
    if (!sb) return 0;
    int old = sb->pos;
    // An empty range pins the position to its minimum. The return value is the position from
    // before the call.
    sb->pos = sb->max > sb->min ? std::clamp(pos, sb->min, sb->max) : sb->min;
    if (redraw && sb->pos != old) redrawBar(h, bar);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    ScrollBar* sb = barOf(h, bar);
    return sb ? sb->pos : 0;
}

void SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
    ScrollBar* sb = barOf(h, bar);
    // A range that is reversed or spans more than 32767 is ignored as a whole, leaving the old one
    // in place.
    if (!sb || max < min || int64_t{max} - min > 0x7FFF) return;
    sb->min = min;
    sb->max = max;
    sb->pos = std::clamp(sb->pos, min, max);
    // A frame bar with nothing to scroll goes away, and comes back with a range.
    if (bar != SB_CTL) {
        Window* w = win(h);
        DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (((w->style & bit) != 0) != (max > min)) {
            // Changing the style alters the client area, so frameChanged repaints the frame and
            // sends WM_SIZE, whatever the redraw argument says.
            ShowScrollBar(h, bar, max > min);
            return;
        }
    }
    if (redraw) redrawBar(h, bar);
}

void GetScrollRange(HWND h, int bar, int* min, int* max) {
    ScrollBar* sb = barOf(h, bar);
    if (min) *min = sb ? sb->min : 0;
    // Either pointer may be null, and a bar that does not exist reports 0 to 0.
    if (max) *max = sb ? sb->max : 0;
}

void ShowScrollBar(HWND h, int bar, BOOL show) {
    Window* w = win(h);
    if (!w) return;
    if (bar == SB_CTL) {
        ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Stops here when nothing changes, so the window gets no needless WM_SIZE.
    if (style == w->style) return;
    w->style = style;
    frameChanged(h);
}

}  // namespace win16
