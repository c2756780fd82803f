// The machine: BIOS keyboard words from host keys, break handling, text
// video, devices at the entry points, and exec of registered programs.
#include <gtest/gtest.h>

#include "platform/dos/conio.h"
#include "platform/dos/crt.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"
#include "platform/dos/tests/dos_fixture.h"

namespace dos {
namespace {

using testing::ReadText;
using testing::WriteText;

class MachineTest : public testing::DosFixture {};

TEST_F(MachineTest, KeysBecomeBiosWords) {
    Start("type aZ1\nkey Enter\nkey Esc\nkey Backspace\nkey Tab\nkey Shift+Tab\nkey Up\nkey KP8\nkey Ctrl+Left\n"
          "key F1\nkey Shift+F2\nkey Alt+F10\nkey F11\nkey Alt+x\nkey Alt+1\nkey Ctrl+a\nkey KPEnter\nkey Del\n");
    // The high byte is the scan code and the low byte the character: 0x1E61 is scan code 1Eh with
    // 'a'. The grey arrow has E0h as its low byte (0x48E0) where keypad 8 has 0 (0x4800), which is
    // how an extended read tells them apart.
    const uint16_t expected[] = {0x1E61, 0x2C5A, 0x0231, 0x1C0D, 0x011B, 0x0E08, 0x0F09, 0x0F00, 0x48E0, 0x4800,
                                 0x7300, 0x3B00, 0x5500, 0x7100, 0x8500, 0x2D00, 0x7800, 0x1E01, 0xE00D, 0x53E0};
    for (uint16_t want : expected) {
        uint16_t got = bios::readKeyExtended();
        EXPECT_EQ(got, want) << std::hex << got << " for " << want;
    }
}

TEST_F(MachineTest, StandardReadsTranslateOrDropEnhancedKeys) {
    Start("key Up\nkey F11\nkey KPEnter\nkey a\n");
    EXPECT_EQ(bios::readKey(), 0x4800);  // grey Up without its E0
    EXPECT_EQ(bios::readKey(), 0x1C0D);  // F11 dropped, keypad Enter as Enter
    EXPECT_EQ(bios::readKey(), 0x1E61);
    // Nothing is left over, so F11 was dropped and not just put off.
    EXPECT_FALSE(bios::peekKey());
}

TEST_F(MachineTest, ShiftStateFollowsTheKeys) {
    Start("keydown Shift\nwait 5\nkeydown Ctrl\nwait 5\nkeyup Shift\nkeyup Ctrl\nkey CapsLock\nwait 5\n");
    // The script presses Shift at 0 ms, Ctrl at 5 ms and releases both at 10 ms. The checks at 2,
    // 7 and 12 ms fall between these steps; the clock counts microseconds.
    machine->waitUntil(2000);
    EXPECT_EQ(bios::shiftFlags() & (kShiftLeft | kShiftCtrl), kShiftLeft);
    machine->waitUntil(7000);
    EXPECT_EQ(bios::shiftFlags() & (kShiftLeft | kShiftCtrl), kShiftLeft | kShiftCtrl);
    machine->waitUntil(12000);
    // Shift and Ctrl go with their keys, but Caps Lock is a toggle and stays on after its key.
    EXPECT_EQ(bios::shiftFlags() & (kShiftLeft | kShiftCtrl | kShiftCapsLock), kShiftCapsLock);
}

TEST_F(MachineTest, CtrlBreakCallsInt1BAndCtrlCReachesInt23) {
    // The wait leaves time to set both handlers before the first key arrives.
    Start("wait 10\nkey Ctrl+ScrollLock\nkey Ctrl+c\nkey x\n");
    int breaks = 0, ctrlC = 0;
    machine->setVector(0x1B, [&](InterruptCall&) { ++breaks; });
    machine->setVector(0x23, [&](InterruptCall&) { ++ctrlC; });
    EXPECT_EQ(bios::readKey(), 0x0000);  // what Ctrl-Break leaves in the buffer
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(consoleReadChar(true), 'x');  // Ctrl-C went to int 23h
    // The handler returned, and the read went on to the next key.
    EXPECT_EQ(ctrlC, 1);
}

TEST_F(MachineTest, HookedKeyboardInterruptSeesPort60AndCanChain) {
    Start("wait 10\nkey a\n");
    std::vector<uint8_t> seen;
    // The handler in place before is kept so that the new one can pass the interrupt on. Without
    // that call the key would not become a BIOS word and the read below would find none.
    InterruptHandler bios9 = machine->getVector(0x09);
    machine->setVector(0x09, [&](InterruptCall& c) {
        seen.push_back(machine->inb(0x60));
        bios9(c);
    });
    EXPECT_EQ(bios::readKey(), 0x1E61);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x1E}));
}

