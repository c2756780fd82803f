// DOS names onto host directories: parsing, the overlay of C:, read-only
// drives, and names that try to leave the drive.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dos/paths.h"

namespace dos {
namespace {

// Turns DOS path strings into host paths and checks each step against real directories. Most tests
// pass a string to resolve, which settles case, drive and current directory, and hand the
// resulting DOS path to find, hostForWrite, makeDir or list, which look at the disk. Each test
// gets its own tree, with C: laid as a user layer over a data layer and D: mounted read only. The
// current drive and directories live in the shared Drives object, so the order of calls within a
// test matters.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the directory, so tests of this fixture don't delete each
        // other's trees when they run at the same time.
        root = fs::temp_directory_path() / ("dos-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever a run that never got to TearDown left behind, since stale files would
        // change the listings.
        fs::remove_all(root);
        user = root / "user";
        data = root / "data";
        disc = root / "disc";
        // Must come before the files are written, because an ofstream creates no directories.
        for (auto& d : {user, data, disc / "glimmrpd", data / "Sub"}) fs::create_directories(d);
        // The mixed case matters: the tests ask for VESTRO.CFG and must still find this file.
        touch(data / "Vestro.Cfg", "data");
        touch(data / "Sub" / "inner.txt", "inner");
        // This name and .hidden don't fit the 8.3 form, and the listing test counts on both
        // staying out of sight.
        touch(data / "readme.markdown", "long");
        touch(data / ".hidden", "dot");
        touch(disc / "glimmrpd" / "main.res", "res");
        drives.mountOverlay('C', user, data);
        drives.mountReadOnly('D', disc);
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream is flushed and closed at the end of the statement, so a read straight
    // afterwards sees the text.
    static void touch(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root, user, data, disc;
    Drives drives;
};

TEST_F(PathsTest, ResolvesProgramPaths) {
    struct Case {
        std::string in;
        std::string out;  // resolved path, or empty
        Error error;
        // Passed on to resolve. Only with it set may the last name hold * or ?; a wildcard in an
        // earlier name is still refused.
        bool wildcards = false;
    };
    const std::string longName(200, 'A');
    // A bad last name gives kFileNotFound, while a bad or empty earlier name, a trailing backslash
    // or a climb above the root gives kPathNotFound. The string with the NUL needs its explicit
    // length, or the constructor would stop at the NUL and leave nothing to test. Overlong names
    // are cut, not refused: 200 letters become 8. Nine names of 30 letters still fail, as they
    // make 83 characters even after cutting.
    const Case cases[] = {
        {"vestro.cfg", "C:\\VESTRO.CFG", kOk},
        {"c:/games\\glim", "C:\\GAMES\\GLIM", kOk},
        {"D:\\", "D:\\", kOk},
        {"d:glimmrpd\\main.res", "D:\\GLIMMRPD\\MAIN.RES", kOk},
        {"C:\\A\\.\\B\\..\\C", "C:\\A\\C", kOk},
        {"LONGFILENAME.TEXT", "C:\\LONGFILE.TEX", kOk},
        {"NAME.", "C:\\NAME", kOk},
        {"/etc/passwd", "C:\\ETC\\PASSWD", kOk},  // a host path stays inside the drive
        {std::string("C:\\A\0\\..\\..", 10), "C:\\A", kOk},  // the name ends at its NUL
        {longName, "C:\\AAAAAAAA", kOk},
        {"*.*", "C:\\*.*", kOk, true},
        {"..", "", kPathNotFound},
        {"..\\..\\etc", "", kPathNotFound},
        {"C:\\A\\..\\..\\X", "", kPathNotFound},
        {"E:\\X", "", kInvalidDrive},
        {"1:\\X", "", kInvalidDrive},
        {"C:\\A*B", "", kFileNotFound},
        {"C:\\A*\\B", "", kPathNotFound, true},
        {"A.B.C", "", kFileNotFound},
        {"C:\\A\\\\B", "", kPathNotFound},
        {"C:\\A\\", "", kPathNotFound},
        {"", "", kPathNotFound},
        {"C:\\A B", "", kFileNotFound},
        {"C:\\A\tB", "", kFileNotFound},
        {"C:\\A|B", "", kFileNotFound},
        {"C:\\A;rm -rf x", "", kFileNotFound},
        {"C:\\\xE9T\xE9", "", kFileNotFound},
        {"C:\\" + std::string(30, 'A') + "\\" + std::string(30, 'B') + "\\" + std::string(30, 'C') + "\\" +
             std::string(30, 'D') + "\\" + std::string(30, 'E') + "\\" + std::string(30, 'F') + "\\" +
             std::string(30, 'G') + "\\" + std::string(30, 'H') + "\\" + std::string(30, 'I'),
         "", kPathNotFound},
    };
    for (const Case& c : cases) {
        auto r = drives.resolve(c.in, c.wildcards);
        EXPECT_EQ(r.error(), c.error) << c.in;
        // The path is read only when there is one; an unexpected failure has already been reported
        // by the error check above.
        if (r) {
            EXPECT_EQ(r->str(), c.out) << c.in;
        }
    }
}

TEST_F(PathsTest, RelativeToTheCurrentDirectoryOfEachDrive) {
    // The directory has to exist first, because changeDir refuses one it can't find.
    fs::create_directories(user / "GAMES" / "GLIM");
    ASSERT_EQ(drives.changeDir("\\games\\glim"), kOk);
    ASSERT_EQ(drives.setCurrentDrive('d'), kOk);
    ASSERT_EQ(drives.changeDir("GLIMMRPD"), kOk);
    // Each drive keeps its own directory: a bare name goes by D:, now current, while C:x.txt below
    // still goes by the directory set on C: earlier.
    EXPECT_EQ(drives.resolve("main.res")->str(), "D:\\GLIMMRPD\\MAIN.RES");
    EXPECT_EQ(drives.resolve("C:x.txt")->str(), "C:\\GAMES\\GLIM\\X.TXT");
    EXPECT_EQ(drives.resolve("..\\y")->str(), "D:\\Y");
    EXPECT_EQ(drives.setCurrentDrive('E'), kInvalidDrive);
    // The refused switch to E: must leave the current drive as it was.
    EXPECT_EQ(drives.currentDrive(), 'D');
    EXPECT_EQ(drives.changeDir("C:\\NOWHERE"), kPathNotFound);
    // Two levels down, the third .. would climb above the root.
    EXPECT_EQ(drives.changeDir("C:\\GAMES\\GLIM\\..\\..\\.."), kPathNotFound);
}

TEST_F(PathsTest, OverlayReadsUserLayerFirstAndWritesThere) {
    // Found case-insensitively in the data layer.
    DirEntry e = drives.find(*drives.resolve("VESTRO.CFG"));
    ASSERT_EQ(e.kind, EntryKind::File);
    EXPECT_FALSE(e.inUserLayer);
    EXPECT_EQ(read(e.host), "data");

    // A write goes to the user layer and then shadows the data file.
    auto w = drives.hostForWrite(*drives.resolve("vestro.cfg"));
    ASSERT_TRUE(w);
    // hostForWrite only names the place; the file comes into being with the touch below.
    EXPECT_EQ(w->parent_path(), user);
    touch(*w, "user");
    // The lookup is made afresh, so the new user file now wins over the data file, which keeps its
    // own text.
    EXPECT_EQ(read(drives.find(*drives.resolve("Vestro.cfg")).host), "user");
    EXPECT_EQ(read(data / "Vestro.Cfg"), "data");

    // A directory of the data layer is made in the user layer for a write.
    auto inner = drives.hostForWrite(*drives.resolve("SUB\\NEW.TXT"));
    ASSERT_TRUE(inner);
    // Two levels up from NEW.TXT is the user layer, whatever case the directory between them was
    // given.
    EXPECT_EQ(inner->parent_path().parent_path(), user);
    EXPECT_EQ(drives.hostForWrite(*drives.resolve("NOPE\\NEW.TXT")).error(), kPathNotFound);
    EXPECT_EQ(drives.hostForWrite(*drives.resolve("SUB")).error(), kAccessDenied);
}

TEST_F(PathsTest, ReadOnlyDrivesRefuseWrites) {
    // GLIMMRPD exists on the disc, so the refusal comes from the drive and not from a missing
    // directory.
    EXPECT_EQ(drives.hostForWrite(*drives.resolve("D:\\GLIMMRPD\\NEW")).error(), kAccessDenied);
    EXPECT_EQ(drives.makeDir(*drives.resolve("D:\\NEWDIR")), kAccessDenied);
    EXPECT_FALSE(drives.writable('D'));
    EXPECT_TRUE(drives.writable('C'));
    EXPECT_FALSE(fs::exists(disc / "NEWDIR"));
}

TEST_F(PathsTest, MakeDirAndErrors) {
    EXPECT_EQ(drives.makeDir(*drives.resolve("GAMES")), kOk);
    EXPECT_TRUE(fs::is_directory(user / "GAMES"));
    EXPECT_EQ(drives.makeDir(*drives.resolve("games")), kAccessDenied);  // it exists
    EXPECT_EQ(drives.makeDir(*drives.resolve("SUB")), kAccessDenied);    // exists in the data layer
    EXPECT_EQ(drives.makeDir(*drives.resolve("X\\Y")), kPathNotFound);
    // findError tells a missing directory from a missing last name: X is absent in the first case,
    // only Y in the second.
    EXPECT_EQ(drives.findError(*drives.resolve("X\\Y")), kPathNotFound);
    EXPECT_EQ(drives.findError(*drives.resolve("Y")), kFileNotFound);
}

TEST_F(PathsTest, ListingShowsOnlyDosNamesOfBothLayers) {
    touch(user / "VESTRO.CFG", "user");
    touch(user / "new.txt", "n");
    std::vector<std::string> names;
    for (const DirEntry& e : drives.list(*drives.resolve("C:\\"))) names.push_back(e.name);
    // VESTRO.CFG is in both layers but listed once, and the names come in upper case and sorted
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT", "SUB", "VESTRO.CFG"}));
    // README.MAR is what resolve would cut README.MARKDOWN to, and even that must not reach the
    // long host file.
    EXPECT_EQ(drives.find(*drives.resolve("README.MAR")).kind, EntryKind::None);
}

TEST(PathNames, PatternsMatchAsFindFirstDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A pattern without a dot asks for an empty extension, so * takes README but not MAIN.RES. A ?
    // may also stand for no character at the end of a part, so A? takes A and AB but not ABC.
    const Case cases[] = {
        {"*.*", "MAIN.RES", true},   {"*.*", "README", true},      {"*", "README", true},
        {"*", "MAIN.RES", false},    {"*.RES", "MAIN.RES", true},  {"*.RES", "MAIN.RE", false},
        {"MA?N.*", "MAIN.RES", true}, {"M*.R*", "MAIN.RES", true}, {"GLIMMRPD.EX?", "GLIMMRPD.EX_", true},
        {"A?", "A", true},           {"A?", "AB", true},           {"A?", "ABC", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matchPattern83(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The check is strict where resolve is lenient: lower case, overlong parts and a trailing dot are
// refused here, though resolve upcases, cuts or drops them.
TEST(PathNames, ValidNames) {
    EXPECT_TRUE(isValidName83("GLIMMRPD.EX_"));
    EXPECT_TRUE(isValidName83("A"));
    EXPECT_TRUE(isValidName83("$$$.~1"));
    EXPECT_FALSE(isValidName83("TOOLONGNAME"));
    EXPECT_FALSE(isValidName83("A.TOOL"));
    EXPECT_FALSE(isValidName83(".."));
    EXPECT_FALSE(isValidName83("lower"));
    EXPECT_FALSE(isValidName83("A*"));
    EXPECT_TRUE(isValidName83("A*", true));
    EXPECT_FALSE(isValidName83("A."));
}

}  // namespace
}  // namespace dos
