// The message queue: posted messages, input made from the host's events,
// WM_PAINT for windows with an update area and WM_TIMER for due timers, in
// that order, and the waits of an idle loop on the layer's clock.
#include <cstdio>

#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// Windows 3.1's timers run on the 55 ms system tick: none fires more often.
constexpr UINT kMinTimerMs = 55;
// A PeekMessage that finds nothing rests this long (or until something is due).
constexpr uint64_t kPeekRestUs = 1000;

// interval is in milliseconds, but due is an absolute time in microseconds on the backend's clock,
// so code that goes from one to the other multiplies by 1000.
struct Timer {
    HWND hwnd;
    UINT id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

// Everything the queue remembers is kept here, so resetQueue can start afresh by assigning a new
// value. Posted messages and host input have separate queues because takeMessage searches all of
// posted before it looks at input.
struct QueueState {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT nextTimerId = 1;
    // The message last handed out by GetMessage, PeekMessage (even without removal) or modalLoop;
    // GetMessageTime and GetMessagePos answer from it.
    MSG last;
    int mouseX = 0, mouseY = 0, buttons = 0;
    uint64_t lastClickUs = 0;
    // A lastClickButton of 0 equals none of the button bits 1, 2 and 4, so the next press of one
    // of them counts as a first click.
    int lastClickButton = 0, lastClickX = -100, lastClickY = -100;
    HWND lastClickWindow;
    int sendDepth = 0;
};
QueueState& qs() {
    static QueueState s;
    return s;
}

DWORD nowMs() {
    return static_cast<DWORD>(backend().nowUs() / 1000);
}

// A window filter also lets through messages for the window's descendants, but not messages
// without a window. A range of 0 to 0 means no limit on the message number.
bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && !(m.hwnd && isDescendant(filter, m.hwnd))) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}
bool inRange(UINT msg, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}

// The button flags come from the tracked state, not from the event, so mouseEvent must update
// q.buttons first. A left press then carries MK_LBUTTON and its release does not.
WPARAM mouseKeys(uint16_t mods) {
    QueueState& q = qs();
    WPARAM k = 0;
    if (q.buttons & 1) k |= MK_LBUTTON;
    if (q.buttons & 2) k |= MK_RBUTTON;
    if (q.buttons & 4) k |= MK_MBUTTON;
    if (mods & host::ModShift) k |= MK_SHIFT;
    if (mods & host::ModCtrl) k |= MK_CONTROL;
    return k;
}

// Going through int16_t keeps the sign of negative coordinates, which occur when a captured mouse
// is left of or above the client area: x = -3 becomes the low word 0xFFFD.
LPARAM packPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y)));
}

// Time and screen position are stamped here, when the message is queued, and not when the program
// takes it.
void queueInput(MSG m) {
    QueueState& q = qs();
    m.time = nowMs();
    m.pt = POINT{q.mouseX, q.mouseY};
    // Mouse moves coalesce, as they did in the system queue.
    if (m.message == WM_MOUSEMOVE && !q.input.empty() && q.input.back().message == WM_MOUSEMOVE &&
        q.input.back().hwnd == m.hwnd) {
        // Only a move at the very back is replaced. A click queued between two moves keeps both,
        // so the order the program sees stays true.
        q.input.back() = m;
        return;
    }
    // With 256 messages waiting, new input is dropped and the older input stays.
    if (q.input.size() < 256) q.input.push_back(m);
}

// The window that gets the mouse at a point, and the hit-test code.
HWND mouseTarget(POINT p, int& hit) {
    // A captured mouse is reported as HTCLIENT wherever it is, so the window gets client messages
    // even for points outside it.
    HWND cap = GetCapture();
    if (cap && win(cap)) {
        hit = HTCLIENT;
        return cap;
    }
    HWND h = windowAt(p);
    hit = hitTest(h, p);
    return h;
}

