#include <cstring>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/tests/test_support.h"
#include "platform/dos/dosmem.h"
#include "platform/dos/xms.h"

namespace exhibit {
namespace {

using testing::ExitCodeOf;
using testing::MemoryRig;

TEST(HandleMemory, SizesRoundToFourAndBlocksPackFromTheBottom) {
    MemoryRig rig(0x100, 0);
    Handle a = HandleAlloc(0, 1);
    Handle b = HandleAlloc(0, 1);
    EXPECT_EQ(HandleSize(a), 4u);
    EXPECT_EQ(HandleOffset(b) - HandleOffset(a), 4u);
    EXPECT_EQ(HandleFlags(a), 0x0800);
    Handle z = HandleAlloc(kMemZero, 10);
    uint8_t* p = HandleLock(z);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], 0);
    HandleUnlock(z);
    Handle t = HandleAlloc(kMemTop, 16);
    EXPECT_EQ(HandleOffset(t) + 16, ArenaSize());
}

TEST(HandleMemory, HandleAndLockLimitsAreFatal) {
    MemoryRig rig(0x1000, 0);
    for (int i = 1; i < kHandleCount; ++i) ASSERT_NE(HandleAlloc(0, 4), 0);
    EXPECT_EQ(ExitCodeOf([] { HandleAlloc(0, 4); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Not Enough Handle Error ***");

    HandleFree(5);
    Handle h = HandleAlloc(0, 4);
    EXPECT_EQ(h, 5);
    for (int i = 0; i < 255; ++i) HandleLock(h);
    EXPECT_EQ(ExitCodeOf([h] { HandleLock(h); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Too Many Locks Error ***");
    EXPECT_EQ(ExitCodeOf([] { HandleAlloc(0, 0x100000); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Not Enough Memory Error ***");
    // Invalid handles are ignored by free and unlock, fatal for lock.
    HandleFree(0);
    HandleFree(900);
    HandleUnlock(900);
    EXPECT_EQ(ExitCodeOf([] { HandleLock(900); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Memory Handle Error ***");
}

TEST(HandleMemory, ReallocKeepsTheHandleAndTheContents) {
    MemoryRig rig(0x100, 0);
    Handle a = HandleAlloc(0, 8);
    Handle b = HandleAlloc(0, 8);
    std::memcpy(HandleLock(a), "ABCDEFGH", 8);
    HandleUnlock(a);
    HandleRealloc(a, 100);  // b sits right behind a: a must move
    EXPECT_EQ(HandleSize(a), 100u);
    EXPECT_NE(HandleOffset(a), 0u);
    EXPECT_EQ(std::memcmp(HandleLock(a), "ABCDEFGH", 8), 0);
    EXPECT_EQ(ExitCodeOf([a] { HandleRealloc(a, 200); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Can't Realloc a Locked Handle ***");
    HandleUnlock(a);
    HandleRealloc(b, 4);  // shrinking stays in place
    EXPECT_EQ(HandleOffset(b), 8u);
    EXPECT_EQ(HandleSize(b), 4u);
}

TEST(HandleMemory, CompactionMovesOnlyUnlockedLowBlocks) {
    MemoryRig rig(0x10, 0);  // 256 bytes
    Handle a = HandleAlloc(0, 64);
    Handle b = HandleAlloc(0, 64);
    Handle c = HandleAlloc(0, 64);
    Handle top = HandleAlloc(kMemTop, 32);
    std::memset(HandleLock(c), 0xCC, 64);
    HandleUnlock(c);
    HandleLock(b);
    HandleFree(a);
    uint32_t topAt = HandleOffset(top);
    // 96 bytes are free but split: 64 below b, 32 between c and top.
    Handle d = HandleAlloc(0, 96 - 4);
    EXPECT_EQ(HandleOffset(b), 64u);       // locked: stays
    EXPECT_EQ(HandleOffset(top), topAt);   // from the top: stays
    EXPECT_EQ(HandleOffset(c), 0u);        // moved into the gap below b
    EXPECT_EQ(HandleLock(c)[63], 0xCC);
    EXPECT_EQ(HandleOffset(d), 128u);
}

TEST(HandleMemory, DiscardWithoutXmsAndSwapWithXms) {
    for (uint32_t xmsKb : {0u, 64u}) {
        SCOPED_TRACE(xmsKb);
        MemoryRig rig(0x10, xmsKb);  // 256 bytes
        Handle d = HandleAlloc(kMemDiscardable, 128);
        std::memset(HandleLock(d), 0x5A, 128);
        HandleUnlock(d);
        Handle big = HandleAlloc(0, 200);  // needs d's room
        EXPECT_NE(big, 0);
        uint16_t flags = HandleFlags(d);
        EXPECT_TRUE(flags & kMemOut);
        EXPECT_EQ((flags & kMemXmsCopy) != 0, xmsKb != 0);
        EXPECT_EQ(HandleSize(d), 128u);
        HandleFree(big);
        uint8_t* p = HandleLock(d);
        EXPECT_FALSE(HandleFlags(d) & kMemOut);
        EXPECT_EQ(p[127], xmsKb ? 0x5A : 0x00);
        HandleUnlock(d);
        HandleFree(d);
        if (xmsKb) {
            EXPECT_EQ(XmsFreeBytes(), xmsKb * 1024);
        }
    }
}

TEST(HandleMemory, DuplicateAndCopy) {
    MemoryRig rig(0x100, 0);
    Handle a = HandleAlloc(kMemDiscardable, 6);
    std::memcpy(HandleLock(a), "hello", 6);
    HandleUnlock(a);
    Handle b = HandleDuplicate(a);
    EXPECT_STREQ(reinterpret_cast<char*>(HandleLock(b)), "hello");
    HandleUnlock(b);
    Handle c = HandleAlloc(0, 40);
    HandleCopy(c, a);
    EXPECT_EQ(HandleSize(c), 8u);
    EXPECT_TRUE(HandleFlags(c) & kMemDiscardable);
    EXPECT_STREQ(reinterpret_cast<char*>(HandleLock(c)), "hello");
}

}  // namespace
}  // namespace exhibit

namespace exhibit {
namespace {

// The arena is what DOS grants (all of a small machine's memory when it
// cannot give the asked-for 512 KB); the swap store is all the XMS there is.
TEST(HandleMemory, ArenaAndSwapStoreComeFromTheMachinesMemory) {
    struct Case {
        uint32_t dosKb, xmsKb;
        uint32_t arenaBytes, xmsBytes;
    };
    const Case cases[] = {
        {576, 0, 0x8000 * 16, 0},            // the usual machine without a driver
        {576, 1, 0x8000 * 16, 1024},         // a tiny store
        {100, 16384, 100 * 1024, 16384 * 1024},  // little DOS memory, a large store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dosKb * 100000 + c.xmsKb);
        MemoryRig rig(0x8000, c.xmsKb, c.dosKb);
        EXPECT_EQ(ArenaSize(), c.arenaBytes);
        EXPECT_EQ(XmsFreeBytes(), c.xmsBytes);
        // The arena is the machine's block: nothing else fits beside it.
        uint16_t largest = 0;
        EXPECT_FALSE(dos::allocateMemory(static_cast<uint16_t>(c.dosKb * 64 - c.arenaBytes / 16 + 1), &largest));
        EXPECT_EQ(largest, c.dosKb * 64 - c.arenaBytes / 16);
    }
    // Released, the memory goes back to DOS and the driver.
    MemoryRig rig(0x8000, 64, 576);
    ReleaseMemory();
    EXPECT_TRUE(dos::allocateMemory(576 * 64));
    EXPECT_EQ(dos::xmsEntry()->queryFree(), 64);
}

TEST(HandleMemory, NoDosMemoryIsFatal) {
    dos::MachineConfig config;
    config.dosKb = 0;
    dos::Machine machine(config);
    dos::Machine::Scope scope(machine);
    EXPECT_EQ(testing::ExitCodeOf([] { InitMemory(0x8000); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Not Enough Memory Error ***");
    ReleaseMemory();
}

// A block that does not fit the swap store left is discarded rather than
// copied; one that fits keeps its contents.
TEST(HandleMemory, SwapStoreTooSmallDiscards) {
    MemoryRig rig(0x100, 1);  // 4 KB arena, 1 KB store
    Handle small = HandleAlloc(kMemDiscardable, 512);
    Handle big = HandleAlloc(kMemDiscardable, 2048);
    std::memset(HandleLock(small), 0x11, 512);
    std::memset(HandleLock(big), 0x22, 2048);
    HandleUnlock(small);
    HandleUnlock(big);
    Handle all = HandleAlloc(0, 4096);  // needs every byte of the arena
    EXPECT_EQ(HandleFlags(small) & (kMemOut | kMemXmsCopy), kMemOut | kMemXmsCopy);
    EXPECT_EQ(HandleFlags(big) & (kMemOut | kMemXmsCopy), kMemOut);
    HandleFree(all);
    EXPECT_EQ(HandleLock(small)[511], 0x11);
    EXPECT_EQ(HandleLock(big)[2047], 0x00);
}

}  // namespace
}  // namespace exhibit