// A device that raises interrupt 1Ch every 10 ms and answers port 0x300.
struct TickDevice : Device {
    uint64_t next = 10000;
    std::vector<uint64_t> advancedAt;
    void advance(uint64_t now) override {
        // Handles every tick that is due, one at a time, even when the clock has moved several
        // periods since the last call.
        while (now >= next) {
            advancedAt.push_back(next);
            machine().raise(0x1C);
            next += 10000;
        }
    }
    // Tells the machine when this device next needs to run.
    std::optional<uint64_t> nextDueUs() const override { return next; }
    bool portRead(uint16_t port, uint8_t& v) override {
        // False leaves the port to others; one that nobody answers reads as 0xFF, as 0x301 does
        // below.
        if (port != 0x300) return false;
        v = 0x42;
        return true;
    }
};

TEST_F(MachineTest, DevicesRunTheirInterruptsAtTheirOwnTimes) {
    Start();
    TickDevice dev;
    machine->addDevice(&dev);
    std::vector<uint64_t> ticksAt;
    machine->setVector(0x1C, [&](InterruptCall&) { ticksAt.push_back(machine->nowUs()); });
    machine->waitUntil(35000);
    // The next tick, at 40 ms, is past the 35 ms waited for.
    EXPECT_EQ(dev.advancedAt, (std::vector<uint64_t>{10000, 20000, 30000}));
    EXPECT_EQ(ticksAt.size(), 3u);
    EXPECT_EQ(machine->inb(0x300), 0x42);
    EXPECT_EQ(machine->inb(0x301), 0xFF);
    // The device is a local variable that ends before the fixture's machine, so it must be taken
    // off the machine's list here.
    machine->removeDevice(&dev);
}

TEST_F(MachineTest, TextVideoScrollsAndHidesTheCursorOffScreen) {
    Start();
    for (int i = 0; i < 26; ++i) {
        for (char c : std::to_string(i)) bios::ttyOut(static_cast<uint8_t>(c));
        bios::ttyOut('\r');
        bios::ttyOut('\n');
    }
    EXPECT_EQ(bios::textCell(0, 0) & 0xFF, '2');  // lines 0 and 1 scrolled away
    EXPECT_EQ(bios::textCell(23, 0) & 0xFF, '2');
    EXPECT_EQ(bios::textCell(23, 1) & 0xFF, '5');
    // Rows count from 0, so 25 is the first one below the screen.
    bios::setCursorPosition(25, 0);
    EXPECT_FALSE(host::screen().cursorVisible);
    bios::setCursorPosition(3, 4);
    EXPECT_TRUE(host::screen().cursorVisible);
    EXPECT_EQ(host::screen().cursorRow, 3);
    // A scroll by 0 rows clears the whole area, here to spaces (20h) with attribute 1Fh.
    bios::scrollUp(0, 0x1F, 0, 0, 24, 79);
    EXPECT_EQ(bios::textCell(10, 10), 0x1F20);
}