void mouseEvent(const host::Event& e) {
    QueueState& q = qs();
    q.mouseX = std::clamp(e.x, 0, 639);
    q.mouseY = std::clamp(e.y, 0, 479);
    int bit = e.button == host::ButtonLeft ? 1 : e.button == host::ButtonRight ? 2 : e.button == host::ButtonMiddle ? 4 : 0;
    if (e.type == host::EventType::MouseDown) q.buttons |= bit;
    if (e.type == host::EventType::MouseUp) q.buttons &= ~bit;
    // The key states are set before any message below is sent, so a handler that asks for them
    // sees the buttons as this event left them.
    setKeyDown(VK_LBUTTON, q.buttons & 1);
    setKeyDown(VK_RBUTTON, q.buttons & 2);
    setKeyDown(VK_MBUTTON, q.buttons & 4);
    POINT p{q.mouseX, q.mouseY};
    int hit = HTNOWHERE;
    HWND h = mouseTarget(p, hit);
    Window* w = win(h);
    if (h == desktop() && e.type == host::EventType::MouseDown && bit == 1) {
        // A click on a minimised window's icon restores it.
        for (const auto& [ih, ir] : iconRects())
            if (PtInRect(&ir, p) && IsWindowEnabled(ih)) sendMessage(ih, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    if (!w || h == desktop()) return;
    // A window counts as disabled when it or any window up its parent chain has WS_DISABLED.
    bool disabled = false;
    for (Window* x = w; x; x = x->parent ? win(x->parent) : nullptr)
        if (x->style & WS_DISABLED) disabled = true;
    UINT base = 0;
    if (e.type == host::EventType::MouseMove) {
        // WM_SETCURSOR is sent at once, while the move itself is queued. Under capture it is left
        // out, and the cursor stays as the capturing window set it.
        if (!GetCapture()) sendMessage(h, WM_SETCURSOR, h.value, MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
        // The WM_SETCURSOR handler may have destroyed the window, so h is looked up again.
        if (disabled || !win(h)) return;
        MSG m;
        m.hwnd = h;
        if (hit == HTCLIENT) {
            POINT c = p;
            ScreenToClient(h, &c);
            m.message = WM_MOUSEMOVE;
            m.wParam = mouseKeys(e.mods);
            m.lParam = packPoint(c.x, c.y);
        } else {
            // Messages for the frame carry the hit-test code in wParam and screen coordinates in
            // lParam, where client messages carry key flags and client coordinates.
            m.message = WM_NCMOUSEMOVE;
            m.wParam = static_cast<WPARAM>(hit);
            m.lParam = packPoint(p.x, p.y);
        }
        queueInput(m);
        return;
    }
    bool down = e.type == host::EventType::MouseDown;
    // The rest relies on the numbering of the button messages: for each button, up is down + 1 and
    // double click is down + 2, as in 0x201, 0x202 and 0x203 for the left one.
    base = bit == 1 ? WM_LBUTTONDOWN : bit == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    if (disabled) {
        // A click on a window disabled behind a modal box brings the box up.
        if (down) {
            HWND top = topLevelOf(h);
            HWND popup = GetLastActivePopup(top);
            if (popup && popup != top) activate(popup, WA_CLICKACTIVE);
            else MessageBeep(0);
        }
        return;
    }
    if (down) {
        HWND top = topLevelOf(h);
        if (top != activeWindow() && top != desktop()) {
            sendMessage(h, WM_MOUSEACTIVATE, top.value, MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
            activate(top, WA_CLICKACTIVE);
            // Both calls above run the program's own code, which may destroy h; win(h) is
            // dereferenced further down, so it must still exist.
            if (!win(h)) return;
        }
    }
    MSG m;
    m.hwnd = h;
    UINT msg = down ? base : base + 1;
    // Frames take double clicks whatever the class asks; the client area
    // only with CS_DBLCLKS.
    bool wantsDouble = hit != HTCLIENT || (win(h)->cls && (win(h)->cls->wc.style & CS_DBLCLKS));
    // A double click needs the same button and window, at most 500 ms between presses and at most
    // 4 pixels of movement on each axis. Presses at (100, 50) and (103, 48) 300 ms apart qualify;
    // a second press at (105, 50) is a new first click.
    if (down && wantsDouble && q.lastClickButton == bit &&
        q.lastClickWindow == h && backend().nowUs() - q.lastClickUs <= 500000 && std::abs(p.x - q.lastClickX) <= 4 &&
        std::abs(p.y - q.lastClickY) <= 4) {
        msg = base + 2;
        // Forgetting the button makes a third quick press a single click again, not a second
        // double click.
        q.lastClickButton = 0;
    } else if (down) {
        q.lastClickButton = bit;
        q.lastClickUs = backend().nowUs();
        q.lastClickX = p.x;
        q.lastClickY = p.y;
        q.lastClickWindow = h;
    }
    if (hit == HTCLIENT) {
        POINT c = p;
        ScreenToClient(h, &c);
        m.message = msg;
        m.wParam = mouseKeys(e.mods);
        m.lParam = packPoint(c.x, c.y);
        // A button pressed in a child window is told to its parents, each
        // with the point in its own client area, unless a child asks not to.
        if (down) {
            const UINT pressed = base;
            // Each handler may destroy windows, so child is looked up again on every round. The
            // walk ends at the first window that is not a child, has no parent or carries
            // WS_EX_NOPARENTNOTIFY.
            for (HWND child = h; win(child) && (win(child)->style & WS_CHILD) &&
                                 !(win(child)->exStyle & WS_EX_NOPARENTNOTIFY) && win(child)->parent;) {
                const HWND parent = win(child)->parent;
                POINT at = p;
                ScreenToClient(parent, &at);
                // wParam holds the plain button-down message even when the press is queued as a
                // double click.
                sendMessage(parent, WM_PARENTNOTIFY, pressed, packPoint(at.x, at.y));
                child = parent;
            }
            if (!win(h)) return;
        }
    } else {
        // The frame messages have the same layout as the client ones, so a fixed shift converts
        // them: right button up, 0x205 - 0x201 + 0xA1, gives 0xA5, WM_NCRBUTTONUP.
        m.message = msg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = packPoint(p.x, p.y);
    }
    queueInput(m);
}

void hostEvent(const host::Event& e) {
    switch (e.type) {
        case host::EventType::KeyDown:
        case host::EventType::KeyUp: {
            MSG m;
            keyEvent(e.scancode, e.type == host::EventType::KeyDown, e.mods, m);
            HWND target = GetFocus();
            if (!target) {
                target = activeWindow();
                // With no focus, keys are system keys for the active window.
                if (m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
                if (m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
            }
            if (!target || !win(target)) return;
            m.hwnd = target;
            queueInput(m);
            break;
        }
        case host::EventType::MouseMove:
        case host::EventType::MouseDown:
        case host::EventType::MouseUp: mouseEvent(e); break;
        case host::EventType::FocusOut:
        case host::EventType::FocusIn: hostFocus(e.type == host::EventType::FocusIn); break;
        case host::EventType::Quit: {
            // Closing the host window closes the program's active window.
            HWND h = activeWindow();
            if (!h && !topLevels().empty()) h = topLevels().front();
            // The close request is posted, so the program meets it in its own message loop and not
            // in the middle of input handling. With no window left to close, the loop itself is
            // told to quit.
            if (h) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            else PostQuitMessage(0);
            break;
        }
    }
}

// Fills out with the first match and returns true, or returns false without waiting. With remove
// false nothing is used up: queues, quit flag and timer due times stay, and the next call can find
// the same message.
bool takeMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    QueueState& q = qs();
    // Input for windows that are gone is dropped.
    q.input.erase(std::remove_if(q.input.begin(), q.input.end(), [](const MSG& m) { return !win(m.hwnd); }),
                  q.input.end());
    // This has to follow the clean-up above: pumpInput polls the host only while the input queue
    // is empty, so leftovers of a destroyed window would hold back new events.
    pumpInput();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(*it, filter, lo, hi)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    // Quit is a flag and not a queued message, so matching posted messages come out first, even
    // those posted after PostQuitMessage. A call with a window filter does not see it.
    if (q.quit && !filter && inRange(WM_QUIT, lo, hi)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        out->time = nowMs();
        if (remove) q.quit = false;
        return true;
    }
    for (auto it = q.input.begin(); it != q.input.end(); ++it) {
        // pumpInput sends messages while it handles events, and their handlers may have destroyed
        // a window since the clean-up at the top.
        if (!win(it->hwnd)) continue;
        if (!matches(*it, filter, lo, hi)) continue;
        *out = *it;
        if (remove) q.input.erase(it);
        return true;
    }
    if (inRange(WM_PAINT, lo, hi)) {
        // WM_PAINT is made up on the spot and remove has no effect on it. It keeps coming for as
        // long as findPaintWindow reports the window.
        if (HWND h = findPaintWindow(filter)) {
            *out = MSG{};
            out->hwnd = h;
            out->message = WM_PAINT;
            out->time = nowMs();
            return true;
        }
    }
    if (inRange(WM_TIMER, lo, hi)) {
        uint64_t now = backend().nowUs();
        Timer* best = nullptr;
        for (auto& t : q.timers) {
            if (t.due > now) continue;
            if (filter && !(t.hwnd && isDescendant(filter, t.hwnd))) continue;
            // The timer that has been due longest goes first, so a fast timer cannot starve a slow
            // one. On a tie the earlier entry in the list wins.
            if (!best || t.due < best->due) best = &t;
        }
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = reinterpret_cast<LPARAM>(best->proc);
            out->time = nowMs();
            // The next period counts from now, so missed ticks are not made up. A 100 ms timer due
            // at 1000 ms but taken at 1350 ms gives one message and is next due at 1450 ms.
            if (remove) best->due = now + static_cast<uint64_t>(best->interval) * 1000;
            return true;
        }
    }
    return false;
}

}  // namespace

bool pumpInput() {
    // One event at a time, and only when the last one's messages are taken:
    // key states then change in step with the messages the program sees.
    host::Event e;
    bool any = false;
    // Some events queue nothing, such as a focus change; the limit of 64 keeps a long run of them
    // from holding the caller here.
    for (int n = 0; n < 64 && qs().input.empty() && backend().pollEvent(e); ++n) {
        hostEvent(e);
        any = true;
    }
    return any;
}

// Without timers the result is UINT64_MAX, so the caller's own limit wins in idleWait.
uint64_t nextTimerDue() {
    uint64_t due = UINT64_MAX;
    for (const auto& t : qs().timers) due = std::min(due, t.due);
    return due;
}

// Also drops the window's posted messages. Its queued input is left for takeMessage to clear out.
void killTimersOf(HWND h) {
    auto& t = qs().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == h; }), t.end());
    auto& p = qs().posted;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const MSG& m) { return m.hwnd == h; }), p.end());
}

