// DOS file and directory services on the overlay of C: and a read-only D:.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/critical.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/tests/dos_fixture.h"

namespace dos {
namespace {

using testing::ReadText;
using testing::WriteText;

class FilesTest : public testing::DosFixture {};

// A created file's new contents stay apart from the old file until the close puts them in its
// place. The lower-case name must replace the upper-case host file, not make a second one beside
// it.
TEST_F(FilesTest, CreatedFilesAppearWholeWhenClosed) {
    WriteText(user / "SAVE.DAT", "old");
    Start();
    auto h = createFile("save.dat");
    ASSERT_TRUE(h);
    ASSERT_EQ(*writeFile(*h, "new data", 8), 8u);
    EXPECT_EQ(ReadText(user / "SAVE.DAT"), "old");  // the old file stays until the close
    ASSERT_EQ(closeFile(*h), kOk);
    EXPECT_EQ(ReadText(user / "SAVE.DAT"), "new data");
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndFailsTheClose) {
    WriteText(user / "SAVE.DAT", "old");
    Start();
    auto h = createFile("C:\\SAVE.DAT");
    ASSERT_TRUE(h);
    machine->injectCriticalError('C', kCriticalWriteFault);
    EXPECT_EQ(writeFile(*h, "new", 3).error(), kFailOnInt24);  // the default handler fails it
    // The close reports the earlier write's failure, so a program that ignores the result of
    // writeFile still learns that its file was not saved.
    EXPECT_EQ(closeFile(*h), kWriteFault);
    EXPECT_EQ(ReadText(user / "SAVE.DAT"), "old");
    // One entry means the unfinished new contents were removed too.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ADiscardedFileLeavesTheOldOneAndNothingElse) {
    WriteText(user / "SAVE.DAT", "old");
    Start();
    crt::File* f = crt::fopen("SAVE.DAT", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(crt::fwrite("new data", 1, 8, f), 8u);
    // Ends the stream as fclose would, but the new contents are dropped and the old file stays.
    EXPECT_EQ(crt::fdiscard(f), 0);
    EXPECT_EQ(ReadText(user / "SAVE.DAT"), "old");
    f = crt::fopen("NEW.DAT", "wb");
    ASSERT_NE(f, nullptr);
    crt::fdiscard(f);
    // With no earlier file of that name, a discard leaves nothing at all.
    EXPECT_FALSE(fs::exists(user / "NEW.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, AFailedOpenLeavesErrnoWithItsClassicText) {
    Start();
    EXPECT_EQ(crt::fopen("NOSUCH.QVR", "rb"), nullptr);
    EXPECT_EQ(crt::errnoValue(), crt::kENOENT);
    EXPECT_STREQ(crt::strerror(crt::errnoValue()), "No such file or directory");
    EXPECT_EQ(crt::fopen("D:\\X.QVR", "wb"), nullptr);  // D: is read only
    EXPECT_STREQ(crt::strerror(crt::errnoValue()), "Permission denied");
    // Codes with their own text, and 99, which has none and gets the general one.
    const struct {
        int code;
        const char* text;
    } texts[] = {{crt::kEBADF, "Bad file number"},  {crt::kENOMEM, "Not enough core"}, {crt::kEEXIST, "File exists"},
                 {crt::kEMFILE, "Too many open files"}, {crt::kENOSPC, "No space left on device"},
                 {crt::kEINVAL, "Invalid argument"}, {99, "Unknown error"}};
    for (const auto& t : texts) EXPECT_STREQ(crt::strerror(t.code), t.text) << t.code;
}

TEST_F(FilesTest, ACharacterDeviceErrorCarriesTheDeviceFlag) {
    Start();
    std::vector<std::string> seen;
    machine->setVector(0x24, [&](InterruptCall& c) {
        EXPECT_TRUE(c.characterDevice);
        EXPECT_EQ(c.errorCode, kCriticalOutOfPaper);
        seen.push_back(c.device);
        // The size is taken after the push, so the first two calls answer Retry and the third
        // Fail.
        c.answer = seen.size() < 3 ? CriticalAnswer::Retry : CriticalAnswer::Fail;
    });
    // Five errors are more than the three calls use up, so it is the Fail answer that ends the
    // retries. The device is named in lower case here and reaches the handler as LPT2.
    machine->injectDeviceError("lpt2", kCriticalOutOfPaper, 5);
    EXPECT_EQ(checkDevice("LPT1"), kOk);  // another port
    EXPECT_EQ(checkDevice("LPT2"), kFailOnInt24);
    EXPECT_EQ(seen, (std::vector<std::string>{"LPT2", "LPT2", "LPT2"}));
    // A disk error carries the drive and no device flag.
    machine->setVector(0x24, [&](InterruptCall& c) {
        EXPECT_FALSE(c.characterDevice);
        EXPECT_EQ(c.drive, 'C');
        c.answer = CriticalAnswer::Fail;
    });
    machine->injectCriticalError('C', kCriticalWriteProtect);
    EXPECT_EQ(createFile("E.TXT").error(), kFailOnInt24);
}

TEST_F(FilesTest, CriticalErrorAnswers) {
    Start();
    std::vector<uint8_t> seen;
    CriticalAnswer answer = CriticalAnswer::Retry;
    // The handler reads `answer` through a reference, so the steps below change its reply without
    // setting the vector again.
    machine->setVector(0x24, [&](InterruptCall& c) {
        seen.push_back(c.errorCode);
        EXPECT_EQ(c.drive, 'C');
        EXPECT_TRUE(c.writing);
        c.answer = answer;
    });
    // Retry runs the operation again: the second try works.
    machine->injectCriticalError('C', kCriticalWriteProtect, 1);
    auto h = createFile("A.TXT");
    ASSERT_TRUE(h);
    closeFile(*h);
    EXPECT_EQ(seen, std::vector<uint8_t>{kCriticalWriteProtect});
    // Fail gives error 83; ignore is not taken as success either.
    answer = CriticalAnswer::Fail;
    machine->injectCriticalError('C', kCriticalNotReady);
    EXPECT_EQ(createFile("B.TXT").error(), kFailOnInt24);
    answer = CriticalAnswer::Ignore;
    machine->injectCriticalError('C', kCriticalWriteProtect);
    // Ignore gives the disk error itself, where Fail gives the int 24h failure code. No file may
    // appear in either case.
    EXPECT_EQ(createFile("B.TXT").error(), kWriteProtect);
    EXPECT_FALSE(fs::exists(user / "B.TXT"));
    // Only the drive named is hit.
    machine->injectCriticalError('A', kCriticalWriteProtect);
    EXPECT_TRUE(createFile("C.TXT"));
    // Abort ends the program.
    answer = CriticalAnswer::Abort;
    machine->injectCriticalError('C', kCriticalWriteProtect);
    // Abort comes out of createFile as a ProgramExit exception, which is caught here so that the
    // test can check its exit code.
    try {
        createFile("D.TXT");
        ADD_FAILURE() << "abort did not end the program";
    } catch (const host::ProgramExit& e) {
        EXPECT_EQ(e.code, kCriticalAbortExitCode);
    }
}

TEST_F(FilesTest, DataFilesAreReadAndCopiedOnWrite) {
    WriteText(data / "Cfg" / "Game.Ini", "data");
    Start();
    // The host names are in mixed case, but DOS names match them without regard to case.
    auto r = openFile("cfg\\game.ini", kRead);
    ASSERT_TRUE(r);
    char buf[16] = {};
    // A read at the end of the file returns the shorter count, 4 of the 16 asked for, and no
    // error.
    EXPECT_EQ(*readFile(*r, buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "data");
    EXPECT_EQ(writeFile(*r, "x", 1).error(), kAccessDenied);
    closeFile(*r);

    // Opening a data file for writing gives the program a copy in the user's directory. The append
    // shows that the copy starts with the old contents, as the result is \"data+user\", while the
    // data file stays as it was.
    auto w = openFile("CFG\\GAME.INI", kReadWrite);
    ASSERT_TRUE(w);
    ASSERT_TRUE(seekFile(*w, 0, SeekFrom::End));
    ASSERT_EQ(*writeFile(*w, "+user", 5), 5u);
    ASSERT_EQ(closeFile(*w), kOk);
    EXPECT_EQ(ReadText(data / "Cfg" / "Game.Ini"), "data");
    EXPECT_EQ(ReadText(user / "CFG" / "GAME.INI"), "data+user");

    EXPECT_EQ(deleteFile("C:\\NOFILE"), kFileNotFound);
    WriteText(data / "ONLYDATA.TXT", "d");
    // A file that exists only in the data directory cannot be deleted, unlike the user's copy
    // below.
    EXPECT_EQ(deleteFile("ONLYDATA.TXT"), kAccessDenied);
    EXPECT_EQ(deleteFile("CFG\\GAME.INI"), kOk);  // the user's copy goes, the data file shows again
    EXPECT_TRUE(fileExists("CFG\\GAME.INI"));
}

TEST_F(FilesTest, ErrorsAsDosGivesThem) {
    WriteText(disc / "GLIMMRPD" / "MAIN.RES", "res");
    Start();
    struct Case {
        const char* path;
        Error open;
    };
    // A missing file and a missing directory on the way to it have different errors. Going above
    // the root counts as a missing path, and a directory cannot be opened as a file.
    const Case cases[] = {
        {"NOFILE.TXT", kFileNotFound},       {"NODIR\\FILE.TXT", kPathNotFound},
        {"E:\\FILE.TXT", kInvalidDrive},     {"..\\FILE.TXT", kPathNotFound},
        {"D:\\GLIMMRPD", kAccessDenied},     {"D:\\glimmrpd\\main.res", kOk},
    };
    for (const Case& c : cases) {
        auto h = openFile(c.path, kRead);
        EXPECT_EQ(h.error(), c.open) << c.path;
        if (h) closeFile(*h);
    }
    EXPECT_EQ(createFile("D:\\NEW.TXT").error(), kAccessDenied);
    EXPECT_EQ(openFile("D:\\GLIMMRPD\\MAIN.RES", kWrite).error(), kAccessDenied);
    EXPECT_EQ(createFile("NODIR\\NEW.TXT").error(), kPathNotFound);
    EXPECT_EQ(closeFile(17), kInvalidHandle);
    EXPECT_EQ(makeDir("E:\\X"), kInvalidDrive);
    EXPECT_EQ(makeDir("X\\Y"), kPathNotFound);
    EXPECT_EQ(makeDir("D:\\X"), kAccessDenied);
    // The refused calls must have left nothing on the host either.
    EXPECT_FALSE(fs::exists(disc / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(disc / "X"));
}

TEST_F(FilesTest, AWritableDriveTakesWritesInItsDirectoryOnly) {
    const fs::path floppy = root / "floppy";
    fs::create_directories(floppy);
    // Gives back a change to the configuration that mounts the floppy directory as A:. `writable`
    // is copied because the returned function runs after this call has ended; `floppy` lives as
    // long as the test and can be held by reference.
    auto mountA = [&](bool writable) {
        return [&, writable](MachineConfig& c) {
            // The drive letter is given in lower case and the list of writable drives in upper
            // case, and the two must still match.
            c.drives.emplace_back('a', floppy.string());
            if (writable) c.writableDrives = "A";
        };
    };
    Start("", "", mountA(true));
    ASSERT_EQ(makeDir("A:\\STORIES"), kOk);
    struct Case {
        const char* path;
        Error create;
        // Null for the paths that are refused, which the loop leaves before it uses this field.
        const char* lands;  // below the floppy's directory
    };
    // A \"..\" is accepted while the path stays within A:, so STORIES\\..\\THREE.STY lands in the
    // root; one more \"..\" climbs above the root and fails. The last path must not reach the
    // host's own /tmp.
    const Case cases[] = {
        {"A:\\STORY.STY", kOk, "STORY.STY"},
        {"a:stories\\two.sty", kOk, "STORIES/TWO.STY"},
        {"A:\\STORIES\\..\\THREE.STY", kOk, "THREE.STY"},
        {"A:\\..\\UP.STY", kPathNotFound, nullptr},
        {"A:\\STORIES\\..\\..\\UP.STY", kPathNotFound, nullptr},
        {"A:/tmp/UP.STY", kPathNotFound, nullptr},
    };
    for (const Case& c : cases) {
        auto h = createFile(c.path);
        EXPECT_EQ(h.error(), c.create) << c.path;
        if (!h) continue;
        ASSERT_EQ(*writeFile(*h, "tale", 4), 4u);
        ASSERT_EQ(closeFile(*h), kOk);
        EXPECT_EQ(ReadText(floppy / c.lands), "tale") << c.path;
    }
    EXPECT_EQ(*ioctlDriveAttributes(1), 0x0000);  // a local drive, as a floppy is
    // Nothing beside the mounts' own directories, and nothing more on A:.
    EXPECT_EQ(testing::FilesBelowCount(floppy), 4);
    // The four are user, data, disc and floppy, so no UP.STY got out beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);
    // The next session mounts the same directory, so the files written above are there for the
    // read-only checks.
    Stop();

    Start("", "", mountA(false));  // the default: read only
    EXPECT_EQ(createFile("A:\\NEW.STY").error(), kAccessDenied);
    EXPECT_EQ(openFile("A:\\STORY.STY", kWrite).error(), kAccessDenied);
    EXPECT_EQ(deleteFile("A:\\STORY.STY"), kAccessDenied);
    // The same drive shows the remote bit once it is read only.
    EXPECT_EQ(*ioctlDriveAttributes(1), 0x1000);
    EXPECT_EQ(testing::FilesBelowCount(floppy), 4);
    EXPECT_EQ(ReadText(floppy / "STORY.STY"), "tale");
}

TEST_F(FilesTest, RenameMovesWithinADriveOnly) {
    WriteText(user / "GLIM" / "GLIMMRPD.EX_", "prog");
    WriteText(user / "GLIM" / "OLD.EXE", "old");
    Start();
    // A rename does not replace an existing file.
    EXPECT_EQ(renameFile("GLIM\\GLIMMRPD.EX_", "GLIM\\OLD.EXE"), kAccessDenied);  // the target exists
    // Nor does it copy to another drive: the source must still be there for the rename that works
    // below.
    EXPECT_EQ(renameFile("GLIM\\GLIMMRPD.EX_", "D:\\GLIMMRPD.EXE"), kNotSameDevice);
    EXPECT_EQ(renameFile("GLIM\\NONE", "GLIM\\X"), kFileNotFound);
    EXPECT_EQ(renameFile("glim\\glimmrpd.ex_", "glim\\glimmrpd.exe"), kOk);
    // Names given in lower case are in upper case on the host.
    EXPECT_EQ(ReadText(user / "GLIM" / "GLIMMRPD.EXE"), "prog");
    EXPECT_FALSE(fileExists("GLIM\\GLIMMRPD.EX_"));
}

TEST_F(FilesTest, DirectoriesDrivesAndFindFirst) {
    WriteText(disc / "GLIMMRPD" / "MAIN.RES", "12345");
    WriteText(disc / "GLIMMRPD" / "glimmrpd.ex_", "x");
    WriteText(disc / "GLIMMRPD" / "long file name.txt", "hidden from DOS");
    fs::create_directories(disc / "GLIMMRPD" / "SUB");
    Start("", "D:\\");
    // currentDrive, setDrive and driveExists count from 0 for A:, so D: is 3. currentDir counts
    // from 1 and keeps 0 for the current drive, so there D: is 4.
    EXPECT_EQ(currentDrive(), 3);
    std::vector<std::string> names;
    FindData f;
    // With attribute 0 the search leaves directories out. The long name does not fit DOS's 8.3
    // form and is not listed; the others come in upper case and in order of name.
    for (Error e = findFirst("\\GLIMMRPD\\*.*", 0, f); e == kOk; e = findNext(f)) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GLIMMRPD.EX_", "MAIN.RES"}));
    ASSERT_EQ(findFirst("GLIMMRPD\\MAIN.*", 0, f), kOk);
    EXPECT_EQ(f.size, 5u);
    EXPECT_TRUE(f.attributes & kAttrReadOnly);
    names.clear();
    // Asking for directories adds them to the ordinary files, with \".\" and \"..\" first.
    for (Error e = findFirst("GLIMMRPD\\*.*", kAttrDirectory, f); e == kOk; e = findNext(f)) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "GLIMMRPD.EX_", "MAIN.RES", "SUB"}));
    // A search without a match gives \"no more files\", not \"file not found\".
    EXPECT_EQ(findFirst("GLIMMRPD\\*.XYZ", 0, f), kNoMoreFiles);

    setDrive(2);
    EXPECT_EQ(currentDrive(), 2);
    setDrive(4);  // E: does not exist
    // Choosing a drive that does not exist changes nothing.
    EXPECT_EQ(currentDrive(), 2);
    EXPECT_FALSE(driveExists(4));
    ASSERT_EQ(makeDir("GAMES"), kOk);
    ASSERT_EQ(makeDir("GAMES\\GLIM"), kOk);
    EXPECT_EQ(makeDir("GAMES"), kAccessDenied);
    ASSERT_EQ(changeDir("games\\glim"), kOk);
    // The directory is reported in upper case, without drive or leading backslash.
    EXPECT_EQ(*currentDir(), "GAMES\\GLIM");
    EXPECT_EQ(*currentDir(4), "");  // D: is still at its root
    // The full path is recognised as the current directory, so the program has to change to
    // another one before it can remove this one.
    EXPECT_EQ(removeDir("C:\\GAMES\\GLIM"), kRemoveCurrentDir);
    ASSERT_EQ(changeDir("\\"), kOk);
    EXPECT_EQ(removeDir("GAMES"), kAccessDenied);  // not empty
    EXPECT_EQ(removeDir("GAMES\\GLIM"), kOk);
    EXPECT_TRUE(fs::is_directory(user / "GAMES"));
    EXPECT_FALSE(fs::exists(user / "GAMES" / "GLIM"));
}

TEST_F(FilesTest, SharingModesBetweenHandles) {
    WriteText(user / "SHARED.DAT", "data");
    WriteText(data / "READONLY.DAT", "data");
    Start();
    // Each mode byte joins the access wanted with what is denied to others.
    struct Case {
        uint8_t first, second;
        bool secondOpens;
    };
    // The second open works only when neither handle denies what the other does, so the order
    // matters little: a writer followed by a reader that denies writing fails just as the reverse
    // does. Compatibility mode denies nothing itself, but it is bound by what the other handle
    // denies.
    const Case cases[] = {
        {kRead | kDenyWrite, kRead | kDenyWrite, true},    // two readers that keep writers out
        {kRead | kDenyWrite, kReadWrite, false},           // a writer where writing is denied
        {kReadWrite | kDenyAll, kRead | kDenyNone, false},  // anything where all is denied
        {kReadWrite | kDenyAll, kRead, false},              // compatibility mode too
        {kRead, kRead | kDenyWrite, true},                  // compatibility denies nothing
        {kReadWrite, kRead | kDenyWrite, false},            // denying what another handle does
        {kWrite | kDenyRead, kRead, false},
        {kWrite | kDenyRead, kWrite | kDenyNone, true},
        {kRead | kDenyNone, kReadWrite | kDenyAll, false},
        {kRead | kDenyNone, kReadWrite | kDenyNone, true},
    };
    for (const Case& c : cases) {
        // Names the two modes in hex in a failure message, as the expectations below are the same
        // for each case.
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.first) << " then " << int(c.second));
        auto a = openFile("SHARED.DAT", c.first);
        ASSERT_TRUE(a);
        auto b = openFile("SHARED.DAT", c.second);
        EXPECT_EQ(b.ok(), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(b.error(), kAccessDenied);
        }
        if (b) closeFile(*b);
        closeFile(*a);
        // Closing gives the file back to any mode.
        auto again = openFile("SHARED.DAT", c.second);
        // A hold left behind by either handle would make this fail.
        EXPECT_TRUE(again);
        if (again) closeFile(*again);
    }
    // A file of the read-only data layer shares as well; modes above 4 are no modes.
    auto r = openFile("READONLY.DAT", kRead | kDenyAll);
    ASSERT_TRUE(r);
    EXPECT_EQ(openFile("READONLY.DAT", kRead).error(), kAccessDenied);
    closeFile(*r);
    // The sharing mode is in bits 4 to 6, so 0x50 asks for mode 5.
    EXPECT_EQ(openFile("READONLY.DAT", kRead | 0x50).error(), kInvalidAccessCode);
}

TEST_F(FilesTest, SharingHoldsBetweenPrograms) {
    WriteText(user / "SHARED.DAT", "data");
    Start();
    // A second process opens the file denying all, says so, and holds it
    // until told to go.
    int ready[2], go[2];
    // `ready` carries the child's report to the parent, and `go` the parent's word that the child
    // may end.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file after the fork, so the parent's own handles know nothing of it;
        // only something both processes can see can refuse the parent.
        auto h = openFile("SHARED.DAT", kReadWrite | kDenyAll);
        const char ok = h ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        // Blocks until the parent writes. The child then leaves by _exit, which skips the exit
        // handlers and stream buffers it copied from the test program.
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Waits until the child has the file; without this the opens below could come first and
    // succeed.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(openFile("SHARED.DAT", kRead | kDenyWrite).error(), kAccessDenied);
    EXPECT_EQ(openFile("SHARED.DAT", kReadWrite).error(), kAccessDenied);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has ended without closing its handle, and its end alone must give the file back.
    // Waiting for it first rules out a race.
    auto h = openFile("SHARED.DAT", kReadWrite | kDenyAll);
    EXPECT_TRUE(h);
    if (h) closeFile(*h);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TEST_F(FilesTest, TextModeStreamsWriteAndReadCrLf) {
    Start();
    crt::File* f = crt::fopen("VESTRO.CFG", "wt");
    ASSERT_NE(f, nullptr);
    crt::fprintf(f, "-s%s -p%x\n", "SBL", 0x220u);
    ASSERT_EQ(crt::fclose(f), 0);
    // The newline became CR LF, and %x writes 0x220 without a prefix.
    EXPECT_EQ(ReadText(user / "VESTRO.CFG"), "-sSBL -p220\r\n");

    WriteText(user / "T.TXT", "one\r\ntwo\rthree\x1Atail");
    f = crt::fopen("T.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(crt::fgets(line, sizeof line, f), nullptr);
    // The CR LF pair is read back as a single newline.
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(crt::fgets(line, sizeof line, f), nullptr);
    // A CR without LF stays in the line as it is.
    EXPECT_STREQ(line, "two\rthree");  // Ctrl-Z ends a text file
    EXPECT_EQ(crt::fgets(line, sizeof line, f), nullptr);
    EXPECT_TRUE(crt::feof(f));
    crt::fclose(f);

    f = crt::fopen("T.TXT", "rb");
    char raw[32] = {};
    // Binary mode gives every byte: 5 for the first line, 9 for \"two\\rthree\", the Ctrl-Z and 4
    // after it, 19 in all.
    EXPECT_EQ(crt::fread(raw, 1, sizeof raw, f), 19u);
    crt::fclose(f);
    EXPECT_EQ(crt::fopen("NONE.TXT", "r"), nullptr);
}

TEST(CRuntime, RandFollowsTheClassicGenerator) {
    crt::srand(1);
    EXPECT_EQ(crt::rand(), 41);
    EXPECT_EQ(crt::rand(), 18467);
    EXPECT_EQ(crt::rand(), 6334);
    // The same seed starts the same sequence over.
    crt::srand(1);
    EXPECT_EQ(crt::rand(), 41);
}

}  // namespace
}  // namespace dos