TEST_F(MachineTest, ConsoleWindowWrapsAndScrollsInside) {
    Start();
    // The window's corners count from 1 and textCell from 0: columns 11 to 20 and rows 5 and 6
    // begin at cell (4, 10).
    conio::window(11, 5, 20, 6);
    // The ten digits fill the first row and \"abc\" wraps to the second. The newline then scrolls
    // the window and starts \"xy\" at its left edge.
    conio::cputs("0123456789abc\nxy");
    EXPECT_EQ(bios::textCell(4, 10) & 0xFF, 'a');  // the first line scrolled out of the window
    conio::cputs("\nlast");
    EXPECT_EQ(bios::textCell(4, 10) & 0xFF, 'x');
    EXPECT_EQ(bios::textCell(5, 10) & 0xFF, 'l');
    EXPECT_EQ(bios::textCell(3, 10) & 0xFF, ' ');  // nothing outside the window
    EXPECT_EQ(bios::textCell(4, 21) & 0xFF, ' ');
}

TEST_F(MachineTest, TextOutputInMode13hDrawsTheEightByEightFont) {
    Start();
    VgaDevice vga(*machine);
    bios::setVideoMode(0x13);
    ASSERT_EQ(bios::videoMode(), 0x13);
    // The cell of (row, col) as the picture shows it: 8 rows of 8 pixels.
    auto cell = [&](int row, int col) {
        std::vector<uint8_t> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) px.push_back(vga.vga().read(static_cast<uint16_t>((row * 8 + y) * 320 + col * 8 + x)));
        return px;
    };
    auto glyph = [](uint8_t ch, uint8_t colour) {
        std::vector<uint8_t> px;
        // One byte a row, with the highest bit as the leftmost pixel; clear bits are drawn in
        // colour 0.
        const uint8_t* g = host::pcGlyph8(ch);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) px.push_back((g[y] & (0x80 >> x)) ? colour : 0);
        return px;
    };
    // A colour the text does not use shows which pixels were left alone.
    for (int i = 0; i < 320 * 200; ++i) vga.vga().write(static_cast<uint16_t>(i), 0x33);
    const std::string line = "Error opening config file!\r\n";
    for (char c : line) bios::ttyOut(static_cast<uint8_t>(c));
    // The dark pixels of the letter must be 0, so the character's whole cell replaces the picture
    // behind it. The default colour is 15.
    EXPECT_EQ(cell(0, 0), glyph('E', 15));
    EXPECT_EQ(cell(0, 25), glyph('!', 15));
    EXPECT_EQ(cell(0, 26), std::vector<uint8_t>(64, 0x33));  // nothing past the text
    int row = 0, col = 0;
    bios::cursorPosition(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    // 40 cells a row: the 41st character starts the next; 09h draws in its colour.
    for (int i = 0; i < 41; ++i) bios::ttyOut('x', 4);
    EXPECT_EQ(cell(1, 39), glyph('x', 4));
    EXPECT_EQ(cell(2, 0), glyph('x', 4));
    bios::setCursorPosition(2, 5);
    // Two characters from column 5 on fill columns 5 and 6.
    bios::writeCharAttr('#', 9, 2);
    EXPECT_EQ(cell(2, 6), glyph('#', 9));
    // A line feed on the last row moves the picture up a cell's height.
    bios::setCursorPosition(24, 0);
    bios::ttyOut('\n');
    // What was in rows 1 and 2 is now in rows 0 and 1, and the new bottom row is filled with 0.
    EXPECT_EQ(cell(0, 0), glyph('x', 4));
    EXPECT_EQ(cell(1, 6), glyph('#', 9));
    EXPECT_EQ(cell(24, 0), std::vector<uint8_t>(64, 0));
    bios::setVideoMode(3);
}

