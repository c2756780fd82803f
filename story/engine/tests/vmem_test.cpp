// Virtual memory in a tiny arena: each backing store alone and none, the
// block policy at its edges, compaction around a locked block, and the
// fatal messages of the program layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/crt.h"
#include "story/engine/app.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/vmem.h"

namespace story {
namespace {

namespace fs = std::filesystem;

fs::path Root(const char* what) {
    return fs::temp_directory_path() / (std::string("fablor-vm-") + what + "-" + std::to_string(::getpid()));
}

// 40 KB of conventional memory, 64 KB of each other store.
void Tiny(dos::MachineConfig& c) {
    c.dosKb = 40;
    c.emsKb = 64;
    c.xmsKb = 64;
}

void Fill(uint8_t* p, size_t n, int seed) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7 + seed * 13);
}

bool Holds(const uint8_t* p, size_t n, int seed) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != static_cast<uint8_t>(i * 7 + seed * 13)) return false;
    return true;
}

TEST(FablorVm, EachStoreCarriesMoreThanMemory) {
    struct Case {
        const char* name;
        std::vector<int> stores;
        bool swapFile;
        int pages;
        size_t opened;
    } cases[] = {
        {"ems", {kStoreEms, -1}, false, 4, 1},
        {"xms", {kStoreXms, -1}, false, 4, 1},
        {"swap", {kStoreSwap, -1}, true, 4, 1},
        {"all", {kStoreEms, kStoreXms, kStoreSwap, -1}, true, 6, 2},  // EMS's 4 pages, then XMS's 2
    };
    for (const Case& c : cases) {
        OwnMachine m(Root(c.name), "", Tiny);
        app() = AppState{};
        if (c.swapFile) dos::crt::fclose(dos::crt::fopen("C:\\QVRTMP00.000", "wb"));
        ASSERT_GT(InitVirtualMemory(64, c.pages, c.stores, "C:\\QVRTMP00.000"), 30000u) << c.name;
        ASSERT_EQ(VmActiveStores().size(), c.opened) << c.name;
        InitLockTable();
        // 20 blocks of 3,000 bytes: half again the arena.
        std::vector<VmHandle> blocks;
        for (int i = 0; i < 20; ++i) {
            const VmHandle h = AllocHandle(3000);
            Fill(LockHandle(h), 3000, i);
            UnlockHandle(h);
            blocks.push_back(h);
        }
        int pagedOut = 0;
        for (VmHandle h : blocks) pagedOut += VmPagedOut(h);
        EXPECT_GT(pagedOut, 5) << c.name;
        // Every one comes back whole, in any order.
        for (int round = 0; round < 2; ++round)
            for (int i = round ? 19 : 0; round ? i >= 0 : i < 20; i += round ? -1 : 1) {
                ASSERT_TRUE(Holds(LockHandle(blocks[static_cast<size_t>(i)]), 3000, i)) << c.name << " block " << i;
                UnlockHandle(blocks[static_cast<size_t>(i)]);
            }
        // Freeing paged-out blocks gives their slots back.
        for (VmHandle h : blocks) FreeHandle(h);
        for (int i = 0; i < 20; ++i) {
            const VmHandle h = AllocHandle(3000);
            Fill(LockHandle(h), 3000, i);
            UnlockHandle(h);
        }
        ShutdownVirtualMemory();
    }
}

TEST(FablorVm, WithoutAStoreMemoryRunsOut) {
    OwnMachine m(Root("none"), "", [](dos::MachineConfig& c) {
        Tiny(c);
        c.emsKb = 0;
        c.xmsKb = 0;
    });
    app() = AppState{};
    InitVirtualMemory(64, 4, {kStoreEms, kStoreXms, kStoreSwap, -1}, "C:\\NONE.TMP");
    EXPECT_TRUE(VmActiveStores().empty());
    InitLockTable();
    int made = 0;
    while (VmNewHandle(3000, 0) && made < 100) ++made;
    EXPECT_GE(made, 10);
    EXPECT_LT(made, 14);
    EXPECT_EQ(VmLastError(), kVmNoMemory);
    std::string out;
    EXPECT_EQ(ExitCodeOf([] { AllocHandle(3000); }, out), 1);
    EXPECT_NE(out.find("MEMORY ERROR: Alloc of 3000 bytes failed:\n   bytes free="), std::string::npos) << out;
    EXPECT_NE(out.find("Error code = 2."), std::string::npos) << out;
    ShutdownVirtualMemory();
}

