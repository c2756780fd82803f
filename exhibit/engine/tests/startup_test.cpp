/*
 * Runs the program's start-up code against files, a screen and keys that exist only in memory. The
 * first tests cover command lines that end early and the reading and rewriting of the
 * configuration text. The last one builds a small archive, puts a test module into the module
 * table and lets the real frame loop drive it. The module's behaviour and the test share globals
 * for the frame count, the keys and a sampled pixel, so these are set again before a run, and the
 * engine's hooks are cleared at the end.
 */
#include <deque>
#include <map>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/tests/font_support.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace exhibit {
namespace {

using testing::ExitCodeOf;

// The game's files in memory, with a log of what was touched.
struct FakeFiles {
    std::map<std::string, std::string> files;
    int reads = 0, writes = 0;
    // The hooks hold `this`, so the object must outlive its use by the engine; the destructor
    // replaces them with empty ones.
    void install() {
        SetGameFiles(GameFiles{[this](const std::string& n) -> std::optional<std::string> {
                                   // Counted before the lookup, so asking for a file that does not
                                   // exist also shows up as a read.
                                   ++reads;
                                   auto it = files.find(n);
                                   if (it == files.end()) return std::nullopt;
                                   return it->second;
                               },
                               [this](const std::string& n, const std::string& b) {
                                   ++writes;
                                   files[n] = b;
                                   return true;
                               }});
    }
    ~FakeFiles() { SetGameFiles(GameFiles{}); }
};

TEST(Startup, NoArgumentsEndsAtOnceTouchingNothing) {
    FakeFiles f;
    f.install();
    // The archive is opened through a separate hook that the counters of `FakeFiles` do not see,
    // so it gets a check of its own.
    SetFileOpener([](const std::string&) -> std::unique_ptr<ByteFile> {
        ADD_FAILURE() << "a file was opened";
        return nullptr;
    });
    EXPECT_EQ(VestroMain({"C:\\VESTRO.EXE"}), -1);
    EXPECT_EQ(f.reads + f.writes, 0);
    SetFileOpener(nullptr);
}

TEST(Startup, BadCommandLinesAreFatalBeforeAnyFile) {
    FakeFiles f;
    f.install();
    // The cases also fix the order of the checks: module 0 is not available, yet a bad exhibit
    // number or a long directory given with it is reported first. The /G4 case needs an empty
    // entry 4, so a test that fills `ModuleTable[4]` must clear it again.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"V", "-g0"}, "*** Module Not Available ***"},
        {{"V", "/G4", "C:\\GAME\\"}, "*** Module Not Available ***"},
        {{"V", "-g7"}, "*** Bad Module Number ***"},
        {{"V", "-gx"}, "*** Bad Module Number ***"},
        {{"V", "-g0", "-v3"}, "*** Bad Exhibit Number ***"},
        {{"V", "-g0", "-v"}, "*** Bad Exhibit Number ***"},
        {{"V", "-g0", "C:\\" + std::string(70, 'A') + "\\"}, "*** Game Directory Too Long ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ExitCodeOf([&] { VestroMain(c.args); }), 128);
        EXPECT_EQ(LastFatalMessage(), c.message);
    }
    EXPECT_EQ(f.reads + f.writes, 0);
}

TEST(Config, ReadLikeTheGame) {
    struct Case {
        std::string line;
        std::string card;
        uint16_t port, irq, dma;
        int16_t music, effects;
    } cases[] = {
        {"-sSBL -p220 -i5 -d1", "SBL", 0x220, 5, 1, 0, 0},
        {"-sSBL -p220 -i10 -d1", "SBL", 0x220, 10, 1, 0, 0},
        {"-sADLIB -P388 -m1 -w0\r\n", "ADLIB", 0x388, 7, 1, 1, 0},
        {"/sSBPRO\r\n-w1", "SBPRO", 0x220, 7, 1, 0, 1},
        {"-m1", "", 0x220, 7, 1, 1, 0},
    };
    // The port is read as hexadecimal and the interrupt as decimal: -p220 gives 0x220, while -i10
    // gives 10. Settings that the text leaves out keep their defaults of 0x220, 7 and 1, and flags
    // on a second line count too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SoundSettings s;
        int16_t m = 0, w = 0;
        ParseConfig(c.line, s, m, w);
        EXPECT_EQ(s.card, c.card);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.irq, c.irq);
        EXPECT_EQ(s.dma, c.dma);
        EXPECT_EQ(m, c.music);
        EXPECT_EQ(w, c.effects);
    }
    EXPECT_EQ(DriverResourceId("sbl"), 32001);
    EXPECT_EQ(DriverResourceId("NODRV"), 0);
}

