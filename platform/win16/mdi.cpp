// The multiple-document interface: the "MDICLIENT" window inside a frame
// window keeps the document windows (MDI children), one of them active; it
// creates, activates, arranges, maximises and destroys them on request and
// lists them in the frame's Window menu. DefFrameProc and DefMDIChildProc
// give the frame and the children their standard behaviour, and
// TranslateMDISysAccel the keys Ctrl+F4 and Ctrl+F6.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

// The record of an "MDICLIENT" window, made in WM_CREATE, holds its children, the active one and
// the maximised state, and clientProc turns the WM_MDI messages into calls that change it. Child
// order is what links the parts: neighbour walks it, refreshWindowMenu numbers the menu entries by
// it and DefFrameProc turns a chosen entry back into a child through it. Window procedures run
// during many of these calls and may destroy windows, so forget prunes dead handles and several
// paths look the client up again before going on.
struct MdiClient {
    std::vector<HWND> children;  // in the order they were made
    HWND active;
    // A single flag serves the whole client; restore applies it to whichever child is active.
    bool maximized = false;
    RECT restoreRect;  // the maximised child's rectangle before
    HMENU windowMenu;
    // Child i in the list answers to command firstId + i, so with firstId 100 the third child is
    // 102.
    UINT firstId = 0;
    int listed = 0;  // items of ours at the end of the Window menu, the separator included
};

// The cast relies on the class name test, as the control pointer does not tell its own type. The
// result is also null before WM_CREATE has made the record.
MdiClient* clientOf(HWND h) {
    Window* w = win(h);
    return w && w->cls && w->cls->name == "MDICLIENT" ? static_cast<MdiClient*>(w->control.get()) : nullptr;
}

// The client a child lives in.
HWND clientOfChild(HWND child) {
    Window* w = win(child);
    // Only the direct parent is tested, so a control inside a document window does not count as an
    // MDI child.
    return w && clientOf(w->parent) ? w->parent : HWND{};
}

// Survivors keep their order but move down: when the second of three children is gone, the third
// takes its index and with it its menu number.
void forget(MdiClient& c) {
    c.children.erase(std::remove_if(c.children.begin(), c.children.end(), [](HWND x) { return !win(x); }),
                     c.children.end());
    if (!win(c.active)) c.active = HWND{};
}

// Takes our items off the end of the Window menu.
void clearWindowMenu(MdiClient& c) {
    // Our entries are found only by being last, so this relies on nobody appending to the menu
    // behind them.
    for (; c.listed > 0 && c.windowMenu; --c.listed) {
        int n = GetMenuItemCount(c.windowMenu);
        // A destroyed menu reports -1 items and an emptied one 0; neither has anything left to
        // take off.
        if (n <= 0) break;
        DeleteMenu(c.windowMenu, static_cast<UINT>(n - 1), MF_BYPOSITION);
    }
    // Cleared after an early break too, or the left-over count would later delete foreign items
    // from another menu.
    c.listed = 0;
}

// Rebuilds the whole block instead of patching it, so that numbers, titles and check mark agree
// with the child list. Without children not even the separator remains.
void refreshWindowMenu(MdiClient& c) {
    if (!c.windowMenu) return;
    forget(c);
    clearWindowMenu(c);
    if (c.children.empty()) return;
    AppendMenu(c.windowMenu, MF_SEPARATOR, 0, nullptr);
    ++c.listed;
    // Stopping at nine keeps each mnemonic a single digit; a tenth child exists but gets no entry.
    for (size_t i = 0; i < c.children.size() && i < 9; ++i) {
        // win() needs no test here: forget has just dropped dead handles, and the menu calls since
        // then send no messages.
        std::string label = "&" + std::to_string(i + 1) + " " + win(c.children[i])->text;
        UINT flags = MF_STRING | (c.children[i] == c.active ? MF_CHECKED : MF_UNCHECKED);
        AppendMenu(c.windowMenu, flags, c.firstId + static_cast<UINT>(i), label.c_str());
        ++c.listed;
    }
}

