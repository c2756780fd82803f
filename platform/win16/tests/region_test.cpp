// Regions: their operations against a brute-force set of pixels, their one
// banded form, clipping by them, and the update regions of windows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win16/gdi.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

constexpr int kGrid = 24;  // regions live in [0, kGrid); pixels are checked one beyond

// A pixel set: the model the regions are checked against.
struct Pixels {
    // A border of one pixel surrounds the grid, so indexes are shifted by one: (-1, -1) is 0, (0,
    // 0) is 27 and (24, 24) is 675, the last of 26 * 26.
    std::vector<bool> in = std::vector<bool>((kGrid + 2) * (kGrid + 2));
    bool at(int x, int y) const {
        return x >= -1 && y >= -1 && x <= kGrid && y <= kGrid && in[static_cast<size_t>((y + 1) * (kGrid + 2) + x + 1)];
    }
    // Right and bottom edges are left out, as in the regions, so an empty rectangle adds nothing.
    // There is no range check: the rectangle must stay within the bordered grid.
    void add(const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) in[static_cast<size_t>((y + 1) * (kGrid + 2) + x + 1)] = true;
    }
};

// A linear congruential generator, so a given seed repeats the same trials on every run. It
// returns bits 16 to 30, as the low bits of such a generator repeat after short periods.
uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}

// A few rectangles, some overlapping, some touching, some empty.
std::vector<RECT> randomRects(uint32_t& seed) {
    std::vector<RECT> out(1 + nextRandom(seed) % 4);
    for (RECT& r : out) {
        int x = static_cast<int>(nextRandom(seed) % kGrid), y = static_cast<int>(nextRandom(seed) % kGrid);
        int w = static_cast<int>(nextRandom(seed) % 12), h = static_cast<int>(nextRandom(seed) % 12);
        // Sizes run from 0 to 11 and are cut off at the grid edge: x = 20 with w = 11 ends at 24.
        // A size of 0 gives the empty rectangles.
        r = RECT{x, y, std::min(kGrid, x + w), std::min(kGrid, y + h)};
    }
    return out;
}

// Builds the region and the pixel model from the same rectangles, so that the two can be compared
// later. The caller owns the returned region and deletes it.
HRGN regionOf(const std::vector<RECT>& rects, Pixels& model) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& q : rects) {
        HRGN one = CreateRectRgnIndirect(&q);
        // `r` is both source and destination, so this also exercises combining in place.
        CombineRgn(r, r, one, RGN_OR);
        DeleteObject(one);
        model.add(q);
    }
    return r;
}

// The banded form: sorted bands of sorted, apart spans; touching bands differ.
::testing::AssertionResult banded(const detail::Rects& rs) {
    // Index of the first rectangle of the band being read; the band above a new one is the range
    // from here up to `i`.
    size_t bandStart = 0;
    for (size_t i = 0; i < rs.size(); ++i) {
        const RECT& r = rs[i];
        if (r.left >= r.right || r.top >= r.bottom) return ::testing::AssertionFailure() << "empty rectangle " << i;
        if (i == 0) continue;
        const RECT& p = rs[i - 1];
        if (r.top == p.top) {
            if (r.bottom != p.bottom) return ::testing::AssertionFailure() << "ragged band at " << i;
            // Touching counts as a failure too: spans 0-5 and 5-8 in one band should have been
            // stored as 0-8.
            if (r.left <= p.right) return ::testing::AssertionFailure() << "spans overlap or touch at " << i;
            continue;
        }
        if (r.top < p.bottom) return ::testing::AssertionFailure() << "bands overlap at " << i;
        if (r.top == p.bottom) {
            // The band above must differ from this one.
            size_t j = i;
            while (j < rs.size() && rs[j].top == r.top) ++j;
            // The two bands can match only if they hold equally many spans, and this check also
            // keeps the comparison below within the array. For example, 0-10 and 10-20 both
            // holding the span 2-6 should be a single band 0-20.
            bool same = j - i == i - bandStart;
            for (size_t k = 0; same && k < i - bandStart; ++k)
                same = rs[bandStart + k].left == rs[i + k].left && rs[bandStart + k].right == rs[i + k].right;
            if (same) return ::testing::AssertionFailure() << "touching bands with the same spans at " << i;
        }
        bandStart = i;
    }
    return ::testing::AssertionSuccess();
}

