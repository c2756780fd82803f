/*
 * Polls the mouse and keyboard into event records, keeps the pointer and its limits, and runs the
 * timer tick that delays and beeps depend on. Columns run from 0 to 319 here but from 0 to 639 in
 * the driver, so they are doubled or halved on the way. The driver is used only after InitMouse
 * has found it; without one, Cursor().where is the pointer, and SetMouseLoc can still move it.
 * InstallTimer must run before Delay can wait, since only TimerInterrupt advances the tick count.
 */
#include "story/engine/events.h"

#include <algorithm>

#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pit.h"
#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/sprites.h"

namespace story {

namespace {

struct MouseState {
    bool present = false;
    uint16_t presses = 0, releases = 0;
};

MouseState& mouseState() {
    static MouseState s;
    return s;
}

struct Timer {
    // 0 stands for 65536, as the timer chip itself takes it.
    uint16_t divisor = kTimerDivisor;
    uint32_t accumulator = 0;
    uint32_t ticks = 0;
    uint16_t chainAccumulator = 0;
    bool chain = false;
    bool installed = false;
    dos::InterruptHandler previous;
    void (*musicTick)() = nullptr;
};

Timer& timer() {
    static Timer t;
    return t;
}

// The driver while the program believes in one.
dos::Mouse* driver() { return mouseState().present ? MouseDriver() : nullptr; }

// Interrupts come at the rate set by divisor, and the accumulator turns their clocks into ticks
// with the remainder carried over, so no time is lost to rounding. The music callback runs per
// interrupt, not per tick.
void TimerInterrupt(dos::InterruptCall& call) {
    Timer& t = timer();
    const uint32_t clocks = t.divisor ? t.divisor : 65536;
    t.accumulator += clocks;
    while (t.accumulator >= kClocksPerTick) {
        t.accumulator -= kClocksPerTick;
        ++t.ticks;
    }
    if (!(app().soundDevice & kDeviceNone) && t.musicTick) t.musicTick();
    // The former handler expects one call for every 65536 clocks. With a divisor of 16384 the sums
    // are 16384, 32768, 49152 and 65536, so every fourth interrupt is passed on and the remainder,
    // here 0, stays for the next round.
    const uint32_t sum = uint32_t{t.chainAccumulator} + clocks;
    t.chainAccumulator = static_cast<uint16_t>(sum);
    if (sum > 0xFFFF) t.chain = true;
    if (t.chain) {
        t.chain = false;
        // The former handler acknowledges the interrupt itself, so this path returns before the
        // write to port 0x20 below.
        if (t.previous) t.previous(call);
        return;
    }
    dos::machine().outb(0x20, 0x20);
}

void programChannel0(uint16_t divisor) {
    dos::Machine& m = dos::machine();
    m.outb(0x43, 0x36);
    m.outb(0x40, static_cast<uint8_t>(divisor));
    m.outb(0x40, static_cast<uint8_t>(divisor >> 8));
}

void speaker(bool on, uint32_t hz) {
    dos::Machine& m = dos::machine();
    if (on) {
        // hz must not be 0 when on is true. For 600 the divisor is about 1988, sent low byte
        // first; the write to port 0x61 sets its two low bits and keeps the others.
        const uint32_t d = dos::Pit::kInputHz / hz;
        m.outb(0x43, 0xB6);
        m.outb(0x42, static_cast<uint8_t>(d));
        m.outb(0x42, static_cast<uint8_t>(d >> 8));
        m.outb(0x61, static_cast<uint8_t>(m.inb(0x61) | 3));
    } else {
        m.outb(0x61, static_cast<uint8_t>(m.inb(0x61) & ~3));
    }
}

}  // namespace

// --- events ---------------------------------------------------------------

void ReadModifiers(EventRecord& e) {
    const uint8_t f = dos::bios::shiftFlags();
    // Insert or Num Lock alone: no modifiers at all, the button bit included.
    if (f == 0xFF || f == dos::kShiftInsert || f == dos::kShiftNumLock) {
        e.modifiers = 0;
        return;
    }
    // Other bits are left as they are, so the button bit PollEvent sets or clears lasts from one
    // poll to the next in the same record.
    const auto put = [&](bool on, uint16_t bit) { e.modifiers = static_cast<uint16_t>(on ? e.modifiers | bit : e.modifiers & ~bit); };
    put(f & dos::kShiftCtrl, kControlKey);
    put(f & (dos::kShiftLeft | dos::kShiftRight), kShiftKey);
    put(f & dos::kShiftCapsLock, kCapsLock);
    put(f & dos::kShiftAlt, kAltKey);
}

bool PollEvent(uint16_t mask, EventRecord& e) {
    (void)mask;
    // Taken before SetMouseLoc updates Cursor().where, since a move is found by comparing the two.
    const Point before = Cursor().where;
    InstallBreakHandler();
    e.type = kNullEvent;
    e.when = TickCount();
    Point p;
    GetMouse(p);
    SetMouseLoc(p);
    bool result = false;
    if (mouseState().present) {
        // Both counts are taken in every poll: a release that came with a
        // press is lost.
        Point pressAt, releaseAt;
        const int presses = GetMousePress(pressAt);
        const int releases = GetMouseRelease(releaseAt);
        if (presses != 0) {
            e.type = kMouseDown;
            e.where = pressAt;
            e.modifiers |= kButtonBit;
            ReadModifiers(e);
            result = true;
        } else if (releases != 0) {
            e.type = kMouseUp;
            e.where = releaseAt;
            e.modifiers &= static_cast<uint16_t>(~kButtonBit);
            ReadModifiers(e);
            result = true;
        } else if (!EqualPt(before, Cursor().where)) {
            e.type = kMouseMoved;
            result = true;
        }
    }
    // A waiting key takes over the record even if this poll found a mouse event.
    if (dos::bios::peekKey()) {
        e.where = Cursor().where;
        e.type = kKeyDown;
        e.message = static_cast<int16_t>(dos::bios::readKey());
        ReadModifiers(e);
        return true;
    }
    return result;
}

// --- mouse ----------------------------------------------------------------

bool InitMouse() {
    MouseState& s = mouseState();
    s.present = false;
    dos::Mouse* d = MouseDriver();
    if (!dos::machine().getVector(0x33) || !d || d->reset() == 0) return false;
    s.present = true;
    d->hideCursor();
    d->setPosition(320, 100);
    return true;
}

bool MousePresent() { return mouseState().present; }

void InitCursors() {
    LoadSpriteSet("CURSORS.ACT");
    if (InitMouse()) {
        Point p;
        // Reading the counts clears them in the driver, so clicks made before this point are not
        // reported later.
        GetMousePress(p);
        GetMouseRelease(p);
        mouseState().presses = mouseState().releases = 0;
        SetCursor(0);
    }
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    SetMouseLoc({100, 160});
}

void GetMouse(Point& p) {
    if (dos::Mouse* d = driver()) {
        int16_t x = 0, y = 0;
        d->state(&x, &y);
        p.v = y;
        p.h = static_cast<int16_t>(x / 2);
        return;
    }
    p = Cursor().where;
}

// The point is clamped first, then read back from the driver, so Cursor().where holds the position
// the driver really took.
void SetMouseLoc(Point p) {
    CursorState& c = Cursor();
    p.h = std::min(std::max(p.h, c.minH), c.maxH);
    p.v = std::min(std::max(p.v, c.minV), c.maxV);
    c.where = p;
    if (dos::Mouse* d = driver()) {
        d->setPosition(static_cast<int16_t>(p.h * 2), p.v);
        GetMouse(c.where);
    }
}

// min and max are in driver units: 0 to 639 gives columns 0 to 319. The limits are kept without a
// driver too, because SetMouseLoc clamps to them either way.
void SetMouseHRange(int min, int max) {
    if (dos::Mouse* d = driver()) d->setRangeX(static_cast<int16_t>(std::max(min, 0)), static_cast<int16_t>(max));
    Cursor().minH = static_cast<int16_t>(min / 2);
    Cursor().maxH = static_cast<int16_t>(max / 2);
}

void SetMouseVRange(int min, int max) {
    if (dos::Mouse* d = driver()) d->setRangeY(static_cast<int16_t>(std::max(min, 0)), static_cast<int16_t>(max));
    Cursor().minV = static_cast<int16_t>(min);
    Cursor().maxV = static_cast<int16_t>(max);
}

void ResetMouseLimits() {
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    ResetClip();
}

bool MouseButtonDown() {
    dos::Mouse* d = driver();
    return d && d->state(nullptr, nullptr) == 1;
}

namespace {
int takeCount(dos::Mouse::ButtonCount b, uint16_t& stored, Point& p) {
    stored = b.count;
    p.v = b.y;
    p.h = static_cast<int16_t>(b.x / 2);
    return b.count;
}
}  // namespace

int GetMousePress(Point& p) {
    dos::Mouse* d = driver();
    return d ? takeCount(d->pressInfo(0), mouseState().presses, p) : 0;
}

int GetMouseRelease(Point& p) {
    dos::Mouse* d = driver();
    return d ? takeCount(d->releaseInfo(0), mouseState().releases, p) : 0;
}

// --- cursor ---------------------------------------------------------------

CursorState& Cursor() {
    static CursorState c;
    return c;
}

void SetCursor(int n) {
    CursorState& c = Cursor();
    c.sprite = static_cast<uint8_t>(n);
    if (n >= 0 && n < Sprites().spriteCount()) {
        c.width = static_cast<uint8_t>(Sprites()[n].width);
        c.height = Sprites()[n].height;
    }
}

int GetCursor() { return Cursor().sprite; }
void ShowCursor() { Cursor().visible = true; }
void HideCursor() { Cursor().visible = false; }

// --- timer ----------------------------------------------------------------

void InstallTimer() {
    Timer& t = timer();
    // A second install would save TimerInterrupt as its own previous handler and have it call
    // itself.
    if (t.installed) return;
    dos::Machine& m = dos::machine();
    t.previous = m.getVector(0x08);
    t.accumulator = 0;
    t.chainAccumulator = 0;
    t.chain = false;
    t.divisor = kTimerDivisor;
    // The handler goes in before the rate changes, so the former one is not called directly at the
    // new rate.
    m.setVector(0x08, TimerInterrupt);
    programChannel0(t.divisor);
    t.installed = true;
}

void RestoreTimer() {
    Timer& t = timer();
    if (!t.installed || !dos::hasMachine()) return;
    dos::machine().setVector(0x08, t.previous);
    t.divisor = 0;
    // 0 means 65536 clocks, the rate the restored handler expects.
    programChannel0(0);
    t.installed = false;
    t.previous = nullptr;
}

uint32_t TickCount() { return timer().ticks; }

void SetMusicTick(void (*tick)()) { timer().musicTick = tick; }

void Delay(int ticks) {
    if (!timer().installed) return;  // nothing would move the counter
    const uint32_t target = timer().ticks + static_cast<uint32_t>(ticks);
    dos::Machine& m = dos::machine();
    dos::PitDevice* pit = TimerChip();
    // The signed difference keeps the comparison right when the counter wraps: from 0xFFFFFFFE a
    // delay of 3 has target 1, and the difference starts at -3.
    while (static_cast<int32_t>(timer().ticks - target) < 0) {
        // Rests until the next timer interrupt is due.
        m.waitUntil(pit ? pit->pit().nextTickUs() : m.nowUs() + 1000);
        m.entry();
    }
}

void Beep(int ticks) {
    speaker(true, 600);
    Delay(ticks);
    speaker(false, 0);
}

void Click() {
    speaker(true, 200);
    Delay(1);
    speaker(false, 0);
}

}  // namespace story
