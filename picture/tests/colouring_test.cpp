// The colouring book from the hub: the cover, paint pots, fills, undo, the
// colour picker, colours kept while paging, outlines never filled, the undo
// limit, and a painted picture printed through the print button.
#include <gtest/gtest.h>

#include <array>

#include "picture/sound.h"
#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/graphics/graphics.h"
#include "platform/kits/printer/tests/printout.h"

namespace picture::testing {
namespace {

std::array<uint8_t, 3> Pixel(const host::Image& i, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * i.width + x) * 3;
    return {i.rgb[at], i.rgb[at + 1], i.rgb[at + 2]};
}

const std::string kToColouring = HubScript() + "click 160 150\nwait 2000\n";
const std::string kOpen = "click 160 100\nwait 500\n";
std::string Click(int x, int y, int ms = 200) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(ms) + "\n"; }
// Paint pot a's swatch, and places on picture 1: its sky, its ground, its frame (an outline).
std::string Swatch(int a, int ms = 200) { return Click(a <= 25 ? 12 : 24, 8 + 7 * ((a - 1) % 25), ms); }
constexpr int kSkyX = 56, kSkyY = 60, kGroundX = 56, kGroundY = 150;
const std::string kUndo = Click(215, 190), kPicker = Click(257, 190), kNext = Click(180, 190, 500), kBack = Click(120, 190, 500);
const std::string kExit = "click 16 190\nwait 2500\n";
// A shot with the pointer out of the way of the places looked at.
std::string ShotOf(const fs::path& p) { return "move 300 170\nwait 100\nshot " + p.string() + "\n"; }

TEST(ColouringScreen, FillUndoPickAndPaging) {
    Rig rig;
    const fs::path cover = rig.dir / "cover.png", first = rig.dir / "first.png", painted = rig.dir / "painted.png",
                   undone = rig.dir / "undone.png", picked = rig.dir / "picked.png", away = rig.dir / "away.png",
                   back = rig.dir / "back.png";
    std::string s = kToColouring + ShotOf(cover) + kOpen + ShotOf(first);
    // Red sky, green ground, then the frame clicked: nothing.
    s += Swatch(4) + Click(kSkyX, kSkyY) + Swatch(2) + Click(kGroundX, kGroundY) + Click(36, 80) + ShotOf(painted);
    s += kUndo + ShotOf(undone);
    // The picker takes the sky's red; the ground becomes red too.
    s += kPicker + Click(kSkyX + 10, kSkyY) + Click(kGroundX, kGroundY) + ShotOf(picked);
    s += kNext + ShotOf(away) + kBack + ShotOf(back) + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(cover), Golden("colouring_cover.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(first), Golden("colouring_picture1.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(painted), Golden("colouring_painted.png")));
    const host::Image p = ShotImage(painted), u = ShotImage(undone), k = ShotImage(picked), a = ShotImage(away), b = ShotImage(back), f = ShotImage(first);
    EXPECT_EQ(Pixel(p, kSkyX, kSkyY), Pixel(p, 12, 29)) << "the sky has swatch 4's colour";
    EXPECT_EQ(Pixel(p, kGroundX, kGroundY), Pixel(p, 12, 15)) << "the ground has swatch 2's colour";
    EXPECT_EQ(Pixel(p, 36, 80), Pixel(f, 36, 80)) << "the outline stays";
    EXPECT_EQ(Pixel(u, kGroundX, kGroundY), Pixel(f, kGroundX, kGroundY)) << "undo: the ground is white again";
    EXPECT_EQ(Pixel(u, kSkyX, kSkyY), Pixel(p, kSkyX, kSkyY));
    EXPECT_EQ(Pixel(k, kGroundX, kGroundY), Pixel(k, kSkyX, kSkyY)) << "the picked red";
    EXPECT_NE(Pixel(a, kSkyX, kSkyY), Pixel(k, kSkyX, kSkyY)) << "picture 2 is not painted";
    // Back on picture 1 its colours are as they were.
    for (auto [x, y] : {std::pair{kSkyX, kSkyY}, {kGroundX, kGroundY}, {200, 20}}) EXPECT_EQ(Pixel(b, x, y), Pixel(k, x, y)) << x << "," << y;
}

TEST(ColouringScreen, PickModeSurvivesPageTurnsUntilAPickOrASwatch) {
    Rig rig;
    const fs::path picked = rig.dir / "picked.png", swatched = rig.dir / "swatched.png";
    // Red sky; the picker; away and back; the sky's red picked, then the ground filled with it.
    std::string s = kToColouring + kOpen + Swatch(4) + Click(kSkyX, kSkyY) + Swatch(2) + kPicker + kNext + kBack +
                    Click(kSkyX, kSkyY) + Click(kGroundX, kGroundY) + ShotOf(picked);
    // The picker again, ended by swatch 2: the next click on the sky fills it green.
    s += kPicker + Swatch(2) + Click(kSkyX, kSkyY) + ShotOf(swatched) + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    const host::Image p = ShotImage(picked), w = ShotImage(swatched);
    EXPECT_EQ(Pixel(p, kGroundX, kGroundY), Pixel(p, 12, 29)) << "the ground has the picked red";
    EXPECT_EQ(Pixel(p, kSkyX, kSkyY), Pixel(p, 12, 29));
    EXPECT_EQ(Pixel(w, kSkyX, kSkyY), Pixel(w, 12, 15)) << "the sky filled green";
}