// The reference points into the region object itself, so it must not be used after the region is
// deleted. The handle must name a live region, since the result is dereferenced unchecked.
const detail::Rects& rectsOf(HRGN h) {
    return detail::gdiObject(h, detail::ObjKind::Region)->region;
}

}  // namespace

TEST(Region, EveryOperationMatchesThePixelSetInBandedForm) {
    test::useVirtualBackend();
    struct Case {
        int mode;
        // The operation as a rule for one pixel: given whether it is in `a` and in `b`, whether it
        // belongs in the result.
        std::function<bool(bool, bool)> keeps;
    } const cases[] = {
        {RGN_AND, [](bool a, bool b) { return a && b; }},
        {RGN_OR, [](bool a, bool b) { return a || b; }},
        {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
        {RGN_XOR, [](bool a, bool b) { return a != b; }},
        {RGN_COPY, [](bool a, bool) { return a; }},
    };
    uint32_t seed = 7;
    for (int trial = 0; trial < 150; ++trial) {
        Pixels ma, mb;
        HRGN a = regionOf(randomRects(seed), ma), b = regionOf(randomRects(seed), mb);
        ASSERT_TRUE(banded(rectsOf(a)));
        for (const Case& c : cases) {
            HRGN d = CreateRectRgn(0, 0, 0, 0);
            int type = CombineRgn(d, a, b, c.mode);
            int wrong = 0, count = 0;
            // Starts inside out, so the first pixel kept sets all four sides through min and max.
            RECT box{kGrid, kGrid, 0, 0};
            // The scan goes one pixel beyond the grid on each side, so a result that spills over
            // an edge is counted as wrong.
            for (int y = -1; y <= kGrid; ++y)
                for (int x = -1; x <= kGrid; ++x) {
                    bool want = c.keeps(ma.at(x, y), mb.at(x, y));
                    wrong += (PtInRegion(d, x, y) != FALSE) != want;
                    if (!want) continue;
                    ++count;
                    box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                               std::max(box.bottom, y + 1)};
                }
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", mode " << c.mode);
            EXPECT_EQ(wrong, 0);
            EXPECT_TRUE(banded(rectsOf(d)));
            RECT got;
            // The type returned by the combination has to agree with the one worked out from the
            // stored region.
            EXPECT_EQ(GetRgnBox(d, &got), type);
            if (count == 0) {
                EXPECT_EQ(type, NULLREGION);
            } else {
                // One rectangle exactly when the pixels fill their box.
                bool rectangle = count == (box.right - box.left) * (box.bottom - box.top);
                // Three pixels in a 2 by 2 box make 3 against 4, hence a complex region; all four
                // would make a simple one.
                EXPECT_EQ(type, rectangle ? SIMPLEREGION : COMPLEXREGION);
                EXPECT_TRUE(EqualRect(&got, &box));
            }
            DeleteObject(d);
        }
        // The same area built two ways is the same region.
        HRGN x1 = CreateRectRgn(0, 0, 0, 0), x2 = CreateRectRgn(0, 0, 0, 0), both = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(x1, a, b, RGN_XOR);
        CombineRgn(x2, a, b, RGN_OR);
        CombineRgn(both, a, b, RGN_AND);
        CombineRgn(x2, x2, both, RGN_DIFF);
        // XOR equals OR less AND. As the banded form is unique to an area, both routes must arrive
        // at the same rectangles.
        EXPECT_TRUE(EqualRgn(x1, x2));
        for (HRGN h : {a, b, x1, x2, both}) DeleteObject(h);
    }
    resetForTest();
}

