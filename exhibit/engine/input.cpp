/*
 * Tracks the mouse, paints its cursor into the shown page, lets keys stand in for it and counts
 * timer ticks. Driver events reach update(), which turns motion and button states into the
 * position and press bits that ReadMouse hands out. Functions that change the cursor hold a Busy,
 * so an event arriving meanwhile is only noted and catchUp() handles it later. BindInputDevices
 * comes first, as it resets all state; StartMouse and then EnableCursor bring the cursor up.
 */
#include "exhibit/engine/input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/region.h"
#include "platform/dos/mouse.h"

namespace exhibit {

int FrameTicks = 2;

namespace {

InputDevices g_dev;
std::function<void()> g_watcher;

struct MouseState {
    bool present = false;
    int x = 160, y = 100;
    ScreenRect limits{0, 0, 320, 200};
    int divX = 2, divY = 2;
    // Bits 0-2 are buttons held now, bits 8-10 presses since the last read, and bits 12-14 quick
    // second presses.
    uint16_t buttons = 0;
    uint16_t driverButtons = 0;
    uint32_t lastPress[3] = {0, 0, 0};
    // Tells a real press at tick 0 from the initial 0 in lastPress.
    bool pressedBefore[3] = {false, false, false};
    std::vector<uint8_t> image;
    int w = 0, h = 0;
    uint8_t transparent = 0;
    int hotX = -1, hotY = -1;
    // The page's pixels under the drawn cursor; bgRect says where they belong.
    std::vector<uint8_t> background;
    ScreenRect bgRect{};
    bool ready = false, disabled = true, noImage = true, hidden = false, drawn = false, redrawPending = false,
         changedWhileBusy = false;
    int busy = 0;
};
MouseState m;

struct Timer {
    bool installed = false;
    uint32_t ticks = 0;
    int countdown = 0;
};
Timer t;

// The default arrow, two hex digits a pixel.
const char* const kArrow[16] = {
    "0202",
    "020F02",
    "020F0F02",
    "020D0D0F02",
    "020D0D0D0F02",
    "020D0D0D0D0F02",
    "020D0D0D0D0D0F02",
    "020D0D0D0D0D0D0F02",
    "020D0D0D0D0D0D0D0F02",
    "020D0D0D0D0D0A0202",
    "020D0D020D0D02",
    "020A0200020D0D02",
    "02020000020A0D02",
    "00000000" "00020D0D02",
    "00000000" "00020A0D02",
    "000000000000" "0202",
};

// The arrow's pixels, 16 x 16 (read from the table once).
const std::array<uint8_t, 256>& arrowImage() {
    static const std::array<uint8_t, 256> image = [] {
        std::array<uint8_t, 256> pixels{};
        // A short row leaves its remaining pixels 0, the value defaultCursor treats as
        // transparent.
        for (int y = 0; y < 16; ++y) {
            const char* row = kArrow[y];
            for (int x = 0; row[2 * x] && x < 16; ++x) {
                auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
                pixels[static_cast<size_t>(y * 16 + x)] = static_cast<uint8_t>(hex(row[2 * x]) * 16 + hex(row[2 * x + 1]));
            }
        }
        return pixels;
    }();
    return image;
}

void defaultCursor() {
    m.w = m.h = 16;
    m.image.assign(arrowImage().begin(), arrowImage().end());
    m.transparent = 0;
    m.hotX = m.hotY = -1;
    m.noImage = false;
}

// Marks a stretch that must not be interrupted by update(). A count instead of a flag lets such
// stretches nest.
struct Busy {
    Busy() { ++m.busy; }
    ~Busy() { --m.busy; }
};

// Writes the saved pixels to the page now in the SCR slot, so the cursor has to be taken down
// before another page moves there.
void erase() {
    if (!m.drawn) return;
    m.drawn = false;
    Handle scr = DisplayPage();
    if (!scr) return;
    Bitmap* b = LockBitmap(scr);
    WriteRect(*b, m.bgRect, m.background.data(), m.bgRect.right - m.bgRect.left, -1);
    UnlockBitmap(scr);
}

void draw() {
    if (m.disabled || m.noImage || m.hidden || m.drawn) return;
    Handle scr = DisplayPage();
    if (!scr) return;
    int left = m.x + m.hotX, top = m.y + m.hotY;
    ScreenRect r, screen = ScreenRectangle();
    SetRect(r, left, top, left + m.w, top + m.h);
    // At x 0 with hotX -1 the left edge is -1 and gets cut to 0, so the image is then drawn from
    // its column 1.
    IntersectRect(r, screen, r);
    if (EmptyRect(r)) return;
    Bitmap* b = LockBitmap(scr);
    // The background must be read before the image is written, or erase() would restore the cursor
    // itself.
    m.bgRect = r;
    m.background.assign(static_cast<size_t>(r.right - r.left) * (r.bottom - r.top), 0);
    ReadRect(*b, r, m.background.data());
    // The image is cropped where the rectangle was cut at the screen's edges.
    WriteRect(*b, r, &m.image[static_cast<size_t>(r.top - top) * m.w + (r.left - left)], m.w, m.transparent);
    UnlockBitmap(scr);
    m.drawn = true;
    m.redrawPending = false;
}

// While hidden, or during a planar blit, only a note is left; ShowCursor or a later update() acts
// on it.
void redraw() {
    if (m.hidden || PlanarBlitActive) {
        m.redrawPending = true;
        return;
    }
    erase();
    draw();
}

void update() {
    if (!m.ready) return;
    int dx = 0, dy = 0;
    if (m.present && g_dev.mouse) {
        int16_t px, py;
        uint16_t now = g_dev.mouse->state(&px, &py);
        for (int i = 0; i < 3; ++i) {
            uint16_t bit = static_cast<uint16_t>(1 << i);
            // A button counts as pressed only when it was up at the last look. For i = 1 that sets
            // 0x0200, and a second press within fewer than 5 ticks adds 0x2000.
            if ((now & bit) && !(m.driverButtons & bit)) {
                m.buttons |= static_cast<uint16_t>(0x100 << i);
                if (m.pressedBefore[i] && t.ticks - m.lastPress[i] < 5) m.buttons |= static_cast<uint16_t>(0x1000 << i);
                m.lastPress[i] = t.ticks;
                m.pressedBefore[i] = true;
            }
        }
        m.driverButtons = now;
        // Replaces the three held bits and leaves the press bits waiting for ReadMouse.
        m.buttons = static_cast<uint16_t>((m.buttons & 0xFFF8) | (now & 7));
        int16_t mx, my;
        g_dev.mouse->motion(&mx, &my);
        dx = mx;
        dy = my;
    }
    // Divides the motion but never loses it: with divisor 2, 5 becomes 2, while 1 becomes 1
    // instead of 0.
    auto scale = [](int v, int div) {
        if (v == 0) return 0;
        int s = v / div;
        if (s == 0) s = v > 0 ? 1 : -1;
        return s;
    };
    const int wantX = m.x + scale(dx, m.divX), wantY = m.y + scale(dy, m.divY);
    m.x = std::clamp(wantX, static_cast<int>(m.limits.left), m.limits.right - 1);
    m.y = std::clamp(wantY, static_cast<int>(m.limits.top), m.limits.bottom - 1);
    // Held at a limit: the driver's pointer (and a window's) is held with it.
    if ((wantX != m.x || wantY != m.y) && m.present && g_dev.mouse)
        g_dev.mouse->setPosition(static_cast<int16_t>(m.x * 2), static_cast<int16_t>(m.y));
    if (dx || dy || m.redrawPending) redraw();
}

// Runs the update that MouseEventHandler put off. The flag is cleared first, so an event during
// the update is noted again.
void catchUp() {
    if (m.changedWhileBusy) {
        m.changedWhileBusy = false;
        update();
    }
}

}  // namespace

void SetMouseReadWatcher(std::function<void()> watcher) { g_watcher = std::move(watcher); }

// Timer state is reset as well, so a tick hook should be removed before new devices are bound.
void BindInputDevices(const InputDevices& devices) {
    g_dev = devices;
    m = MouseState{};
    t = Timer{};
}

void MouseEventHandler() {
    if (m.busy != 0) {
        m.changedWhileBusy = true;
        return;
    }
    Busy busy;
    update();
}

bool MousePresent() { return m.present; }

// Returns 1 if a mouse answered. Without one the state still becomes ready, so keys can move the
// position, but no image is set.
int StartMouse(bool request) {
    Busy busy;
    m.present = false;
    if (request && g_dev.mouse) m.present = g_dev.mouse->reset() != 0;
    m.drawn = false;
    m.disabled = true;
    m.noImage = true;
    m.redrawPending = true;
    m.limits = ScreenRectangle();
    m.driverButtons = 0;
    if (m.present) {
        // Events that arrive before this function ends are postponed, because Busy is held.
        g_dev.mouse->setHandler(0xFFFF, [](const dos::Mouse::Event&) { MouseEventHandler(); });
        defaultCursor();
    }
    m.ready = true;
    return m.present ? 1 : 0;
}

void StopMouse() {
    Busy busy;
    if (m.present && g_dev.mouse) {
        g_dev.mouse->reset();
        m.present = false;
    }
    // The cursor comes off the page before ready is cleared; later events then change nothing.
    erase();
    m.ready = false;
}

void DefineCursor(Handle bitmap, int hotX, int hotY, bool useDefault) {
    Busy busy;
    // Has to come before the clearing below, since it needs the saved background.
    erase();
    m.image.clear();
    m.background.clear();
    Bitmap* b = (!useDefault && bitmap) ? BitmapRecord(bitmap) : nullptr;
    // A handle without a bitmap record falls back to the arrow, while handle 0 gives an empty
    // cursor of size 0.
    if (useDefault || (bitmap && !b)) {
        defaultCursor();
    } else if (!b) {
        m.w = m.h = 0;  // the empty cursor
        m.noImage = false;
        m.hotX = m.hotY = 0;
    } else {
        LockBitmap(bitmap);
        m.w = b->width();
        m.h = b->height();
        // The pixels are copied into rows of exactly w bytes, so later drawing does not need the
        // bitmap.
        m.image.assign(static_cast<size_t>(m.w) * m.h, 0);
        if (b->kind != kPlanar && b->pixels) {
            for (int y = 0; y < m.h; ++y)
                std::memcpy(&m.image[static_cast<size_t>(y) * m.w], b->pixels + static_cast<size_t>(y) * b->stride,
                            static_cast<size_t>(m.w));
        } else {
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x) GetPixel(*b, b->bounds.left + x, b->bounds.top + y, m.image[y * m.w + x]);
        }
        m.transparent = b->transparent;
        m.hotX = hotX;
        m.hotY = hotY;
        m.noImage = false;
        UnlockBitmap(bitmap);
    }
    redraw();
}