TEST(ColouringScreen, After151FillsOnly150Undo) {
    Rig rig;
    const fs::path after = rig.dir / "after.png", start = rig.dir / "start.png";
    std::string s = kToColouring + kOpen + Swatch(4, 30) + Click(kSkyX, kSkyY, 30) + ShotOf(start);
    // Fills 2 to 151 alternate green and red on the sky.
    for (int i = 2; i <= 151; ++i) s += Swatch(i % 2 == 0 ? 2 : 4, 30) + Click(kSkyX, kSkyY, 30);
    for (int i = 0; i < 160; ++i) s += Click(215, 190, 30);
    s += ShotOf(after) + kExit + "key Alt+x\n";
    RunResult r = rig.run(s, {}, 900000);
    EXPECT_EQ(r.code, 0);
    // The first fill (white to red) cannot be undone: the sky stays red.
    const host::Image a = ShotImage(after), b = ShotImage(start);
    EXPECT_EQ(Pixel(a, kSkyX, kSkyY), Pixel(b, kSkyX, kSkyY));
    EXPECT_EQ(Pixel(a, kSkyX, kSkyY), Pixel(a, 12, 29));
}

// Printing on (the default record with setting 3 set), the 'Y' printer installed.
void PrintingOn(const Rig& rig) {
    std::vector<uint8_t> cfg = {'Q', 'U', 'O', 'B', 1, 0, 0, 0};
    cfg.resize(40, 0);
    for (int v : {0, 6, 1, 0, 0, 1}) cfg.push_back(static_cast<uint8_t>(v)), cfg.push_back(0);
    WriteBytes(rig.user / "GLIMMRPD.CFG", cfg);
    std::vector<uint8_t> table = ReadBytes(fs::path(DemoData()) / "BD.PDT");
    table[6] = 3;
    WriteBytes(rig.user / "BD.PDT", table);
}

TEST(ColouringScreen, PrintsThePaintedPictureAndKeepsItsColours) {
    Rig rig;
    PrintingOn(rig);
    const fs::path before = rig.dir / "before.png", after = rig.dir / "after.png";
    const std::string s = kToColouring + kOpen + Swatch(4) + Click(kSkyX, kSkyY) + "move 290 190\nwait 200\nshot " + before.string() +
                          "\nclick 290 190\nwait 3000\nmove 290 190\nwait 200\nshot " + after.string() + "\n" + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    const fs::path pdf = rig.user / "printouts" / "LPT1-001.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = kits::printer::testing::PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // 10.5 x 8 inches at 150 dots an inch, the resolution of the record.
    EXPECT_NE(info.find("Page size:       756 x 576 pts"), std::string::npos) << info;
    int w = 0, h = 0;
    const std::vector<uint8_t> got = kits::printer::testing::PdfImage(pdf, rig.dir / "img", w, h);
    ASSERT_EQ(w, 284);
    ASSERT_EQ(h, 180);
    // The shot's colours back to the palette's 0..63, then as the printout
    // has them: the screen's, also on this printer that takes blue first.
    const host::Image shot = ShotImage(before);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 180; ++y)
        for (int x = 36; x < 320; ++x) {
            const auto c = Pixel(shot, x, y);
            for (int ch : {0, 1, 2}) expected.push_back(static_cast<uint8_t>((c[ch] >> 2) * 255 / 63));
        }
    EXPECT_TRUE(got == expected);
    // The print redraws the scene: the painted sky stays.
    EXPECT_EQ(Pixel(ShotImage(after), kSkyX, kSkyY), Pixel(shot, kSkyX, kSkyY));
}


// A key pressed with the click on the print button waits in the queue, so
// the first row's look for input finds it: the stop panel opens before the
// bar has begun; N goes on and the page is written.
TEST(ColouringScreen, AKeyWhilePrintingOpensTheStopPanel) {
    Rig rig;
    PrintingOn(rig);
    const fs::path panel = rig.dir / "panel.png", before = rig.dir / "before.png", after = rig.dir / "after.png";
    const std::string s = kToColouring + kOpen + Swatch(4) + Click(kSkyX, kSkyY) + "move 290 190\nwait 200\nshot " +
                          before.string() + "\nhold 0\nclick 290 190\nkey x\nhold 1\nwait 50\nmove 160 100\nwait 50\nshot " +
                          panel.string() + "\nmove 290 190\nwait 50\nkey n\nwait 1000\nmove 290 190\nwait 200\nshot " + after.string() + "\n" + kExit +
                          "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(rig.user / "printouts" / "LPT1-001.pdf"));
    // The stop panel (with the pointer over it) as the printing tests store it.
    const host::Image p = ShotImage(panel), g = ShotImage(Golden("print_stop_panel.png"));
    for (int y = 60; y <= 115; ++y)
        for (int x = 86; x <= 233; ++x) ASSERT_EQ(Pixel(p, x, y), Pixel(g, x, y)) << x << "," << y;
    EXPECT_EQ(Pixel(p, 148, 190), Pixel(p, 200, 190)) << "the bar has not begun";
    // Afterwards the screen is as it was before the print.
    const host::Image b = ShotImage(before), a = ShotImage(after);
    EXPECT_TRUE(a.rgb == b.rgb);
}

