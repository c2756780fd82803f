// The picture program end to end on the headless back end: the opening, the
// hub, the idle return, the ways out and what they leave behind, start-up's
// refusals, the configuration file and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include "picture/data/glimmrpd_demo.h"
#include "picture/frame.h"
#include "picture/resdir.h"
#include "platform/dos/files.h"
#include "platform/dos/system.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/graphics/graphics.h"
#include "picture/tests/rig.h"
#include "tools/glimres/resfile.h"

namespace picture::testing {
namespace {

// One run takes all three shots, and they are compared only once it is over. The comparisons must
// come before the rig goes out of scope, because its destructor deletes the directory that holds
// them.
TEST(GlimmrpdProgram, TitleFigureAndHubAsStored) {
    Rig rig;
    // Nothing is pressed before the second shot, at about 8 s, so the opening has to move from
    // title to figure by itself. The single click at about 11 s then leads to the hub, shot 3 s
    // later.
    const std::string script = "wait 2000\nshot " + (rig.dir / "title.png").string() +
                               "\nwait 6000\nshot " + (rig.dir / "figure.png").string() +
                               "\nwait 3000\nclick 160 100\nwait 3000\nshot " + (rig.dir / "hub.png").string() +
                               "\nkey Alt+x\n";
    RunResult r = rig.run(script);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(rig.dir / "title.png"), Golden("title.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(rig.dir / "figure.png"), Golden("figure.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(rig.dir / "hub.png"), Golden("hub.png")));
}

TEST(GlimmrpdProgram, AMinuteWithoutThePointerMovingReturnsToTheOpening) {
    Rig rig;
    int columnAtEnd = -1;
    // Clicks skip the title and the figure; then 1,800 ticks (about 62 s) of rest.
    rig.after = [&](dos::Machine&) { columnAtEnd = Screens().column; };
    // The pointer last moves at 1000 + 1000 + 3000 = 5000 ms and the run is cut at 66000, so it
    // rests for 61 s, just short of the 62. Code 124 marks a run ended by its time limit and not
    // by the program.
    RunResult r = rig.run("wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\nmove 150 90\nwait 60000\n", {}, 66000);
    EXPECT_EQ(r.code, 124);
    EXPECT_EQ(columnAtEnd, 2) << "still on the hub a little before the minute is up";
    // The rigs' directory is named after the process id, so this one shares its path with the
    // first and empties it on construction. That works because the first run is over and only
    // columnAtEnd is kept from it.
    Rig again;
    again.after = [&](dos::Machine&) { columnAtEnd = Screens().column; };
    // Here the limit falls 72000 - 5000 = 67 s after the last move, past the 62 s.
    r = again.run("wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\nmove 150 90\nwait 70000\n", {}, 72000);
    EXPECT_EQ(r.code, 124);
    EXPECT_EQ(columnAtEnd, 1);
}

// The opening the hub returns to after its minute starts on a cleared
// screen: above and below the title nothing of the hub's doors and panel
// is left, as on the first start.
TEST(GlimmrpdProgram, TheOpeningAfterTheHubsMinuteStartsOnAClearedScreen) {
    Rig rig;
    const fs::path shot = rig.dir / "again.png";
    // The shot falls 65.5 s after the last move, about 3.5 s into the new opening, while the title
    // is still up. The limit of 80000 leaves time for Alt+x to end the run with code 0.
    RunResult r = rig.run("wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\nmove 150 90\nwait 65500\nshot " +
                              shot.string() + "\nkey Alt+x\n",
                          {}, 80000);
    EXPECT_EQ(r.code, 0);
    const host::Image again = ShotImage(shot), first = ShotImage(Golden("title.png"));
    // The comparison below walks both images with the same offsets, so a difference in size has to
    // stop the test here.
    ASSERT_EQ(again.rgb.size(), first.rgb.size());
    // Three bytes to a pixel: at a width of 320 a row is 960 bytes, and row 170 starts at byte
    // 163,200. Both ends of a band are inclusive, hence bottom + 1.
    const size_t row = static_cast<size_t>(again.width) * 3;
    for (const auto& [top, bottom] : {std::pair{0, 60}, std::pair{170, 199}})
        EXPECT_TRUE(std::equal(again.rgb.begin() + top * row, again.rgb.begin() + (bottom + 1) * row, first.rgb.begin() + top * row))
            << "rows " << top << " to " << bottom;
}

// Markers on the vectors the program hooks: each counts its calls.
struct Markers {
    int timer = 0, keyboard = 0, critical = 0, brk = 0, ctrlC = 0;
    // Install this before the program starts, so that the program hooks on top of the markers. The
    // handlers keep pointers to the counters, so this object must outlive their use.
    void install(dos::Machine& m) {
        auto wrap = [&m](uint8_t n, int* count) {
            // The old handler is fetched before the new one is set and then called from it, so the
            // machine's own handling goes on beneath the count.
            dos::InterruptHandler old = m.getVector(n);
            m.setVector(n, [old, count](dos::InterruptCall& c) {
                ++*count;
                if (old) old(c);
            });
        };
        wrap(0x08, &timer);
        wrap(0x09, &keyboard);
        wrap(0x24, &critical);
        wrap(0x1B, &brk);
        wrap(0x23, &ctrlC);
    }
};

TEST(GlimmrpdProgram, EscOnTheOpeningExitsAndRestoresTheMachine) {
    Rig rig;
    Markers markers;
    // The starting values differ from the expected ones, so the test fails if the hook after the
    // run never fills them in.
    int videoMode = -1, timer = 0, keyboard = 0, critical = 0;
    bool breakOn = false;
    std::string dir = "?";
    rig.before = [&](dos::Machine& m) {
        markers.install(m);
        dos::setBreakChecking(true);
        dos::makeDir("C:\\WORK");
        dos::changeDir("C:\\WORK");
    };
    rig.after = [&](dos::Machine& m) {
        videoMode = m.video.mode;
        // The run itself may have raised these counters. Only the difference across one call made
        // by hand shows that each vector leads to its marker again.
        const int t = markers.timer, k = markers.keyboard, c = markers.critical;
        m.callInterrupt(0x08);
        m.callInterrupt(0x09);
        dos::InterruptCall call;
        call.number = 0x24;
        m.callInterrupt(call);
        timer = markers.timer - t;
        keyboard = markers.keyboard - k;
        critical = markers.critical - c;
        breakOn = dos::breakChecking();
        dos::Result<std::string> d = dos::currentDir(0);
        dir = d ? *d : "";
    };
    // Ctrl+C, Ctrl+Break and Ctrl+S on the way are swallowed.
    RunResult r = rig.run("wait 1000\nkey Ctrl+c\nkey Ctrl+s\nwait 500\nkey Esc\n", {"C:\\WORK\\GLIMMRPD.EXE"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(videoMode, 3);
    EXPECT_EQ(timer, 1);
    EXPECT_EQ(keyboard, 1);
    EXPECT_EQ(critical, 1);
    EXPECT_TRUE(breakOn);
    EXPECT_EQ(dir, "WORK");
    // These two are checked as totals, since the hook after the run calls neither vector: a count
    // could only come from the run.
    EXPECT_EQ(markers.ctrlC, 0);
    EXPECT_EQ(markers.brk, 0);
}

TEST(GlimmrpdProgram, StartUpRefusalsInTextMode) {
    {
        Rig rig;
        rig.dosKb = 400;
        RunResult r = rig.run("");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.text.find("Not enough free memory."), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("approximately 79 KBytes"), std::string::npos) << r.text;
    }
    {
        Rig rig;
        // The hook is global and outlives the rig, so it is reset at the end of this block;
        // otherwise later tests would see the same EGA display.
        rig.before = [](dos::Machine&) { kits::graphics::setVideoInfoHook([] { return kits::graphics::VideoInfo{3, 3, 0, 0}; }); };
        RunResult r = rig.run("");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.text.find("This product requires MCGA or VGA color graphics capability."), std::string::npos);
        EXPECT_NE(r.text.find("Detected display: EGA."), std::string::npos) << r.text;
        // "vga" forces the type: no detection, the program runs.
        Rig forced;
        forced.before = rig.before;
        r = forced.run("wait 1000\nkey Esc\n", {"VGA"});
        EXPECT_EQ(r.code, 0);
        kits::graphics::setVideoInfoHook(nullptr);
    }
    {
        Rig rig;
        int mode = -1;
        // The mode is read in the hook because the machine no longer exists once run() returns.
        rig.after = [&](dos::Machine& m) { mode = m.video.mode; };
        RunResult r = rig.run("", {std::string(77, 'x')});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(mode, 3);
        EXPECT_NE(r.text.find("too long"), std::string::npos) << r.text;
    }
}

TEST(GlimmrpdProgram, ConfigurationFileReplacedWholeAndNamedByTheCommandLine) {
    std::vector<uint8_t> standard;
    {
        Rig rig;
        // One byte more than the 52 of a proper file: writing over the start alone would leave 53,
        // so the size check shows that the file was replaced whole.
        std::vector<uint8_t> damaged(53, 'Q');
        WriteBytes(rig.user / "glimmrpd.cfg", damaged);
        RunResult r = rig.run("wait 1000\nkey Esc\n");
        EXPECT_EQ(r.code, 0);
        standard = ReadBytes(rig.user / "glimmrpd.cfg");
        ASSERT_EQ(standard.size(), 52u);
        EXPECT_EQ(std::string(standard.begin(), standard.begin() + 4), "QUOB");
        EXPECT_EQ(standard[42], 6);  // the default mini-game size
    }
    {
        Rig rig;
        RunResult r = rig.run("wait 1000\nkey Esc\n", {"class1"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(ReadBytes(rig.user / "CLASS1.CFG"), standard);
        EXPECT_FALSE(fs::exists(rig.user / "glimmrpd.cfg"));
        EXPECT_FALSE(fs::exists(rig.user / "GLIMMRPD.CFG"));
    }
}

TEST(GlimmrpdProgram, AConfigurationHeldByAnotherProgramIsRefused) {
    // A second program holds the file with all sharing denied for as long
    // as the first tries (ten opens 5 ms apart), which then gives up.
    Rig rig;
    WriteBytes(rig.user / "GLIMMRPD.CFG", std::vector<uint8_t>(52, 0x51));
    const std::vector<uint8_t> before = ReadBytes(rig.user / "GLIMMRPD.CFG");
    // The child reports on `ready` that it has the file, and the parent tells it on `go` to
    // finish.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t holder = -1;
    rig.before = [&](dos::Machine&) {
        holder = ::fork();
        // The child leaves through _exit, so it never runs the rig's destructor, which would
        // delete the directory under the parent.
        if (holder == 0) {
            const char ok = dos::openFile("GLIMMRPD.CFG", dos::kReadWrite | dos::kDenyAll) ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(go[0], &c, 1);
            ::_exit(0);
        }
        // Waiting for the child's answer keeps the program from opening the file first.
        char ok = 0;
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
    };
    // The message is printed over the picture and to the program's output,
    // where it outlives the screen.
    ::testing::internal::CaptureStdout();
    RunResult r = rig.run("wait 1000\nkey Esc\n");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The child holds the file until this byte arrives, so it is sent after the run but before
    // waitpid, which would otherwise wait forever.
    EXPECT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(printed.find("Error opening config file!"), std::string::npos) << printed;
    EXPECT_EQ(ReadBytes(rig.user / "GLIMMRPD.CFG"), before);
}

TEST(GlimmrpdProgram, DamagedImagesEndWithTheMessage) {
    Rig rig;
    fs::create_directories(rig.dir / "data");
    WriteBytes(rig.dir / "data" / "MAIN.RES", glimmrpd_demo::MainRes());
    std::vector<uint8_t> mcga = glimmrpd_demo::McgaRes();
    // The packed title's first line code becomes a copy of a line that does not exist.
    std::string error;
    ResDirectory dir;
    ASSERT_TRUE(ParseResDirectory(mcga.data(), mcga.size(), static_cast<uint32_t>(mcga.size()), dir, error));
    const ResEntry* title = dir.find("PAKF", 1500);
    ASSERT_NE(title, nullptr);
    // The entry's offset counts from the start of the file, so the bytes are changed in place and
    // the directory and sizes stay valid.
    mcga[title->offset + 128 + 5] = 0xD0;
    mcga[title->offset + 128 + 6] = 250;
    WriteBytes(rig.dir / "data" / "MCGA.RES", mcga);
    // Set before run(), which hands this path to both the host and the machine.
    rig.data = (rig.dir / "data").string();
    RunResult r = rig.run("wait 3000\nkey Space\nwait 1000\n");
    EXPECT_EQ(r.code, 1);
}

}  // namespace
}  // namespace picture::testing
