// KERNEL: memory blocks, the path mapping, profiles and resources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

// Checks memory blocks, file access, profiles, resources and libraries through their public calls,
// with real files on disk where files matter. The fixture gives a test its own data and user
// directories and makes them the two roots; Files, Profiles and Libraries are aliases of it. Those
// tests put a file into a root, go through the emulated calls and often read the host file
// directly to see which root changed. The emulation keeps global state, so each test resets it
// before doing anything else.
struct TempRoots : ::testing::Test {
    fs::path base;
    void SetUp() override {
        resetForTest();
        // The process id and the test name keep parallel runs and neighbouring tests apart.
        // Whatever an earlier run left under the same name is removed first.
        base = fs::temp_directory_path() / ("win16k_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "data" / "Sub");
        fs::create_directories(base / "user");
        setFileRoots((base / "data").string(), (base / "user").string());
        // With this program directory, C:\TAVIK\Sub\README.txt means Sub\README.txt under the
        // roots, which the overlay test relies on.
        setProgramDirectory("TAVIK");
    }
    void TearDown() override {
        resetForTest();
        fs::remove_all(base);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before an emulated call reads it.
    void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::string get(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

}  // namespace

// Follows one discardable block through lock, unlock, discard, reallocation and free. The handle
// stays the same even while the block has no memory.
TEST(Memory, LockCountsDiscardAndFlags) {
    resetForTest();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT, 100);
    ASSERT_TRUE(h);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 0);
    EXPECT_EQ(GlobalLock(h), p);
    // The low bits of the flags hold the lock count, 2 after the two locks above.
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE | 2u);
    // A pointer into the middle of the block still leads back to its handle.
    EXPECT_EQ(GlobalHandle(p + 50), h);
    // A locked block cannot be discarded.
    EXPECT_FALSE(GlobalDiscard(h));
    // The first unlock takes the count from 2 to 1 and returns true because the block is still
    // locked. The second reaches 0 and returns false, which is no error here.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalDiscard(h), h);
    // Once discarded, the handle remains valid but a lock gives null and the size is 0.
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE | GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // Reallocating brings it back, zeroed.
    EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    // The pointer has to be fetched again, as the old one belonged to the discarded memory.
    p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0);
    GlobalUnlock(h);
    // GlobalFree returns a null handle on success, so false is the good result.
    EXPECT_FALSE(GlobalFree(h));
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF));
}

// A free space set by the test is reported exactly by both calls until resetForTest. Otherwise the
// answer is at least 4 MB.
TEST(Memory, FreeSpaceIsPlentyUnlessSet) {
    resetForTest();
    EXPECT_GE(GetFreeSpace(0), 4u * 1024 * 1024);
    setFreeSpaceForTest(1000);
    EXPECT_EQ(GlobalCompact(0), 1000u);
    EXPECT_EQ(GetFreeSpace(0), 1000u);
    resetForTest();
    EXPECT_GE(GlobalCompact(0), 4u * 1024 * 1024);
}

using Files = TempRoots;

