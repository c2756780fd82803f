#include <cstring>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/transition.h"
#include "exhibit/engine/video.h"

namespace exhibit {
namespace {

using testing::DisplayRig;
using testing::ExitCodeOf;
using testing::MatchesGolden;

uint8_t PixelOf(int pageIndex, int x, int y) {
    Bitmap* b = LockBitmap(PageHandle(pageIndex));
    uint8_t v = 0xEE;
    GetPixel(*b, x, y, v);
    UnlockBitmap(PageHandle(pageIndex));
    return v;
}

// A palette of distinct colours: i -> (i * 7, i * 13, i * 29) mod 256.
Handle TestPalette(int shift) {
    Handle p = NewPalette(256);
    uint8_t* d = HandleLock(p);
    for (int i = 0; i < 256; ++i) {
        d[2 + 4 * i] = static_cast<uint8_t>(i * 7 + shift);
        d[3 + 4 * i] = static_cast<uint8_t>(i * 13);
        d[4 + 4 * i] = static_cast<uint8_t>(i * 29 + shift);
    }
    HandleUnlock(p);
    return p;
}

TEST(DispEx, ClearCheckerboardAndDirtyRectangles) {
    DisplayRig rig;
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0101}));
    EXPECT_EQ(PixelOf(kMEM, 0, 0), 1);
    EXPECT_EQ(PixelOf(kMEM, 319, 199), 1);
    EXPECT_EQ(PageDirty(kMEM), (ScreenRect{0, 0, 320, 200}));
    EXPECT_EQ(PageDirty(kSCR), kEmptyForUnion);
    DispEx(DisplayList().cmd(BUFDESTIN).cmd(CLRDESTIN, {0x0F01}));
    EXPECT_EQ(PixelOf(kBUF, 1, 0), 0x0F);  // x + y odd
    EXPECT_EQ(PixelOf(kBUF, 1, 1), 0x01);
    // Drawing on the stage marks both SCR and MEM.
    DispEx(DisplayList().cmd(CLRPATCH).cmd(STGDESTIN).cmd(PENCOLOR, {0x0505}).cmd(PLOT, {10, 20}));
    EXPECT_EQ(PageDirty(kSCR), (ScreenRect{10, 20, 11, 21}));
    EXPECT_EQ(PageDirty(kMEM), (ScreenRect{10, 20, 11, 21}));
}

TEST(DispEx, XorBlockTwiceRestoresAndReadsOutsideLeaveDefaults) {
    DisplayRig rig;
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0703}));
    DisplayList xorBlock;
    xorBlock.cmd(PENCOLOR, {0x2211}).cmd(PENMODE, {2}).cmd(SETBLOCK, {5, 4}).cmd(PLOT, {2, 2});
    DispEx(xorBlock);
    EXPECT_EQ(PixelOf(kMEM, 3, 2), 0x07 ^ 0x11);
    DispEx(xorBlock);
    EXPECT_EQ(PixelOf(kMEM, 3, 2), 0x07);
    EXPECT_EQ(PixelOf(kMEM, 2, 2), 0x03);
    uint8_t pixel = 0xAA;
    int16_t brushPixel = 0;
    DispEx(DisplayList().cmd(MEMSOURCE).getPixel(400, 5, &pixel).getBrushPixel(&brushPixel, 1, 1));
    EXPECT_EQ(pixel, 0);
    EXPECT_EQ(brushPixel, -1);
    DispEx(DisplayList().getPixel(3, 2, &pixel));
    EXPECT_EQ(pixel, 0x07);
    EXPECT_EQ(ExitCodeOf([] { DispEx(DisplayList().cmd(0x23)); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Unimplemented DispEx Function ***");
}

// Draws a test picture on the stage and the back page and flips it into view.
void DrawScene() {
    Handle pal = TestPalette(0);
    ScreenRect clip{0, 0, 320, 200};
    ScreenRect frame{20, 20, 300, 180};
    DispEx(DisplayList()
               .cmd(STGDESTIN)
               .cmd(CLRDESTIN, {0x0302})
               .cmd(PENCOLOR, {0x0909})
               .cmd(MOVETO, {0, 0})
               .cmd(LINETO, {319, 199})
               .cmd(LINETO, {319, 0})
               .cmd(LINETO, {100, 150})
               .ellipse(160, 100, 90, 50, &clip)
               .cmd(PENCOLOR, {0x0C0C})
               .ellipse(40, 40, 30, 60, &clip)
               .cmdPtr(DRAWRECT, {}, &frame)
               .cmd(PENCOLOR, {0x0B0A})
               .cmd(PENMODE, {1})
               .cmd(SETBLOCK, {30, 20})
               .cmd(PLOT, {200, 30})
               .cmd(USEPIXEL)
               .cmd(BUFDESTIN)
               .cmd(CLRDESTIN, {0x0606})
               .cmd(MEMDESTIN)
               .cmd(STGSOURCE)
               .cmd(COPYSCREEN)
               .cmd(PENCOLOR, {0x0E0E})
               .cmd(SETBLOCK, {40, 40})
               .cmd(PLOT, {140, 80})
               .cmd(SETPALETTE, {pal})
               .cmd(SHOWPAGE, {0}));
    HandleFree(pal);
}

TEST(DispEx, GoldenScenePagesAndFlip) {
    DisplayRig rig;
    EXPECT_EQ(ShownPage(), 0);
    DrawScene();
    EXPECT_EQ(ShownPage(), 2);  // the back page is now on display
    EXPECT_EQ(rig.vga.displayStart(), 160u);
    EXPECT_TRUE(MatchesGolden(rig.rgb(), "scene"));
    // Copy the spare page over and flip back.
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(BUFSOURCE).cmd(COPYSCREEN).cmd(FULLPATCH).cmd(SHOWPAGE, {0}));
    EXPECT_EQ(ShownPage(), 0);
    EXPECT_EQ(rig.vga.scanPixel(100, 100), 6);
}

TEST(DispEx, FadeBringsInThePendingPalette) {
    DisplayRig rig;
    DrawScene();
    Handle pal = TestPalette(100);
    uint32_t dacWrites = 0;
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0404}).cmd(SETPALETTE, {pal}).cmd(SHOWPAGE, {16}));
    (void)dacWrites;
    EXPECT_FALSE(PalettePending);
    EXPECT_EQ(rig.vga.dac(4)[0], (4 * 7 + 100) * 64 / 256);
    EXPECT_EQ(rig.vga.dac(0)[0], 0);  // entry 0 is always black
    EXPECT_TRUE(MatchesGolden(rig.rgb(), "fade"));
    HandleFree(pal);
}

