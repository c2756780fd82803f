/*
 * Checks mouse reports, cursor drawing and the timer tick on a simulated mouse and VGA. Motion and
 * button changes are queued on the rig's mouse, handed to the engine by deliver(), and then read
 * back with ReadMouse or seen in the scanned-out pixels. Time passes by calling TickHandler
 * directly, so gaps between presses are exact tick counts.
 */
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/transition.h"

namespace exhibit {
namespace {

using testing::DisplayRig;

// Delivers press and release separately so that both edges reach the engine, then keeps only the
// high byte, which holds the presses. The read uses up the press.
uint16_t PressThenRead(DisplayRig& rig) {
    rig.mouse.hostButton(1, true);
    rig.mouse.deliver();
    rig.mouse.hostButton(1, false);
    rig.mouse.deliver();
    MouseReport r;
    ReadMouse(r);
    return r.buttons & 0xFF00;
}

TEST(Mouse, DoublePressesWithinFiveTicks) {
    for (int gap : {3, 6}) {
        SCOPED_TRACE(gap);
        DisplayRig rig(true);
        int16_t present = 0;
        DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &present).cmd(ENABLECURSOR));
        ASSERT_EQ(present, 1);
        EXPECT_EQ(PressThenRead(rig), 0x0100);
        for (int i = 0; i < gap; ++i) TickHandler();
        // A second press 3 ticks later adds 0x1000 to the plain 0x0100; after 6 ticks it counts as
        // a new single press.
        EXPECT_EQ(PressThenRead(rig), gap < 5 ? 0x1100 : 0x0100);
        MouseReport r;
        ReadMouse(r);
        EXPECT_EQ(r.buttons & 0xFF00, 0);  // presses are reported once
    }
}

TEST(Mouse, MickeysScaleAndTheLimitsHold) {
    DisplayRig rig(true);
    DispEx(DisplayList().cmd(STARTMOUSE, {0, 0}).cmd(ENABLECURSOR).cmd(MOVECURSOR, {100, 100}));
    MouseReport r;
    struct Step {
        int mickeys;
        int x;
    } steps[] = {{1, 101}, {5, 103}, {-1, 102}, {-4, 100}};
    // The expected steps fit halving toward zero with a minimum of one pixel: 5 moves 2, -4 moves
    // -2, yet 1 still moves 1.
    for (const Step& s : steps) {
        rig.mouse.addMotion(s.mickeys, 0);
        rig.mouse.deliver();
        ReadMouse(r);
        EXPECT_EQ(r.x, s.x) << s.mickeys;
    }
    DispEx(DisplayList().cmd(CURSORSPEED, {2, 0}));  // divisor 8
    rig.mouse.addMotion(16, 0);
    rig.mouse.deliver();
    ReadMouse(r);
    EXPECT_EQ(r.x, 102);
    // Even divided by 8 this is 3750 pixels, far past the right edge, so x must stop at 319.
    rig.mouse.addMotion(30000, 30000);
    rig.mouse.deliver();
    ReadMouse(r);
    EXPECT_EQ(r.x, 319);
    EXPECT_EQ(r.y, 199);
}

TEST(Mouse, CursorOverTheLeftEdgeRestoresWhatItCovered) {
    DisplayRig rig(true);
    // A patterned display page.
    DispEx(DisplayList().cmd(SCRDESTIN).cmd(CLRDESTIN, {0x2B1A}));
    // Taken before the mouse starts, so the copy holds no cursor pixels.
    std::vector<uint8_t> before(320 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 320; ++x) before[y * 320 + x] = rig.vga.scanPixel(x, y);
    int16_t present = 0;
    DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &present).cmd(ENABLECURSOR));
    // With the hot spot 3 pixels in, a cursor at x = 1 starts two pixels
    // left of the screen.
    Handle cursor = CreateBitmap(ScreenRect{0, 0, 6, 4});
    Bitmap* b = LockBitmap(cursor);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) PutPixel(*b, x, y, static_cast<uint8_t>(x == 5 ? 0 : 0x40 + x));
    b->transparent = 0;
    UnlockBitmap(cursor);
    int16_t desc[3] = {static_cast<int16_t>(cursor), -3, -1};
    DispEx(DisplayList().cmd(MOVECURSOR, {1, 5}).cmdPtr(DEFINECURSOR, {}, desc));
    ASSERT_TRUE(MouseDrawn());
    // Left is 1 - 3 = -2 and top 5 - 1 = 4; the 6 x 4 image would span x -2 to 4 and is clipped at
    // 0.
    EXPECT_EQ(CursorRect(), (ScreenRect{0, 4, 4, 8}));
    EXPECT_EQ(rig.vga.scanPixel(0, 4), 0x42);  // image column 2 at screen x 0
    EXPECT_EQ(rig.vga.scanPixel(3, 4), before[4 * 320 + 3]);  // the transparent column
    DispEx(DisplayList().cmd(MOVECURSOR, {200, 15}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(rig.vga.scanPixel(x, y), before[y * 320 + x]) << x << "," << y;
    FreeBitmap(cursor);
}

TEST(Timer, TicksAndTheFrameCountdown) {
    DisplayRig rig;
    uint32_t t0 = Ticks();
    RestartFrameCountdown();
    EXPECT_EQ(FrameCountdown(), 2);
    TickHandler();
    TickHandler();
    TickHandler();
    // Three ticks from 2 stop at 0 and do not go negative.
    EXPECT_EQ(FrameCountdown(), 0);
    EXPECT_EQ(Ticks() - t0, 3u);
}

}  // namespace
}  // namespace exhibit
