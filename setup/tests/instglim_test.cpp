// INSTGLIM end to end: a fake disc mounted as D:, the target under the user
// directory, the stand-in printer selection, and hostile answers.
#include <gtest/gtest.h>

#include "setup/instglim.h"
#include "setup/tests/setup_support.h"
#include "platform/kits/printer/pdt.h"
#include "tools/selectp/selectp.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::FilesBelow;
using testing::FreshDir;
using testing::ReadBytes;
using testing::WriteBytes;

// Drives the installer with scripted keys against a throwaway tree of host directories, then
// judges it by exit code, screen text and the files left behind. The disc directory is mounted as
// drive D:, the user directory serves as C:, and a file beside them shows whether a typed path got
// out. A script must answer the prompts in the installer's own order: the opening key, the drive,
// the subdirectory, the printer selection if it is reached, and the result screen. Most tests run
// in-process through the fixture, while two start programs as separate processes to cover the real
// entry points.
std::string PrinterTable() {
    kits::printer::Pdt t;
    // The order matters: the tests pick by position, so one Down and Enter in SELECTP takes the
    // second record and stores 2.
    t.records = {kits::printer::MakeRecord("Dot matrix 9 pin"), kits::printer::MakeRecord("Ink jet colour", 'E', 'M'),
                 kits::printer::MakeRecord("Laser", 'P', 'K')};
    auto bytes = kits::printer::WritePdt(t);
    return std::string(bytes.begin(), bytes.end());
}