TEST(Config, FlagRewriteKeepsTheRestOfTheFile) {
    // A flag that is not there yet is added after a space, and before the line end if there is
    // one. A flag that is there has only its digit changed, so setting it twice does not double
    // it.
    EXPECT_EQ(RewriteConfigFlag("-m1", 'w', true), "-m1 -w1");
    EXPECT_EQ(RewriteConfigFlag(RewriteConfigFlag("-m1", 'm', false), 'm', false), "-m0");
    EXPECT_EQ(RewriteConfigFlag("-sSBL -p220 -i5 -d1 -m1 -w1\r\nsecond line\r\n", 'm', false),
              "-sSBL -p220 -i5 -d1 -m0 -w1\r\nsecond line\r\n");
    EXPECT_EQ(RewriteConfigFlag("-sSBL -p220 -i5 -d1\n", 'w', true), "-sSBL -p220 -i5 -d1 -w1\n");
    EXPECT_EQ(RewriteConfigFlag("-sSBL /M1", 'm', false), "-sSBL /M0");

    FakeFiles f;
    f.install();
    // The file name is added straight to the directory, which therefore has to end in a backslash.
    GameDirectory = "C:\\GAME\\";
    // No file exists yet, so the first flag creates one, without a space in front.
    SetConfigFlag('m', true);
    EXPECT_EQ(f.files["C:\\GAME\\vestro.cfg"], "-m1");
    SetConfigFlag('w', true);
    EXPECT_EQ(f.files["C:\\GAME\\vestro.cfg"], "-m1 -w1");
    EXPECT_STREQ(StateFilePath(), "C:\\GAME\\vestro.tmp");
    GameDirectory.clear();
}

// ---- the frame loop with a test module ----

std::deque<uint16_t> g_keys;
int g_frames = 0, g_confirms = 0;
uint8_t g_seenPixel = 0;
dos::Vga* g_vga = nullptr;

// Runs once a frame as the actor's behaviour. The actor stands at 40, 30, so the pixel at 42, 31
// is column 2, row 1 of its cel, clear of the transparent corner. Frame 6 ends the module with
// result 1.
void TestBehaviour() {
    int16_t m[3];
    DispEx(DisplayList().cmdPtr(READMOUSE, {}, m));
    ++g_frames;
    if (g_frames == 4) g_seenPixel = g_vga->scanPixel(42, 31);
    if (g_frames == 6) {
        ModuleResult = 1;
        QuitRequested = 1;
    }
}

void TestModuleEntry() {
    ResetActors();
    LoadedSpriteSets[0] = LoadSpriteSet(100, false);
    static const Routine behaviours[3] = {nullptr, TestBehaviour, nullptr};
    static const Routine none[3] = {nullptr, nullptr, nullptr};
    SceneTables tables{none, behaviours, none, none, none, none};
    SceneRecord script[2];
    script[0].actorKind = 1;
    // Positions carry 16 fraction bits, so pixel 40 is stored as 40 << 16.
    script[0].x = 40 << 16;
    script[0].y = 30 << 16;
    script[0].flags = 0x80;  // moved by its velocity
    script[1].actorKind = 0xFF;
    StartScene(script, tables);
    // `LoopAnimAbs` is not told which actor to use, so the current actor is set first.
    CurrentActor = &Actors[0];
    LoopAnimAbs(2, 0);
    DispEx(DisplayList().cmd(MEMDESTIN));
}

TEST(FrameLoop, RunsTheModuleUntilItQuitsAndEscIsConfirmed) {
    testing::MemoryRig memory(0x8000, 64);
    dos::Vga vga;
    g_vga = &vga;
    BindVga(&vga);
    InputDevices dev;
    // `readKey` takes the front of the queue without a check, so it relies on this answer being
    // asked for first.
    dev.keyWaiting = [] { return !g_keys.empty(); };
    dev.readKey = [] {
        uint16_t k = g_keys.front();
        g_keys.pop_front();
        return k;
    };
    BindInputDevices(dev);
    FakeFiles files;
    files.install();

    vestro::ArchiveWriter w;
    vestro::SpriteSetDef set;
    vestro::PaletteDef pal{};
    // The first byte of each four-byte entry is the index itself, which makes the 256 colours
    // differ.
    for (int i = 0; i < 256; ++i) pal[4 * i] = static_cast<uint8_t>(i);
    set.palettes.push_back(pal);
    std::vector<uint8_t> px(16 * 8, 0x2A);
    px[0] = 0;  // transparent corner
    set.cels.push_back(vestro::CelDef{16, 8, 0, px});
    set.sequences.push_back({vestro::FrameDef{0, {vestro::PlacementDef{0, 0, 0, 0}}}});
    vestro::AddSpriteSet(w, 100, set, true);
    w.add(32033, vestro::BuildFont(testing::TestFont()), true);
    std::vector<uint8_t> index, data;
    w.build(index, data);
    testing::ServeArchive(index, data);
    ModuleTable[4] = TestModuleEntry;

    // ESC, answered no: play goes on until the module quits with 1.
    g_keys = {0x011B};
    g_frames = g_confirms = 0;
    ConfirmQuitModule = [] {
        ++g_confirms;
        return false;
    };
    EXPECT_EQ(VestroMain({"C:\\VESTRO.EXE", "-g4"}), 1);
    EXPECT_EQ(g_frames, 6);
    EXPECT_EQ(g_confirms, 1);
    EXPECT_EQ(g_seenPixel, 0x2A);  // the actor's cel reached the screen
    EXPECT_FALSE(DisplayOpen());

    // ESC answered yes ends the module with its result (0).
    g_keys = {0x011B};
    g_frames = 0;
    ConfirmQuitModule = [] { return true; };
    EXPECT_EQ(VestroMain({"C:\\VESTRO.EXE", "-g4"}), 0);
    EXPECT_EQ(g_frames, 1);

    ModuleTable[4] = nullptr;
    ConfirmQuitModule = nullptr;
    SetFileOpener(nullptr);
    BindInputDevices(InputDevices{});
    BindVga(nullptr);
}

}  // namespace
}  // namespace exhibit
