// Row decoders, cel drawing and the rectangle copy against per-pixel models.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "math/blitters.h"
#include "math/celset.h"
#include "tools/qbl/qbl.h"

namespace frimble {
namespace {

// The row's pixels as the runs give them, in reading order.
std::vector<int> expand(const std::vector<uint8_t>& runs) {
    // Turns runs into pixels. A control byte of 128 or more is followed by c - 127 literal bytes,
    // so 131 gives four; a lower one is followed by a single byte repeated c + 1 times, so 2 gives
    // three. It does no bounds checks, so the runs must be complete.
    std::vector<int> px;
    for (size_t i = 0; i < runs.size();) {
        uint8_t c = runs[i++];
        if (c >= 128) {
            for (int k = 0; k < c - 127; ++k) px.push_back(runs[i++]);
        } else {
            // The value is read without moving i; the increment after the loop steps over it once,
            // however long the repeat is.
            for (int k = 0; k <= c; ++k) px.push_back(runs[i]);
            ++i;
        }
    }
    return px;
}

// Decodes one hand-written row, whose seven pixels are 0 0 0 5 9 0 7, with each transparent
// decoder. The 0xEE filler shows which bytes were left alone. The second half feeds the opaque
// decoder the extreme control bytes.
TEST(RowDecoders, TheDocumentedRow) {
    // (repeat 3 of the key), (literal 5, 9, 0, 7), key 0.
    const std::vector<uint8_t> row = {2, 0, 131, 5, 9, 0, 7};
    const uint8_t* end = row.data() + row.size();
    std::vector<uint8_t> d(32, 0xEE);
    EXPECT_EQ(DrawRowTransparent(row.data(), end, d.data(), 7, 0), end);
    EXPECT_EQ(d[0], 0xEE);
    EXPECT_EQ(d[3], 5);
    EXPECT_EQ(d[4], 9);
    EXPECT_EQ(d[5], 0xEE);
    EXPECT_EQ(d[6], 7);
    d.assign(32, 0xEE);
    // The pointer names the rightmost pixel and decoding runs leftwards: reading position 3 lands
    // at 20 - 3 = 17, and the key at position 5 leaves d[15] alone.
    DrawRowTransparentMirrored(row.data(), end, d.data() + 20, 7, 0);
    EXPECT_EQ(d[17], 5);
    EXPECT_EQ(d[16], 9);
    EXPECT_EQ(d[14], 7);
    EXPECT_EQ(d[15], 0xEE);
    d.assign(32, 0xEE);
    // The window 4 to 5 includes both ends. Column 5 holds the key, so only the 9 is stored, yet
    // the result is still the end of the whole row, not the place where the window closed.
    EXPECT_EQ(DrawRowTransparentClipped(row.data(), end, d.data(), 7, 0, 4, 5), end);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(d[i], i == 4 ? 9 : 0xEE) << i;
    EXPECT_EQ(DrawRowTransparent(row.data(), end, d.data(), 0, 0), nullptr);
    // Control bytes 127, 128 and 255.
    std::vector<uint8_t> ctl = {127, 4, 128, 6, 255};
    // 255 announces 128 literals, which fill positions 129 to 256 after the 128 repeats and the
    // single literal, 257 pixels in all.
    for (int i = 0; i < 128; ++i) ctl.push_back(static_cast<uint8_t>(i));
    std::vector<uint8_t> wide(257, 0);
    DrawRowOpaque(ctl.data(), ctl.data() + ctl.size(), wide.data(), 257);
    EXPECT_EQ(wide[127], 4);
    EXPECT_EQ(wide[128], 6);
    EXPECT_EQ(wide[129 + 127], 127);
}

// Builds random rows and compares the four transparent decoders with expand(). The seed is fixed,
// so a failing trial can be repeated.
TEST(RowDecoders, MatchAPerPixelModelAndStayInTheRow) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> runs;
        const int width = 1 + static_cast<int>(rng() % 40);
        int n = 0;
        // The last run may pass the width by up to five pixels. The decoders must drop that excess
        // and still return the end of the data.
        while (n < width) {
            if (rng() % 2) {
                int k = 1 + static_cast<int>(rng() % 6);
                runs.push_back(static_cast<uint8_t>(127 + k));
                // Values 0 to 3 make the key 0 frequent, so transparent pixels turn up inside
                // literal runs as well as in repeats.
                for (int i = 0; i < k; ++i) runs.push_back(static_cast<uint8_t>(rng() % 4));
                n += k;
            } else {
                int k = 1 + static_cast<int>(rng() % 6);
                runs.push_back(static_cast<uint8_t>(k - 1));
                runs.push_back(static_cast<uint8_t>(rng() % 4));
                n += k;
            }
        }
        const std::vector<int> px = expand(runs);
        // The window starts anywhere from -1 to width and holds at least one column, so it can
        // hang over either edge or miss the row entirely.
        const int first = static_cast<int>(rng() % (width + 2)) - 1, last = first + static_cast<int>(rng() % width);
        const uint8_t* end = runs.data() + runs.size();
        // Bit 0 of kind selects mirroring and bit 1 clipping, which covers the four combinations.
        for (int kind = 0; kind < 4; ++kind) {
            const bool mirrored = kind & 1, clipped = kind & 2;
            std::vector<uint8_t> d(width + 80, 0xEE);
            // The row begins 40 bytes into the buffer, with 40 guard bytes on each side to catch
            // stray writes. A mirrored decoder starts on the row's last column.
            uint8_t* at = d.data() + 40 + (mirrored ? width - 1 : 0);
            const uint8_t* r;
            if (clipped)
                r = mirrored ? DrawRowTransparentMirroredClipped(runs.data(), end, at, width, 0, first, last)
                             : DrawRowTransparentClipped(runs.data(), end, at, width, 0, first, last);
            else
                r = mirrored ? DrawRowTransparentMirrored(runs.data(), end, at, width, 0)
                             : DrawRowTransparent(runs.data(), end, at, width, 0);
            EXPECT_EQ(r, end);
            for (int col = -40; col < width + 40; ++col) {
                int want = 0xEE;
                if (col >= 0 && col < width) {
                    const int p = mirrored ? width - 1 - col : col;  // reading order
                    // The window counts destination columns from the left edge, also for a
                    // mirrored row. Testing p here instead would flip the window along with the
                    // picture.
                    const bool inWindow = !clipped || (col >= first && col <= last);
                    if (inWindow && px[p] != 0) want = px[p];
                }
                ASSERT_EQ(d[40 + col], want) << "trial " << trial << " kind " << kind << " col " << col;
            }
        }
        // Data cut short ends the row with no result.
        EXPECT_EQ(DrawRowOpaque(runs.data(), runs.data() + runs.size() - 1, std::vector<uint8_t>(width + 200).data(),
                                width),
                  nullptr);
    }
}