TEST(Region, OffsetHitTestsAndBadHandles) {
    test::useVirtualBackend();
    HRGN r = CreateRectRgn(10, 10, 20, 20);
    HRGN hole = CreateRectRgn(12, 12, 18, 18);
    // Leaves a ring two pixels wide, which takes several rectangles and is therefore complex.
    EXPECT_EQ(CombineRgn(r, r, hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 10, 10));
    EXPECT_FALSE(PtInRegion(r, 15, 15));
    EXPECT_FALSE(PtInRegion(r, 20, 10));  // right and bottom edges are outside
    // `inHole` lies wholly within the gap, `touching` shares only the excluded edge x = 20, and
    // `across` reaches column 10 of the left wall.
    RECT inHole{13, 13, 17, 17}, touching{20, 0, 30, 30}, across{5, 15, 11, 16};
    EXPECT_FALSE(RectInRegion(r, &inHole));
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &across));
    EXPECT_EQ(OffsetRgn(r, -10, 5), COMPLEXREGION);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 15);
    EXPECT_TRUE(PtInRegion(r, 0, 15));
    // After the move the ring spans 0-10 by 15-25 and its hole 2-8 by 17-23, so (5, 20) is in the
    // hole.
    EXPECT_FALSE(PtInRegion(r, 5, 20));  // the hole moved too
    // Offsets at the edge of the coordinate range saturate instead of wrapping.
    EXPECT_NE(OffsetRgn(r, 0x7FFFFFF0, 0x7FFFFFF0), ERROR);
    // The resulting type is left open, since saturated edges may change the shape; what counts is
    // that nothing remains at the old place.
    EXPECT_FALSE(PtInRegion(r, 0, 15));
    // Inverted corners make the same rectangle; a bad handle is an error.
    SetRectRgn(hole, 8, 8, 2, 2);
    GetRgnBox(hole, &box);
    // From (8, 8, 2, 2) the corners are sorted to 2-8 both ways.
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 8);
    EXPECT_EQ(CombineRgn(hole, hole, HRGN{}, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(hole, hole, hole, 99), ERROR);
    EXPECT_EQ(GetRgnBox(HRGN{}, &box), ERROR);
    resetForTest();
}

// A clip region of two rectangles lets drawing through those two only.
TEST(Region, ClipRegionLimitsDrawingToItsRectangles) {
    test::useVirtualBackend();
    HBITMAP bm = CreateBitmap(kGrid, kGrid, 1, 8, nullptr);
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, bm);
    HRGN clip = CreateRectRgn(1, 1, 5, 4), other = CreateRectRgn(15, 10, 23, 22);
    CombineRgn(clip, clip, other, RGN_OR);
    EXPECT_EQ(SelectClipRgn(dc, clip), COMPLEXREGION);
    PatBlt(dc, 0, 0, kGrid, kGrid, WHITENESS);
    // At 8 bits a pixel a row takes 24 bytes, an even number, so rows need no padding and the bits
    // fit one byte per pixel.
    std::vector<uint8_t> px(kGrid * kGrid);
    GetBitmapBits(bm, static_cast<LONG>(px.size()), px.data());
    int wrong = 0;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) wrong += (px[static_cast<size_t>(y * kGrid + x)] == 0xFF) != (PtInRegion(clip, x, y) != FALSE);
    // Counts errors both ways: white outside the clip region and missing white inside it.
    EXPECT_EQ(wrong, 0);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    // The clip box bounds both rectangles: its left comes from the first, its bottom from the
    // second.
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 22);
    resetForTest();
}