// A null child means that none is to be active. The new handle is stored before any message goes
// out, so a nested request for the same child, for instance from its WM_SETFOCUS, ends at the
// equality test instead of recursing.
void activateChild(HWND client, HWND child) {
    MdiClient* c = clientOf(client);
    if (!c || (child && clientOfChild(child) != client)) return;
    forget(*c);
    HWND old = c->active;
    if (old == child) return;
    c->active = child;
    if (old) {
        sendMessage(old, WM_NCACTIVATE, FALSE, 0);
        // Both children get the same lParam, the activated handle in the low word and the
        // deactivated one in the high word; wParam tells them which side they are on.
        sendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child.value, old.value));
    }
    // The old child's handlers have run by now and may have destroyed the new one.
    if (child && win(child)) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        sendMessage(child, WM_NCACTIVATE, TRUE, 0);
        sendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child.value, old.value));
        // Focus already inside the child stays there, so a click into one of its controls does not
        // lose the focus to the document window.
        if (win(child) && GetFocus() != child && !isDescendant(child, GetFocus())) SetFocus(child);
    }
    if ((c = clientOf(client))) refreshWindowMenu(*c);
}

// The next (or previous) child in the order they were made, after `from`.
HWND neighbour(MdiClient& c, HWND from, bool previous) {
    forget(c);
    // Hidden children are passed over, but `from` is kept even when hidden, because its place in
    // the order is the starting point.
    std::vector<HWND> usable;
    for (HWND x : c.children)
        if (IsWindowVisible(x) || x == from) usable.push_back(x);
    if (usable.size() < 2) return HWND{};
    auto it = std::find(usable.begin(), usable.end(), from);
    // A `from` that is not in the list, such as a null active handle, counts as index 0.
    size_t i = it == usable.end() ? 0 : static_cast<size_t>(it - usable.begin());
    size_t n = usable.size();
    // Adding n before subtracting keeps the index from going negative: of three children, the one
    // before 0 is (0 + 3 - 1) % 3 = 2.
    return usable[previous ? (i + n - 1) % n : (i + 1) % n];
}

RECT clientArea(HWND client) {
    RECT r;
    GetClientRect(client, &r);
    return r;
}

// An offset of one caption and one frame leaves the title of the window behind in view.
int cascadeStep() {
    return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
}

// Hidden and iconic children keep their places when the others are tiled or cascaded.
std::vector<HWND> arrangeable(MdiClient& c) {
    forget(c);
    std::vector<HWND> out;
    for (HWND x : c.children)
        if (IsWindowVisible(x) && !IsIconic(x)) out.push_back(x);
    return out;
}

