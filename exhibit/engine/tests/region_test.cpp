#include <random>
#include <set>

#include "exhibit/engine/region.h"
#include "exhibit/engine/tests/test_support.h"

namespace exhibit {
namespace {

using testing::MemoryRig;

TEST(Region, TouchingRectanglesUniteIntoOneBand) {
    MemoryRig rig(0x1000, 0);
    Handle a = RectRegion(0, 0, 10, 10), b = RectRegion(10, 0, 20, 10), d = NewRegion();
    CombineRgn(d, a, b, kRgnOr);
    EXPECT_EQ(RegionWords(d), (std::vector<uint16_t>{0, 0, 20, 10, 6, 0, 2, 0, 10, 20, 0, 0xFFFF}));
    Handle far = RectRegion(50, 50, 60, 60);
    CombineRgn(d, a, far, kRgnDiff);
    EXPECT_EQ(RegionWords(d), RegionWords(a));
    Handle e = NewRegion();
    OffsetRegion(e, 5, 5);
    EXPECT_EQ(RegionWords(e), (std::vector<uint16_t>{0x7FFF, 0x7FFF, 0, 0, 0, 0xFFFF}));
    // Disjoint shapes inside overlapping bounds: the intersection is empty
    // and draws nothing.
    Handle l = NewRegion(), c1 = RectRegion(0, 0, 5, 5), c2 = RectRegion(10, 10, 15, 15);
    CombineRgn(l, c1, c2, kRgnOr);
    Handle m = RectRegion(6, 6, 9, 9);
    CombineRgn(d, l, m, kRgnAnd);
    EXPECT_TRUE(RegionRects(d).empty());
}

// Every operation agrees with a per-pixel model on random rectangles.
TEST(Region, OperationsAgreeWithPixelModel) {
    MemoryRig rig(0x1000, 0);
    std::mt19937 rng(7);
    auto randomRect = [&] {
        int l = static_cast<int>(rng() % 40), t = static_cast<int>(rng() % 40);
        return ScreenRect{static_cast<int16_t>(l), static_cast<int16_t>(t),
                          static_cast<int16_t>(l + 1 + rng() % 20), static_cast<int16_t>(t + 1 + rng() % 20)};
    };
    using Pixels = std::set<std::pair<int, int>>;
    auto pixelsOf = [](const ScreenRect& r) {
        Pixels p;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) p.insert({x, y});
        return p;
    };
    auto regionPixels = [](Handle h) {
        Pixels p;
        for (const ScreenRect& r : RegionRects(h))
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) p.insert({x, y});
        return p;
    };
    for (int round = 0; round < 40; ++round) {
        // Build two shapes of three rectangles each by union, then combine.
        Handle shapes[2];
        Pixels model[2];
        for (int s = 0; s < 2; ++s) {
            shapes[s] = NewRegion();
            for (int k = 0; k < 3; ++k) {
                ScreenRect r = randomRect();
                Handle rr = RectRegion(r.left, r.top, r.right, r.bottom);
                CombineRgn(shapes[s], shapes[s], rr, kRgnOr);
                HandleFree(rr);
                Pixels p = pixelsOf(r);
                model[s].insert(p.begin(), p.end());
            }
            ASSERT_EQ(regionPixels(shapes[s]), model[s]);
        }
        for (int type : {kRgnAnd, kRgnOr, kRgnXor, kRgnDiff}) {
            SCOPED_TRACE(type);
            Handle d = NewRegion();
            CombineRgn(d, shapes[0], shapes[1], type);
            Pixels expect;
            for (int y = -1; y < 62; ++y)
                for (int x = -1; x < 62; ++x) {
                    bool a = model[0].count({x, y}), b = model[1].count({x, y});
                    bool in = type == kRgnAnd ? a && b : type == kRgnOr ? a || b : type == kRgnXor ? a != b : a && !b;
                    if (in) expect.insert({x, y});
                }
            EXPECT_EQ(regionPixels(d), expect);
            // The bounds are the union of the operands' bounds.
            ScreenRect b0, b1, bd, u;
            RegionBounds(shapes[0], b0);
            RegionBounds(shapes[1], b1);
            RegionBounds(d, bd);
            UnionRect(b0, b1, u);
            if (!expect.empty() && RectsOverlap(b0, b1)) {
                EXPECT_EQ(bd, u);
            }
            HandleFree(d);
        }
        HandleFree(shapes[0]);
        HandleFree(shapes[1]);
    }
}

TEST(Rect, Utilities) {
    ScreenRect a{10, 10, 20, 20}, b{30, 30, 40, 40}, out;
    IntersectRect(a, b, out);
    EXPECT_TRUE(EmptyRect(out));
    ScreenRect r = a;
    InflateRect(r, -30, 4);
    EXPECT_EQ(r, (ScreenRect{10, 8, 20, 22}));
    EXPECT_EQ(RectArea(a), 100);
    EXPECT_TRUE(RectsOverlap(a, ScreenRect{15, 15, 16, 16}));
    EXPECT_FALSE(RectsOverlap(a, ScreenRect{20, 10, 30, 20}));
    EXPECT_TRUE(PointInBox(ScreenPoint{5, 5}, Box{5, 5, 1, 1}));
    EXPECT_FALSE(PointInRect(ScreenPoint{20, 5}, ScreenRect{0, 0, 20, 20}));
}

}  // namespace
}  // namespace exhibit