TEST_F(MachineTest, ExecRunsRegisteredProgramsAndReturnsTheirCode) {
    // This gives C: a GLIM directory to change to. CHILD.EXE has no file: exec finds it by its
    // registered name, but still checks the drive and directory, as the errors at the end show.
    WriteText(user / "GLIM" / "SELECTP.EXE", "stand-in");
    Start();
    std::vector<std::string> seenArgs;
    std::string seenDir;
    registerProgram("CHILD", [&](const std::vector<std::string>& args) {
        seenArgs = args;
        seenDir = *currentDir();
        // The child replaces the handler and does not put it back; exec has to do that.
        machine->setVector(0x24, [](InterruptCall&) {});
        auto h = createFile("LEFT.TXT");  // left open: closed when the child ends
        EXPECT_TRUE(h);
        writeFile(*h, "x", 1);
        // Does not return. The 0 below only satisfies the function's type, and the 7 is what exec
        // reports.
        exitProgram(7);
        return 0;
    });
    InterruptHandler parent24 = [](InterruptCall& c) { c.answer = CriticalAnswer::Retry; };
    machine->setVector(0x24, parent24);
    ASSERT_EQ(changeDir("GLIM"), kOk);
    auto code = exec("child.exe", {"-x"});
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(seenArgs, (std::vector<std::string>{"C:\\GLIM\\CHILD.EXE", "-x"}));
    EXPECT_EQ(seenDir, "GLIM");
    EXPECT_EQ(ReadText(user / "GLIM" / "LEFT.TXT"), "x");
    // Raises the interrupt by hand; the child's empty handler would not have set Retry.
    InterruptCall c;
    c.number = 0x24;
    machine->callInterrupt(c);
    EXPECT_EQ(c.answer, CriticalAnswer::Retry);  // the parent's handler is back

    EXPECT_EQ(exec("NOPROG.EXE").error(), kFileNotFound);
    EXPECT_EQ(exec("NODIR\\CHILD.EXE").error(), kPathNotFound);
    EXPECT_EQ(exec("E:\\CHILD.EXE").error(), kInvalidDrive);
    registerProgram("RETURNS", [](const std::vector<std::string>&) { return 300; });
    // Only the low byte of the code comes back, 44 for 300.
    EXPECT_EQ(*exec("RETURNS.COM"), 300 & 0xFF);
}

// The exit routines' record, shared by the plain functions atexit takes.
std::string g_exits;

TEST_F(MachineTest, ExitRoutinesRunLastFirstAtEveryEnd) {
    Start();
    g_exits.clear();
    // A child that ends by exit: its routines, last first, while its file is still open.
    static int leftOpen = -1;
    registerProgram("EXITS", [&](const std::vector<std::string>&) {
        leftOpen = *createFile("LEFT.TXT");
        crt::atexit([] { g_exits += "a"; });
        // Writes a \"b\" only if the file can still be written to, and \"-\" if it was closed
        // before the exit routines ran.
        crt::atexit([] {
            g_exits += writeFile(leftOpen, "b", 1).ok() ? "b" : "-";
        });
        exitProgram(3);
        return 0;
    });
    // One that returns from main runs them too; the parent's stay until its own end.
    registerProgram("RETURNS", [](const std::vector<std::string>&) {
        crt::atexit([] { g_exits += "c"; });
        crt::atexit([] { g_exits += "d"; });
        return 0;
    });
    crt::atexit([] { g_exits += "p"; });
    EXPECT_EQ(*exec("EXITS.EXE"), 3);
    EXPECT_EQ(g_exits, "ba");
    EXPECT_EQ(ReadText(user / "LEFT.TXT"), "b");
    EXPECT_EQ(*exec("RETURNS.EXE"), 0);
    // No \"p\" yet: the parent's routine was not run at the end of either child.
    EXPECT_EQ(g_exits, "badc");
    crt::runExitRoutines();
    EXPECT_EQ(g_exits, "badcp");
    // The library's table holds 32.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(crt::atexit([] {}), 0);
    EXPECT_EQ(crt::atexit([] {}), -1);
    // Empties the table again for whatever runs next in this process.
    crt::runExitRoutines();
}