namespace {
std::string watchedNote;
uint64_t nextNoteCheckUs = 0;
}  // namespace

std::string raiseNotePath(const std::string& moduleName) {
    return userRoot() + "/" + upper(moduleName) + ".RAI";
}

// An empty name or root leaves watchedNote empty, which switches the check off. A note left from
// earlier is deleted first, so that it does not raise the window at start.
void watchRaiseNote(const std::string& moduleName) {
    watchedNote = moduleName.empty() || userRoot().empty() ? std::string() : raiseNotePath(moduleName);
    if (!watchedNote.empty()) std::remove(watchedNote.c_str());
    nextNoteCheckUs = 0;
}

void checkRaiseNote() {
    if (watchedNote.empty() || backend().nowUs() < nextNoteCheckUs) return;
    nextNoteCheckUs = backend().nowUs() + 500000;
    // The removal is test and receipt in one: it succeeds only if the note was there, and each
    // note raises the window once.
    if (std::remove(watchedNote.c_str()) != 0) return;
    // Another run of the program asked for this one: its window comes up.
    for (HWND t : topLevels()) {
        Window* w = win(t);
        if (!w || w->owner || !(w->style & WS_VISIBLE)) continue;
        HWND popup = GetLastActivePopup(t);
        if (IsIconic(t)) ShowWindow(t, SW_RESTORE);
        SetActiveWindow(popup);
        break;
    }
}

