/*
 * Turns host pointer input into the position, button counts, mickeys and queued events that a
 * mouse driver reports. MouseDevice passes host moves and clicks to Mouse, which updates its state
 * and queues the events the handler's mask asks for; advance later drains that queue into the
 * handler. Handlers therefore run when the machine advances its devices, not while input is being
 * taken.
 */
#include "platform/dos/mouse.h"

#include <algorithm>

#include "platform/host/host.h"

namespace dos {

uint16_t Mouse::reset(uint16_t* buttons) {
    handlerMask_ = 0;
    handler_ = nullptr;
    queue_.clear();
    if (!present_) return 0;
    // Adding 1 rounds the middle up: 0 to 639 gives 320, and 0 to 199 gives 100.
    x_ = static_cast<int16_t>((minX_ + maxX_ + 1) / 2);
    y_ = static_cast<int16_t>((minY_ + maxY_ + 1) / 2);
    mickeyX_ = mickeyY_ = 0;
    cursorLevel_ = -1;
    for (int i = 0; i < 3; ++i) presses_[i] = releases_[i] = Counter{};
    if (buttons) *buttons = 2;
    return 0xFFFF;
}

void Mouse::showCursor() {
    if (cursorLevel_ < 0) ++cursorLevel_;
}

void Mouse::hideCursor() {
    if (cursorLevel_ > -32768) --cursorLevel_;
}

// Reading clears the count but keeps the position, so a second call returns count 0 with the same
// x and y. A button outside 0 to 2 gets only the current button state.
Mouse::ButtonCount Mouse::take(Counter* counters, int button) {
    ButtonCount b;
    b.buttons = buttons_;
    if (button < 0 || button > 2) return b;
    Counter& c = counters[button];
    b.count = c.count;
    b.x = c.x;
    b.y = c.y;
    c.count = 0;
    return b;
}

Mouse::ButtonCount Mouse::pressInfo(int button) { return take(presses_, button); }

Mouse::ButtonCount Mouse::releaseInfo(int button) { return take(releases_, button); }

uint16_t Mouse::state(int16_t* x, int16_t* y) const {
    if (x) *x = x_;
    if (y) *y = y_;
    return buttons_;
}

void Mouse::place(int x, int y) {
    x_ = static_cast<int16_t>(std::clamp<int>(x, minX_, maxX_));
    y_ = static_cast<int16_t>(std::clamp<int>(y, minY_, maxY_));
}

void Mouse::setPosition(int16_t x, int16_t y) {
    place(x, y);
    if (!followHost_ || !present_) return;
    // Recording the warped point as the last host position makes a move event reporting that point
    // count as no motion. With x_ at 321 the host goes to 160, and a report of that point leaves
    // 321 alone.
    hostX_ = x_ / 2;
    hostY_ = y_;
    host::warpMouse(hostX_, hostY_);
}

void Mouse::setRangeX(int16_t lo, int16_t hi) {
    minX_ = std::min(lo, hi);
    maxX_ = std::max(lo, hi);
    place(x_, y_);
}

void Mouse::setRangeY(int16_t lo, int16_t hi) {
    minY_ = std::min(lo, hi);
    maxY_ = std::max(lo, hi);
    place(x_, y_);
}

void Mouse::motion(int16_t* dx, int16_t* dy) {
    *dx = static_cast<int16_t>(std::clamp<int32_t>(mickeyX_, -32768, 32767));
    *dy = static_cast<int16_t>(std::clamp<int32_t>(mickeyY_, -32768, 32767));
    mickeyX_ = mickeyY_ = 0;
}

void Mouse::setHandler(uint16_t mask, Handler handler) {
    handlerMask_ = handler ? mask : 0;
    handler_ = std::move(handler);
}

void Mouse::post(uint16_t mask) {
    if (!(mask & handlerMask_) || !handler_) return;
    // Only a motion directly behind another motion is merged, so button events keep their order
    // and their own positions.
    if (!queue_.empty() && queue_.back().mask == 1 && mask == 1) {
        queue_.back() = Event{mask, buttons_, x_, y_};  // motions coalesce
        return;
    }
    if (queue_.size() < 64) queue_.push_back(Event{mask, buttons_, x_, y_});
}

void Mouse::hostMove(int x, int y) {
    if (!present_) return;
    if (hostX_ >= 0) {
        int dx = x - hostX_, dy = y - hostY_;
        // One screen pixel is two virtual pixels across (2 mickeys) and one
        // down (2 mickeys at 16 per 8).
        mickeyX_ += dx * 2;
        mickeyY_ += dy * 2;
        place(x_ + dx * 2, y_ + dy);
        if (dx || dy) post(0x01);
    }
    // The mickeys were counted above; this step only replaces the relative position with the
    // absolute one, for instance host x 100 gives 200.
    if (followHost_ && (x != hostX_ || y != hostY_)) {
        int16_t oldX = x_, oldY = y_;
        place(x * 2, y);
        if (x_ != oldX || y_ != oldY) post(0x01);
    }
    hostX_ = x;
    hostY_ = y;
}

void Mouse::addMotion(int mickeysX, int mickeysY) {
    if (!present_) return;
    mickeyX_ += mickeysX;
    mickeyY_ += mickeysY;
    place(x_ + mickeysX, y_ + mickeysY / 2);
    if (mickeysX || mickeysY) post(0x01);
}

void Mouse::hostButton(int button, bool down) {
    if (!present_ || button < 1 || button > 3) return;
    uint16_t bit = static_cast<uint16_t>(1 << (button - 1));
    bool was = buttons_ & bit;
    if (was == down) return;
    buttons_ = static_cast<uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
    Counter& c = (down ? presses_ : releases_)[button - 1];
    if (c.count < 0xFFFF) ++c.count;
    c.x = x_;
    c.y = y_;
    // In hex, left posts 02 down and 04 up, right 08 and 10, middle 20 and 40.
    post(static_cast<uint16_t>(1 << ((button - 1) * 2 + (down ? 1 : 2))));
}

int Mouse::deliver() {
    int n = 0;
    while (!queue_.empty() && handler_) {
        // Copied out before the call, since a handler that calls reset empties the queue.
        Event e = queue_.front();
        queue_.pop_front();
        handler_(e);
        ++n;
    }
    return n;
}

MouseDevice::MouseDevice(Machine& machine, bool present) : machine_(machine), mouse_(present) {
    machine_.addDevice(this);
    if (present) machine_.setVector(0x33, [](InterruptCall&) {});
}

MouseDevice::~MouseDevice() { machine_.removeDevice(this); }

void MouseDevice::advance(uint64_t) { mouse_.deliver(); }

void MouseDevice::hostEvent(const host::Event& e) {
    switch (e.type) {
    case host::EventType::MouseMove: mouse_.hostMove(e.x, e.y); break;
    case host::EventType::MouseDown:
        // The move comes first so that the click is counted and queued at its own position.
        mouse_.hostMove(e.x, e.y);
        mouse_.hostButton(e.button, true);
        break;
    case host::EventType::MouseUp:
        mouse_.hostMove(e.x, e.y);
        mouse_.hostButton(e.button, false);
        break;
    default: break;
    }
}

}  // namespace dos