void restore(MdiClient& c) {
    if (!c.maximized || !win(c.active)) {
        c.maximized = false;
        return;
    }
    c.maximized = false;
    const RECT& r = c.restoreRect;
    MoveWindow(c.active, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// There is only one restoreRect, so another maximised child gets its rectangle back before this
// one's is saved.
void maximize(HWND client, MdiClient& c, HWND child) {
    Window* w = win(child);
    if (!w || clientOfChild(child) != client) return;
    if (c.maximized && c.active != child) restore(c);
    activateChild(client, child);
    // A repeated request for the same child stops here, before its maximised rectangle could be
    // saved as the one to return to.
    if (c.maximized) return;
    c.restoreRect = w->rect;
    c.maximized = true;
    // The child's frame lies just outside the client, its client area fills it.
    RECT in = frameInsets(*w);
    RECT area = clientArea(client);
    // With insets of 4 at the sides and bottom and 22 at the top, a 600 by 400 client puts the
    // child at (-4, -22) with a size of 608 by 426.
    MoveWindow(child, -in.left, -in.top, area.right + in.left + in.right, area.bottom + in.top + in.bottom, TRUE);
}

// Windows are raised one after another, each a step further right and down; the active child is
// left for the end so that it lies on top.
void cascade(HWND client, MdiClient& c) {
    restore(c);
    std::vector<HWND> list = arrangeable(c);
    RECT area = clientArea(client);
    int step = cascadeStep();
    // Two thirds of the client, but at least 100 by 60: a client of 600 by 300 gives windows of
    // 400 by 200.
    int w = std::max(area.right * 2 / 3, 100), h = std::max(area.bottom * 2 / 3, 60);
    int k = 0;
    for (HWND x : list) {
        if (x == c.active) continue;
        MoveWindow(x, k * step, k * step, w, h, TRUE);
        SetWindowPos(x, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ++k;
    }
    if (c.active && IsWindowVisible(c.active) && !IsIconic(c.active)) {
        MoveWindow(c.active, k * step, k * step, w, h, TRUE);
        SetWindowPos(c.active, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Spreads the windows over a nearly square grid. Five windows give lines = 3 and across = 2, so
// the lines hold 2, 2 and 1, and the single window in the last line gets its full length.
void tile(HWND client, MdiClient& c, bool horizontal) {
    restore(c);
    std::vector<HWND> list = arrangeable(c);
    if (list.empty()) return;
    RECT area = clientArea(client);
    int n = static_cast<int>(list.size());
    int lines = 1;
    while (lines * lines < n) ++lines;
    int across = (n + lines - 1) / lines;  // windows per line
    // Vertical tiling makes columns side by side; horizontal, rows one above another.
    for (int i = 0; i < n; ++i) {
        int line = i / across, pos = i % across;
        int inLine = std::min(across, n - line * across);
        int numLines = (n + across - 1) / across;
        RECT r;
        // Two windows make two lines of one each: two full-width rows when horizontal, otherwise
        // two full-height columns. Pixels left over by the integer divisions stay uncovered at the
        // right and bottom.
        if (horizontal) {
            int h = area.bottom / numLines, w = area.right / inLine;
            r = RECT{pos * w, line * h, (pos + 1) * w, (line + 1) * h};
        } else {
            int w = area.right / numLines, h = area.bottom / inLine;
            r = RECT{line * w, pos * h, (line + 1) * w, (pos + 1) * h};
        }
        MoveWindow(list[static_cast<size_t>(i)], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

HWND createChild(HWND client, const MDICREATESTRUCT* mc) {
    MdiClient* c = clientOf(client);
    Window* cw = win(client);
    if (!c || !cw || !mc || !mc->szClass) return HWND{};
    forget(*c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX |
                  WS_MAXIMIZEBOX;
    // With MDIS_ALLCHILDSTYLES the caller's style is taken whole; otherwise it can only add the
    // initial state and scroll bars to the standard document frame.
    if (cw->style & MDIS_ALLCHILDSTYLES) style = WS_CHILD | mc->style;
    else style |= mc->style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL);
    RECT area = clientArea(client);
    int k = static_cast<int>(c->children.size());
    int x = mc->x, y = mc->y, w = mc->cx, h = mc->cy;
    // Default places repeat after eight steps, so with ten children present the next one sits 10 %
    // 8 = 2 steps in. A default x overrides the given y as well, just as a default width overrides
    // the height.
    if (x == CW_USEDEFAULT) x = y = (k % 8) * cascadeStep();
    if (w == CW_USEDEFAULT) w = std::max(area.right * 3 / 4, 100), h = std::max(area.bottom * 3 / 4, 60);
    UINT id = c->firstId + static_cast<UINT>(k);
    // WS_MAXIMIZE and WS_VISIBLE are held back until the child is listed, and maximize then finds
    // a normal rectangle to save.
    HWND child = CreateWindowEx(WS_EX_MDICHILD, mc->szClass, mc->szTitle, style & ~WS_MAXIMIZE & ~WS_VISIBLE, x, y, w,
                                h, client, HMENU{static_cast<WORD>(id)}, mc->hOwner,
                                const_cast<MDICREATESTRUCT*>(mc));
    // The child's creation handlers may have destroyed the client, so the old pointer is not used
    // again.
    if (!child || !(c = clientOf(client))) return child;
    c->children.push_back(child);
    ShowWindow(child, SW_SHOW);
    activateChild(client, child);
    if ((style & WS_MAXIMIZE) && (c = clientOf(client))) maximize(client, *c, child);
    return child;
}

void destroyChild(HWND client, HWND child) {
    MdiClient* c = clientOf(client);
    if (!c || clientOfChild(child) != client) return;
    // The successor is chosen before the window goes, while the child's place in the order is
    // still known.
    HWND next = c->active == child ? neighbour(*c, child, true) : c->active;
    if (c->active == child) {
        if (c->maximized) c->maximized = false;
        c->active = HWND{};
    }
    DestroyWindow(child);
    if (!(c = clientOf(client))) return;
    forget(*c);
    if (next && win(next)) activateChild(client, next);
    else refreshWindowMenu(*c);
}

LRESULT clientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        MdiClient& c = makeControl<MdiClient>(*w);
        w->style |= WS_CLIPCHILDREN;
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && cs->lpCreateParams) {
            const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            c.windowMenu = ccs->hWindowMenu;
            c.firstId = ccs->idFirstChild;
        }
        return 0;
    }
    MdiClient* c = clientOf(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    // Only some messages carry a child handle in wParam; WM_MDITILE has flags there and
    // WM_MDISETMENU a redraw request.
    HWND child{static_cast<WORD>(wp)};
    switch (msg) {
        case WM_MDICREATE: return createChild(h, reinterpret_cast<const MDICREATESTRUCT*>(lp)).value;
        case WM_MDIDESTROY: destroyChild(h, child); return 0;
        case WM_MDIACTIVATE: activateChild(h, child); return 0;
        case WM_MDIGETACTIVE: forget(*c); return MAKELONG(c->active.value, c->maximized ? 1 : 0);
        case WM_MDINEXT: {
            HWND from = child ? child : c->active;
            if (HWND next = neighbour(*c, from, lp != 0)) {
                // The maximised state passes on to the successor, after the old child has got its
                // own rectangle back.
                if (c->maximized) {
                    restore(*c);
                    maximize(h, *c, next);
                } else {
                    activateChild(h, next);
                }
            }
            return 0;
        }
        case WM_MDIMAXIMIZE: maximize(h, *c, child); return 0;
        case WM_MDIRESTORE:
            // An icon is opened first of all; otherwise only the active child can be maximised, so
            // for others there is nothing to undo.
            if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
            else if (child == c->active) restore(*c);
            return 0;
        case WM_MDITILE: tile(h, *c, (wp & MDITILE_HORIZONTAL) != 0); return TRUE;
        case WM_MDICASCADE: cascade(h, *c); return TRUE;
        case WM_MDIICONARRANGE: return 0;
        case WM_MDISETMENU: {
            HWND frame = w->parent;
            HMENU old = GetMenu(frame);
            // The low word is the new menu bar and the high word the new Window menu; a zero
            // leaves that one unchanged.
            HMENU bar{LOWORD(static_cast<uintptr_t>(lp))}, list{HIWORD(static_cast<uintptr_t>(lp))};
            if (list && list != c->windowMenu) {
                clearWindowMenu(*c);  // nothing of ours stays in the old menu
                c->windowMenu = list;
            }
            if (bar) SetMenu(frame, bar);
            refreshWindowMenu(*c);
            if (wp) DrawMenuBar(frame);
            return old.value;
        }
        case WM_SETFOCUS:
            forget(*c);
            // The client passes the focus on, so keys go to the active document.
            if (c->active) SetFocus(c->active);
            return 0;
        case WM_SIZE:
            if (c->maximized && win(c->active)) {
                c->maximized = false;
                maximize(h, *c, c->active);
            }
            return 0;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void registerMdiClientClass() {
    WNDCLASS wc;
    wc.lpfnWndProc = clientProc;
    // clientOf recognises clients by this exact name, so the two strings must change together.
    wc.lpszClassName = "MDICLIENT";
    wc.hbrBackground = HBRUSH{COLOR_APPWORKSPACE + 1};
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace detail

using namespace detail;

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    MdiClient* c = clientOf(client);
    if (!c) return DefWindowProc(frame, msg, wp, lp);
    switch (msg) {
        case WM_COMMAND: {
            forget(*c);
            UINT id = static_cast<UINT>(wp);
            // With firstId 100 and four children, commands 100 to 103 each pick a child; an iconic
            // one is opened before it is activated.
            if (id >= c->firstId && id < c->firstId + c->children.size()) {
                HWND child = c->children[id - c->firstId];
                if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
                sendMessage(client, WM_MDIACTIVATE, child.value, 0);
                return 0;
            }
            // The active child's system commands reach it from the frame's menu.
            if (id >= 0xF000 && c->active) return sendMessage(c->active, WM_SYSCOMMAND, wp, lp);
            return 0;
        }
        case WM_SETFOCUS:
            SetFocus(client);
            return 0;
        case WM_SIZE:
            // The client gets the frame's whole client area. A frame that needs room for a toolbar
            // must place the client itself and keep WM_SIZE from coming here.
            MoveWindow(client, 0, 0, LOWORD(static_cast<uintptr_t>(lp)), HIWORD(static_cast<uintptr_t>(lp)), TRUE);
            return 0;
        case WM_NCACTIVATE:
            forget(*c);
            // The active child's caption follows the frame, so both look active or inactive
            // together.
            if (c->active) sendMessage(c->active, WM_NCACTIVATE, wp, 0);
            return DefWindowProc(frame, msg, wp, lp);
        default: return DefWindowProc(frame, msg, wp, lp);
    }
}

LRESULT DefMDIChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    HWND client = clientOfChild(h);
    MdiClient* c = clientOf(client);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        // Closing goes through the client, which picks the next child to activate.
        case WM_CLOSE: sendMessage(client, WM_MDIDESTROY, h.value, 0); return 0;
        case WM_SETFOCUS:
        case WM_CHILDACTIVATE:
            if (c->active != h) activateChild(client, h);
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_MOUSEACTIVATE:
            if (c->active != h) activateChild(client, h);
            // The answer 1 is MA_ACTIVATE, with which the click is still delivered after the
            // activation.
            return msg == WM_MOUSEACTIVATE ? 1 : DefWindowProc(h, msg, wp, lp);
        case WM_SETTEXT: {
            // The default handling comes first, so that the menu is rebuilt from the new title.
            LRESULT r = DefWindowProc(h, msg, wp, lp);
            if ((c = clientOf(client))) refreshWindowMenu(*c);
            return r;
        }
        case WM_SYSCOMMAND:
            // The low four bits of wParam do not belong to the command code and must be masked off
            // before comparing.
            switch (wp & 0xFFF0) {
                case SC_NEXTWINDOW: sendMessage(client, WM_MDINEXT, h.value, 0); return 0;
                case SC_PREVWINDOW: sendMessage(client, WM_MDINEXT, h.value, 1); return 0;
                case SC_MAXIMIZE: sendMessage(client, WM_MDIMAXIMIZE, h.value, 0); return 0;
                case SC_RESTORE: sendMessage(client, WM_MDIRESTORE, h.value, 0); return 0;
                case SC_MINIMIZE: {
                    HWND next = neighbour(*c, h, false);
                    ShowWindow(h, SW_MINIMIZE);
                    if (next) activateChild(client, next);
                    return 0;
                }
                default: return DefWindowProc(h, msg, wp, lp);
            }
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Belongs in the message loop before translation and dispatch; TRUE means the key has been used
// up.
BOOL TranslateMDISysAccel(HWND client, MSG* m) {
    MdiClient* c = clientOf(client);
    if (!c || !m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
    forget(*c);
    // Keys meant for windows outside the active child and the client are left alone.
    if (!c->active || (m->hwnd != c->active && !isDescendant(c->active, m->hwnd) && m->hwnd != client)) return FALSE;
    UINT command;
    if (m->wParam == VK_F4) command = SC_CLOSE;
    else if (m->wParam == VK_F6) command = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    else return FALSE;
    sendMessage(c->active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}

}  // namespace win16