// Shows the drawing so far, then sleeps until the next timer is due or maxUs microseconds have
// passed, whichever is sooner. An overdue timer means no sleep at all.
void idleWait(uint64_t maxUs) {
    checkRaiseNote();
    backend().present();
    uint64_t now = backend().nowUs();
    uint64_t until = std::min(nextTimerDue(), now + maxUs);
    if (until > now) backend().waitUntil(until);
}

LRESULT sendMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    Window* win_ = win(h);
    if (!win_ || !win_->proc) return 0;
    QueueState& q = qs();
    // A runaway chain of messages sending messages ends here, not in a crash.
    if (q.sendDepth > 200) return 0;
    ++q.sendDepth;
    // The procedure may destroy its own window, so win_ is not used after this call.
    LRESULT r = win_->proc(h, msg, w, l);
    --q.sendDepth;
    return r;
}

void enterIdleOwner(HWND owner, WPARAM reason, HWND hwnd) {
    if (owner && win(owner)) sendMessage(owner, WM_ENTERIDLE, reason, hwnd.value);
}

// Waits for one message and removes it; false means WM_QUIT. Taking that cleared the quit flag, so
// it is set again for the loop outside to end too.
bool modalStep(MSG& msg) {
    for (;;) {
        if (takeMessage(&msg, HWND{}, 0, 0, true)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            return true;
        }
        idleWait(50000);
    }
}