namespace {

// A window that fills its whole client area with the current brush on every
// WM_PAINT, and notes what BeginPaint gave it.
HBRUSH gPaintBrush;
RECT gPaintRect;
int gPaints;
// The fill is far larger than the window, so only the clipping set by BeginPaint limits it, and
// the white left on the screen shows the update region. BeginPaint also validates the window;
// without it WM_PAINT would keep coming.
LRESULT fillingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    gPaintRect = ps.rcPaint;
    ++gPaints;
    RECT all{0, 0, 1000, 1000};
    FillRect(dc, &all, gPaintBrush);
    EndPaint(h, &ps);
    return 0;
}

struct UpdateRegion : ::testing::Test {
    // Screen position and size of the window; it ends at (400, 280). As a popup without a border,
    // its client origin is at (kX, kY).
    static constexpr int kX = 100, kY = 80, kW = 300, kH = 200;
    HWND window;
    void SetUp() override {
        test::useVirtualBackend();
        WNDCLASS wc;
        wc.lpfnWndProc = fillingProc;
        wc.hInstance = programInstance();
        wc.lpszClassName = "FillTest";
        RegisterClass(&wc);
        window = CreateWindow("FillTest", "", WS_POPUP | WS_VISIBLE, kX, kY, kW, kH, HWND{}, HMENU{}, programInstance(),
                              nullptr);
        // The first paint is black and later ones are white, so a white pixel is one painted again
        // after SetUp. The pump has to come between the two brushes, and the count is cleared
        // after it.
        gPaintBrush = GetStockObject(BLACK_BRUSH);
        test::pump();
        gPaints = 0;
        gPaintBrush = GetStockObject(WHITE_BRUSH);
    }
    void TearDown() override { resetForTest(); }
    // Client pixels that are white: the ones painted again.
    int wrongPixels(const std::function<bool(int, int)>& repainted) {
        // The screen has one byte a pixel in rows of 640: client (10, 10) is at (80 + 10) * 640 +
        // 110 = 57710.
        const auto& px = test::screen().pixels;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) wrong += (px[static_cast<size_t>((kY + y) * 640 + kX + x)] == 0xFF) != repainted(x, y);
        return wrong;
    }
};

}  // namespace

TEST_F(UpdateRegion, TwoFarApartSpotsRepaintExactlyThosePixels) {
    RECT a{10, 10, 30, 20}, b{250, 150, 290, 190};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    // Only the bounding box is reported here: its left comes from `a` and its bottom from `b`.
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 190);
    test::pump();
    // Both invalid spots are gathered into a single WM_PAINT.
    EXPECT_EQ(gPaints, 1);
    // BeginPaint gives the bounding box, but only the two spots reach the screen.
    EXPECT_EQ(gPaintRect.left, 10);
    EXPECT_EQ(gPaintRect.top, 10);
    EXPECT_EQ(gPaintRect.right, 290);
    EXPECT_EQ(gPaintRect.bottom, 190);
    EXPECT_EQ(wrongPixels([&](int x, int y) {
                  POINT p{x, y};
                  return PtInRect(&a, p) || PtInRect(&b, p);
              }),
              0);
    // Painting has used up the update region.
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

TEST_F(UpdateRegion, RegionsInvalidateAndValidateExactly) {
    // An L shape, less a bite out of its corner, less a rectangle validated.
    HRGN l = CreateRectRgn(0, 0, 100, 20), leg = CreateRectRgn(0, 20, 20, 120), bite = CreateRectRgn(5, 5, 15, 15);
    CombineRgn(l, l, leg, RGN_OR);
    CombineRgn(l, l, bite, RGN_DIFF);
    InvalidateRgn(window, l, FALSE);
    // Crosses the whole width of the leg, so the update region falls into two separate parts.
    RECT cut{0, 60, 50, 80};
    ValidateRect(window, &cut);
    HRGN cutRgn = CreateRectRgnIndirect(&cut), want = CreateRectRgn(0, 0, 0, 0), got = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(want, l, cutRgn, RGN_DIFF);
    EXPECT_EQ(GetUpdateRgn(window, got, FALSE), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(got, want));
    // Validating the bite again changes nothing; validating a region takes it off.
    ValidateRgn(window, bite);
    HRGN top = CreateRectRgn(0, 0, 100, 3);
    ValidateRgn(window, top);
    // The expected region is kept in step by hand, and then serves for the pixel check after
    // painting too.
    CombineRgn(want, want, top, RGN_DIFF);
    GetUpdateRgn(window, got, FALSE);
    EXPECT_TRUE(EqualRgn(got, want));
    test::pump();
    EXPECT_EQ(wrongPixels([&](int x, int y) { return PtInRegion(want, x, y) != FALSE; }), 0);
    // Everything validated: no WM_PAINT at all.
    InvalidateRgn(window, l, FALSE);
    ValidateRgn(window, l);
    // The pump above has painted once, so the count starts again before checking that no paint
    // follows.
    gPaints = 0;
    test::pump();
    EXPECT_EQ(gPaints, 0);
}

