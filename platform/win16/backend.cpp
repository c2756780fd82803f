// The virtual back end: the clock moves only when the layer waits, input
// comes from a script the test fills, the screen is a buffer of its own.
#include "platform/win16/backend.h"

#include <deque>

#include "platform/win16/gdi.h"
#include "platform/win16/testing.h"

namespace win16::detail {
namespace {

// Runs the layer on a simulated clock, a queue of scripted events and an in-memory screen. Tests
// push events in time order, waiting jumps the clock forward, and polling releases an event once
// the clock has reached its time. One static instance serves both the layer, whenever no other
// back end is set, and the test helpers. A test calls useVirtualBackend first to select that
// instance and clear its state.
class VirtualBackend : public Backend {
public:
    uint64_t now = 0;
    std::deque<host::Event> events;
    host::Screen scr;

    uint64_t nowUs() override { return now; }
    void waitUntil(uint64_t untilUs) override {
        uint64_t t = untilUs;
        // Wakes early for input: at 1000, waiting until 5000 with an event at 3000 stops at 3000.
        // An event already due leaves the clock where it is, so time never runs backwards.
        if (!events.empty() && events.front().timeUs < t) t = std::max(now, events.front().timeUs);
        if (t > now) now = t;
    }
    bool pollEvent(host::Event& e) override {
        // Looking at the front alone is enough because pushEvent keeps the queue sorted.
        if (events.empty() || events.front().timeUs > now) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
    host::Screen& screen() override { return scr; }
    void present() override {}
};

VirtualBackend& virtualBackend() {
    static VirtualBackend v;
    return v;
}
Backend* current = nullptr;

}  // namespace

Backend& backend() {
    return current ? *current : virtualBackend();
}
void setBackend(Backend* b) {
    current = b;
}

host::Screen& screenPixels() {
    host::Screen& s = backend().screen();
    // A screen already in this form is returned untouched, palette included. Otherwise it is
    // rebuilt, which clears the pixels to 0 and copies in the system palette.
    if (s.mode != host::ScreenMode::Pixels || s.width != 640 || s.height != 480 ||
        s.pixels.size() != 640u * 480u) {
        s.mode = host::ScreenMode::Pixels;
        s.width = 640;
        s.height = 480;
        s.pixels.assign(640u * 480u, 0);
        const auto& hw = systemPalette();
        for (size_t i = 0; i < 256; ++i) s.palette[i] = host::Rgb{hw[i].peRed, hw[i].peGreen, hw[i].peBlue};
    }
    return s;
}

}  // namespace win16::detail

namespace win16::test {

void useVirtualBackend() {
    detail::setBackend(nullptr);
    auto& v = detail::virtualBackend();
    v.now = 0;
    v.events.clear();
    v.scr = host::Screen{};
    resetForTest();
}
uint64_t nowUs() {
    return detail::virtualBackend().now;
}
void pushEvent(host::Event e) {
    auto& v = detail::virtualBackend();
    // An event cannot be queued in the past; it becomes due at once instead.
    if (e.timeUs < v.now) e.timeUs = v.now;
    // Goes in after events with the same time, so equal times keep their push order. The key and
    // click helpers depend on this to deliver down before up.
    auto it = v.events.begin();
    while (it != v.events.end() && it->timeUs <= e.timeUs) ++it;
    v.events.insert(it, e);
}
void pushKey(uint16_t scancode, uint16_t mods) {
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.scancode = scancode;
    e.mods = mods;
    pushEvent(e);
    e.type = host::EventType::KeyUp;
    pushEvent(e);
}
void pushMouseClick(int x, int y, int button) {
    host::Event e;
    e.x = x;
    e.y = y;
    e.button = button;
    e.type = host::EventType::MouseMove;
    pushEvent(e);
    e.type = host::EventType::MouseDown;
    pushEvent(e);
    e.type = host::EventType::MouseUp;
    pushEvent(e);
}
void pushMouseMove(int x, int y) {
    host::Event e;
    e.type = host::EventType::MouseMove;
    e.x = x;
    e.y = y;
    pushEvent(e);
}
// Follows whichever back end is current, unlike the clock and event helpers, which always use the
// virtual one.
host::Screen& screen() {
    return detail::screenPixels();
}

}  // namespace win16::test