TEST_F(Files, OverlayFindsAnyCaseAndWritesToUser) {
    put(base / "data" / "Sub" / "Readme.Txt", "data");
    // The file exists only in the data directory, and all four spellings must reach it. Case is
    // ignored, the drive is optional, the program directory is dropped, and "." and ".." are
    // resolved in the text, so the windows directory need not exist.
    for (const char* path : {"C:\\SUB\\README.TXT", "sub/readme.txt", "C:\\TAVIK\\Sub\\README.txt",
                             "c:\\windows\\..\\sub\\.\\readme.txt"}) {
        HFILE f = _lopen(path, OF_READ);
        ASSERT_NE(f, HFILE_ERROR) << path;
        char buf[8] = {};
        EXPECT_EQ(_lread(f, buf, 8), 4u);
        EXPECT_STREQ(buf, "data");
        _lclose(f);
    }
    // Writing a data file works on a copy in the user directory.
    HFILE f = _lopen("C:\\SUB\\README.TXT", OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    // Origin 2 is the end of the file, so the position returned is the length, 4, and the write
    // that follows appends.
    EXPECT_EQ(_llseek(f, 0, 2), 4);
    EXPECT_EQ(_lwrite(f, "!", 1), 1u);
    _lclose(f);
    EXPECT_EQ(get(base / "data" / "Sub" / "Readme.Txt"), "data");
    // The copy takes its spelling from the data file, Sub/Readme.Txt, and not from the capitals in
    // the call.
    EXPECT_EQ(get(base / "user" / "Sub" / "Readme.Txt"), "data!");
    // The user copy now wins.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readWholeFile("SUB\\README.TXT", bytes));
    EXPECT_EQ(bytes.size(), 5u);
}

TEST_F(Files, NothingOutsideTheRoots) {
    // This file really exists one level above both roots, so "..\secret" would open if climbing
    // out were allowed. The list adds another drive, a device name, a wildcard and an empty path.
    put(base / "secret", "x");
    for (const char* path : {"..\\secret", "C:\\..\\secret", "\\..\\..\\secret", "D:\\secret", "a\\..\\..\\secret",
                             "con:", "x*.txt", ""}) {
        EXPECT_EQ(_lopen(path, OF_READ), HFILE_ERROR) << path;
        EXPECT_EQ(_lcreat(path, 0), HFILE_ERROR) << path;
        // An empty string is the refusal, so callers have to test for it before using the path.
        EXPECT_EQ(hostPathForWrite(path), "") << path;
    }
}

TEST_F(Files, OpenFileStyles) {
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("game\\save1.gam", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    // Nothing has made a game directory yet, so creating the file has to create its directory too.
    HFILE f = OpenFile("game\\save1.gam", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\GAME\\SAVE1.GAM");
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    _lclose(f);
    EXPECT_NE(OpenFile("GAME\\SAVE1.GAM", &of, OF_EXIST), HFILE_ERROR);
    // OF_PARSE fills in the full path without opening anything, so y.txt need not exist and 0 is
    // not a handle to close.
    EXPECT_EQ(OpenFile("x\\..\\y.txt", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "C:\\Y.TXT");
    EXPECT_NE(OpenFile("GAME\\SAVE1.GAM", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(OpenFile("GAME\\SAVE1.GAM", &of, OF_EXIST), HFILE_ERROR);
    // _lread returns an unsigned count, so failure is HFILE_ERROR cast to UINT. A handle that was
    // never opened gives it.
    EXPECT_EQ(_lread(12345, nullptr, 0), static_cast<UINT>(HFILE_ERROR));
}

// Create-new makes a file only where the program sees none: not over a
// user's file, not over one the data directory holds, not outside the roots.
TEST_F(Files, CreateNewFileNeverEmptiesAFile) {
    // One name is taken in each root, and either must block the create, whatever the case of the
    // letters.
    put(base / "user" / "RULE.LST", "scores");
    put(base / "data" / "Only.Dat", "data");
    for (const char* path : {"RULE.LST", "rule.lst", "ONLY.DAT", "..\\escape.txt", "x*.txt", ""})
        EXPECT_EQ(CreateNewFile(path, OF_SHARE_DENY_WRITE), HFILE_ERROR) << path;
    EXPECT_EQ(get(base / "user" / "RULE.LST"), "scores");
    // A refused create must not leave an empty user file behind, since that would hide the data
    // file from later reads.
    EXPECT_FALSE(fs::exists(base / "user" / "ONLY.DAT"));
    const HFILE made = CreateNewFile("NEW.LST", OF_SHARE_DENY_WRITE);
    ASSERT_NE(made, HFILE_ERROR);
    EXPECT_EQ(_lwrite(made, "ab", 2), 2u);
    // Another open that wants to write meets the share lock.
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("NEW.LST", &of, OF_READWRITE | OF_SHARE_DENY_WRITE), HFILE_ERROR);
    _lclose(made);
    EXPECT_EQ(get(base / "user" / "NEW.LST"), "ab");
    // The name is taken now, so the very call that made the file is refused.
    EXPECT_EQ(CreateNewFile("NEW.LST", OF_SHARE_DENY_WRITE), HFILE_ERROR);
}

// A user's file is replaced whole or not at all, keeping its mode, and no
// temporary file is left behind either way.
TEST_F(Files, ReplacingWriteKeepsTheOldFileOnFailure) {
    const std::string save = hostPathForWrite("GAME\\SAVE1.GAM");
    ASSERT_FALSE(save.empty());
    const std::vector<uint8_t> first{1, 2, 3}, second{4, 5};
    ASSERT_TRUE(writeFileReplacing(save, first));
    // The mode is changed between the two writes so that the second has something particular to
    // preserve.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileReplacing(save, second));
    std::ifstream in(save, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x04\x05");
    EXPECT_EQ(fs::status(save).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A directory that cannot take the temporary file: the open fails and
    // the old file stays.
    const fs::path dir = fs::path(save).parent_path();
    // Without write permission on the directory no new file can be made in it, yet the save itself
    // stays writable. Writing over the save in place would therefore succeed here and be caught by
    // the checks below.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    bool openFailed = false;
    const bool written = writeFileReplacing(save, first, &openFailed);
    // Permission comes back before the checks, so the directory can be listed below and removed in
    // TearDown.
    fs::permissions(dir, fs::perms::owner_all);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_FALSE(written);
        EXPECT_TRUE(openFailed);
        EXPECT_EQ(fs::file_size(save), 2u);
    }
    // Only the save may be left; a forgotten temporary file would make the count 2.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);
}

// Share modes: a second open that conflicts with the first fails, and the
// first's close frees the file again.
TEST_F(Files, ShareModesBetweenOpens) {
    put(base / "user" / "RULE.LST", "0123456789");
    // Each row gives the first open, the second, and whether the second succeeds. The rule works
    // both ways: the second's access must be allowed by the first's share mode, and the first's
    // access by the second's. In the third row the second open only reads, but it denies writing
    // while the first already holds the file for writing, so it fails.
    struct Case {
        UINT first, second;
        bool opens;
    } cases[] = {
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READWRITE | OF_SHARE_DENY_WRITE, false},
        {OF_READWRITE | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, false},
        {OF_READWRITE | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
        {OF_READ | OF_SHARE_DENY_NONE, OF_WRITE | OF_SHARE_EXCLUSIVE, false},
        {OF_WRITE | OF_SHARE_EXCLUSIVE, OF_READ, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
        {OF_READ, OF_READWRITE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        OFSTRUCT of;
        const HFILE a = OpenFile("RULE.LST", &of, c.first);
        ASSERT_NE(a, HFILE_ERROR);
        const HFILE b = _lopen("RULE.LST", static_cast<int>(c.second));
        EXPECT_EQ(b != HFILE_ERROR, c.opens);
        if (b != HFILE_ERROR) _lclose(b);
        _lclose(a);
        // The same mode that may just have been refused must work once both handles are closed,
        // which shows that no lock outlives its handle.
        const HFILE again = _lopen("RULE.LST", static_cast<int>(c.second));
        EXPECT_NE(again, HFILE_ERROR);
        _lclose(again);
    }
}

// Two programs: while one holds the file with write denied, the other can
// neither open it for writing nor create it anew, and its refused create
// leaves the file whole.
TEST_F(Files, ShareModesAcrossProcesses) {
    put(base / "user" / "RULE.LST", "0123456789");
    // The first pipe tells the parent that the child has tried its open, and the second tells the
    // child that it may end. Without them the parent could try the file before it is locked or
    // after it is released.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OFSTRUCT of;
        const HFILE h = OpenFile("RULE.LST", &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
        const char ok = h == HFILE_ERROR ? 'n' : 'y';
        char c = 0;
        // _exit skips the test framework and the fixture's TearDown, so the child cannot remove
        // the directory the parent still uses. Code 2 reports a failed pipe exchange. The handle
        // is left open, and the end of the process releases it.
        if (write(ready[1], &ok, 1) != 1 || read(done[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("RULE.LST", &of, OF_READWRITE | OF_SHARE_DENY_WRITE), HFILE_ERROR);
    // Creating would empty the file, so the share check has to come before any truncation; the
    // unchanged content below proves it.
    EXPECT_EQ(OpenFile("RULE.LST", &of, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_WRITE), HFILE_ERROR);
    EXPECT_EQ(get(base / "user" / "RULE.LST"), "0123456789");
    // A reader that denies nothing fits beside the child's open, which only denies writing.
    const HFILE reader = _lopen("RULE.LST", OF_READ | OF_SHARE_DENY_NONE);
    EXPECT_NE(reader, HFILE_ERROR);
    _lclose(reader);
    const char go = 'x';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    int status = 0;
    // Once the child has been waited for, its lock is certainly gone, so the create below cannot
    // race with it. Status 0 means a normal exit with code 0.
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    const HFILE created = OpenFile("RULE.LST", &of, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_WRITE);
    ASSERT_NE(created, HFILE_ERROR);
    _lclose(created);
    EXPECT_EQ(get(base / "user" / "RULE.LST"), "");
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(Kernel, WaitMovesTheClock) {
    resetForTest();
    // On the virtual backend the wait itself advances the clock, so the difference can be checked
    // as exactly 500.
    test::useVirtualBackend();
    const DWORD before = GetTickCount();
    waitMs(500);
    EXPECT_EQ(GetTickCount() - before, 500u);
}

TEST_F(Files, FreeSpaceOfADirectory) {
    EXPECT_TRUE(freeSpaceOf((base / "user").string()).has_value());
    // A directory that does not exist gives no value, which callers can tell from a full disk with
    // 0 bytes free.
    EXPECT_FALSE(freeSpaceOf((base / "none").string()).has_value());
    setDiskFreeForTest(687);
    EXPECT_EQ(freeSpaceOf((base / "user").string()), 687u);
    diskfree_t df;
    // Drive 3 is C. This call counts whole clusters and rounds down, so 687 free bytes become 0
    // clusters.
    ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
    EXPECT_EQ(uint64_t{df.avail_clusters} * df.sectors_per_cluster * df.bytes_per_sector, 0u);  // under one cluster
    // Setting -2 makes the query itself fail: one call gives no value, the other a nonzero error.
    setDiskFreeForTest(-2);
    EXPECT_FALSE(freeSpaceOf((base / "user").string()).has_value());
    EXPECT_NE(_dos_getdiskfree(3, &df), 0u);
}

using Profiles = TempRoots;

TEST_F(Profiles, ReadRules) {
    // The sample mixes the parsing rules: spaces round names and values are dropped, one pair of
    // quotes is removed while spaces inside it stay, and the first of two equal keys wins.
    put(base / "data" / "Game.ini",
        "; comment\r\n"
        "[Options]\r\n"
        "  Sound = On  \r\n"
        "Name=\"  quoted  \"\r\n"
        "Single='x'\r\n"
        "Empty=\r\n"
        "Number= 42abc\r\n"
        "Neg=-7\r\n"
        "Sound=Second\r\n"
        "NoEquals\r\n"
        "[ other ]\r\n"
        "key=v2\n");
    // An empty value counts as found and does not fall back to the default, while a line without
    // "=" counts as missing. A default loses its trailing spaces, so "def  " comes back as "def".
    struct Case {
        const char *section, *key, *def, *want;
    } cases[] = {
        {"options", "SOUND", "d", "On"},    {"Options", "Name", "d", "  quoted  "}, {"Options", "Single", "", "x"},
        {"Options", "Empty", "d", ""},       {"Options", "missing", "def  ", "def"}, {"OTHER", "KEY", "", "v2"},
        {"nosuch", "key", "dflt", "dflt"},   {"Options", "NoEquals", "d", "d"},
    };
    for (const auto& c : cases) {
        char buf[64];
        int n = GetPrivateProfileString(c.section, c.key, c.def, buf, sizeof buf, "GAME.INI");
        EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
    }
    // Only the leading number counts, so "42abc" gives 42. Text without digits gives 0, and the
    // default 5 is used only for a missing key. The result is unsigned, hence the cast for -7.
    EXPECT_EQ(GetPrivateProfileInt("Options", "Number", 5, "game.ini"), 42u);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Options", "Neg", 5, "game.ini")), -7);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Sound", 5, "game.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Options", "none", 5, "game.ini"), 5u);
    // Truncation and key lists.
    char small[4];
    EXPECT_EQ(GetPrivateProfileString("Options", "Sound", "", small, sizeof small, "game.ini"), 2);
    // A size of 2 holds one character and the closing null, so "v2" is cut to "v" and the length
    // returned is 1.
    EXPECT_EQ(GetPrivateProfileString("other", "key", "", small, 2, "game.ini"), 1);
    EXPECT_STREQ(small, "v");
    char list[64];
    int n = GetPrivateProfileString("Options", nullptr, "", list, sizeof list, "game.ini");
    // A null key lists the key names in file order, each ended by a null, with the repeated Sound
    // kept and NoEquals left out. The length 41 is given because a plain literal would stop at the
    // first null: 6+5+7+6+7+4+6.
    EXPECT_EQ(std::string(list, static_cast<size_t>(n)), std::string("Sound\0Name\0Single\0Empty\0Number\0Neg\0Sound\0", 41));
}

TEST_F(Profiles, WritesKeepOtherLinesAndDelete) {
    put(base / "data" / "g.ini", "; top\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    EXPECT_TRUE(WritePrivateProfileString("a", "X", "10", "G.INI"));
    EXPECT_TRUE(WritePrivateProfileString("a", "z", "3", "G.INI"));
    EXPECT_TRUE(WritePrivateProfileString("C", "k", "v", "G.INI"));
    // A changed key is rewritten in place with the caller's spelling, X for x, while the header
    // keeps its own. A new key goes after the section's last entry, before the blank line, and a
    // new section goes to the end after a blank line.
    EXPECT_EQ(get(base / "user" / "g.ini"), "; top\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n");
    EXPECT_EQ(get(base / "data" / "g.ini"), "; top\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // A null value deletes one key, and a null key deletes the whole section with the blank line
    // after it.
    EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, "G.INI"));
    EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, "G.INI"));
    EXPECT_EQ(get(base / "user" / "g.ini"), "; top\r\n[A]\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");
    char buf[16];
    GetPrivateProfileString("A", "z", "", buf, sizeof buf, "g.ini");
    EXPECT_STREQ(buf, "3");
    // A new file is made in the user directory.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "NEW.INI"));
    EXPECT_EQ(get(base / "user" / "NEW.INI"), "[S]\r\nk=v\r\n");
}

namespace {
// Strings are stored as a length byte and the text, without a closing null. The entries are 0
// empty, 1 "Hello", 2 empty and 3 "abc", and the block stops there instead of filling all 16
// places.
const uint8_t kStrings[] = {0, 5, 'H', 'e', 'l', 'l', 'o', 0, 3, 'a', 'b', 'c'};
const uint8_t kData[] = {1, 2, 3};
// Types and names are given either as numbers or as text. String block 1 covers ids 0 to 15.
const CompiledResource kTable[] = {
    {RT_STRING, nullptr, 1, nullptr, 0x1030, kStrings, sizeof kStrings},
    {2000, nullptr, 100, nullptr, 0x1030, kData, sizeof kData},
    {0, "PSND", 0, "intro", 0x1030, kData, 2},
};
int libMainCalls = 0, wepCalls = 0;
}  // namespace

TEST(Resources, FindLoadLockAndStrings) {
    resetForTest();
    registerProgramResources(kTable, 3);
    HINSTANCE inst = programInstance();
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(100), MAKEINTRESOURCE(2000));
    ASSERT_TRUE(r);
    // "#100" is the text form of the number 100, so both lookups must give the same resource.
    EXPECT_EQ(FindResource(inst, "#100", "#2000"), r);
    EXPECT_EQ(SizeofResource(inst, r), 3u);
    HGLOBAL g = LoadResource(inst, r);
    auto* p = static_cast<const uint8_t*>(LockResource(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2], 3);
    GlobalUnlock(g);
    FreeResource(g);
    EXPECT_TRUE(FindResource(inst, "Intro", "psnd"));
    EXPECT_FALSE(FindResource(inst, MAKEINTRESOURCE(101), MAKEINTRESOURCE(2000)));
    char buf[16];
    EXPECT_EQ(LoadString(inst, 1, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Hello");
    EXPECT_EQ(LoadString(inst, 0, buf, sizeof buf), 0);
    EXPECT_EQ(LoadString(inst, 3, buf, sizeof buf), 3);
    // Three bytes leave room for two characters and the null, and the return value counts only the
    // characters copied.
    EXPECT_EQ(LoadString(inst, 3, buf, 3), 2);
    EXPECT_STREQ(buf, "ab");
    // String 4 lies past the truncated block's end.
    EXPECT_EQ(LoadString(inst, 4, buf, sizeof buf), 0);
    // String 40 would be in block 40 / 16 + 1 = 3, which the table does not hold.
    EXPECT_EQ(LoadString(inst, 40, buf, sizeof buf), 0);
}

TEST(Resources, BuiltinLibraryEntryAndExit) {
    resetForTest();
    // The counters belong to this file, so resetForTest cannot clear them.
    libMainCalls = wepCalls = 0;
    BuiltinLibrary lib;
    lib.moduleName = "demolib";
    lib.resources = kTable;
    lib.count = 3;
    lib.libMain = [](HINSTANCE, WORD, WORD, LPSTR) { return ++libMainCalls, 1; };
    lib.wep = [](int) { return ++wepCalls, 1; };
    registerBuiltinLibrary(lib);
    HINSTANCE a = LoadLibrary("DEMOLIB.DLL");
    ASSERT_GE(a.value, HINSTANCE_ERROR);
    // Directory, case and extension do not matter, so this finds the loaded module and adds a use
    // without running libMain again.
    HINSTANCE b = LoadLibrary("c:\\somewhere\\demolib");
    EXPECT_EQ(a, b);
    EXPECT_EQ(libMainCalls, 1);
    EXPECT_TRUE(FindResource(a, MAKEINTRESOURCE(100), MAKEINTRESOURCE(2000)));
    // Two loads need two frees. Only the second one runs wep and takes the library's resources
    // away.
    FreeLibrary(a);
    EXPECT_EQ(wepCalls, 0);
    FreeLibrary(b);
    EXPECT_EQ(wepCalls, 1);
    EXPECT_FALSE(FindResource(a, MAKEINTRESOURCE(100), MAKEINTRESOURCE(2000)));
    EXPECT_LT(LoadLibrary("NOSUCH.DLL").value, HINSTANCE_ERROR);
}

using Libraries = TempRoots;

TEST_F(Libraries, ResourceOnlyLibraryFromDisk) {
    fs::copy_file(fs::path(CLASSICS_SHARED_DIR) / "fixtures" / "ne" / "fonttest.fon", base / "data" / "FontTest.fon");
    HINSTANCE h = LoadLibrary("C:\\FONTTEST.FON");
    ASSERT_GE(h.value, HINSTANCE_ERROR);
    // The sizes belong to the copied font file and must change with it. The font directory is
    // found by a text name, the fonts by number.
    struct Want {
        LPCSTR type, name;
        DWORD size;
    } wants[] = {{MAKEINTRESOURCE(RT_FONTDIR), "FONTDIR", 272},
                 {MAKEINTRESOURCE(RT_FONT), MAKEINTRESOURCE(80), 5104},
                 {MAKEINTRESOURCE(RT_FONT), MAKEINTRESOURCE(81), 8160}};
    for (const auto& w : wants) {
        HRSRC r = FindResource(h, w.name, w.type);
        ASSERT_TRUE(r);
        EXPECT_EQ(SizeofResource(h, r), w.size);
    }
    FreeLibrary(h);
    // Something that is not a library is refused with "invalid format".
    put(base / "data" / "BAD.DLL", "MZ not really");
    // The file starts with the right two letters, so the loader has to look beyond them to refuse
    // it.
    EXPECT_EQ(LoadLibrary("bad.dll").value, 11);
}