TEST_F(UpdateRegion, MovingAChildUncoversOnlyWhatItLeft) {
    HWND child = CreateWindow("FillTest", "", WS_CHILD | WS_VISIBLE, 20, 20, 40, 30, window, HMENU{}, programInstance(),
                              nullptr);
    test::pump();
    // Clears whatever is pending in the parent, so that the update region found below comes from
    // the move alone.
    ValidateRect(window, nullptr);
    SetWindowPos(child, HWND{}, 35, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The child covered 20-60 across and now covers 35-75. Only the strip 20-35 is bare, over its
    // full height of 20-50.
    HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(20, 20, 35, 50);
    EXPECT_EQ(GetUpdateRgn(window, got, FALSE), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(got, want));
}

TEST_F(UpdateRegion, RaisingAWindowRepaintsOnlyWhatWasCovered) {
    HWND front = CreateWindow("FillTest", "", WS_POPUP | WS_VISIBLE, kX + 250, kY + 150, 100, 100, HWND{}, HMENU{},
                              programInstance(), nullptr);
    test::pump();
    // Starts from an empty update region, so that only the raise can add to it.
    ValidateRect(window, nullptr);
    EXPECT_TRUE(BringWindowToTop(window));
    // `front` begins at client (250, 150) and reaches past the window's corner, so the covered
    // part is the 50 by 50 square up to (kW, kH).
    HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(250, 150, kW, kH);
    EXPECT_EQ(GetUpdateRgn(window, got, FALSE), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(got, want));
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    // Being covered gives a window nothing to repaint.
    EXPECT_EQ(GetUpdateRgn(front, none, FALSE), NULLREGION);
}

TEST_F(UpdateRegion, AHiddenWindowUncoversOnlyWhatOthersDoNotCover) {
    // `middle` overlaps the test window's right part; `top` covers both.
    HWND middle = CreateWindow("FillTest", "", WS_POPUP | WS_VISIBLE, kX + 200, kY, 200, kH, HWND{}, HMENU{},
                               programInstance(), nullptr);
    HWND top = CreateWindow("FillTest", "", WS_POPUP | WS_VISIBLE, kX + 100, kY + 50, 200, 100, HWND{}, HMENU{},
                            programInstance(), nullptr);
    // All three windows paint first, so any update region found below comes from hiding `top`.
    test::pump();
    ShowWindow(top, SW_HIDE);
    // `top` lay over 100-300 across in the window's coordinates, but `middle` still covers
    // everything from 200 on, so only 100-200 is uncovered here.
    HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(100, 50, 200, 150);
    GetUpdateRgn(window, got, FALSE);
    EXPECT_TRUE(EqualRgn(got, want));
    // The other half belongs to `middle`, whose client origin lies 200 further right: 200-300 in
    // the window is 0-100 there.
    SetRectRgn(want, 0, 50, 100, 150);
    GetUpdateRgn(middle, got, FALSE);
    EXPECT_TRUE(EqualRgn(got, want));
}