void SetLimits(const ScreenRect& rect) {
    Busy busy;
    m.limits = rect;
    // The inner maximum keeps the clamp valid for an empty rectangle: left and right both 10 give
    // the range 10 to 10.
    m.x = std::clamp(m.x, static_cast<int>(rect.left), std::max<int>(rect.left, rect.right - 1));
    m.y = std::clamp(m.y, static_cast<int>(rect.top), std::max<int>(rect.top, rect.bottom - 1));
}

void SetSpeed(int a, int b) {
    // Settings 0 to 3 give divisors 2, 4, 8 and 16, so a higher setting means a slower cursor.
    m.divX = 2 << (a & 3);
    m.divY = 2 << (b & 3);
}

void MoveCursor(int x, int y) {
    Busy busy;
    m.x = x;
    m.y = y;
    if (m.present && g_dev.mouse) {
        // The driver's pointer goes there too: in a window the host's pointer
        // follows, so what the player points at is where the game's pointer is.
        g_dev.mouse->setPosition(static_cast<int16_t>(x * 2), static_cast<int16_t>(y));
        int16_t dx, dy;
        // Takes the motion gathered so far and drops it, so the next update() does not add it to
        // the new position.
        g_dev.mouse->motion(&dx, &dy);
    }
    redraw();
}

