/*
 * Checks the extended memory store, the paragraph arena and the memory services built on both. The
 * Xms and DosMemory tests drive the objects directly and read failures from an error byte. The
 * MemoryServices tests call free functions such as allocateMemory inside a Machine::Scope and
 * check result codes instead. Xms sizes are in kilobytes, arena sizes in 16-byte paragraphs.
 */
#include <gtest/gtest.h>

#include "platform/dos/dosmem.h"
#include "platform/dos/xms.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"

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
    // Length first, then handle, offset and pointer for the source and again for the target.
    // Handle 0 marks the side that is given by its pointer.
    Xms::Move out{4, 0, 0, src, h, 100, nullptr};
    EXPECT_TRUE(xms.move(out));
    Xms::Move in{4, h, 100, nullptr, 0, 0, back};
    EXPECT_TRUE(xms.move(in));
    EXPECT_EQ(back[3], 4);
    uint8_t err = 0;
    // The block is 49152 bytes long. Four bytes from 49150 would end two past it, so the move must
    // fail.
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
    // 0x100 - 0x80 - 0x40 leaves 0x40 paragraphs, too few for 0x50.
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

namespace dos {
namespace {

// The services on a machine made from the session's options: the arena and
// the XMS store are the sizes --dos-kb and --xms-kb give; a run without
// --xms-kb has a driver, --xms-kb 0 has none.
TEST(MemoryServices, SizesFollowTheOptions) {
    struct Case {
        std::optional<uint32_t> dosKb, xmsKb;
        uint16_t paragraphs;
        uint8_t installed;
        uint16_t freeKb;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 576 * 64, 0x80, 1024},
        {100, 0, 100 * 64, 0x00, 0},
        {640, 16384, 640 * 64, 0x80, 16384},
    };
    for (const Case& c : cases) {
        host::Options o;
        o.headless = true;
        o.dosKb = c.dosKb;
        o.xmsKb = c.xmsKb;
        host::startHeadlessForTest(o);
        Machine m(configFromSession("TEST"));
        Machine::Scope scope(m);
        uint16_t largest = 0;
        // Even 640 KB is only 40960 paragraphs, so asking for 65535 fails in each case and reports
        // the whole empty arena as the largest block.
        EXPECT_EQ(allocateMemory(0xFFFF, &largest).error(), kInsufficientMemory);
        EXPECT_EQ(largest, c.paragraphs);
        EXPECT_EQ(xmsInstallCheck(), c.installed);
        Xms* driver = xmsEntry();
        EXPECT_EQ(driver != nullptr, c.installed == 0x80);
        if (driver) {
            EXPECT_EQ(driver->queryFree(), c.freeKb);
        }
        host::endSessionForTest();
    }
}

TEST(MemoryServices, AllocateResizeAndFreeBlocks) {
    MachineConfig config;
    config.dosKb = 4;  // 256 paragraphs
    Machine m(config);
    Machine::Scope scope(m);
    Result<uint16_t> a = allocateMemory(0x80), b = allocateMemory(0x40);
    ASSERT_TRUE(a && b);
    // The block's last byte, 0x80 * 16 - 1 = 2047, must be writable.
    segmentAddress(*a)[0x80 * 16 - 1] = 0x5A;
    uint16_t largest = 0;
    EXPECT_EQ(resizeMemory(*a, 0x81, &largest), kInsufficientMemory);  // b sits right behind
    EXPECT_EQ(largest, 0x80);
    EXPECT_EQ(resizeMemory(*b, 0x80), kOk);  // the rest of the arena
    EXPECT_EQ(allocateMemory(1).error(), kInsufficientMemory);
    EXPECT_EQ(freeMemory(*a), kOk);
    EXPECT_EQ(freeMemory(*a), kInvalidBlock);
    EXPECT_EQ(freeMemory(0x1234), kInvalidBlock);
    EXPECT_EQ(resizeMemory(0x1234, 1), kInvalidBlock);
    EXPECT_EQ(segmentAddress(*a), nullptr);
}

TEST(Xms, EveryHandleInUse) {
    Xms xms(1024);
    // 64 blocks of 1 KB use a fraction of the 1024 KB, so the next failure comes from the handles,
    // not from space.
    for (int i = 0; i < 64; ++i) ASSERT_NE(xms.allocate(1), 0);
    uint8_t err = 0;
    EXPECT_EQ(xms.allocate(1, &err), 0);
    EXPECT_EQ(err, 0xA1);
}

}  // namespace
}  // namespace dos