// The far heap: what --dos-kb leaves after the program's image, taken in
// whole paragraphs; the test hook sets the free figure to the byte.
TEST_F(MachineTest, FarHeapCountsAgainstConventionalMemory) {
    Start("", "", [](MachineConfig& c) { c.dosKb = 200; });
    crt::setProgramImageBytes(160 * 1024);
    // 200 KB less the image's 160 KB.
    EXPECT_EQ(crt::farcoreleft(), 40u * 1024);
    void* a = crt::farmalloc(1);
    void* b = crt::farmalloc(33);
    ASSERT_TRUE(a && b);
    // 1 byte takes one paragraph of 16, and 33 bytes take three.
    EXPECT_EQ(crt::farcoreleft(), 40u * 1024 - 16 - 48);
    EXPECT_EQ(crt::farmalloc(40 * 1024), nullptr);
    EXPECT_EQ(crt::farmalloc(0), nullptr);
    // A block that cannot grow stays as it was.
    static_cast<uint8_t*>(b)[32] = 7;
    EXPECT_EQ(crt::farrealloc(b, 41 * 1024), nullptr);
    EXPECT_TRUE(crt::isFarBlock(b));
    // After a successful call the old address is no longer a block of the heap. 100 bytes take
    // seven paragraphs, 112 bytes.
    void* c = crt::farrealloc(b, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(c)[32], 7);
    EXPECT_FALSE(crt::isFarBlock(b));
    EXPECT_EQ(crt::farcoreleft(), 40u * 1024 - 16 - 112);
    int local = 0;
    crt::farfree(&local);  // not the heap's: ignored
    crt::farfree(a);
    EXPECT_EQ(crt::farcoreleft(), 40u * 1024 - 112);
    crt::setFarCoreLeftForTest(1000);
    EXPECT_EQ(crt::farcoreleft(), 1000u);
    EXPECT_EQ(crt::farmalloc(1000), nullptr);  // 1,008 bytes in paragraphs
    // 992 is exactly 62 paragraphs and leaves 8 bytes, too few for another block.
    EXPECT_NE(crt::farmalloc(992), nullptr);
    EXPECT_EQ(crt::farcoreleft(), 8u);
    crt::freeFarHeap();
    // Freeing everything returns the 992 bytes and also c's 112, which were in use when the test
    // set the figure.
    EXPECT_EQ(crt::farcoreleft(), 1000u + 112);
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

// Runs a whole program through runOnMachine, which the fixture's Start does not do, and returns
// its exit code. Only the directories come from the fixture.
class EndingTest : public testing::DosFixture {
protected:
    int RunProgram(const ProgramMain& main, const std::string& script) {
        host::Options o;
        o.headless = true;
        o.userDir = user.string();
        // Ends a program that waits for a key that does not come.
        o.runMs = 100;
        host::startHeadlessForTest(o, script);
        int code = -1;
        {
            // The inner block destroys the machine before the session it was configured from ends.
            Machine m(configFromSession("ENDTEST"));
            m.start();
            try {
                code = runOnMachine(m, main, {"ENDTEST"});
            } catch (const host::ProgramExit& e) {
                code = e.code;
            }
        }
        host::endSessionForTest();
        return code;
    }
};

TEST_F(EndingTest, ExitClosesFilesAndACutShortRunKeepsTheOldOnes) {
    testing::WriteText(user / "A.DAT", "old a");
    testing::WriteText(user / "B.DAT", "old b");
    // Builds a program that leaves its file open, then either exits or waits past the time limit.
    auto writeAndEnd = [](const char* name, bool viaExit) {
        return [=](const std::vector<std::string>&) {
            auto h = createFile(name);
            writeFile(*h, "new", 3);
            if (viaExit) exitProgram(3);
            bios::readKey();  // waits until the run's time is up
            return 0;
        };
    };
    EXPECT_EQ(RunProgram(writeAndEnd("A.DAT", true), ""), 3);
    EXPECT_EQ(testing::ReadText(user / "A.DAT"), "new");
    // 124 is the code of a run stopped by its time limit. The open file is then not completed, so
    // a half-written one cannot replace the old.
    EXPECT_EQ(RunProgram(writeAndEnd("B.DAT", false), ""), 124);
    EXPECT_EQ(testing::ReadText(user / "B.DAT"), "old b");
    // Just the two files, with no temporary left by either ending.
    EXPECT_EQ(testing::FilesBelowCount(user), 2);
}

}  // namespace
}  // namespace dos