// The DAC is loaded only where it would change, so each way it can come to
// differ from what is loaded must bring the colours back.
TEST(LoadDac, TheSamePaletteAgainKeepsTheDacAndAnythingChangedGoesOut) {
    DisplayRig rig;
    Handle pal = TestPalette(100);
    auto red = [&](int i) { return static_cast<int>(rig.vga.dac(i)[0]); };
    auto entry = [&](int i) { return HandleLock(pal) + 2 + 4 * i; };
    LoadDac(pal, 64);
    EXPECT_EQ(red(4), (4 * 7 + 100) / 4);
    EXPECT_EQ(red(0), 0);
    // Entry 4 written behind LoadDac's back, then the same palette again.
    rig.vga.out(0x3C8, 4);
    for (uint8_t v : {1, 2, 3}) rig.vga.out(0x3C9, v);
    LoadDac(pal, 64);
    EXPECT_EQ(red(4), (4 * 7 + 100) / 4);
    // A mode set puts the default colours back.
    rig.vga.setMode(0x13, false);
    LoadDac(pal, 64);
    EXPECT_EQ(red(200), (200 * 7 + 100) % 256 / 4);
    // The same handle with an entry changed, and another level.
    *entry(9) = 200;
    HandleUnlock(pal);
    LoadDac(pal, 64);
    EXPECT_EQ(red(9), 50);
    LoadDac(pal, 32);
    EXPECT_EQ(red(9), 25);
    // The index ends at 0 as the string out would leave it, though nothing went out.
    rig.vga.out(0x3C8, 7);
    LoadDac(pal, 32);
    rig.vga.out(0x3C9, 5);
    EXPECT_EQ(red(0), 5);
    EXPECT_EQ(red(7), (7 * 7 + 100) / 8);
    HandleFree(pal);
}

// Captures the screen the monitor shows at one retrace of a transition.
struct MidCapture {
    DisplayRig& rig;
    uint64_t at;
    std::vector<uint8_t> picture;
    void arm() {
        rig.vga.setClock([this] { return now; },
                         [this](uint64_t t) {
                             now = std::max(now, t);
                             if (rig.vga.presents() == at && picture.empty()) picture = rig.rgb();
                         });
    }
    uint64_t now = 0;
};

TEST(DispEx, GoldenTransitions) {
    for (int n : {2, 10}) {
        SCOPED_TRACE(n);
        DisplayRig rig;
        DrawScene();
        MidCapture cap{rig, rig.vga.presents() + (n == 2 ? 22 : 8), {}};
        cap.arm();
        DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0D0D}).cmd(SHOWPAGE, {n}));
        ASSERT_FALSE(cap.picture.empty());
        EXPECT_TRUE(MatchesGolden(cap.picture, "transition" + std::to_string(n)));
        EXPECT_EQ(rig.vga.scanPixel(5, 5), 0x0D);  // all revealed at the end
    }
}

TEST(Transitions, DissolveVisitsEveryCellOnceAndHandlesTinyAreas) {
    std::vector<uint32_t> order = DissolveOrder(1000);
    std::vector<int> seen(1000, 0);
    for (uint32_t c : order) ++seen.at(c);
    for (int s : seen) EXPECT_EQ(s, 1);
    EXPECT_EQ(DissolveOrder(1), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(DissolveOrder(0).empty());
    // A one-pixel change dissolves (it used to loop forever).
    DisplayRig rig;
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRPATCH).cmd(PENCOLOR, {0x0707}).cmd(PLOT, {3, 4}).cmd(SHOWPAGE, {19}));
    EXPECT_EQ(rig.vga.scanPixel(3, 4), 7);
    // Nothing dirty: transition 0 does not flip.
    int shown = ShownPage();
    DispEx(DisplayList().cmd(CLRPATCH).cmd(SHOWPAGE, {0}));
    EXPECT_EQ(ShownPage(), shown);
}

}  // namespace
}  // namespace exhibit
