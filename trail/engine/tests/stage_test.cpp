// The stage and the window port on the Windows layer's virtual screen: a
// golden picture after a fixed number of animation ticks, the transfers a
// port makes, its colours, text and fonts.
#include <gtest/gtest.h>

#include "platform/host/testing/golden.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/fonts.h"
#include "trail/engine/graphicsstart.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/engine/tests/graphics_support.h"

namespace trail {
namespace {

using namespace win16;
using testing::sameRect;
using testing::solid;

// Adds no painting of its own, so the pixels the tests read come from the port and the stage, over
// the class's black background.
LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The mixer hook is a plain function without an argument for state, so the count has to be global.
// SetUp clears it for each test.
int gPumps = 0;
void countPump() { ++gPumps; }

// A 600 x 400 window on the virtual screen with a recording port bound to it. Tests draw through
// the port and read the result back as palette indices, in client coordinates.
struct OnScreen : ::testing::Test {
    void SetUp() override {
        test::useVirtualBackend();
        WNDCLASS wc;
        // With its own device context the window keeps what is selected into it, so the port can
        // hold the one from GetDC for the whole test.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = plainProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "StageTest";
        RegisterClass(&wc);
        window = CreateWindow("StageTest", "", WS_POPUP, 0, 0, 600, 400, HWND{}, HMENU{}, programInstance(), nullptr);
        ShowWindow(window, SW_SHOW);
        test::pump();
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        const auto& pal = tavikdata::demoPalette();
        // An identity palette: the statics at their places, the rest not collapsed.
        for (int i = 0; i < 256; ++i) {
            // PC_NOCOLLAPSE keeps an entry from being merged with an equal colour already in the
            // system palette. Together with the ten static colours at each end this makes a
            // pixel's value equal its palette index, which the checks of exact values such as 33
            // or 44 rely on.
            const BYTE flags = i < 10 || i >= 246 ? 0 : PC_NOCOLLAPSE;
            lp->palPalEntry[i] = PALETTEENTRY{pal[i].r, pal[i].g, pal[i].b, flags};
        }
        palette = std::make_unique<PaletteHandle>(CreatePalette(lp), true);
        port = std::make_unique<testing::RecordingPort>();
        port->bind(GetDC(window), Rect(0, 0, 400, 600), palette.get(), 0);
        POINT o{0, 0};
        ClientToScreen(window, &o);
        origin = o;
        setMixerPump(countPump);
        gPumps = 0;
    }
    void TearDown() override {
        setMixerPump(nullptr);
        // The port was bound with a pointer to the palette, so it goes first. Tests that have
        // already reset the port lose nothing here.
        port.reset();
        palette.reset();
        resetForTest();
    }
    // Gives the palette index, not the colour. The screen's rows are 640 pixels wide, and origin
    // shifts client coordinates to the screen.
    uint8_t screenAt(int x, int y) {
        return test::screen().pixels[static_cast<size_t>(origin.y + y) * 640 + origin.x + x];
    }
    HWND window;
    std::unique_ptr<PaletteHandle> palette;
    std::unique_ptr<testing::RecordingPort> port;
    POINT origin;
};

TEST_F(OnScreen, GoldenStageAfterFixedTicks) {
    auto bg = testing::celGroup({tavikdata::labelledPicture(600, 400, 4000, "STAGE TEST", 3)});
    // Rect takes top, left, bottom, right, so this is 600 wide and 400 high; Point and moveTo take
    // the horizontal value first.
    Rect r(0, 0, 400, 600);
    Stage stage(r, palette.get());
    stage.setBackground(bg.get());
    // The whole picture first, as painting the window does.
    port->drawPicture(*stage.offscreen, stage.area, stage.area, 0);

    tavikdata::AnimationDef def = tavikdata::animations()[2];  // the wagon: 4 cels, 96 x 64
    auto cels = testing::celGroup(tavikdata::drawAnimationCels(def));
    ResourceBlock seq(makeTag("ASEQ"), 1, tavikdata::animationSequences(def));
    ResourceBlock hot(makeTag("ACEL"), 1, tavikdata::animationHotSpots(def));
    auto rle = testing::rleSource(tavikdata::drawRunLengthCels(tavikdata::runLengthCels()[0]));

    // The constructor's stage argument is all that ties a sprite to the stage; the test neither
    // adds it anywhere else nor deletes it.
    auto* still = new Sprite(&stage, cels.get());
    still->moveTo(500, 60);
    auto* mover = new Sprite(&stage, cels.get());
    mover->setImage(1, 0, 0);
    mover->moveTo(20, 300);
    auto* mirror = new Sprite(&stage, cels.get());
    mirror->setImage(2, 0, 0);
    mirror->mirrored = 1;
    mirror->moveTo(400, 200);
    auto* runLength = new Sprite(&stage, rle.get());
    runLength->setImage(2, 0, 0);
    runLength->moveTo(300, 40);
    auto* animated = new AnimatedSprite(&stage, cels.get(), &seq, &hot);
    animated->moveTo(100, 150);
    animated->startSequence(1, -1);

    // Taken before the first update; since this sprite never moves, the rectangle holds for all
    // the ticks.
    Rect stillBounds = still->bounds;
    for (int tick = 0; tick < 24; ++tick) {
        testing::advanceMs(55);
        // Over the 24 ticks this goes from (20, 300) to (188, 228), so each update has an old
        // place to restore and a new one to draw.
        mover->moveBy(7, -3);
        // Cleared each tick, so that only this update's transfers are measured.
        port->copies.clear();
        stage.update(port.get(), true);
        int area = 0;
        for (const Rect& c : port->copies) {
            area += (c.bottom - c.top) * (c.right - c.left);
            // After the first update the still sprite never needs copying.
            Rect overlap;
            if (tick > 0) {
                EXPECT_FALSE(Rect::intersect(c, stillBounds, overlap)) << "tick " << tick;
            }
        }
        // Copies must stay below 60000 pixels, a quarter of the window. Overlapping rectangles
        // count twice, so the sum can only overstate the area touched.
        EXPECT_LT(area, 600 * 400 / 4) << "tick " << tick;
    }
    EXPECT_NE(animated->position.h, 100);  // the sequence stepped it along

    // The client area against the stored picture.
    const auto& s = test::screen();
    host::Image image{600, 400, {}};
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            // The golden picture is stored in RGB, so each index goes through the screen's palette
            // first.
            const host::Rgb& c = s.palette[screenAt(x, y)];
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/stage.png"));
    // And the off-screen picture equals what the window shows.
    size_t offscreenDiffer = 0;
    // Compares indices directly and counts the differences, so a mismatch gives one failure
    // instead of thousands.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) offscreenDiffer += testing::pixelAt(*stage.offscreen, x, y) != screenAt(x, y);
    EXPECT_EQ(offscreenDiffer, 0u);
}

TEST_F(OnScreen, PictureTransfersGoInBandsAndPumpTheMixer) {
    Picture big(Rect(0, 0, 400, 600), 8, 33);
    // The qualified name calls Port's own transfer, whatever RecordingPort does in its version.
    port->Port::drawPicture(big, big.bounds, big.bounds, 0);
    EXPECT_EQ(gPumps, 1);  // once, between the third band and the last
    EXPECT_EQ(screenAt(0, 0), 33);
    EXPECT_EQ(screenAt(599, 399), 33);
    Picture small(Rect(0, 0, 100, 100), 8, 44);
    gPumps = 0;
    port->drawPictureAt(small, Point(10, 20), 0);
    EXPECT_EQ(gPumps, 1);
    EXPECT_EQ(screenAt(10, 20), 44);
    EXPECT_EQ(screenAt(109, 119), 44);
    // The small picture covers 10 to 109 across and 20 to 119 down, so this is the first pixel
    // past its corner.
    EXPECT_EQ(screenAt(110, 120), 33);
    // Xor: the picture combines with what is there.
    Picture x(Rect(0, 0, 4, 4), 8, 0x0F);
    port->Port::drawPicture(x, x.bounds, Rect(0, 0, 4, 4), kTransferXor);
    // The xor works on palette indices, not colours: 33 ^ 15 = 46.
    EXPECT_EQ(screenAt(0, 0), 33 ^ 0x0F);
    // Capture gives the pixels back.
    std::unique_ptr<Picture> got(port->capture(Rect(18, 8, 22, 13)));
    ASSERT_TRUE(got);
    EXPECT_EQ(testing::pixelAt(*got, 1, 1), 33);
    EXPECT_EQ(testing::pixelAt(*got, 2, 2), 44);
    testing::RecordingPort unbound;
    EXPECT_EQ(unbound.capture(Rect(0, 0, 4, 4)), nullptr);
}

TEST_F(OnScreen, ColoursTextAndFonts) {
    port->setTextColor(12);
    port->drawFilledRect(Rect(50, 50, 60, 70));
    EXPECT_EQ(screenAt(50, 50), 12);  // outline
    EXPECT_EQ(screenAt(60, 55), 12);  // fill
    // The right edge, 70, is not part of the rectangle, so the black background is still there.
    EXPECT_EQ(screenAt(70, 55), 0);

    // Text starts at the left edge for an alignment other than 1 or 2.
    const int w = port->textWidth("Hello");
    EXPECT_GT(w, 0);
    Point after = port->drawTextAt("Hello", Point(100, 200));
    // The returned point is where further text would go on: moved right by the measured width, on
    // the same line.
    EXPECT_EQ(after.h, 100 + w);
    EXPECT_EQ(after.v, 200);

    // A number that no font has falls back to font 0.
    port->selectFont(99);
    EXPECT_EQ(port->fontNumber, 0);
    FontListResource list(1001);
    // The generated font list takes the place of the block the resource came with, which is freed
    // first so that it does not leak.
    delete list.block;
    list.block = new ResourceBlock(makeTag("FNTL"), 1001, tavikres::makeFntl(tavikdata::fontList()));
    EXPECT_EQ(registerFonts(&list), 0);
    // The list holds one font more than the resource names.
    EXPECT_EQ(gFontList->count(), 1 + static_cast<int>(tavikdata::fontList().size()));
    EXPECT_EQ(registerFonts(&list), 0);  // once only
    EXPECT_EQ(gFontList->count(), 1 + static_cast<int>(tavikdata::fontList().size()));
    port->selectFont(2);
    EXPECT_EQ(port->fontNumber, 2);
    releaseFonts();  // a port still lives: nothing happens
    EXPECT_TRUE(fontsRegistered());
    port.reset();
    releaseFonts();
    EXPECT_FALSE(fontsRegistered());
}

// Picture 4000 as the background with the journal button and the money bag
// over it, drawn through the stage to the window.
TEST_F(OnScreen, SpritesOfTheGeneratedLibraryReachTheWindow) {
    // The places are global, so the end of the test sets them back to empty for whatever runs
    // next.
    libraryPlaces() = LibraryPlaces{{std::string(CLASSICS_BINARY_DIR) + "/data/tavik"}, {}, nullptr};
    ASSERT_EQ(openResourceLibrary(), 1);
    makePortAndStage(GetDC(window), palette->palette);
    registerGameFonts();
    EXPECT_EQ(gFontList->count(), 1 + static_cast<int>(tavikdata::fontList().size()));
    // Held until releaseCached below. The cast gives null if the cached resource is of another
    // kind, which the next check catches.
    CelSource* background = dynamic_cast<CelSource*>(gPictureCache->acquire(4000));
    ASSERT_TRUE(background);
    gMainStage->setBackground(background);
    new JournalButtonSprite(gMainStage, false);
    new MoneyBagSprite(gMainStage);
    // The constructors have put the sprites on the stage, so they can be found by their numbers.
    auto* journal = static_cast<AnimatedSprite*>(gMainStage->findSprite(37500));
    auto* money = static_cast<AnimatedSprite*>(gMainStage->findSprite(37501));
    ASSERT_TRUE(journal && money);
    EXPECT_EQ(journal->position.h, 110);
    EXPECT_EQ(journal->position.v, 100);
    EXPECT_EQ(journal->currentSequence(), 0);
    EXPECT_EQ(money->position.h, 80);
    EXPECT_EQ(money->position.v, 122);
    animateMoneyGain(money);
    EXPECT_EQ(money->currentSequence(), 1);
    // The whole picture goes out once, because the updates below copy only parts of it.
    gWindowPort->drawPictureAt(*gMainStage->offscreen, gMainStage->origin, 0);
    for (int i = 0; i < 10; ++i) {
        testing::advanceMs(55);
        gMainStage->update(gWindowPort, true);
    }
    // The background picture 4000 and the journal button show on the window.
    EXPECT_EQ(screenAt(599, 399), testing::pixelAt(*gMainStage->offscreen, 599, 399));
    EXPECT_EQ(screenAt(110, 99), testing::pixelAt(*gMainStage->offscreen, 110, 99));
    // Guards against a plain picture passing the checks above: the pixel at the button must differ
    // from one of the background away from it.
    EXPECT_NE(screenAt(110, 99), screenAt(30, 300));
    // The order matters: the sprites go and the stage lets go of the background before the cache
    // gets it back, and the cache is emptied before the library under it closes.
    gMainStage->removeAll();
    gMainStage->background = nullptr;
    releaseCached(background);
    port.reset();  // fonts go only once no port is left
    releasePortAndStage();
    EXPECT_FALSE(fontsRegistered());
    gPictureCache->purgeAll();
    closeResourceLibrary();
    libraryPlaces() = LibraryPlaces{};
}

}  // namespace
}  // namespace trail