// Returns false only for WM_QUIT; true means that done() held or the box was destroyed. A filter
// that returns true has dealt with the message, which is then neither translated nor dispatched.
bool modalLoop(HWND box, HWND owner, const std::function<bool()>& done, const std::function<bool(MSG&)>& filter,
               const std::function<void()>& idle) {
    constexpr WPARAM kMsgfDialogBox = 0;
    bool idleSent = false;
    while (!done() && win(box)) {
        MSG m;
        if (!takeMessage(&m, HWND{}, 0, 0, true)) {
            // The first empty look of each idle stretch notifies the owner and runs idle, then
            // checks the queue again at once, as either may have caused messages. Only later empty
            // looks sleep.
            if (!idleSent) {
                idleSent = true;
                if (owner) enterIdleOwner(owner, kMsgfDialogBox, box);
                if (idle) idle();
            } else {
                idleWait(50000);
            }
            continue;
        }
        idleSent = false;
        qs().last = m;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (filter && filter(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return true;
}

void resetQueue() {
    qs() = QueueState{};
}

}  // namespace detail

using namespace detail;

BOOL GetMessage(MSG* msg, HWND h, UINT lo, UINT hi) {
    if (!msg) return FALSE;
    for (;;) {
        if (takeMessage(msg, h, lo, hi, true)) {
            qs().last = *msg;
            // msg is filled in for WM_QUIT as well, so the caller can read the exit code from
            // wParam.
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        idleWait(50000);
    }
}

// Unlike GetMessage, this returns TRUE for WM_QUIT, so a polling loop must test for it itself.
BOOL PeekMessage(MSG* msg, HWND h, UINT lo, UINT hi, UINT remove) {
    if (!msg) return FALSE;
    if (takeMessage(msg, h, lo, hi, (remove & PM_REMOVE) != 0)) {
        qs().last = *msg;
        return TRUE;
    }
    // Nothing waiting: rest a moment, so that a polling loop lets time pass.
    idleWait(kPeekRestUs);
    return FALSE;
}

BOOL WaitMessage() {
    MSG m;
    while (!takeMessage(&m, HWND{}, 0, 0, false)) idleWait(50000);
    return TRUE;
}

BOOL PostMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // A null window is allowed: the message is queued without one, and the program's loop must
    // handle it, since DispatchMessage ignores such messages.
    if (h && !win(h)) return FALSE;
    if (qs().posted.size() >= 4096) return FALSE;  // the queue is full
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    m.time = nowMs();
    m.pt = POINT{qs().mouseX, qs().mouseY};
    qs().posted.push_back(m);
    return TRUE;
}

BOOL PostAppMessage(HINSTANCE, UINT msg, WPARAM w, LPARAM l) {
    return PostMessage(HWND{}, msg, w, l);
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return sendMessage(h, msg, w, l);
}

LRESULT DispatchMessage(const MSG* m) {
    if (!m) return 0;
    // takeMessage put the timer's callback in lParam; it is called directly and the window
    // procedure never sees the message.
    if (m->message == WM_TIMER && m->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(m->lParam);
        proc(m->hwnd, WM_TIMER, static_cast<UINT>(m->wParam), m->time);
        return 0;
    }
    if (!m->hwnd) return 0;
    return sendMessage(m->hwnd, m->message, m->wParam, m->lParam);
}

void PostQuitMessage(int code) {
    qs().quit = true;
    qs().quitCode = code;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
    return proc ? proc(h, msg, w, l) : 0;
}

DWORD GetMessageTime() {
    return qs().last.time;
}

DWORD GetMessagePos() {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(qs().last.pt.x), static_cast<WORD>(qs().last.pt.y)));
}

