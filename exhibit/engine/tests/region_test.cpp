/*
 * Checks region algebra, outlines and the rectangle helpers against exact word lists and
 * brute-force pixel models. A region is a handle to words: four bounds, the length of the band
 * list, the bands, then 0xFFFF. A band is a vertical strip, stored as an x, a count and pairs of
 * top and bottom; it reaches right to the next band's x. CombineRgn merges two regions into a
 * third, and RegionRects turns the result into rectangles for comparison.
 */
#include <algorithm>
#include <random>
#include <set>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/transition.h"
#include "exhibit/engine/tests/test_support.h"

namespace exhibit {
namespace {

using testing::MemoryRig;

TEST(Region, TouchingRectanglesUniteIntoOneBand) {
    MemoryRig rig(0x1000, 0);
    Handle a = RectRegion(0, 0, 10, 10), b = RectRegion(10, 0, 20, 10), d = NewRegion();
    CombineRgn(d, a, b, kRgnOr);
    // After the bounds, 6 is the number of words in the band list: x 0 with two y values, 0 and
    // 10, then x 20 with none, which closes the strip. The shared edge at x 10 leaves no trace
    // because both sides cover the same rows.
    EXPECT_EQ(RegionWords(d), (std::vector<uint16_t>{0, 0, 20, 10, 6, 0, 2, 0, 10, 20, 0, 0xFFFF}));
    Handle far = RectRegion(50, 50, 60, 60);
    CombineRgn(d, a, far, kRgnDiff);
    EXPECT_EQ(RegionWords(d), RegionWords(a));
    Handle e = NewRegion();
    // An empty region has to stay unchanged when offset: adding 5 to its 0x7FFF bounds would wrap
    // a signed 16-bit value to a negative one.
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

// A region's rectangles and bounds, read straight from its words, agree with
// its bands for whole and damaged lists alike; a rectangle region's words
// are one band.
TEST(Region, RectanglesAgreeWithBands) {
    MemoryRig rig(0x1000, 0);
    const std::vector<std::vector<uint16_t>> kWords = {
        {0, 0, 20, 10, 6, 0, 2, 0, 10, 20, 0, 0xFFFF},                    // one rectangle
        {0, 0, 30, 10, 12, 0, 2, 0, 10, 10, 2, 2, 8, 30, 0, 0xFFFF},       // two bands
        {0, 0, 30, 10, 10, 0, 4, 0, 2, 5, 10, 30, 0, 0xFFFF},              // two runs in a band
        {3, 4, 9, 12, 0, 0xFFFF},                                          // no band list: the bounds
        {9, 4, 3, 12, 0, 0xFFFF},                                          // empty bounds
        {0, 0, 20, 10, 9, 0, 3, 0, 10, 7, 20, 0, 0xFFFF},                  // an odd count
        {0, 0, 20, 10, 40, 0, 2, 0, 10, 20, 0, 0xFFFF},                    // a count past the end
        {0, 0, 20, 10, 12, 0, 2, 0, 10, 10, 6, 2, 8, 0xFFFF},              // a band past the end
        {0, 0, 20, 10, 6, 0, 2, 10, 0, 20, 0, 0xFFFF},                     // a run upside down
        {0x7FFF, 0x7FFF, 0, 0, 0, 0xFFFF},                                 // empty
    };
    for (const auto& words : kWords) {
        Handle h = NewRegion();
        SetRegionWords(h, words);
        std::vector<ScreenRect> want;
        const std::vector<RegionBand> bands = RegionBands(h);
        // The last band only supplies a right edge for the one before it. The inner bound skips a
        // y value without a partner, so 0, 10, 7 would give the run 0 to 10 and drop 7. A run from
        // 10 to 0 makes an empty rectangle and is left out as well.
        for (size_t i = 0; i + 1 < bands.size(); ++i)
            for (size_t k = 0; k + 1 < bands[i].ys.size(); k += 2) {
                ScreenRect r;
                SetRect(r, bands[i].x, bands[i].ys[k], bands[i + 1].x, bands[i].ys[k + 1]);
                if (!EmptyRect(r)) want.push_back(r);
            }
        EXPECT_EQ(RegionRects(h), want) << ::testing::PrintToString(words);
        ScreenRect bounds;
        RegionBounds(h, bounds);
        // Bounds are the first four words read as signed values, without sorting: 9, 4, 3, 12
        // comes back as it is, right edge left of left edge.
        EXPECT_EQ(bounds, (ScreenRect{static_cast<int16_t>(words[0]), static_cast<int16_t>(words[1]),
                                      static_cast<int16_t>(words[2]), static_cast<int16_t>(words[3])}));
        HandleFree(h);
    }
    Handle h = NewRegion();
    SetRectRegion(h, ScreenRect{-3, 4, 17, 9});
    EXPECT_EQ(RegionWords(h), (std::vector<uint16_t>{0xFFFD, 4, 17, 9, 6, 0xFFFD, 2, 4, 9, 17, 0, 0xFFFF}));
    // A rectangle of zero width is stored in the empty form, not as a band without columns.
    SetRectRegion(h, ScreenRect{5, 5, 5, 9});
    EXPECT_EQ(RegionWords(h), (std::vector<uint16_t>{0x7FFF, 0x7FFF, 0, 0, 0, 0xFFFF}));
    HandleFree(h);
}

// Every operation agrees with a per-pixel model on random rectangles.
TEST(Region, OperationsAgreeWithPixelModel) {
    MemoryRig rig(0x1000, 0);
    std::mt19937 rng(7);
    // Left and top run from 0 to 39 and sizes from 1 to 20, so right and bottom reach 59 at most.
    // The scan from -1 to 61 further down therefore covers every pixel a shape can hold.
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
                // The destination is also the first operand, so the union has to cope with
                // overwriting its own input.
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
            // The result keeps the operands' joint bounds instead of shrinking to its own pixels.
            // Operands with separate bounds are left out: subtracting a distant rectangle, for
            // instance, keeps just the first operand's bounds, as the word test above shows.
            if (!expect.empty() && RectsOverlap(b0, b1)) {
                EXPECT_EQ(bd, u);
            }
            HandleFree(d);
        }
        HandleFree(shapes[0]);
        HandleFree(shapes[1]);
    }
}

// The outline is every pixel outside the region within the thickness of it
// (rows and columns), whatever the bands; around a rectangle, or shapes
// whose rectangles lie farther apart than twice the thickness, it is the
// frame drawn around each rectangle.
TEST(Region, OutlineBorderLiesOutsideTheRegion) {
    MemoryRig rig(0x1000, 0);
    constexpr int kW = 90, kH = 70;
    constexpr uint16_t kPair = 0x0907;
    // Wipes the bitmap after copying it, so the next drawing can't pass on pixels left by the last
    // one. The models index by y * kW + x, which relies on rows lying exactly kW bytes apart.
    auto pixelsOf = [](Handle bitmap) {
        Bitmap* b = LockBitmap(bitmap);
        std::vector<uint8_t> v(b->pixels, b->pixels + kW * kH);
        std::fill(b->pixels, b->pixels + kW * kH, 0);
        UnlockBitmap(bitmap);
        return v;
    };
    // Distance is counted per axis, so borders have square corners: with thickness 1 around a
    // rectangle starting at 10, 12, pixel 9, 11 is painted. The region is clipped to the bitmap
    // first, and only its visible pixels cast a border.
    auto model = [&](Handle region, int t) {
        std::vector<bool> inside(kW * kH, false);
        for (const ScreenRect& r : RegionRects(region))
            for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, kH); ++y)
                for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, kW); ++x)
                    inside[y * kW + x] = true;
        std::vector<uint8_t> v(kW * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (inside[y * kW + x]) continue;
                bool near = false;
                for (int dy = -t; dy <= t && !near; ++dy)
                    for (int dx = -t; dx <= t && !near; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        near = nx >= 0 && ny >= 0 && nx < kW && ny < kH && inside[ny * kW + nx];
                    }
                // The pair forms a checkerboard: an even x + y takes the low byte, 7, and an odd
                // one the high byte, 9.
                if (near) v[y * kW + x] = static_cast<uint8_t>(((x + y) & 1) ? kPair >> 8 : kPair);
            }
        return v;
    };
    auto simpleForm = [&](Handle bitmap, Handle region, int t) {
        for (const ScreenRect& r : RegionRects(region)) {
            auto at = [](int l, int tp, int rt, int b) {
                return ScreenRect{static_cast<int16_t>(l), static_cast<int16_t>(tp), static_cast<int16_t>(rt),
                                  static_cast<int16_t>(b)};
            };
            // The strips above and below own the corners, and the side strips stop at the
            // rectangle's top and bottom. Thickness 3 around 10, 12, 30, 40 gives a top strip from
            // 7, 9 to 33, 12.
            FillRect(bitmap, at(r.left - t, r.top - t, r.right + t, r.top), kPair);
            FillRect(bitmap, at(r.left - t, r.bottom, r.right + t, r.bottom + t), kPair);
            FillRect(bitmap, at(r.left - t, r.top, r.left, r.bottom), kPair);
            FillRect(bitmap, at(r.right, r.top, r.right + t, r.bottom), kPair);
        }
    };
    Handle bitmap = CreateBitmap(ScreenRect{0, 0, kW, kH});
    auto unite = [](std::initializer_list<ScreenRect> rects) {
        Handle r = NewRegion();
        for (const ScreenRect& rect : rects) {
            Handle piece = RectRegion(rect.left, rect.top, rect.right, rect.bottom);
            CombineRgn(r, r, piece, kRgnOr);
            HandleFree(piece);
        }
        return r;
    };
    // Shapes where the frame around each rectangle is right.
    for (int t : {1, 3}) {
        // The two united squares lie 25 columns and 15 rows apart, more than twice the largest
        // thickness of 3, so their frames never meet. The list builds new regions for each
        // thickness, which is why the loop can free them.
        for (Handle region : {RectRegion(10, 12, 30, 40), unite({{5, 5, 15, 15}, {40, 30, 60, 50}})}) {
            OutlineRegion(bitmap, region, t, kPair);
            std::vector<uint8_t> banded = pixelsOf(bitmap);
            simpleForm(bitmap, region, t);
            EXPECT_EQ(banded, pixelsOf(bitmap)) << "thickness " << t;
            HandleFree(region);
        }
    }
    // Shapes with meeting bands, holes, edges off the bitmap and random unions.
    Handle ring = RectRegion(20, 20, 60, 50), hole = RectRegion(30, 28, 50, 42);
    // The hole is 20 by 14 pixels and gets its border on the inside: at thickness 4 a patch of 12
    // by 6 in the middle stays unpainted.
    CombineRgn(ring, ring, hole, kRgnDiff);
    std::vector<Handle> shapes = {unite({{10, 10, 40, 20}, {10, 20, 20, 50}}), ring,
                                  unite({{-5, 30, 8, 80}, {8, 60, 95, 75}})};
    std::mt19937 rng(5);
    for (int round = 0; round < 12; ++round) {
        auto rect = [&] {
            // Right edges can reach 69 + 25 = 94, past the 90 columns of the bitmap, while bottoms
            // stop at 69, within its 70 rows.
            int l = static_cast<int>(rng() % 70), tp = static_cast<int>(rng() % 50);
            return ScreenRect{static_cast<int16_t>(l), static_cast<int16_t>(tp),
                              static_cast<int16_t>(l + 1 + rng() % 25),
                              static_cast<int16_t>(tp + 1 + rng() % 20)};
        };
        shapes.push_back(unite({rect(), rect(), rect(), rect()}));
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        for (int t : {1, 2, 4}) {
            OutlineRegion(bitmap, shapes[i], t, kPair);
            EXPECT_EQ(pixelsOf(bitmap), model(shapes[i], t)) << "shape " << i << " thickness " << t;
        }
        HandleFree(shapes[i]);
    }
    HandleFree(hole);
}

TEST(Rect, Utilities) {
    ScreenRect a{10, 10, 20, 20}, b{30, 30, 40, 40}, out;
    IntersectRect(a, b, out);
    EXPECT_TRUE(EmptyRect(out));
    ScreenRect r = a;
    // The amounts are totals shared by both sides: 4 moves top from 10 to 8 and bottom from 20 to
    // 22. Taking 15 from each side of a width of 10 would cross the edges at 25 and 5, so left and
    // right stay as they were.
    InflateRect(r, -30, 4);
    EXPECT_EQ(r, (ScreenRect{10, 8, 20, 22}));
    EXPECT_EQ(RectArea(a), 100);
    EXPECT_TRUE(RectsOverlap(a, ScreenRect{15, 15, 16, 16}));
    // Right and bottom edges are exclusive, so rectangles that merely touch at x 20 don't overlap.
    EXPECT_FALSE(RectsOverlap(a, ScreenRect{20, 10, 30, 20}));
    EXPECT_TRUE(PointInBox(ScreenPoint{5, 5}, Box{5, 5, 1, 1}));
    EXPECT_FALSE(PointInRect(ScreenPoint{20, 5}, ScreenRect{0, 0, 20, 20}));
}

}  // namespace
}  // namespace exhibit