void ReadMouse(MouseReport& out) {
    Busy busy;
    if (m.disabled) {
        out.buttons = 0;
        return;
    }
    catchUp();
    out.x = static_cast<int16_t>(m.x);
    out.y = static_cast<int16_t>(m.y);
    out.buttons = m.buttons;
    // Press bits are reported once, while held buttons stay set.
    m.buttons &= 0x00FF;
}

void AddButtons(uint16_t bits) { m.buttons |= bits; }

dos::Mouse* BoundMouse() { return g_dev.mouse; }

uint16_t ShiftState() { return g_dev.shiftState ? g_dev.shiftState() : 0; }

void HideCursor(const ScreenRect* rect) {
    Busy busy;
    // A flag, not a count: one ShowCursor ends any number of hides. A cursor outside the rectangle
    // stays on the page but is not redrawn.
    m.hidden = true;
    if (m.drawn && (!rect || RectsOverlap(*rect, m.bgRect))) {
        erase();
        m.redrawPending = true;
    }
}

void ShowCursor(bool force) {
    Busy busy;
    m.hidden = false;
    if (m.redrawPending || force) redraw();
    catchUp();
}

void DisableCursor() {
    Busy busy;
    m.disabled = true;
    erase();
}

void EnableCursor() {
    Busy busy;
    // Presses made while the cursor was disabled are dropped.
    m.buttons = 0;
    m.disabled = false;
    redraw();
}

