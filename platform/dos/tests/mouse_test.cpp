#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/mouse.h"
#include "platform/host/host.h"

namespace dos {
namespace {

TEST(Mouse, ResetAnswersPresenceAndMotionCountsMickeys) {
    Mouse none(false);
    EXPECT_EQ(none.reset(), 0);
    Mouse m;
    uint16_t buttons = 0;
    EXPECT_EQ(m.reset(&buttons), 0xFFFF);
    EXPECT_EQ(buttons, 2);
    m.hostMove(100, 50);
    m.hostMove(103, 49);
    int16_t dx, dy;
    m.motion(&dx, &dy);
    EXPECT_EQ(dx, 6);
    EXPECT_EQ(dy, -2);
    m.motion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    int16_t x, y;
    m.state(&x, &y);
    EXPECT_EQ(x, 326);
    EXPECT_EQ(y, 99);
}

TEST(Mouse, FollowingTheHostThePointerStaysUnderTheHostPointer) {
    Mouse m;
    m.reset();
    m.setFollowHost(true);
    m.hostMove(100, 50);
    int16_t x, y, dx, dy;
    m.motion(&dx, &dy);
    // The program puts the pointer elsewhere: the host's pointer goes there
    // with it, and the host's next move counts from there.
    m.setPosition(400, 150);
    m.state(&x, &y);
    EXPECT_EQ(x, 400);
    int hx, hy, buttons;
    host::mouseState(hx, hy, buttons);
    EXPECT_EQ(hx, 200);
    EXPECT_EQ(hy, 150);
    m.hostMove(101, 50);
    m.state(&x, &y);
    EXPECT_EQ(x, 202);
    EXPECT_EQ(y, 50);
    m.motion(&dx, &dy);
    EXPECT_EQ(dx, -198);  // from where the program put it
    EXPECT_EQ(dy, -200);
    // Held at the range's edge while the host pointer goes further, then
    // back together as soon as it comes back.
    m.setRangeX(100, 300);
    m.hostMove(20, 50);
    m.state(&x, &y);
    EXPECT_EQ(x, 100);
    m.hostMove(70, 50);
    m.state(&x, &y);
    EXPECT_EQ(x, 140);
}

TEST(Mouse, HandlerGetsTheEventsItAsksForAtDelivery) {
    Mouse m;
    m.reset();
    std::vector<uint16_t> masks;
    m.setHandler(0x06, [&](const Mouse::Event& e) { masks.push_back(e.mask); });
    m.hostMove(1, 1);
    m.hostMove(2, 2);
    m.hostButton(1, true);
    m.hostButton(1, false);
    EXPECT_TRUE(masks.empty());  // only at an entry point
    EXPECT_EQ(m.deliver(), 2);
    EXPECT_EQ(masks, (std::vector<uint16_t>{0x02, 0x04}));
    int16_t x, y;
    EXPECT_EQ(m.state(&x, &y), 0);
}

TEST(Mouse, PressAndReleaseCountsAndThePointerLevel) {
    Mouse m;
    m.reset();
    EXPECT_EQ(m.cursorLevel(), -1);
    m.showCursor();
    m.showCursor();
    EXPECT_EQ(m.cursorLevel(), 0);  // never above 0
    m.hideCursor();
    m.hideCursor();
    EXPECT_EQ(m.cursorLevel(), -2);
    m.setPosition(100, 50);
    m.hostButton(1, true);
    m.hostButton(1, false);
    m.setPosition(200, 60);
    m.hostButton(1, true);
    m.hostButton(2, true);
    Mouse::ButtonCount p = m.pressInfo(0);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.buttons, 3);
    EXPECT_EQ(m.pressInfo(0).count, 0);  // read and cleared
    Mouse::ButtonCount r = m.releaseInfo(0);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(m.pressInfo(1).count, 1);
    EXPECT_EQ(m.releaseInfo(1).count, 0);
    EXPECT_EQ(m.pressInfo(5).count, 0);
    m.reset();
    EXPECT_EQ(m.cursorLevel(), -1);
}

}  // namespace
}  // namespace dos