// Wraps the vector's storage without copying, so px must outlive the bitmap and must not be
// resized meanwhile.
Bitmap bitmapOf(std::vector<uint8_t>& px, int w, int h) {
    return {px.data(), static_cast<int16_t>(w), static_cast<int16_t>(h), static_cast<int16_t>(w)};
}

TEST(BlitRect, ClipsBothSidesLikeAPerPixelModel) {
    const int SW = 10, SH = 6, DW = 16, DH = 8;  // strides multiples of 4 except the source's 10 -> 12
    struct Case {
        int left, top, right, bottom, x, y, mode, mirrored;
    };
    // The cases push the copy over each edge of the destination, place it wholly outside, ask for
    // more than the source holds, and pass a rectangle whose right is below its left, which copies
    // nothing.
    const Case cases[] = {
        {0, 0, 10, 6, -3, 0, 1, 0},  {0, 0, 10, 6, DW - 4, 2, 1, 0}, {0, 0, 10, 6, DW, 0, 1, 0},
        {0, 0, 10, 6, 2, -2, 0, 0},  {0, 0, 10, 6, 3, 1, 0, 1},      {-4, -1, 14, 9, 0, 0, 1, 0},
        {2, 1, 8, 5, -1, -1, 0, 1},  {0, 0, 10, 6, 0, DH, 1, 0},      {5, 0, 3, 6, 0, 0, 1, 0},
    };
    std::vector<uint8_t> src(12 * SH);
    // Each third byte is 0 so that the transparent mode has pixels to skip; the others equal their
    // own index, so a misplaced pixel shows.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
    Bitmap s{src.data(), SW, SH, SW};
    // Rows are stored bottom first and 12 bytes apart, though the bitmap is given a width of 10.
    auto sAt = [&](int x, int y) { return src[static_cast<size_t>(SH - 1 - y) * 12 + x]; };
    for (const Case& c : cases) {
        std::vector<uint8_t> dst(DW * DH, 0xEE);
        BlitRect(s, c.left, c.top, c.right, c.bottom, bitmapOf(dst, DW, DH), c.x, c.y, c.mode, c.mirrored);
        // The model: visible part of the rectangle inside both bitmaps.
        int l = std::max(c.left, 0), t = std::max(c.top, 0), r = std::min(c.right, SW), b = std::min(c.bottom, SH);
        for (int y = 0; y < DH; ++y) {
            for (int x = 0; x < DW; ++x) {
                int want = 0xEE;
                const int sx0 = x - c.x + c.left, sy = y - c.y + c.top;
                if (sx0 >= l && sx0 < r && sy >= t && sy < b && c.x <= DW && c.y <= DH) {
                    // A mirrored copy reverses the columns that clipping left.
                    int firstCol = std::max(l, c.left - std::min(c.x, 0)), lastCol = std::min(r, c.left + (DW - std::max(c.x, 0))) - 1;
                    firstCol = std::max(firstCol, l);
                    // For the rectangle 2..8 placed at x = -1, columns 3 to 7 survive, so
                    // destination x = 0 shows column 3 + 7 - 3 = 7. Mode 1 ignores the mirrored
                    // flag.
                    const int sx = c.mirrored && c.mode != 1 ? firstCol + lastCol - sx0 : sx0;
                    const uint8_t v = sAt(sx, sy);
                    if (c.mode == 1 || v != 0) want = v;
                }
                ASSERT_EQ(dst[static_cast<size_t>(DH - 1 - y) * DW + x], want)
                    << "case " << (&c - cases) << " at " << x << "," << y;
            }
        }
    }
}