void HideCursorOverRegion(Handle region) {
    if (m.drawn && RectTouchesRegion(m.bgRect, region)) HideCursor(nullptr);
    else m.hidden = true;
}

bool MouseDrawn() { return m.drawn; }
ScreenRect CursorRect() { return m.bgRect; }

// ---- keyboard, for READMOUSE ----

void ReadMouseKeys(uint16_t& prevKey, uint32_t& prevTick, int& stepX, int& stepY) {
    // Calls a copy, so the watcher may replace itself while it runs.
    if (std::function<void()> watcher = g_watcher) watcher();
    if (!g_dev.keyWaiting || !g_dev.readKey || !g_dev.keyWaiting()) return;
    LastKey = 0;
    // After more than 5 ticks without a key, a repeated arrow starts again at one pixel.
    if (t.ticks - prevTick > 5) prevKey = 0;
    prevTick = t.ticks;
    uint16_t key = g_dev.readKey();
    uint16_t shift = g_dev.shiftState ? g_dev.shiftState() : 0;
    uint8_t ch = static_cast<uint8_t>(key);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    // Extended keys can carry 0xE0 as their character; as 0 they take the scan code path below.
    if (ch == 0xE0) ch = 0;
    if (ch == 13) {
        // Enter counts as a press and a quick second press at once, Space below as a single press.
        AddButtons(0x1100);
    } else if (ch == ' ') {
        AddButtons(0x0100);
    } else if (ch != 0) {
        LastKey = key;
    } else {
        // Holding one arrow speeds the cursor up: three repeats move it 1, 2 and 3 pixels, 6 in
        // all. Another key starts over.
        if (key != prevKey) stepX = stepY = 0;
        switch (scan) {
        case 0x10:
            if (shift & 0x0A08) QuitNow();
            LastKey = key;
            break;
        case 0x47: --stepX; --stepY; break;
        case 0x48: --stepY; break;
        case 0x49: ++stepX; --stepY; break;
        case 0x4B: --stepX; break;
        case 0x4D: ++stepX; break;
        case 0x4F: --stepX; ++stepY; break;
        case 0x50: ++stepY; break;
        case 0x51: ++stepX; ++stepY; break;
        default: LastKey = key; break;
        }
        if (stepX || stepY) MoveCursor(m.x + stepX, m.y + stepY);
    }
    // Keys still waiting are then discarded, so a held arrow cannot pile up moves.
    prevKey = key;
    while (g_dev.keyWaiting()) g_dev.readKey();
}

// ---- timer ----

void TickHandler() {
    ++t.ticks;
    // Stops at 0, which tells FrameCountdown's callers that the frame time is over.
    if (t.countdown > 0) --t.countdown;
}

void InstallTimer() {
    if (g_dev.hookTick) g_dev.hookTick(TickHandler);
    t.installed = true;
    t.countdown = FrameTicks;
}

void RemoveTimer() {
    if (t.installed && g_dev.unhookTick) g_dev.unhookTick();
    t.installed = false;
}

uint32_t Ticks() { return t.ticks; }
int FrameCountdown() { return t.countdown; }
void RestartFrameCountdown() { t.countdown = FrameTicks; }

void WaitForTick() {
    if (g_dev.waitTick) {
        uint32_t before = t.ticks;
        g_dev.waitTick();
        // Without an installed timer hook the tick is counted here, so loops that wait on Ticks
        // still move on.
        if (t.ticks == before && !t.installed) TickHandler();
    } else {
        TickHandler();
    }
}

}  // namespace exhibit