class InstglimTest : public ::testing::Test {
protected:
    // Builds the tree afresh for each test. The .EXE files hold plain text, so SELECTP has to be
    // registered here for the installer's exec to find a program to run; in-process runs bypass
    // the main that registers it.
    void SetUp() override {
        dir = FreshDir("instglim");
        disc = dir / "disc";
        user = dir / "user";
        fs::create_directories(user);
        WriteBytes(disc / "glimmrpd" / "MAIN.RES", "main resources");
        // The mixed-case host name checks the mapping to DOS names: the installed copy is expected
        // as MCGA.RES.
        WriteBytes(disc / "glimmrpd" / "Mcga.res", "mcga resources");
        WriteBytes(disc / "glimmrpd" / "GLIMMRPD.EX_", "packed program");
        WriteBytes(disc / "glimmrpd" / "SELECTP.EXE", "selection utility");
        WriteBytes(disc / "glimmrpd" / "BD.PDT", PrinterTable());
        // This lies in the disc's root, not in GLIMMRPD, so the installer's search does not meet
        // it and it must not turn up in the target.
        WriteBytes(disc / "INSTGLIM.EXE", "installer");
        WriteBytes(dir / "outside" / "x", "must stay");
        WriteBytes(user / "x", "must stay too");
        dos::registerProgram("SELECTP", selectp::SelectpMain);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs in-process from D:\ with the script; the last SHOT into `screen`.
    int Run(const std::string& script) {
        host::Options o;
        o.userDir = user.string();
        o.drives = {{'D', disc.string()}};
        // The installer searches \GLIMMRPD without a drive letter, so the current drive has to be
        // the disc.
        o.cwd = "D:\\";
        std::string shot = (dir / "screen.txt").string();
        std::string full = script;
        // The wait lets the program finish drawing before the shot. The replacement writes "shot"
        // in lower case, so the search from the start does not find the same place again.
        for (size_t at; (at = full.find("SHOT")) != std::string::npos;) full.replace(at, 4, "wait 50\nshot " + shot);
        std::string last;
        int code = testing::RunInProcess("INSTGLIM", InstglimMain, o, full, {}, &last);
        // A script without SHOT is judged by the screen at the program's end. Runs ended by Esc
        // need SHOT to catch the message while it is up.
        screen = script.find("SHOT") == std::string::npos ? last : ReadBytes(shot);
        return code;
    }

    // Gives the chosen printer's number, counted from 1, out of the table's bytes 6 and 7, low
    // byte first: 02 00 gives 2, and 0 means none is chosen. The casts keep a byte above 7F from
    // turning negative; a file under 8 bytes gives -1.
    int Installed(const fs::path& pdt) {
        std::string b = ReadBytes(pdt);
        return b.size() >= 8 ? static_cast<uint8_t>(b[6]) | static_cast<uint8_t>(b[7]) << 8 : -1;
    }

    fs::path dir, disc, user;
    std::string screen;
};

TEST_F(InstglimTest, InstallsFromTheDiscAndMarksThePrinter) {
    // The answers are typed in lower case, with a colon after the drive and a backslash before the
    // path, so upper-casing and both trimmings are needed to reach C:\GAMES\GLIM.
    WriteBytes(dir / "install.script",
               "key Enter\n"                     // press any key
               "key n\ntype d:\nkey Backspace\nkey Backspace\ntype c:\nkey Enter\n"  // drive C, after an edit
               "key n\ntype \\games\\glim\nkey Enter\n"                              // subdirectory
               "wait 100\nkey Down\nkey Enter\n"  // SELECTP: the second printer
               "wait 100\nshot " + (dir / "selectp.txt").string() + "\nkey Space\n"
               "wait 100\nkey Space\n");  // the result screen
    int code = testing::RunBinary("instglim", {"--headless", "--drive", "D=" + disc.string(), "--cwd", "D:\\", "--user",
                                               user.string(), "--script", (dir / "install.script").string(),
                                               "--run-ms", "60000"});
    EXPECT_EQ(code, 0);
    fs::path target = user / "GAMES" / "GLIM";
    // The list is exact: the packed name must be gone after the rename, and nothing extra may be
    // there.
    EXPECT_EQ(FilesBelow(target),
              (std::vector<std::string>{"BD.PDT", "GLIMMRPD.EXE", "MAIN.RES", "MCGA.RES", "SELECTP.EXE"}));
    EXPECT_EQ(ReadBytes(target / "GLIMMRPD.EXE"), "packed program");
    EXPECT_EQ(Installed(target / "BD.PDT"), 2);
    EXPECT_EQ(Installed(disc / "glimmrpd" / "BD.PDT"), 0);  // the disc is never written
    std::string chosen = ReadBytes(dir / "selectp.txt");
    EXPECT_NE(chosen.find("Ink jet colour is now the installed printer."), std::string::npos) << chosen;
}

TEST_F(InstglimTest, SaysWhereItInstalled) {
    int code = Run("key Enter\nkey n\ntype c\nkey Enter\nkey n\ntype \\games\\glim\nkey Enter\n"
                   "wait 100\nkey Enter\nkey Space\nwait 100\nkey Space\n");
    EXPECT_EQ(code, 0);
    EXPECT_NE(screen.find("The installation was successful."), std::string::npos) << screen;
    EXPECT_NE(screen.find("directory, C:\\GAMES\\GLIM.  To run the program"), std::string::npos) << screen;
    EXPECT_EQ(Installed(user / "GAMES" / "GLIM" / "BD.PDT"), 1);
}

TEST_F(InstglimTest, HostileAnswersAreRefusedAndTouchNothing) {
    // Input keeps 78 characters and reports the line as overlong, so 200 is refused whole instead
    // of being cut to fit.
    const std::string longLine(200, 'a');
    struct Case {
        const char* what;
        std::string answers;  // after "press any key"
    };
    // Drive cases answer n at the first question. Subdirectory cases accept drive C with y first,
    // so it is BuildTarget or the line length that refuses them.
    const Case cases[] = {
        {"shell text as the drive", "key n\ntype C; rm -rf x\nkey Enter\n"},
        {"shell text as the subdirectory", "key y\nkey n\ntype C; rm -rf x\nkey Enter\n"},
        {"parent directories", "key y\nkey n\ntype ..\\..\nkey Enter\n"},
        {"parent directories after a name", "key y\nkey n\ntype GAMES\\..\\..\\OUT\nkey Enter\n"},
        {"a host path", "key y\nkey n\ntype /tmp/x\nkey Enter\n"},
        {"a 200-character drive line", "key n\ntype " + longLine + "\nkey Enter\n"},
        {"a 200-character subdirectory line", "key y\nkey n\ntype " + longLine + "\nkey Enter\n"},
        {"a long name", "key y\nkey n\ntype GLIMMERPOD\nkey Enter\n"},
    };
    for (const Case& c : cases) {
        // Refused: the drive question comes again; Esc there ends with 1.
        int code = Run("key Enter\n" + c.answers + "SHOT\nkey Esc\n");
        EXPECT_EQ(code, 1) << c.what;
        EXPECT_NE(screen.find("That is not a drive letter"), std::string::npos) << c.what << "\n" << screen;
        EXPECT_NE(screen.find("The default drive for installing Glimmerpod is drive C."), std::string::npos) << c.what;
        // The listing includes directories, so even an empty one made before the refusal would
        // show. The cases share one tree, and a leftover would fail the later ones too.
        EXPECT_EQ(FilesBelow(user), std::vector<std::string>{"x"}) << c.what;
        EXPECT_EQ(ReadBytes(dir / "outside" / "x"), "must stay");
    }
}

TEST_F(InstglimTest, MissingDriveShowsMessage4AndEscEnds) {
    // Q is a valid letter and passes ParseDrive; only making the directory finds that no such
    // drive is mounted. Esc at the message's key prompt then quits with 1.
    int code = Run("key Enter\nkey n\ntype q\nkey Enter\nkey y\nSHOT\nkey Esc\n");
    EXPECT_EQ(code, 1);
    EXPECT_NE(screen.find("The target drive specified for installing Glimmerpod does not exist."), std::string::npos)
        << screen;
    EXPECT_EQ(FilesBelow(user), std::vector<std::string>{"x"});
}

TEST_F(InstglimTest, ExistingTargetIsFilledAndTheOldProgramReplaced) {
    WriteBytes(user / "GLIMMRPD" / "GLIMMRPD.EXE", "old program");
    WriteBytes(user / "GLIMMRPD" / "MAIN.RES", "old resources");
    int code = Run("key Enter\nkey y\nkey y\nwait 100\nkey Esc\nkey Space\nkey Esc\n");  // SELECTP: Esc, nothing chosen
    EXPECT_EQ(code, 0);
    // The old program is deleted before the rename, and the new contents prove that the packed
    // file took its place.
    EXPECT_EQ(ReadBytes(user / "GLIMMRPD" / "GLIMMRPD.EXE"), "packed program");
    EXPECT_EQ(ReadBytes(user / "GLIMMRPD" / "MAIN.RES"), "main resources");
    EXPECT_FALSE(fs::exists(user / "GLIMMRPD" / "GLIMMRPD.EX_"));
    // No choice leaves the number at 0, and the installer still succeeds because it does not look
    // at SELECTP's result.
    EXPECT_EQ(Installed(user / "GLIMMRPD" / "BD.PDT"), 0);
    EXPECT_NE(screen.find("The installation was successful."), std::string::npos) << screen;
}

TEST_F(InstglimTest, WithoutTheProgramFileTheInstallationFails) {
    fs::remove(disc / "glimmrpd" / "GLIMMRPD.EX_");
    // A failed install skips SELECTP, so a single key for the result screen is enough. The files
    // already copied stay in place.
    int code = Run("key Enter\nkey y\nkey y\nkey Space\n");
    EXPECT_EQ(code, 1);
    EXPECT_NE(screen.find("The installation was NOT successful."), std::string::npos) << screen;
    EXPECT_TRUE(fs::exists(user / "GLIMMRPD" / "MAIN.RES"));
}

TEST_F(InstglimTest, ReadOnlyTargetFails) {
    // The disc itself as the target: it exists, but nothing can be written.
    int code = Run("key Enter\nkey n\ntype d\nkey Enter\nkey n\ntype \\glimmrpd\nkey Enter\nkey Space\n");
    EXPECT_EQ(code, 1);
    EXPECT_NE(screen.find("The installation was NOT successful."), std::string::npos) << screen;
}

// As ./play runs it: from the demo disc in drive A:, every answer the
// default, the first printer. It installs into C:\GLIMMRPD, which is the user
// directory, and its success screen stays until a key.
TEST(Instglim, PlayedWithTheDefaultAnswersInstallsOntoC) {
    fs::path dir = FreshDir("instglim-play");
    fs::path user = dir / "user", shot = dir / "result.txt", after = dir / "after.txt";
    WriteBytes(dir / "play.script", "key Enter\nkey y\nkey y\n"    // press any key, drive C, GLIMMRPD
                                    "wait 100\nkey Enter\nkey Space\n"  // SELECTP: the first printer
                                    "wait 100\nshot " + shot.string() + "\nwait 5000\nshot " + after.string() +
                                    "\nkey Space\n");
    int code = testing::RunLaunched("instglim", {"--headless", "--user", user.string(), "--script",
                                                 (dir / "play.script").string(), "--run-ms", "60000"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FilesBelow(user / "GLIMMRPD"),
              (std::vector<std::string>{"BD.PDT", "GLIMMRPD.EXE", "MAIN.RES", "MCGA.RES", "SELECTP.EXE"}));
    std::string screen = ReadBytes(shot);
    EXPECT_NE(screen.find("The installation was successful.  You are now in the Glimmerpod"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("directory, C:\\GLIMMRPD.  To run the program"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Press any key to continue."), std::string::npos) << screen;
    EXPECT_EQ(ReadBytes(after), screen);  // still there five seconds on

    // The installed copy starts: past the opening to the hub, whose quit
    // button ends it.
    const fs::path installed = user / "GLIMMRPD", player = dir / "player";
    WriteBytes(dir / "hub.script", "wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\n"
                                   "move 0 0\nwait 100\nclick 29 190\nwait 2000\n");
    // The program comes from the build and only its data from the installed directory; a separate
    // user directory keeps this run's own files out of the install.
    EXPECT_EQ(testing::RunBinary("glimmrpd", {"--headless", "--data", installed.string(), "--user", player.string(),
                                              "--script", (dir / "hub.script").string(), "--run-ms", "60000"}),
              0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace setup
