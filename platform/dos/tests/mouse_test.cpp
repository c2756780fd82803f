#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/mouse.h"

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

}  // namespace
}  // namespace dos
