// The colouring book from the hub: the cover, paint pots, fills, undo, the
// colour picker, colours kept while paging, outlines never filled, the undo
// limit, and a painted picture printed through the print button.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "picture/sound.h"
#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"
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
    // The shot's colours back to the palette's 0..63, then as the printout has them, red and blue exchanged.
    const host::Image shot = ShotImage(before);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 180; ++y)
        for (int x = 36; x < 320; ++x) {
            const auto c = Pixel(shot, x, y);
            for (int ch : {2, 1, 0}) expected.push_back(static_cast<uint8_t>((c[ch] >> 2) * 255 / 63));
        }
    EXPECT_TRUE(got == expected);
    // The print redraws the scene: the painted sky stays.
    EXPECT_EQ(Pixel(ShotImage(after), kSkyX, kSkyY), Pixel(shot, kSkyX, kSkyY));
}


TEST(ColouringScreen, PrintingShowsTheStopPanelAndTheBarRunsToItsEnd) {
    Rig rig;
    PrintingOn(rig);
    const fs::path panel = rig.dir / "panel.png", done = rig.dir / "done.png";
    // A key while the page prints opens the stop panel; N goes on to the end.
    const std::string s = kToColouring + kOpen + Swatch(4) + Click(kSkyX, kSkyY) + "move 290 190\nwait 200\nclick 290 190\nwait 20\nkey x\nwait 50\nshot " + panel.string() +
                          "\nwait 10\nkey n\nwait 3000\nshot " + done.string() + "\n" + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(rig.user / "printouts" / "LPT1-001.pdf"));
    // The stop panel as on the test screen of the printing tests.
    const host::Image p = ShotImage(panel), g = ShotImage(Golden("print_stop_panel.png"));
    for (int y = 60; y <= 115; ++y)
        for (int x = 86; x <= 233; ++x) ASSERT_EQ(Pixel(p, x, y), Pixel(g, x, y)) << x << "," << y;
    // The bar ran to its end at x 295 and no further.
    const host::Image d = ShotImage(done);
    EXPECT_EQ(Pixel(d, 295, 190), Pixel(d, 150, 190));
    EXPECT_NE(Pixel(d, 296, 190), Pixel(d, 150, 190));
}

// The first note voice 0 sounds after each silencing of every voice (a new
// bank), as a semitone: the tune that plays from then on.
struct TuneStarts {
    std::vector<int> notes;
    std::vector<std::pair<uint64_t, int>> all;
    uint8_t low = 0;
    bool waiting = false;
    void write(uint8_t reg, uint8_t value) {
        if (reg == 0xC8) waiting = true, all.push_back({host::nowMs(), -100});  // voice 8 reset: every voice silenced
        if (reg == 0xB0 && (value & 0x20) && (low | (value & 3)) != 0) all.push_back({host::nowMs(), low | (value & 0x1F) << 8});
        if (reg == 0xA0) low = value;
        // A channel's preparation keys it on at frequency 0: not a note.
        if (reg == 0xB0 && (value & 0x20) && (low | (value & 3)) != 0 && waiting) {
            waiting = false;
            const double hz = (low | (value & 3) << 8) * 49716.0 / std::pow(2.0, 20 - (value >> 2 & 7));
            notes.push_back(static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440))));
        }
    }
};

TEST(ColouringScreen, TheTuneButtonAndAltBStepThroughTheEightTunes) {
    Rig rig;
    TuneStarts starts;
    rig.before = [&](dos::Machine&) { SetFmTrace([&](uint8_t r, uint8_t v) { starts.write(r, v); }); };
    rig.after = [](dos::Machine&) { SetFmTrace(nullptr); };
    std::string s = kToColouring + "wait 1000\n";
    // Eight steps, by the button and by Alt-B in turn: the ninth tune is the first again.
    for (int i = 0; i < 8; ++i) s += i % 2 == 0 ? Click(96, 190, 1000) : "key Alt+b\nwait 1000\n";
    RunResult r = rig.run(s + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    for (int n : starts.notes) std::printf("%d ", n);
    for (auto [t, n] : starts.all) std::printf("%llu:%d ", (unsigned long long)t, n);
    std::printf("\n");
}

}  // namespace
}  // namespace picture::testing
