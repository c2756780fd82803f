#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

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

TEST(HandleMemory, TryAllocCompactsAndSwapsThenAnswersZero) {
    MemoryRig rig(0x10, 64);  // 256 bytes
    Handle locked = HandleAlloc(0, 64);
    HandleLock(locked);
    Handle d = HandleAlloc(kMemDiscardable, 128);
    // Fits once the discardable block is swapped out.
    Handle fits = HandleTryAlloc(0, 180);
    EXPECT_NE(fits, 0);
    EXPECT_TRUE(HandleFlags(d) & kMemOut);
    // Too large even with everything out: 0, and the arena stays usable.
    EXPECT_EQ(HandleTryAlloc(0, 240), 0);
    EXPECT_EQ(HandleTryAlloc(0, 4096), 0);
    HandleFree(fits);
    EXPECT_NE(HandleTryAlloc(0, 180), 0);
    EXPECT_EQ(ExitCodeOf([] { HandleAlloc(0, 240); }), 128);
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

namespace exhibit {
namespace {

// A seeded run of allocations, frees, resizes that grow and shrink, locks,
// purges and squeezes that swap blocks out, checked against a model of every
// block's contents after each step. With a swap store large enough for all,
// no block is ever discarded; without one, a discarded block is the only
// change allowed, and it comes back zero-filled.
struct ModelBlock {
    std::vector<uint8_t> bytes;
    bool lost = false;  // discarded: contents gone
    int locks = 0;
    uint8_t* lockedAt = nullptr;
};

class MemoryModel {
public:
    MemoryModel(uint32_t seed, bool xms) : random_(seed), xms_(xms) {}

    void step() {
        switch (pick(10)) {
            case 0:
            case 1: allocate(); break;
            case 2: free(); break;
            case 3:
            case 4: resize(); break;
            case 5: lock(); break;
            case 6: unlock(); break;
            case 7: purge(); break;
            case 8: squeeze(); break;
            default: CompactMemory(0); break;
        }
        check();
    }

    void check() {
        for (auto& [h, b] : blocks_) {
            SCOPED_TRACE(h);
            ASSERT_EQ(HandleSize(h), b.bytes.size());
            uint16_t flags = HandleFlags(h);
            if (b.locks) {
                ASSERT_EQ(HandleAddress(h), b.lockedAt);  // a locked block never moves
                ASSERT_EQ(flags & 0xFF, b.locks);
            }
            if (flags & kMemOut) {
                if (!(flags & kMemXmsCopy)) {
                    ASSERT_FALSE(xms_) << "a block was discarded with room in the swap store";
                    b.lost = true;
                    continue;
                }
                std::vector<uint8_t> copy(b.bytes.size());
                ASSERT_EQ(ReadXmsCopy(h, copy.data(), static_cast<uint32_t>(copy.size())), copy.size());
                ASSERT_TRUE(copy == b.bytes) << "the XMS copy differs";
            } else {
                ASSERT_FALSE(b.lost);
                ASSERT_EQ(std::memcmp(HandleAddress(h), b.bytes.data(), b.bytes.size()), 0) << "the block differs";
            }
        }
    }

private:
    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }

    Handle any() {
        if (blocks_.empty()) return 0;
        auto it = blocks_.begin();
        std::advance(it, pick(static_cast<uint32_t>(blocks_.size())));
        return it->first;
    }

    void fill(uint8_t* p, size_t from, size_t to, ModelBlock& b) {
        for (size_t i = from; i < to; ++i) b.bytes[i] = p[i] = static_cast<uint8_t>(pick(256));
    }

    // Locks a block as a caller would: a discarded one comes back zero-filled.
    uint8_t* take(Handle h, ModelBlock& b) {
        bool lost = HandleFlags(h) & kMemOut && !(HandleFlags(h) & kMemXmsCopy);
        uint8_t* p = HandleLock(h);
        if (lost) {
            EXPECT_TRUE(std::all_of(p, p + b.bytes.size(), [](uint8_t c) { return c == 0; }));
            std::fill(b.bytes.begin(), b.bytes.end(), uint8_t{0});
            b.lost = false;
        }
        return p;
    }

    void allocate() {
        if (blocks_.size() >= 40) return;
        bool discardable = pick(3) != 0;
        uint32_t size = 1 + pick(2000);
        if (!discardable && fixedBytes_ + size > 8000) return;
        uint16_t flags = discardable ? kMemDiscardable : (pick(8) == 0 && size < 512 ? kMemTop : 0);
        Handle h = HandleAlloc(flags, size);
        ModelBlock& b = blocks_[h];
        b.bytes.resize(HandleSize(h));
        if (!discardable) fixedBytes_ += b.bytes.size();
        fill(HandleLock(h), 0, b.bytes.size(), b);
        HandleUnlock(h);
    }

    void free() {
        Handle h = any();
        if (!h) return;
        if (!(HandleFlags(h) & kMemDiscardable)) fixedBytes_ -= blocks_[h].bytes.size();
        HandleFree(h);
        blocks_.erase(h);
    }

    void resize() {
        Handle h = any();
        if (!h || blocks_[h].locks) return;
        ModelBlock& b = blocks_[h];
        bool discardable = HandleFlags(h) & kMemDiscardable;
        uint32_t size = pick(2) ? static_cast<uint32_t>(b.bytes.size()) + 1 + pick(600)
                                : 1 + pick(static_cast<uint32_t>(b.bytes.size()));
        uint32_t rounded = (size + 3) & ~3u;
        if (!discardable && fixedBytes_ - b.bytes.size() + rounded > 8000) return;
        bool lost = (HandleFlags(h) & kMemOut) && !(HandleFlags(h) & kMemXmsCopy);
        HandleRealloc(h, size);
        size_t kept = lost ? 0 : std::min<size_t>(b.bytes.size(), rounded);
        if (!discardable) fixedBytes_ = fixedBytes_ - b.bytes.size() + rounded;
        b.bytes.resize(rounded);
        b.lost = false;
        uint8_t* p = HandleLock(h);
        EXPECT_EQ(std::memcmp(p, b.bytes.data(), kept), 0) << "a resize lost the contents";
        if (lost) std::fill(b.bytes.begin(), b.bytes.end(), uint8_t{0});
        fill(p, kept, b.bytes.size(), b);
        // Sometimes the caller writes the whole block again while it holds it.
        if (pick(4) == 0) fill(p, 0, b.bytes.size(), b);
        HandleUnlock(h);
    }

    void lock() {
        Handle h = any();
        if (!h || lockedCount() >= 3) return;
        ModelBlock& b = blocks_[h];
        uint8_t* p = take(h, b);
        if (b.locks == 0) b.lockedAt = p;
        ++b.locks;
        if (pick(2)) fill(p, 0, b.bytes.size(), b);
    }

    void unlock() {
        for (auto& [h, b] : blocks_)
            if (b.locks) {
                HandleUnlock(h);
                if (--b.locks == 0) b.lockedAt = nullptr;
                return;
            }
    }

    void purge() {
        if (Handle h = any()) DiscardIfPossible(h);
    }

    // A large block for a moment: discardable blocks make room.
    void squeeze() {
        Handle big = HandleAlloc(0, ArenaSize() / 8);
        HandleFree(big);
    }

    int lockedCount() const {
        int n = 0;
        for (const auto& [h, b] : blocks_) n += b.locks != 0;
        return n;
    }

    std::mt19937 random_;
    bool xms_;
    std::map<Handle, ModelBlock> blocks_;
    size_t fixedBytes_ = 0;
};

TEST(HandleMemory, SeededRunsMatchAModelOfEveryBlock) {
    for (uint32_t xmsKb : {0u, 1024u})
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(::testing::Message() << "xms " << xmsKb << " KB, seed " << seed);
            MemoryRig rig(0x800, xmsKb);  // a 32 KB arena
            MemoryModel model(seed, xmsKb != 0);
            int i = 0;
            try {
                for (; i < 2000 && !::testing::Test::HasFatalFailure(); ++i) model.step();
            } catch (const host::ProgramExit&) {
                ADD_FAILURE() << "step " << i << " ended the program: " << LastFatalMessage();
            }
        }
}

}  // namespace
}  // namespace exhibit
