// The mouse driver behind int 33h: position in the driver's virtual
// coordinates (640 x 200 in the 320 x 200 modes), buttons, motion counters in
// mickeys (8 per 8 pixels across, 16 per 8 down) and the event handler of
// function 0Ch, called at the machine's entry points with the event mask.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/dos/machine.h"

namespace dos {

class Mouse {
public:
    struct Event {
        uint16_t mask;     // 01 moved, 02/04 left down/up, 08/10 right, 20/40 middle
        uint16_t buttons;  // bit 0 left, 1 right, 2 middle
        int16_t x, y;      // driver coordinates
    };
    using Handler = std::function<void(const Event&)>;

    explicit Mouse(bool present = true) : present_(present) {}
    bool present() const { return present_; }

    // Function 00h: resets; returns 0 when there is no mouse, else FFFFh
    // (and the button count 2). Removes the event handler.
    uint16_t reset(uint16_t* buttons = nullptr);
    // 01h and 02h: the pointer shows while the level is 0 (it starts at -1,
    // hidden; a show never takes it above 0). Reset hides it again.
    void showCursor();
    void hideCursor();
    int cursorLevel() const { return cursorLevel_; }
    // 05h and 06h: a button's (0 left, 1 right, 2 middle) presses or
    // releases since the last call, with the position of the last one; the
    // count goes back to 0. `buttons` is the state now.
    struct ButtonCount {
        uint16_t buttons = 0, count = 0;
        int16_t x = 0, y = 0;
    };
    ButtonCount pressInfo(int button);
    ButtonCount releaseInfo(int button);
    // 03h: buttons and position.
    uint16_t state(int16_t* x, int16_t* y) const;
    // 04h, 07h, 08h. While following the host, a position set moves the
    // host's pointer there too (host::warpMouse), and its next moves count
    // from there: the program's pointer and the window's stay one.
    void setPosition(int16_t x, int16_t y);
    void setRangeX(int16_t lo, int16_t hi);
    void setRangeY(int16_t lo, int16_t hi);
    // 0Bh: the motion since the last call, in mickeys.
    void motion(int16_t* dx, int16_t* dy);
    // 0Ch: the handler and the events it wants (0: none).
    void setHandler(uint16_t mask, Handler handler);

    // From the host, in pixels of the 320 x 200 screen: the pointer moves by
    // the host's motion (the first move only anchors it).
    void hostMove(int x, int y);
    // Whether a host move puts the pointer right under the host's (clamped
    // to the range): after a program moved the pointer itself (04h) or the
    // range held it at an edge, it does not stay off the host pointer for
    // ever. Off by default.
    void setFollowHost(bool on) { followHost_ = on; }
    void hostButton(int button, bool down);  // 1 left, 2 right, 3 middle
    // Raw motion in mickeys (a host with finer motion, and tests).
    void addMotion(int mickeysX, int mickeysY);
    // Calls the handler for the events that came in (at an entry point).
    int deliver();

private:
    void post(uint16_t mask);
    void place(int x, int y);  // the position, held in the range

    bool present_;
    bool followHost_ = false;
    int hostX_ = -1, hostY_ = -1;
    int16_t x_ = 320, y_ = 100;
    int16_t minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
    int32_t mickeyX_ = 0, mickeyY_ = 0;
    uint16_t buttons_ = 0;
    int cursorLevel_ = -1;
    struct Counter {
        uint16_t count = 0;
        int16_t x = 0, y = 0;
    };
    Counter presses_[3], releases_[3];
    ButtonCount take(Counter* counters, int button);
    uint16_t handlerMask_ = 0;
    Handler handler_;
    std::deque<Event> queue_;
};

// The mouse driver on the machine: host mouse events feed it, its event
// handler runs at the machine's entry points, and int 33h is set (so a
// program that looks at the vector finds a driver).
class MouseDevice : public Device {
public:
    MouseDevice(Machine& machine, bool present);
    ~MouseDevice() override;
    Mouse& mouse() { return mouse_; }

    void advance(uint64_t nowUs) override;
    void hostEvent(const host::Event& e) override;
    void reset() override { mouse_.reset(); }

private:
    Machine& machine_;
    Mouse mouse_;
};

}  // namespace dos
