// int 21h 30h, 33h and 36h.
#include <gtest/gtest.h>

#include <set>

#include "platform/dos/crt.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/system.h"
#include "platform/dos/tests/dos_fixture.h"

namespace dos {
namespace {

// Checks DOS system services on a machine whose keyboard is fed by a script given to Start: the
// version, Ctrl-C and Ctrl-Break checking, free disk space and the creation of unique files. The
// break tests depend on order, because a waiting break is acted on only when a DOS service is
// called, not when the key arrives.
class SystemTest : public testing::DosFixture {};

TEST_F(SystemTest, VersionIsSixPointTwentyTwo) {
    Start();
    const DosVersion v = dosVersion();
    EXPECT_EQ(v.major, 6);
    EXPECT_EQ(v.minor, 22);
}

TEST_F(SystemTest, BreakCheckingRunsInt23AtTheNextService) {
    // Ctrl-C and then Ctrl-Break, each followed by a plain key.
    Start("wait 10\nkey Ctrl+c\nkey a\nwait 10\nkey Ctrl+ScrollLock\nkey b\n");
    int calls = 0;
    machine->setVector(0x23, [&](InterruptCall&) { ++calls; });
    // Repeats the wait, so the time is reached even if one call comes back early.
    auto sleepTo = [&](uint64_t us) {
        while (machine->nowUs() < us) machine->waitUntil(us);
    };
    EXPECT_FALSE(breakChecking());
    sleepTo(15000);
    fileExists("C:\\X");  // break checking off: nothing
    EXPECT_EQ(calls, 0);
    // The high byte is the scan code and the low byte the character: 2Eh with 03h is Ctrl-C, and
    // 1E61h below is a plain a.
    EXPECT_EQ(bios::readKey(), 0x2E03);  // the Ctrl-C stays for the program
    EXPECT_EQ(bios::readKey(), 0x1E61);

    // Both earlier keys have been read by now, so the single call counted below can only come from
    // the Ctrl-Break.
    setBreakChecking(true);
    EXPECT_TRUE(breakChecking());
    sleepTo(30000);
    fileExists("C:\\X");
    EXPECT_EQ(calls, 1);  // the Ctrl-Break, and its 0000h word is taken
    EXPECT_EQ(bios::readKey(), 0x3062);
    fileExists("C:\\X");
    EXPECT_EQ(calls, 1);  // once only
}

TEST_F(SystemTest, BreakCheckingTakesCtrlCFromTheBuffer) {
    Start("wait 10\nkey Ctrl+c\nkey a\n");
    int calls = 0;
    machine->setVector(0x23, [&](InterruptCall&) { ++calls; });
    setBreakChecking(true);
    machine->waitUntil(15000);
    EXPECT_EQ(calls, 0);  // BIOS calls are not checked
    EXPECT_TRUE(bios::peekKey());
    // Called only because it is a DOS service; its result doesn't matter.
    currentDrive();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bios::readKey(), 0x1E61);
}

TEST_F(SystemTest, BreakWithTheDefaultHandlerEndsTheProgram) {
    Start("wait 10\nkey Ctrl+c\n");
    // The 7 shows that the exit really happened, since only the caught exception can turn it into
    // 0.
    int code = 7;
    try {
        setBreakChecking(true);
        machine->waitUntil(20000);
        fileExists("C:\\X");
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
}

TEST_F(SystemTest, FreeSpaceFromTheHookTheHostAndNowhere) {
    Start();
    // 1000000 / 4096 is 244.14, reported as 244 clusters of 8 sectors. The lower-case letter must
    // mean the same drive.
    machine->setDiskFreeForTest('c', 1000000, 4096);
    auto d = diskFree(3);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->sectorsPerCluster, 8);
    EXPECT_EQ(d->bytesPerSector, 512);
    EXPECT_EQ(d->freeClusters, 244);  // whole clusters only
    EXPECT_EQ(d->freeBytes(), 244u * 4096);
    EXPECT_GE(d->totalClusters, d->freeClusters);
    EXPECT_EQ(diskFree(0)->freeClusters, 244);  // C: is current

    machine->setDiskFreeForTest('C', 0, 2048);
    EXPECT_EQ(diskFree(3)->freeBytes(), 0u);
    machine->setDiskFreeForTest('C', uint64_t{1} << 40, 32768);
    // 2^40 / 32768 is 33554432 clusters, far more than 16 bits hold, so the count stops at FFFFh.
    EXPECT_EQ(diskFree(3)->freeClusters, 0xFFFF);  // 16-bit counts

    auto disc = diskFree(4);  // D: is read only
    ASSERT_TRUE(disc.ok());
    EXPECT_EQ(disc->freeBytes(), 0u);
    // Drive numbers start at 1 for A:, with 0 for the current drive, so 5 is the unmounted E: and
    // 27 lies past Z:.
    EXPECT_EQ(diskFree(5).error(), kInvalidDrive);
    EXPECT_EQ(diskFree(27).error(), kInvalidDrive);
}

TEST_F(SystemTest, FreeSpaceOfTheHostDisk) {
    Start();
    auto d = diskFree(3);
    ASSERT_TRUE(d.ok());
    EXPECT_GT(d->freeBytes(), 0u);
    EXPECT_GE(d->sectorsPerCluster, 4);
}

TEST_F(SystemTest, UniqueFilesAreTwelveCharactersAndNeverShared) {
    Start();
    makeDir("C:\\STORIES");
    std::set<std::string> names;
    std::vector<int> handles;
    for (int i = 0; i < 20; ++i) {
        // The directory is given with and without its trailing backslash in turn, and both forms
        // must work.
        auto u = crt::createUniqueFile(i % 2 ? "C:\\STORIES" : "C:\\STORIES\\", "qvrtmp");
        ASSERT_TRUE(u.ok());
        const std::string name = u->path.substr(u->path.rfind('\\') + 1);
        EXPECT_EQ(name.size(), 12u) << name;
        EXPECT_EQ(name.substr(0, 6), "QVRTMP");
        EXPECT_EQ(name[8], '.');
        EXPECT_TRUE(isValidName83(name)) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        // The files stay open through the loop, so each new name must also avoid those not closed
        // yet.
        handles.push_back(u->handle);
    }
    // Open, not yet in place: a second exclusive create of the name fails.
    const std::string first = "C:\\STORIES\\" + *names.begin();
    EXPECT_EQ(createNewFile(first).error(), kFileExists);
    for (int h : handles) closeFile(h);
    EXPECT_TRUE(fileExists(first));
    EXPECT_EQ(createNewFile(first).error(), kFileExists);
    EXPECT_EQ(crt::createUniqueFile("C:\\NOWHERE", "QVRTMP").error(), kPathNotFound);
}

}  // namespace
}  // namespace dos