TEST(BlitRect, FillStoresTheLowByteInsideTheBuffer) {
    std::vector<uint8_t> dst(8 * 4, 0);
    // Five columns from x = -2 leave 0 to 2, and three rows from y = 2 leave 2 and 3, hence the
    // six pixels counted below.
    BlitFill(0x1A7, 0, 0, 5, 3, bitmapOf(dst, 8, 4), -2, 2);
    int filled = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = dst[static_cast<size_t>(3 - y) * 8 + x];
            const bool in = x < 3 && y >= 2;
            EXPECT_EQ(v, in ? 0xA7 : 0) << x << "," << y;
            filled += in;
        }
    EXPECT_EQ(filled, 6);
}

TEST(CelSets, DrawDecodeAndCheckTheirTables) {
    tavikres::Pixels cel{5, 3, {0, 1, 1, 1, 200, 9, 9, 0, 0, 5, 3, 3, 3, 3, 3}};
    CRLE rle(601, 0, qbl::makeRles({cel}));
    ASSERT_TRUE(rle.ok()) << rle.error();
    ASSERT_TRUE(rle.SetCel(0));
    EXPECT_FALSE(rle.SetCel(1));
    // Cel 0 is chosen again so that the decoding does not depend on what the refused SetCel(1)
    // leaves behind.
    rle.SetCel(0);
    std::vector<uint8_t> plain(5 * 3, 0xEE);
    rle.DecodeTo(plain.data(), 5, -1, -1, -1);
    EXPECT_EQ(plain, cel.data);
    // With 5 and 7 as the last arguments, pixel 200 becomes 5, the other non-zero pixels become 7
    // and zeros stay 0.
    rle.DecodeTo(plain.data(), 5, -1, 5, 7);
    EXPECT_EQ(plain, (std::vector<uint8_t>{0, 7, 7, 7, 5, 7, 7, 0, 0, 7, 7, 7, 7, 7, 7}));
    // Drawn into a bottom-up buffer, mirrored and clipped: every visible
    // non-zero pixel lands where the model says, nothing else changes.
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        // The offsets carry the 5 by 3 cel from wholly outside one side of the buffer to wholly
        // outside the other.
        for (int left = -6; left <= 8; ++left) {
            for (int top = -3; top <= 5; ++top) {
                std::vector<uint8_t> px(8 * 4, 0xEE);
                Bitmap work = bitmapOf(px, 8, 4);
                const CelRect clip{1, 0, 7, 3};
                rle.DrawClipped(work, mirrored, left, top, clip);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x) {
                        int want = 0xEE;
                        const int cx = x - left, cy = y - top;
                        if (cx >= 0 && cx < 5 && cy >= 0 && cy < 3 && x >= 1 && x < 7 && y < 3) {
                            // The whole cel is mirrored before clipping, unlike in BlitRect: at
                            // left = -2, pixel x = 1 has cx = 3 and shows cel column 1.
                            const uint8_t v = cel.at(mirrored ? 4 - cx : cx, cy);
                            if (v != 0) want = v;
                        }
                        ASSERT_EQ(px[static_cast<size_t>(3 - y) * 8 + x], want)
                            << "mirrored " << mirrored << " at " << left << "," << top << " pixel " << x << "," << y;
                    }
            }
        }
    }
    // Tables that do not fit are refused.
    std::vector<uint8_t> stored = qbl::makeRles({cel});
    stored[13] = 0x7F;  // the cel's offset far past the end
    EXPECT_FALSE(CRLE(601, 0, stored).ok());
    CelTables tables;
    std::string error;
    EXPECT_TRUE(ParseCelTables(qbl::makeAcel({{1, 2}}), qbl::makeAseq({{0, -1, 5, 1}}, {{0, 1, 0, 0, 0}}), 1, tables,
                               error))
        << error;
    EXPECT_EQ(tables.hotSpots[0].y, 2);
    EXPECT_FALSE(ParseCelTables({0, 1, 0}, qbl::makeAseq({}, {}), 1, tables, error));
    // Refused because the sequence's last value asks for 2 frames while one is supplied.
    EXPECT_FALSE(ParseCelTables(qbl::makeAcel({{1, 2}}), qbl::makeAseq({{0, -1, 5, 2}}, {{0, 1, 0, 0, 0}}), 1, tables,
                                error));
    // Refused because the frame names cel 3 while the cel count passed is 1.
    EXPECT_FALSE(ParseCelTables(qbl::makeAcel({{1, 2}}), qbl::makeAseq({{0, -1, 5, 1}}, {{3, 1, 0, 0, 0}}), 1, tables,
                                error));
}

}  // namespace
}  // namespace frimble
