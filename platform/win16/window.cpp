// Window classes, windows and the window manager: creation and destruction,
// placement and z-order, activation, focus and capture, and the visible area
// each window may draw into on the shared screen.
#include "platform/win16/backend.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {

// Goes back to zero in resetUser together with the window state.
int modalDepth = 0;

namespace {

// The whole state of the window manager sits in this one object, so resetUser can start afresh
// with a single assignment. References obtained from us() stay valid across that, because the
// object itself is assigned to and not replaced.
struct UserState {
    HandleTable<Window> windows{0x40};
    // Each Window keeps a plain pointer to its class. Holding the classes through unique_ptr keeps
    // their addresses fixed while the vector grows or closes a gap.
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Ordered from front to back, so the first entry is the front-most window. The children list
    // of a window follows the same order. The desktop is not in this list.
    std::vector<HWND> topLevels;
    HWND desktop;
    // The active window is a top-level one, as activate climbs to the top before storing it. Focus
    // and capture may lie on a window at any depth.
    HWND active, focus, capture;
    // True between the WM_ACTIVATEAPP broadcasts with TRUE and with FALSE. It tells activate
    // whether that message still has to be sent.
    bool appActive = false;
    HWND activeBeforeFocusLoss;  // the active window when the host window lost the focus
    HWND focusBeforeFocusLoss;   // and the window that had the input focus
    int paletteNotifyDepth = 0;
    bool init = false;
};
UserState& us() {
    static UserState s;
    return s;
}

LRESULT desktopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        // Minimised windows sit on the desktop as icons with their titles.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
        for (const auto& [hw, r] : iconRects()) {
            Window* iw = win(hw);
            HICON icon = iw && iw->cls ? iw->cls->wc.hIcon : HICON{};
            if (!icon) icon = LoadIcon(HINSTANCE{}, IDI_APPLICATION);
            // The first icon has the rectangle 4, 426, 76, 476, so cx is 40 and the 32-pixel
            // picture spans 24 to 56.
            int cx = (r.left + r.right) / 2;
            // Icon and cursor images are looked up through the same function, hence the handle
            // conversion. An icon with no image, or whose image has a systemId, is drawn as a
            // white box with a black frame.
            if (cursorImage(HCURSOR{icon.value}) && !cursorImage(HCURSOR{icon.value})->systemId) {
                DrawIcon(dc, cx - 16, r.top, icon);
            } else {
                RECT box{cx - 16, r.top, cx + 16, r.top + 32};
                FillRect(dc, &box, GetStockObject(WHITE_BRUSH));
                FrameRect(dc, &box, GetStockObject(BLACK_BRUSH));
            }
            // The title starts 34 pixels down, which leaves two pixels below the icon. For the
            // first icon that is the strip from y 460 to 476.
            RECT tr{r.left, r.top + 34, r.right, r.bottom};
            DrawText(dc, iw ? iw->text.c_str() : "", -1, &tr, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        EndPaint(h, &ps);
        return 0;
    }
    // For this message the WPARAM carries the device context. Returning 1 reports the background
    // as erased, and a system colour index plus one serves as a brush handle.
    if (m == WM_ERASEBKGND) {
        RECT r{0, 0, 640, 480};
        FillRect(HDC{static_cast<WORD>(w)}, &r, HBRUSH{COLOR_BACKGROUND + 1});
        return 1;
    }
    return DefWindowProc(h, m, w, l);
}

void ensureInit() {
    UserState& s = us();
    if (s.init) return;
    // Set before the work is done, so that a nested call, such as one through RegisterClass while
    // classes are being set up, returns at once and does not build a second desktop.
    s.init = true;
    registerSystemClasses();
    auto d = std::make_unique<Window>();
    // The desktop has a window procedure but no class, which is why code that reads cls tests it
    // for null first.
    d->proc = desktopProc;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->rect = RECT{0, 0, 640, 480};
    d->text = "Desktop";
    // The whole screen starts out as needing an erase and a paint, so the first WM_PAINT covers
    // all of it.
    d->hasUpdate = true;
    d->update = Rects{d->rect};
    d->erase = true;
    s.desktop = HWND{s.windows.add(std::move(d))};
    // The handle is known only after the table has taken ownership, so the window is looked up
    // again to be told its own handle.
    s.windows.get(s.desktop.value)->handle = s.desktop;
}

// An exact match of name and instance wins at once. Otherwise the last system or CS_GLOBALCLASS
// entry of that name is taken, and failing that the first entry of that name from another
// instance. Names are compared in upper case.
WindowClass* findClass(const std::string& name, HINSTANCE inst) {
    std::string n = upper(name);
    WindowClass* any = nullptr;
    for (auto& c : us().classes) {
        if (c->name != n) continue;
        if (c->instance == inst) return c.get();
        if (c->system || (c->wc.style & CS_GLOBALCLASS) || !any) any = c.get();
    }
    return any;
}

std::string className(LPCSTR name) {
    if (!name) return {};
    // A class or menu given by number becomes text, so 32770 turns into "#32770" and can be
    // compared and stored like a name.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

// The parent must still be in the handle table, since its list is used without a check.
// destroyTree keeps to this by destroying the children before it removes their parent.
void removeFromParent(Window& w) {
    auto& list = w.parent ? win(w.parent)->children : us().topLevels;
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

// Moves a top-level window (and the pop-ups it owns) to the front.
bool bringToFront(HWND h) {
    auto& tl = us().topLevels;
    auto it = std::find(tl.begin(), tl.end(), h);
    // A handle that is not in the list, which includes child windows, and a window already in
    // front both need no work.
    if (it == tl.end() || it == tl.begin()) return false;
    Window* w = win(h);
    // Copied before the erase, which invalidates the iterator and closes the gap in the list.
    std::vector<HWND> before(tl.begin(), it);
    tl.erase(it);
    // Owned windows stay above their owner.
    auto pos = tl.begin();
    while (pos != tl.end() && win(*pos) && win(*pos)->owner == h) ++pos;
    auto at = tl.insert(pos, h);
    // What the windows that went behind it covered shows now.
    Rects shown;
    // Only visible windows that stood in front and now stand behind count. One that is still ahead
    // of the new position goes on covering h, so its area is left out.
    for (HWND f : before) {
        Window* o = win(f);
        if (o && (o->style & WS_VISIBLE) && std::find(tl.begin(), at, f) == at)
            shown = rectsOr(shown, Rects{windowScreenRect(*o)});
    }
    return invalidateWindowScreenArea(*w, shown);
}

// Messages go out parent first for WM_DESTROY and children first for WM_NCDESTROY. Each message
// runs program code that may destroy windows, so the pointer is looked up anew after every send
// and the work ends if the window has gone.
void destroyTree(HWND h) {
    Window* w = win(h);
    if (!w || w->destroying) return;
    // A second attempt to destroy the same window from inside its WM_DESTROY handler ends at the
    // test above, so the messages are not sent twice.
    w->destroying = true;
    sendMessage(h, WM_DESTROY, 0, 0);
    w = win(h);
    if (!w) return;
    // A copy is needed because each destroyed child takes itself out of the parent's list.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) destroyTree(c);
    sendMessage(h, WM_NCDESTROY, 0, 0);
    w = win(h);
    if (!w) return;
    // Has to run while the window is still in the table, because it follows the parent links and
    // needs the screen rectangle.
    windowGone(h);
    // With CS_CLASSDC the device context is shared by the windows of the class and must outlive
    // this one.
    if (w->ownDc && !(w->cls && (w->cls->wc.style & CS_CLASSDC))) freeDc(w->ownDc);
    // A menu belongs to its top-level window and goes with it.
    if (w->menu && !w->parent && !(w->style & WS_CHILD)) destroyMenuTree(w->menu);
    removeFromParent(*w);
    // This frees the Window, so w must not be used from here on.
    us().windows.remove(h.value);
}

}  // namespace

// Icon places are not stored but counted out in the order the handle table yields minimised
// top-level windows. The first icon starts at x 4 and the second at 4 + 76 = 80, each 72 wide and
// 50 high. Painting and invalidating both call this, so they agree on the places.
std::vector<std::pair<HWND, RECT>> iconRects() {
    std::vector<std::pair<HWND, RECT>> out;
    int k = 0;
    us().windows.forEach([&](WORD h, const Window& w) {
        if (w.parent || !(w.style & WS_VISIBLE) || !(w.style & WS_MINIMIZE)) return;
        int x = 4 + k * 76;
        out.push_back({HWND{h}, RECT{x, 480 - 54, x + 72, 480 - 4}});
        ++k;
    });
    return out;
}

// Gives null for a handle without a window. The pointer holds only until that window is destroyed,
// which any sent message may cause, so callers keep the handle and look it up again.
Window* win(HWND h) {
    return us().windows.get(h.value);
}
std::vector<HWND>& topLevels() {
    ensureInit();
    return us().topLevels;
}
HWND desktop() {
    ensureInit();
    return us().desktop;
}
HWND activeWindow() {
    return us().active;
}

int captionHeight(const Window& w) {
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, as a plain
    // non-zero test would give a merely bordered window a caption.
    return (w.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
}
int menuBarHeight(const Window& w) {
    return !(w.style & WS_CHILD) && w.menu ? GetSystemMetrics(SM_CYMENU) : 0;
}

// The distances from the window's edges to its client area. Caption and menu bar count towards the
// top only, and hitTest subtracts them again to find where the caption starts. The thick frame
// takes precedence over the dialog frame, and that over the thin border.
RECT frameInsets(const Window& w) {
    if (w.handle == us().desktop) return RECT{};
    int bx = 0, by = 0;
    if (w.style & WS_THICKFRAME) {
        bx = GetSystemMetrics(SM_CXFRAME);
        by = GetSystemMetrics(SM_CYFRAME);
    } else if ((w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_CAPTION) == WS_DLGFRAME) {
        bx = GetSystemMetrics(SM_CXDLGFRAME);
        by = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (w.style & WS_BORDER) {
        bx = GetSystemMetrics(SM_CXBORDER);
        by = GetSystemMetrics(SM_CYBORDER);
    }
    RECT in{bx, by + captionHeight(w) + menuBarHeight(w), bx, by};
    addScrollBarInsets(w, in);
    return in;
}

// A child's rectangle is relative to its parent's client area, so this and clientScreenRect call
// each other up to the top-level window. With the parent's client area starting at 100, 80, a
// child at 10, 5 appears at 110, 85.
RECT windowScreenRect(const Window& w) {
    if (!w.parent) return w.rect;
    Window* p = win(w.parent);
    if (!p) return w.rect;
    RECT pc = clientScreenRect(*p);
    return rectOffset(w.rect, pc.left, pc.top);
}

RECT clientScreenRect(const Window& w) {
    RECT r = windowScreenRect(w);
    RECT in = frameInsets(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its own frame gets an empty client area and not one of negative size.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// A minimised window counts as not visible here, and so does everything inside it, since only its
// icon on the desktop can be seen.
bool isVisibleTree(const Window& w) {
    const Window* p = &w;
    while (p) {
        if (!(p->style & WS_VISIBLE) || (p->style & WS_MINIMIZE)) return false;
        p = p->parent ? win(p->parent) : nullptr;
    }
    return true;
}

HWND topLevelOf(HWND h) {
    Window* w = win(h);
    while (w && w->parent) w = win(w->parent);
    return w ? w->handle : HWND{};
}

// A window counts as its own descendant. Only parent links are followed, so an owned pop-up is not
// a descendant of its owner.
bool isDescendant(HWND ancestor, HWND h) {
    for (Window* w = win(h); w; w = w->parent ? win(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

// Starts from the window's area on the screen and cuts away whatever hides it. False means that
// there is no such window. A hidden or fully covered window gives true with an empty list, and its
// origin is still set.
bool windowDcGeometry(HWND hwnd, bool wholeWindow, int& originX, int& originY, Rects& visible) {
    Window* w = win(hwnd);
    if (!w) return false;
    RECT area = wholeWindow ? windowScreenRect(*w) : clientScreenRect(*w);
    originX = area.left;
    originY = area.top;
    visible.clear();
    if (!isVisibleTree(*w)) return true;
    visible.push_back(rectAnd(area, RECT{0, 0, 640, 480}));
    if (rectEmpty(visible[0])) {
        visible.clear();
        return true;
    }
    // A child cannot draw outside the client area of any window above it in the tree.
    for (Window* p = w->parent ? win(w->parent) : nullptr; p; p = p->parent ? win(p->parent) : nullptr)
        visible = rectsClip(visible, clientScreenRect(*p));
    // Siblings in front, for children that ask for it.
    if (w->parent && (w->style & WS_CLIPSIBLINGS)) {
        for (HWND s : win(w->parent)->children) {
            // The list runs from front to back, so everything before the window itself lies in
            // front of it and the rest does not matter.
            if (s == hwnd) break;
            Window* o = win(s);
            if (o && isVisibleTree(*o)) visible = rectsDiff(visible, Rects{windowScreenRect(*o)});
        }
    }
    // Top-level windows in front of this one's.
    HWND top = topLevelOf(hwnd);
    // The desktop lies behind every top-level window and is not in their list, so all the visible
    // ones are cut out.
    if (hwnd == us().desktop) {
        for (HWND t : us().topLevels) {
            Window* o = win(t);
            if (o && isVisibleTree(*o)) visible = rectsDiff(visible, Rects{windowScreenRect(*o)});
        }
    } else {
        for (HWND t : us().topLevels) {
            // Children are covered by whatever covers their top-level window, so the walk stops at
            // that one.
            if (t == top) break;
            Window* o = win(t);
            if (o && isVisibleTree(*o)) visible = rectsDiff(visible, Rects{windowScreenRect(*o)});
        }
    }
    // A whole-window context keeps the area of the children. For the desktop the top-level windows
    // have already been taken out above.
    if ((w->style & WS_CLIPCHILDREN) && !wholeWindow && hwnd != us().desktop) {
        for (HWND c : w->children) {
            Window* o = win(c);
            if (o && isVisibleTree(*o)) visible = rectsDiff(visible, Rects{windowScreenRect(*o)});
        }
    }
    return true;
}

// Tests from the inside out: client area, scroll bars, caption with its boxes, menu bar, and the
// border for whatever remains.
int hitTest(HWND h, POINT p) {
    Window* w = win(h);
    if (!w) return HTNOWHERE;
    RECT r = windowScreenRect(*w);
    if (!PtInRect(&r, p)) return HTNOWHERE;
    RECT c = clientScreenRect(*w);
    if (PtInRect(&c, p)) return HTCLIENT;
    if (int bar = scrollBarHit(*w, p)) return bar;
    RECT in = frameInsets(*w);
    // The top inset includes caption and menu, so taking both off leaves the frame. With a frame
    // of 4, a caption of 20 and a menu of 18, in.top is 42, the caption covers rows 4 to 23 and
    // the menu rows 24 to 41.
    int capTop = r.top + (in.top - captionHeight(*w) - menuBarHeight(*w));
    int capBottom = capTop + captionHeight(*w);
    int size = GetSystemMetrics(SM_CXSIZE);
    if (p.y >= capTop && p.y < capBottom && p.x >= r.left + in.left && p.x < r.right - in.right) {
        if ((w->style & WS_SYSMENU) && p.x < r.left + in.left + size) return HTSYSMENU;
        // The boxes are counted inwards from the right. With an edge at 300 and boxes 18 wide, the
        // maximise box starts at 282 and the minimise box at 264. Without a maximise box the
        // minimise box moves out to 282.
        int right = r.right - in.right;
        if (w->style & WS_MAXIMIZEBOX) {
            if (p.x >= right - size) return HTMAXBUTTON;
            right -= size;
        }
        if ((w->style & WS_MINIMIZEBOX) && p.x >= right - size) return HTMINBUTTON;
        return HTCAPTION;
    }
    if (p.y >= capBottom && p.y < capBottom + menuBarHeight(*w)) return HTMENU;
    return HTBORDER;
}

// Takes the front-most visible top-level window under the point, then descends one level at a time
// until no child accepts it. Disabled windows are found as well. The desktop is the answer when no
// top-level window is hit.
HWND windowAt(POINT p) {
    ensureInit();
    HWND found;
    for (HWND t : us().topLevels) {
        Window* w = win(t);
        if (!w || !isVisibleTree(*w)) continue;
        RECT r = windowScreenRect(*w);
        if (PtInRect(&r, p)) {
            found = t;
            break;
        }
    }
    if (!found) return us().desktop;
    // Down through the children under the point.
    for (;;) {
        Window* w = win(found);
        RECT c = clientScreenRect(*w);
        // Children lie within the client area, so a point on the frame belongs to this window
        // itself.
        if (!PtInRect(&c, p)) return found;
        HWND next;
        // Copied because the hit-test message below runs program code that may change the list.
        std::vector<HWND> kids = w->children;
        for (HWND ch : kids) {
            Window* o = win(ch);
            if (!o || !isVisibleTree(*o)) continue;
            RECT r = windowScreenRect(*o);
            if (!PtInRect(&r, p)) continue;
            // A child that says it is transparent passes the point on to
            // the siblings behind it.
            LRESULT hit = sendMessage(ch, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
            // The child may have been destroyed while answering, in which case the search goes on
            // with the next one.
            if (!win(ch)) continue;
            if (static_cast<int>(hit) == HTTRANSPARENT) continue;
            next = ch;
            break;
        }
        if (!next) return found;
        found = next;
    }
}

// The old window is told first, then the application as a whole if it was inactive, and the new
// window last. The handlers may destroy windows, so handles are checked again between the steps.
// The input focus is not set here.
void activate(HWND h, UINT how) {
    UserState& s = us();
    h = topLevelOf(h);
    if (h == s.desktop) return;
    Window* w = win(h);
    if (!w) return;
    // Already active: it is only raised, and no activation messages are sent again.
    if (h == s.active) {
        bringToFront(h);
        return;
    }
    HWND old = s.active;
    if (old && win(old)) {
        sendMessage(old, WM_NCACTIVATE, FALSE, 0);
        sendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h.value, 0));
    }
    if (!s.appActive) {
        s.appActive = true;
        // The loop works on a copy, because the handlers may create, destroy or reorder top-level
        // windows.
        std::vector<HWND> all = s.topLevels;
        for (HWND t : all)
            if (win(t)) sendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
    }
    // Set before the new window is told, so that GetActiveWindow already names it inside its
    // handlers.
    s.active = h;
    if (!win(h)) return;
    bringToFront(h);
    // Remembered for GetLastActivePopup, which a program asks for the pop-up to return to.
    if (Window* o = win(win(h)->owner)) o->lastActivePopup = h;
    sendMessage(h, WM_NCACTIVATE, TRUE, 0);
    sendMessage(h, WM_ACTIVATE, how, MAKELPARAM(old.value, 0));
    if (win(h)) sendMessage(h, WM_QUERYNEWPALETTE, 0, 0);
}

// After a window went away or was hidden: the owner or the front-most
// visible window becomes active; with none left the application is inactive.
void activateNext(HWND gone, bool stays) {
    UserState& s = us();
    // Losing a window that was not active leaves the activation as it is.
    if (s.active != gone) return;
    // Cleared first, so that activate below finds no old window and does not send the deactivation
    // messages a second time.
    s.active = HWND{};
    // A hidden or minimised window still exists and is told that it lost the activation.
    // windowGone passes false for one being destroyed, which gets neither message.
    if (stays && win(gone)) {
        sendMessage(gone, WM_NCACTIVATE, FALSE, 0);
        sendMessage(gone, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    HWND next;
    if (Window* w = win(gone); w && w->owner && win(w->owner) && isVisibleTree(*win(w->owner)) &&
                               !(win(w->owner)->style & WS_DISABLED))
        next = w->owner;
    // The list runs from front to back, so the first visible and enabled window is the front-most
    // one. It is only searched when no usable owner was found.
    for (HWND t : s.topLevels) {
        if (next) break;
        Window* o = win(t);
        if (t != gone && o && isVisibleTree(*o) && !(o->style & WS_DISABLED)) next = t;
    }
    if (next) {
        activate(next, WA_ACTIVE);
    } else if (s.appActive) {
        s.appActive = false;
        if (s.focus && isDescendant(gone, s.focus)) s.focus = HWND{};
        std::vector<HWND> all = s.topLevels;
        // A window that is being destroyed is left out of the broadcast.
        for (HWND t : all)
            if ((stays || t != gone) && win(t)) sendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
    }
}

// Losing the focus remembers the active and the focused window and clears both. Gaining it
// activates the remembered window, or the front-most usable one, and then restores the focus.
void hostFocus(bool gained) {
    UserState& s = us();
    if (!gained) {
        // A repeated loss must stop here, or it would overwrite the remembered windows with null
        // handles.
        if (!s.appActive) return;
        HWND old = s.active;
        s.activeBeforeFocusLoss = old;
        s.active = HWND{};
        s.appActive = false;
        if (old && win(old)) {
            sendMessage(old, WM_NCACTIVATE, FALSE, 0);
            sendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        std::vector<HWND> all = s.topLevels;
        for (HWND t : all)
            if (win(t)) sendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
        // The focus goes to the other program: its window is told last.
        HWND focus = s.focus;
        // Cleared before WM_KILLFOCUS is sent, so GetFocus returns null inside that handler.
        s.focus = HWND{};
        s.focusBeforeFocusLoss = focus;
        if (focus && win(focus)) sendMessage(focus, WM_KILLFOCUS, 0, 0);
        return;
    }
    if (s.appActive) return;
    HWND next = s.activeBeforeFocusLoss;
    HWND focus = s.focusBeforeFocusLoss;
    // Taken over and cleared before any message goes out, so the remembered handles serve for one
    // return only.
    s.activeBeforeFocusLoss = HWND{};
    s.focusBeforeFocusLoss = HWND{};
    if (!next || !win(next))
        for (HWND t : s.topLevels) {
            Window* o = win(t);
            if (o && isVisibleTree(*o) && !(o->style & WS_DISABLED)) {
                next = t;
                break;
            }
        }
    if (next) activate(next, WA_ACTIVE);
    // A window that keeps its activation to itself gets back the focus it
    // had, when that window is still there to take it.
    Window* f = win(focus);
    // A focus set by the handlers during activation takes precedence. The remembered window must
    // also lie within the window that is now active, as another one may have been activated
    // instead.
    if (!s.focus && s.active && f && isDescendant(s.active, focus) && isVisibleTree(*f) && !(f->style & WS_DISABLED))
        SetFocus(focus);
}

// Removes the traces of a window about to be destroyed. It must still be in the handle table,
// since isDescendant and the screen rectangle depend on it.
void windowGone(HWND h) {
    UserState& s = us();
    if (s.capture && isDescendant(h, s.capture)) s.capture = HWND{};
    if (s.focus && isDescendant(h, s.focus)) s.focus = HWND{};
    if (s.focusBeforeFocusLoss && isDescendant(h, s.focusBeforeFocusLoss)) s.focusBeforeFocusLoss = HWND{};
    Window* w = win(h);
    if (w && isVisibleTree(*w)) {
        RECT r = windowScreenRect(*w);
        // Hidden before its area is invalidated, so that it no longer counts as covering the
        // windows behind it. It is then no candidate for the next activation either.
        w->style &= ~WS_VISIBLE;
        invalidateScreenRect(r);
    }
    activateNext(h, false);
    // The messages sent by activateNext can lead to h being activated again, and the handle of a
    // dying window must not remain here.
    if (s.active == h) s.active = HWND{};
    killTimersOf(h);
}

// Without an active window, or without a window to ask about, the answer is yes. Otherwise the
// window must belong to the active top-level window.
bool paletteForeground(HWND hwnd) {
    HWND a = us().active;
    return !a || !hwnd || topLevelOf(hwnd) == a;
}

void notifyPaletteChanged(HWND changer) {
    UserState& s = us();
    // A handler may change the palette in turn and bring control back here. Depths 0, 1 and 2
    // pass, so at most three rounds are nested before this cuts the chain.
    if (s.paletteNotifyDepth > 2) return;
    ++s.paletteNotifyDepth;
    std::vector<HWND> all = s.topLevels;
    for (HWND t : all)
        if (win(t)) sendMessage(t, WM_PALETTECHANGED, changer.value, 0);
    --s.paletteNotifyDepth;
}

// No messages are sent from here to the windows being dropped. The init flag returns to false with
// the rest, so the next ensureInit sets up the system classes and the desktop again.
void resetUser() {
    us() = UserState{};
    modalDepth = 0;
}

}  // namespace detail

using namespace detail;

ATOM RegisterClass(const WNDCLASS* wc) {
    ensureInit();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string name = upper(className(wc->lpszClassName));
    // A name is taken if the same instance has it or if it is a system class. Different instances
    // may each register their own class under one name.
    for (auto& c : us().classes)
        if (c->name == name && (c->instance == wc->hInstance || c->system)) return 0;
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > 1024 || wc->cbClsExtra < 0 || wc->cbClsExtra > 1024) return 0;
    auto c = std::make_unique<WindowClass>();
    c->wc = *wc;
    c->name = name;
    c->instance = wc->hInstance;
    // The menu name is copied, since the caller's string need not outlive the call. Both pointers
    // in the stored structure are then cleared, so GetClassInfo returns them as null.
    if (wc->lpszMenuName) c->menuName = IS_INTRESOURCE(wc->lpszMenuName) ? className(wc->lpszMenuName) : wc->lpszMenuName;
    c->wc.lpszMenuName = nullptr;
    c->wc.lpszClassName = nullptr;
    us().classes.push_back(std::move(c));
    // The class has already been added, so the count is at least 1 and a first class would get
    // 0xC001. Zero is kept for failure.
    return static_cast<ATOM>(0xC000 + us().classes.size());
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
    std::string n = upper(className(name));
    auto& cl = us().classes;
    for (auto it = cl.begin(); it != cl.end(); ++it) {
        if ((*it)->name != n || (*it)->instance != inst || (*it)->system) continue;
        bool used = false;
        // Windows hold a plain pointer to their class, so a class with a living window must not be
        // erased.
        us().windows.forEach([&](WORD, const Window& w) { used = used || w.cls == it->get(); });
        if (used) return FALSE;
        cl.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS* out) {
    ensureInit();
    WindowClass* c = findClass(className(name), inst);
    if (!c) return FALSE;
    // A caller may pass null for out just to ask whether the class exists.
    if (out) *out = c->wc;
    return TRUE;
}

// Builds the window hidden, links it into its parent or the top-level list, and then lets the
// program answer the creation messages. Any of these may destroy the window again, so the handle
// is checked after each of them and a null handle is returned if it has gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR clsName, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    ensureInit();
    WindowClass* cls = findClass(className(clsName), inst);
    if (!cls) return HWND{};
    if ((style & WS_CHILD) && !win(parent)) return HWND{};
    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    w->instance = inst;
    w->text = title ? title : "";
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument carries the control's number and not a menu.
        w->id = menu.value;
    } else {
        // The owner is raised to a top-level window, so a dialog created with a button as its
        // parent is owned by the window that contains the button.
        if (parent && win(parent)) w->owner = topLevelOf(parent);
        if (menu) {
            w->menu = menu;
        } else if (!cls->menuName.empty()) {
            // The menu of the class is loaded only when the caller passes none.
            w->menu = LoadMenu(cls->instance, cls->menuName.c_str());
        }
    }
    // A default x sets y to 0 as well, whatever y was. A default width likewise sets the height,
    // giving 480 by 360.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = 480, height = 360;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    HWND h{us().windows.add(std::move(w))};
    if (!h) return HWND{};
    Window* pw = win(h);
    pw->handle = h;
    // Kept hidden during creation whatever style was asked for. ShowWindow at the end then sees a
    // change from hidden to visible and sends WM_SHOWWINDOW and repaints.
    pw->style &= ~WS_VISIBLE;
    // A child goes behind its siblings, so a dialog's controls stand in
    // template order from the front (the order Tab and painting follow);
    // a top-level window comes to the front.
    if (pw->parent)
        win(pw->parent)->children.push_back(h);
    else
        us().topLevels.insert(us().topLevels.begin(), h);
    if (cls->wc.style & CS_OWNDC) {
        auto dc = std::make_unique<DC>();
        dc->kind = DcKind::Window;
        dc->hwnd = h;
        dc->own = true;
        pw->ownDc = addDc(std::move(dc));
    }
    // Lives on the stack, so a handler may use the pointer only during the two creation messages.
    // The style passed on still contains WS_VISIBLE if the caller asked for it.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = clsName;
    cs.dwExStyle = exStyle;
    // Zero from WM_NCCREATE refuses the window, and WM_CREATE is then not sent at all. From
    // WM_CREATE, -1 is the refusal. Either way the window goes through the normal destruction.
    if (!sendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        sendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        destroyTree(h);
        return HWND{};
    }
    if (!win(h)) return HWND{};
    RECT c = clientScreenRect(*win(h));
    sendMessage(h, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    if (!win(h)) return HWND{};
    if (win(h)->parent) sendMessage(win(h)->parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h.value, static_cast<WORD>(win(h)->id)));
    if (win(h) && (style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
    return win(h) ? h : HWND{};
}

HWND CreateWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                  HINSTANCE inst, LPVOID param) {
    return CreateWindowEx(0, cls, title, style, x, y, width, height, parent, menu, inst, param);
}

BOOL DestroyWindow(HWND h) {
    Window* w = win(h);
    if (!w || h == us().desktop) return FALSE;
    // Owned windows go first.
    std::vector<HWND> owned;
    // Collected before anything is destroyed, because each destruction changes the top-level list.
    // The recursion takes care of windows owned by the owned ones.
    for (HWND t : us().topLevels)
        if (win(t) && win(t)->owner == h) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
    if (!win(h)) return TRUE;
    // The parent is told while the child still exists, so it can still query the handle it
    // receives.
    if (win(h)->parent)
        sendMessage(win(h)->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(h.value, static_cast<WORD>(win(h)->id)));
    destroyTree(h);
    return TRUE;
}

BOOL IsWindow(HWND h) {
    return win(h) ? TRUE : FALSE;
}

// Returns whether the window was visible before, judged by its own style bit and not by those of
// its parents.
BOOL ShowWindow(HWND h, int cmd) {
    Window* w = win(h);
    if (!w) return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        if (!was) return FALSE;
        sendMessage(h, WM_SHOWWINDOW, FALSE, 0);
        w = win(h);
        if (!w) return TRUE;
        // Read after WM_SHOWWINDOW, as the handler may have moved the window, and before the
        // visible bit is cleared, as the old state decides whether anything has to be repainted.
        RECT r = windowScreenRect(*w);
        bool shown = isVisibleTree(*w);
        w->style &= ~WS_VISIBLE;
        if (shown) invalidateScreenRect(r);
        if (us().focus && isDescendant(h, us().focus)) us().focus = HWND{};
        if (!w->parent) activateNext(h, true);
        return TRUE;
    }
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        if (!(w->style & WS_MINIMIZE)) {
            RECT r = windowScreenRect(*w);
            bool shown = isVisibleTree(*w);
            // Minimising sets the visible bit too, so a hidden window then appears as an icon.
            w->style |= WS_MINIMIZE | WS_VISIBLE;
            if (shown) invalidateScreenRect(r);
            // The icon has a place only once the style above is set, so its rectangle is looked up
            // afterwards.
            for (const auto& [ih, ir] : iconRects())
                if (ih == h) invalidateScreenRect(ir);
            sendMessage(h, WM_SIZE, 1 /* SIZE_MINIMIZED */, 0);
            if (!win(h)->parent) activateNext(h, true);
        }
        return was ? TRUE : FALSE;
    }
    // SW_SHOW leaves a minimised window as an icon. Only SW_RESTORE and SW_SHOWNORMAL open it
    // again.
    bool unminimize = (w->style & WS_MINIMIZE) && (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL);
    if (!was || unminimize) {
        if (!was) sendMessage(h, WM_SHOWWINDOW, TRUE, 0);
        w = win(h);
        if (!w) return FALSE;
        // The icon's rectangle must be fetched before the minimised bit is cleared below, since
        // iconRects no longer lists the window after that.
        if (unminimize)
            for (const auto& [ih, ir] : iconRects())
                if (ih == h) invalidateScreenRect(ir);
        w->style |= WS_VISIBLE;
        if (unminimize) w->style &= ~WS_MINIMIZE;
        w->frameDirty = true;
        invalidateWindow(*w, nullptr, true, true);
        // A window restored from its icon is told its size again.
        if (unminimize) {
            RECT c{};
            GetClientRect(h, &c);
            sendMessage(h, WM_SIZE, 0 /* SIZE_RESTORED */, MAKELPARAM(c.right, c.bottom));
            w = win(h);
            if (!w) return FALSE;
        }
    }
    // Only an enabled top-level window becomes active, and not for the two commands that ask to
    // show without activating.
    if (!w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) activate(h, WA_ACTIVE);
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND h) {
    Window* w = win(h);
    return w && isVisibleTree(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND h) {
    Window* w = win(h);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = win(h);
    if (!w || h == us().desktop) return FALSE;
    RECT old = windowScreenRect(*w);
    bool shown = isVisibleTree(*w);
    RECT r = w->rect;
    // A move keeps the size: 10, 10, 110, 60 moved to 30, 20 becomes 30, 20, 130, 70. A new width
    // of 50 is then measured from the new left edge and puts the right edge at 80. For a child
    // these are coordinates in the parent's client area.
    if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
    bool moved = r.left != w->rect.left || r.top != w->rect.top;
    bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        auto& list = w->parent ? win(w->parent)->children : us().topLevels;
        // Taken out first, so that the search for the window to go behind runs on the list without
        // h.
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
        if (after == HWND_BOTTOM) {
            list.push_back(h);
        } else if (!after || after == HWND_NOTOPMOST) {
            list.insert(list.begin(), h);
        } else {
            auto it = std::find(list.begin(), list.end(), after);
            // Goes directly behind the given window, or to the very back if that one is not in the
            // same list.
            list.insert(it == list.end() ? list.end() : it + 1, h);
        }
    }
    if ((moved || sized || !(flags & SWP_NOZORDER)) && shown) {
        // Kept in its place in the order, it uncovers only what it left.
        invalidateScreenArea((flags & SWP_NOZORDER) ? rectsDiff(Rects{old}, Rects{windowScreenRect(*w)}) : Rects{old});
        w->frameDirty = true;
        invalidateWindow(*w, nullptr, true, true);
    }
    RECT c = clientScreenRect(*w);
    RECT pc = w->parent ? clientScreenRect(*win(w->parent)) : RECT{};
    // WM_MOVE carries the position of the client area and not of the frame, relative to the
    // parent's client area or to the screen.
    if (moved) sendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.left - pc.left), static_cast<WORD>(c.top - pc.top)));
    if (sized && win(h))
        sendMessage(h, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    if (!win(h)) return TRUE;
    // SWP_NOACTIVATE matters only here, as moving, sizing and reordering do not activate by
    // themselves.
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(h, HWND{}, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND h) {
    Window* w = win(h);
    if (!w) return FALSE;
    // A child cannot become active, so it only moves to the front of its siblings, which is what
    // the null handle asks for. A top-level window is raised as part of its activation.
    if (w->parent) return SetWindowPos(h, HWND{}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    activate(h, WA_ACTIVE);
    return TRUE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = win(h);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // WM_ENABLE is sent only when the state changes. The return value is the disabled state from
    // before the call.
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        sendMessage(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        // Focus and capture may sit on a window further down, so the whole subtree is checked
        // before input is taken from it.
        if (us().focus && isDescendant(h, us().focus)) us().focus = HWND{};
        if (us().capture && isDescendant(h, us().capture)) us().capture = HWND{};
        sendMessage(h, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = win(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND h, RECT* r) {
    Window* w = win(h);
    if (!w || !r) return FALSE;
    RECT c = clientScreenRect(*w);
    *r = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* r) {
    Window* w = win(h);
    if (!w || !r) return FALSE;
    *r = windowScreenRect(*w);
    return TRUE;
}

void ClientToScreen(HWND h, POINT* p) {
    Window* w = win(h);
    if (!w || !p) return;
    RECT c = clientScreenRect(*w);
    p->x += c.left;
    p->y += c.top;
}

void ScreenToClient(HWND h, POINT* p) {
    Window* w = win(h);
    if (!w || !p) return;
    RECT c = clientScreenRect(*w);
    p->x -= c.left;
    p->y -= c.top;
}

HWND WindowFromPoint(POINT p) {
    return windowAt(p);
}

HWND GetParent(HWND h) {
    Window* w = win(h);
    if (!w) return HWND{};
    // A top-level window has no parent, so its owner is returned, or a null handle if it has none
    // either.
    return w->parent ? w->parent : w->owner;
}

HWND GetDesktopWindow() {
    return desktop();
}

HWND GetDlgItem(HWND parent, int id) {
    Window* w = win(parent);
    if (!w) return HWND{};
    // Searches direct children only. If several share a number, the front-most one is returned.
    for (HWND c : w->children)
        if (win(c) && static_cast<int>(win(c)->id) == id) return c;
    return HWND{};
}

int GetDlgCtrlID(HWND h) {
    Window* w = win(h);
    return w ? static_cast<int>(w->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    // A copy, since the callback may destroy or reorder windows. Those that have gone by their
    // turn are skipped.
    std::vector<HWND> all = topLevels();
    for (HWND h : all)
        if (win(h) && !proc(h, data)) return FALSE;
    return TRUE;
}

// Visits each child before that child's own children. FALSE from the callback at any depth ends
// the walk on all levels above it too.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
    Window* w = win(parent);
    if (!w || !proc) return FALSE;
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        if (!win(h)) continue;
        if (!proc(h, data)) return FALSE;
        if (!EnumChildWindows(h, proc, data)) return FALSE;
    }
    return TRUE;
}

HWND GetLastActivePopup(HWND h) {
    Window* w = win(h);
    if (!w) return HWND{};
    Window* p = win(w->lastActivePopup);
    // The remembered pop-up may have been destroyed, hidden or disabled since. Checking the owner
    // also rejects a handle that now belongs to some other window. In these cases h itself is the
    // answer.
    if (p && p->owner == h && isVisibleTree(*p) && !(p->style & WS_DISABLED)) return w->lastActivePopup;
    return h;
}

HWND SetActiveWindow(HWND h) {
    HWND old = us().active;
    Window* w = win(h);
    if (w && !w->parent && isVisibleTree(*w)) activate(h, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return us().active;
}

// A null handle takes the focus away from all windows. The return value is the focus from before
// the call, even when nothing changes.
HWND SetFocus(HWND h) {
    UserState& s = us();
    HWND old = s.focus;
    if (h == old) return old;
    Window* w = win(h);
    if (h && (!w || (w->style & WS_DISABLED))) return old;
    // The focus must lie within the active window, so its top-level window is activated first.
    if (h && topLevelOf(h) != s.active) activate(h, WA_ACTIVE);
    // A handler run by the activation may already have set the focus to h, and the messages must
    // not be sent a second time.
    if (s.focus == h) return old;
    // Read again, since the activation may have moved the focus, and WM_KILLFOCUS must go to the
    // window that has it now.
    HWND prev = s.focus;
    s.focus = h;
    if (prev && win(prev)) sendMessage(prev, WM_KILLFOCUS, h.value, 0);
    // The WM_KILLFOCUS handler may have destroyed h or moved the focus on, in which case h must
    // not be told that it has it.
    if (h && win(h) && s.focus == h) sendMessage(h, WM_SETFOCUS, prev.value, 0);
    return old;
}

HWND GetFocus() {
    return us().focus;
}

HWND SetCapture(HWND h) {
    HWND old = us().capture;
    // A handle without a window releases the capture.
    us().capture = win(h) ? h : HWND{};
    return old;
}
void ReleaseCapture() {
    us().capture = HWND{};
}
HWND GetCapture() {
    return us().capture;
}

BOOL SetWindowText(HWND h, LPCSTR text) {
    // Goes through a message so that the window's own procedure decides how text is stored. A null
    // text is sent as an empty string.
    return win(h) ? static_cast<BOOL>(sendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

int GetWindowText(HWND h, LPSTR buffer, int size) {
    return win(h) ? static_cast<int>(sendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)))
                  : copyOut("", buffer, size);
}

int GetWindowTextLength(HWND h) {
    return win(h) ? static_cast<int>(sendMessage(h, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// A null class or title matches any window. Class names are compared without regard to case,
// titles exactly, and the front-most match is returned.
HWND FindWindow(LPCSTR cls, LPCSTR title) {
    for (HWND h : topLevels()) {
        Window* w = win(h);
        if (!w) continue;
        if (cls && (!w->cls || w->cls->name != upper(className(cls)))) continue;
        if (title && w->text != title) continue;
        return h;
    }
    return HWND{};
}

int GetClassName(HWND h, LPSTR buffer, int size) {
    Window* w = win(h);
    return w && w->cls ? copyOut(w->cls->name, buffer, size) : 0;
}

namespace {
bool extraRange(const Window& w, int index, int bytes) {
    // The sign is tested first, because a negative index would become a huge number in the
    // conversion. With 8 extra bytes, a 4-byte value fits at index 4 but not at 5.
    return index >= 0 && static_cast<size_t>(index) + static_cast<size_t>(bytes) <= w.extra.size();
}
}  // namespace

LONG GetWindowLong(HWND h, int index) {
    Window* w = win(h);
    if (!w) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    if (!extraRange(*w, index, 4)) return 0;
    LONG v;
    // Copied byte by byte, since the index need not be a multiple of the value's size.
    std::memcpy(&v, w->extra.data() + index, 4);
    return v;
}

LONG SetWindowLong(HWND h, int index, LONG value) {
    Window* w = win(h);
    if (!w) return 0;
    LONG old = GetWindowLong(h, index);
    if (index == GWL_STYLE) {
        // The visible bit keeps its present state. It is changed through ShowWindow, which also
        // does the repainting and the activation.
        DWORD keep = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
    } else if (extraRange(*w, index, 4)) {
        std::memcpy(w->extra.data() + index, &value, 4);
    }
    return old;
}

WORD GetWindowWord(HWND h, int index) {
    Window* w = win(h);
    if (!w) return 0;
    switch (index) {
        case GWW_HINSTANCE: return w->instance.value;
        // As in GetParent, a top-level window reports its owner.
        case GWW_HWNDPARENT: return (w->parent ? w->parent : w->owner).value;
        case GWW_ID: return static_cast<WORD>(w->id);
        default: break;
    }
    if (!extraRange(*w, index, 2)) return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND h, int index, WORD value) {
    Window* w = win(h);
    if (!w) return 0;
    WORD old = GetWindowWord(h, index);
    if (index == GWW_ID) {
        w->id = value;
    } else if (index == GWW_HINSTANCE) {
        w->instance = HINSTANCE{value};
    } else if (extraRange(*w, index, 2)) {
        std::memcpy(w->extra.data() + index, &value, 2);
    }
    return old;
}

WNDPROC GetWindowProc(HWND h) {
    Window* w = win(h);
    return w ? w->proc : nullptr;
}

// Returns the previous procedure, which a program needs in order to pass on the messages it does
// not handle itself. A null procedure is refused, and the old one stays in place.
WNDPROC SetWindowProc(HWND h, WNDPROC proc) {
    Window* w = win(h);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

WORD GetClassWord(HWND h, int index) {
    Window* w = win(h);
    if (!w || !w->cls) return 0;
    switch (index) {
        case GCW_HCURSOR: return w->cls->wc.hCursor.value;
        case GCW_HICON: return w->cls->wc.hIcon.value;
        case GCW_HBRBACKGROUND: return w->cls->wc.hbrBackground.value;
        case GCW_STYLE: return static_cast<WORD>(w->cls->wc.style);
        default: return 0;
    }
}

// The class is shared, so a change made through one window applies to every window of that class.
WORD SetClassWord(HWND h, int index, WORD value) {
    Window* w = win(h);
    if (!w || !w->cls) return 0;
    WORD old = GetClassWord(h, index);
    switch (index) {
        case GCW_HCURSOR: w->cls->wc.hCursor = HCURSOR{value}; break;
        case GCW_HICON: w->cls->wc.hIcon = HICON{value}; break;
        case GCW_HBRBACKGROUND: w->cls->wc.hbrBackground = HBRUSH{value}; break;
        case GCW_STYLE: w->cls->wc.style = value; break;
        default: break;
    }
    return old;
}

LONG GetClassLong(HWND h, int index) {
    // Class values are kept as words here, so the result is a word widened to a LONG, and an index
    // that GetClassWord does not know gives 0.
    return GetClassWord(h, index);
}

void hostWindowFocus(bool gained) {
    hostFocus(gained);
}

}  // namespace win16
