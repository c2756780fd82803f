#include <gtest/gtest.h>

#include "platform/dos/pit.h"

namespace dos {
namespace {

TEST(Pit, DefaultRateIsEighteenPointTwoHertz) {
    Pit pit;
    int ticks = 0;
    pit.run(0, [&] { ++ticks; });
    pit.run(1000000, [&] { ++ticks; });
    EXPECT_EQ(ticks, 18);
    pit.run(10000000, [&] { ++ticks; });
    EXPECT_EQ(ticks, 182);  // 18.2065 a second, no drift
}

TEST(Pit, ProgrammedRateAndNextTick) {
    Pit pit;
    pit.takeDueTicks(0);
    // Channel 0, low then high byte, mode 3: 1193182 / 1193 = 1000 Hz.
    pit.out(0x43, 0x36);
    pit.out(0x40, 1193 & 0xFF);
    pit.out(0x40, 1193 >> 8);
    EXPECT_EQ(pit.reload(0), 1193u);
    EXPECT_EQ(pit.takeDueTicks(50000), 50u);
    EXPECT_NEAR(static_cast<double>(pit.nextTickUs()), 51 * 1193 * 1e6 / 1193182, 1.0);
    EXPECT_EQ(pit.takeDueTicks(50000), 0u);  // each tick once
}

}  // namespace
}  // namespace dos
