/*
 * Checks that saved rectangles form a bounded stack on which overflow and underflow are fatal, and
 * that a zoom's saved area can be put back on the destination page.
 */
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/display_support.h"

namespace exhibit {
namespace {

using testing::DisplayRig;
using testing::ExitCodeOf;

TEST(SaveRect, StackLimitsAndRestore) {
    DisplayRig rig;
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0505}));
    Handle mem = PageHandle(kMEM);
    for (int i = 0; i < kMaxSavedRects; ++i) SaveRect(mem, ScreenRect{0, 0, 10, 10}, false);
    EXPECT_EQ(ExitCodeOf([&] { SaveRect(mem, ScreenRect{0, 0, 10, 10}, false); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Too many SaveRect ***\n");
    // The refused save must leave the stack as it was: exactly kMaxSavedRects loads succeed before
    // the next one fails.
    for (int i = 0; i < kMaxSavedRects; ++i) LoadRect(mem);
    EXPECT_EQ(ExitCodeOf([&] { LoadRect(mem); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** LoadRect without SaveRect ***\n");

    // The zoom greys the area; LoadRect puts the old pixels back.
    ZoomOpen(ScreenRect{100, 50, 200, 150}, true);
    Bitmap* b = LockBitmap(mem);
    uint8_t centre = 0, outside = 0;
    GetPixel(*b, 150, 100, centre);
    GetPixel(*b, 50, 20, outside);
    UnlockBitmap(mem);
    EXPECT_NE(centre, 5);
    EXPECT_EQ(outside, 5);
    // The page is unlocked before the restore and locked again afterwards, so the pixels are read
    // through a fresh pointer.
    LoadRectOnDestination();
    b = LockBitmap(mem);
    GetPixel(*b, 150, 100, centre);
    UnlockBitmap(mem);
    EXPECT_EQ(centre, 5);
    EXPECT_EQ(SavedRectCount(), 0);
}

}  // namespace
}  // namespace exhibit