TEST(FablorVm, BlocksTakeWholeFreeBlocksAndMerge) {
    OwnMachine m(Root("policy"), "", Tiny);
    app() = AppState{};
    InitVirtualMemory(64, 0, {-1});
    const uint32_t all = VmStats().largestFree;
    // The whole free block, or one paragraph less: no split.
    for (uint32_t less : {0u, 16u}) {
        const VmHandle h = VmNewHandle(all - less, 0);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(VmStats().freeBytes, 0u) << less;
        VmDisposeHandle(h);
        EXPECT_EQ(VmStats().largestFree, all);
    }
    // Two paragraphs less splits.
    VmHandle h = VmNewHandle(all - 32, 0);
    EXPECT_EQ(VmStats().freeBytes, 16u);
    VmDisposeHandle(h);
    // A block freed between two free blocks leaves one free block.
    const VmHandle a = VmNewHandle(1000, 0), b = VmNewHandle(1000, 0), c = VmNewHandle(1000, 0);
    VmDisposeHandle(a);
    VmDisposeHandle(c);
    VmDisposeHandle(b);
    EXPECT_EQ(VmStats().largestFree, all);
    EXPECT_EQ(VmStats().freeBytes, all);
    // Locked twice, unlocked once: still locked.
    InitLockTable();
    h = AllocHandle(100);
    LockHandle(h);
    LockHandle(h);
    UnlockHandle(h);
    const uint32_t lockTable = VmHandleSize(h) + 1008;  // the lock table's block stays locked too
    EXPECT_EQ(VmStats().lockedBytes, lockTable);
    UnlockHandle(h);
    EXPECT_EQ(VmStats().lockedBytes, 1008u);
    ShutdownVirtualMemory();
}

TEST(FablorVm, CompactionFillsTheHoleBeforeALockedBlock) {
    OwnMachine m(Root("compact"), "", Tiny);
    app() = AppState{};
    InitVirtualMemory(64, 0, {-1});
    const VmHandle first = VmNewHandle(1600, 0);   // 101 paragraphs
    const VmHandle locked = VmNewHandle(160, 0);
    const VmHandle mid = VmNewHandle(800, 0);      // 51
    const VmHandle big = VmNewHandle(1280, 0);     // 81
    Fill(VmLock(mid), 800, 1);
    Fill(VmLock(big), 1280, 2);
    VmUnlock(mid);
    VmUnlock(big);
    uint8_t* pinned = VmLock(locked);
    VmDisposeHandle(first);
    VmCompactHeap();
    // The largest block that fits (81 of 101) moved into the hole; the
    // 51-paragraph one did not fit in the 20 left.
    uint8_t* bigNow = VmLock(big);
    uint8_t* midNow = VmLock(mid);
    EXPECT_LT(bigNow, pinned);
    EXPECT_GT(midNow, pinned);
    EXPECT_TRUE(Holds(bigNow, 1280, 2));
    EXPECT_TRUE(Holds(midNow, 800, 1));
    EXPECT_EQ(VmLock(locked), pinned);
    ShutdownVirtualMemory();
}

TEST(FablorVm, PagedOutBlocksAndTheLockLimit) {
    OwnMachine m(Root("locks"), "", [](dos::MachineConfig& c) {
        Tiny(c);
        c.emsKb = 512;
    });
    app() = AppState{};
    InitVirtualMemory(400, 32, {kStoreEms, -1});
    InitLockTable();
    std::vector<VmHandle> more;
    for (int i = 0; i < 20; ++i) {
        more.push_back(AllocHandle(2000));
        Fill(LockHandle(more.back()), 2000, i);
        UnlockHandle(more.back());
    }
    size_t out = 0;
    while (out < more.size() && !VmPagedOut(more[out])) ++out;
    ASSERT_LT(out, more.size());
    const VmHandle kept = more[out];
    EXPECT_EQ(VmHandleSize(kept), 0u);
    EXPECT_EQ(VmLockIfResident(kept), nullptr);
    EXPECT_TRUE(Holds(LockHandle(kept), 2000, static_cast<int>(out)));
    EXPECT_EQ(VmHandleSize(kept), 2000u);
    UnlockHandle(kept);
    more.erase(more.begin() + static_cast<long>(out));
    for (VmHandle h : more) FreeHandle(h);
    // 199 more locks fill the table's 200 with `kept`'s; the next one ends
    // the program.
    std::vector<VmHandle> small;
    for (int i = 0; i < 200; ++i) small.push_back(AllocHandle(16));
    LockHandle(kept);
    for (int i = 0; i < 199; ++i) ASSERT_NE(LockHandle(small[static_cast<size_t>(i)]), nullptr);
    std::string text;
    EXPECT_EQ(ExitCodeOf([&] { LockHandle(small[199]); }, text), 1);
    EXPECT_NE(text.find("MEMORY ERROR: Trying to lock too many handles at once!"), std::string::npos) << text;
    ShutdownVirtualMemory();
}

}  // namespace
}  // namespace story