// The progress bar as the machine sees the display each time the program
// comes to it (each row's look for input): how far the bar of colour 234
// reaches from x 148 along y 190.
struct BarProbe : dos::Device {
    int furthest = -1;
    bool beyond = false;
    void advance(uint64_t) override {
        namespace gx = kits::graphics;
        if (gx::displayPixel(148, 190) != 234) return;
        int x = 148;
        while (x < 319 && gx::displayPixel(x + 1, 190) == 234) ++x;
        furthest = std::max(furthest, x);
        if (gx::displayPixel(296, 190) == 234) beyond = true;
    }
};

TEST(ColouringScreen, TheProgressBarEndsAtX295) {
    Rig rig;
    PrintingOn(rig);
    BarProbe probe;
    rig.before = [&](dos::Machine& m) { m.addDevice(&probe); };
    rig.after = [&](dos::Machine& m) { m.removeDevice(&probe); };
    RunResult r = rig.run(kToColouring + kOpen + Click(290, 190, 1000) + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(rig.user / "printouts" / "LPT1-001.pdf"));
    EXPECT_EQ(probe.furthest, 295);
    EXPECT_FALSE(probe.beyond);
}

// Voice 0's notes as the FM writes show them: a frequency (A0h) then key-on
// (B0h); a channel's preparation keys on without a new frequency and is no
// note. Each silencing of every voice (voice 8's connection cleared) starts
// a new run of notes.
struct VoiceZero {
    struct Note {
        uint64_t ms;
        int block, fNumber;
    };
    struct Run {
        uint64_t silenced;
        std::vector<Note> notes;
    };
    std::vector<Run> runs;
    uint8_t low = 0;
    bool frequency = false;
    void write(uint8_t reg, uint8_t value) {
        if (reg == 0xC8 && value == 0) {
            if (runs.empty() || !runs.back().notes.empty()) runs.emplace_back();
            runs.back().silenced = host::nowMs();
        }
        if (reg == 0xA0) low = value, frequency = true;
        if (reg == 0xB0 && (value & 0x20) && frequency && !runs.empty())
            runs.back().notes.push_back({host::nowMs(), value >> 2 & 7, low | (value & 3) << 8});
        if (reg == 0xB0) frequency = false;
    }
};

TEST(ColouringScreen, TheTuneButtonAndAltBStepThroughTheEightTunes) {
    Rig rig;
    VoiceZero voice;
    rig.before = [&](dos::Machine&) { SetFmTrace([&](uint8_t r, uint8_t v) { voice.write(r, v); }); };
    rig.after = [](dos::Machine&) { SetFmTrace(nullptr); };
    std::string s = kToColouring + "wait 1000\n";
    // Eight steps, by the button and by Alt-B in turn: the ninth tune is the first again.
    for (int i = 0; i < 8; ++i) s += i % 2 == 0 ? Click(96, 190, 1000) : "key Alt+b\nwait 1000\n";
    RunResult r = rig.run(s + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    // The runs: the hub's tune, the book's first (bank 5), the eight steps, the hub's again.
    ASSERT_EQ(voice.runs.size(), 11u);
    const int banks[] = {5, 6, 4, 7, 8, 9, 3, 2, 5};
    constexpr int kFNumbers[12] = {308, 327, 346, 367, 388, 412, 436, 462, 489, 519, 549, 582};
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const auto& run = voice.runs[static_cast<size_t>(k + 1)].notes;
        const int bank = banks[k];
        // The demo tune of bank b begins on semitone b of octave 4 (bank 2's on 0)
        // and its notes last 18 - (b mod 3) x 3 voice ticks of 72.8 a second.
        ASSERT_GE(run.size(), 4u);
        EXPECT_EQ(run[0].block, 4);
        EXPECT_EQ(run[0].fNumber, kFNumbers[bank == 2 ? 0 : bank % 12]);
        const double ms = (bank == 2 ? 18 : 18 - bank % 3 * 3) * 1000 / 72.8;
        for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(static_cast<double>(run[i].ms - run[i - 1].ms), ms, 2.0) << i;
        // A step's tune follows the silence after the old bank's 150 ms (give
        // or take the music step that each waits for).
        if (k > 0) {
            EXPECT_NEAR(static_cast<double>(run[0].ms - voice.runs[static_cast<size_t>(k + 1)].silenced), 150.0, 15.0);
        }
    }
}

}  // namespace
}  // namespace picture::testing