BOOL InSendMessage() {
    return FALSE;
}

// Reports only waiting mouse and keyboard input; posted messages, paints and timers do not count.
BOOL GetInputState() {
    pumpInput();
    return qs().input.empty() ? FALSE : TRUE;
}

// Window and id together name a timer, and setting the same pair again restarts it with the new
// interval. Without a window the given id is ignored and a fresh one is handed out.
UINT SetTimer(HWND h, UINT id, UINT elapse, TIMERPROC proc) {
    if (h && !win(h)) return 0;
    QueueState& q = qs();
    if (!h) id = q.nextTimerId++;
    // A request for 10 ms becomes 55 ms, and the timer is due 55000 microseconds from now.
    UINT interval = std::max(elapse, kMinTimerMs);
    for (auto& t : q.timers) {
        if (t.hwnd == h && t.id == id) {
            t.interval = interval;
            t.due = backend().nowUs() + interval * 1000ull;
            t.proc = proc;
            return h ? (id ? id : 1) : id;
        }
    }
    if (q.timers.size() >= 32) return 0;  // as many as Windows 3.1 had
    q.timers.push_back(Timer{h, id, interval, backend().nowUs() + interval * 1000ull, proc});
    // A result of 0 means failure, so a window's timer with id 0 reports 1.
    return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT id) {
    auto& t = qs().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == h && x.id == id; });
    if (it == t.end()) return FALSE;
    t.erase(it);
    // A WM_TIMER already taken stays taken; none is queued for it any more.
    return TRUE;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    pumpInput();
    *p = POINT{qs().mouseX, qs().mouseY};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    qs().mouseX = std::clamp(x, 0, 639);
    qs().mouseY = std::clamp(y, 0, 479);
    return TRUE;
}

// The peek removes nothing, yet it lets host events in and, if no message is waiting, presents the
// screen and rests briefly.
void Yield() {
    MSG m;
    PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE);
}

namespace test {

// Handles what is ready and returns without waiting. The guard stops a program that keeps making
// new messages for itself.
void pump() {
    MSG m;
    for (int guard = 0; guard < 10000; ++guard) {
        if (!takeMessage(&m, HWND{}, 0, 0, true)) break;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (m.message == WM_PAINT) {
            Window* w = win(m.hwnd);
            // A handler that did not validate its window would get WM_PAINT again on every round
            // until the guard ran out.
            if (w && w->hasUpdate) ValidateRect(m.hwnd, nullptr);
        }
    }
}

}  // namespace test

}  // namespace win16
