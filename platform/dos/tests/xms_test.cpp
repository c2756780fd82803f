#include <gtest/gtest.h>

#include "platform/dos/dosmem.h"
#include "platform/dos/xms.h"

namespace dos {
namespace {

TEST(Xms, AbsentWhenSizeIsZero) {
    Xms none(0);
    EXPECT_EQ(none.installCheck(), 0);
    uint8_t err = 0;
    EXPECT_EQ(none.allocate(1, &err), 0);
    EXPECT_EQ(err, 0xA0);
}

TEST(Xms, AllocateMoveAndFree) {
    Xms xms(64);
    EXPECT_EQ(xms.installCheck(), 0x80);
    EXPECT_EQ(xms.queryFree(), 64);
    uint16_t h = xms.allocate(48);
    ASSERT_NE(h, 0);
    EXPECT_EQ(xms.queryFree(), 16);
    uint8_t src[4] = {1, 2, 3, 4}, back[4] = {};
    Xms::Move out{4, 0, 0, src, h, 100, nullptr};
    EXPECT_TRUE(xms.move(out));
    Xms::Move in{4, h, 100, nullptr, 0, 0, back};
    EXPECT_TRUE(xms.move(in));
    EXPECT_EQ(back[3], 4);
    uint8_t err = 0;
    Xms::Move past{4, h, 48 * 1024 - 2, nullptr, 0, 0, back};
    EXPECT_FALSE(xms.move(past, &err));
    EXPECT_EQ(err, 0xA7);
    EXPECT_TRUE(xms.release(h));
    EXPECT_FALSE(xms.release(h, &err));
    EXPECT_EQ(err, 0xA2);
}

TEST(DosMemory, AllocateReportsTheLargestBlockOnFailure) {
    DosMemory mem(0x100);
    uint16_t a = mem.allocate(0x80);
    uint16_t b = mem.allocate(0x40);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    uint8_t err = 0;
    uint16_t largest = 0;
    EXPECT_EQ(mem.allocate(0x50, &err, &largest), 0);
    EXPECT_EQ(err, 8);
    EXPECT_EQ(largest, 0x40);
    EXPECT_TRUE(mem.release(a));
    EXPECT_EQ(mem.allocate(0x50), a);  // first fit reuses the freed front
    EXPECT_FALSE(mem.release(0x1234, &err));
    EXPECT_EQ(err, 9);
    EXPECT_NE(mem.address(b), nullptr);
}

}  // namespace
}  // namespace dos
