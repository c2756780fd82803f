// Run-length cels and the animation tables.
#include <gtest/gtest.h>

#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/animdata.h"
#include "trail/engine/byteorder.h"
#include "trail/engine/rlecel.h"

namespace trail {
namespace {

// One cel of one row: 03 41 42 00 02 02 43 FE.
std::vector<uint8_t> oneRowCel() {
    // Byte pairs, high byte first: 0 for one cel, its offset 4, then 1 row and a width of 5. Four
    // bytes of row offset follow, 0 meaning the row data at byte 12. A run code counts itself, so
    // 3 brings two literals and 2 brings one; 0 is followed by the number of pixels to skip, and
    // FE ends the row.
    std::vector<uint8_t> r = {0, 0, 0, 4, 0, 1, 0, 5, 0, 0, 0, 0, 3, 0x41, 0x42, 0, 2, 2, 0x43, 0xFE};
    return r;
}

TEST(RleaTest, RowsDrawLiteralsAndSkipTransparentRuns) {
    auto data = oneRowCel();
    RleaCels cels(data.data(), data.size());
    ASSERT_EQ(cels.count(), 1);
    int w, h;
    cels.celSize(0, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 1);
    std::vector<uint8_t> row(8, 0xEE);
    cels.drawCel(row.data(), 8, 0, 0, 1, 8, 0, 0, 0);
    // 0xEE marks pixels that nothing drew: columns 2 and 3 are the skipped run, and 5 to 7 lie
    // past the cel's width.
    EXPECT_EQ(row, (std::vector<uint8_t>{0x41, 0x42, 0xEE, 0xEE, 0x43, 0xEE, 0xEE, 0xEE}));
    // Skip 1, width 3: only column 1 is written.
    std::vector<uint8_t> win(3, 0xEE);
    cels.drawRowClipped(12, win.data(), 1, 3);
    EXPECT_EQ(win, (std::vector<uint8_t>{0x42, 0xEE, 0xEE}));
    EXPECT_TRUE(cels.hitTest(1, 0, 0));
    // Columns 0 and 4 are expected to miss although drawCel writes 0x41 and 0x43 there; column 5
    // and row 1 lie outside the cel.
    EXPECT_FALSE(cels.hitTest(0, 0, 0));
    EXPECT_FALSE(cels.hitTest(4, 0, 0));
    EXPECT_FALSE(cels.hitTest(5, 0, 0));
    EXPECT_FALSE(cels.hitTest(1, 1, 0));
}

TEST(RleaTest, CelsClipAtEveryEdgeAndRoundTrip) {
    tavikres::Pixels a{5, 4, {}};
    // Every third pixel is 0, which is transparent, and with a width of 5 the gaps shift from row
    // to row. The others run from 11 to 29, distinct and never 0xEE, so a misplaced pixel shows.
    for (int i = 0; i < 20; ++i) a.data.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0 : 10 + i));
    auto bytes = tavikres::makeRlea({a});
    RleaCels cels(bytes.data(), bytes.size());
    // Drawn at every offset around a 6 x 5 picture, the result equals a
    // clipped transparent copy of the source.
    for (int v = -4; v <= 5; ++v) {
        // At -5 and at 6 no column of the cel is inside the picture, as no row is at -4 and 5
        // above, so the loops cover each partial overlap and both misses.
        for (int h = -5; h <= 6; ++h) {
            // Rows are 8 bytes apart but the picture is 6 wide, so two spare columns catch writes
            // past the right clip.
            std::vector<uint8_t> pic(8 * 5, 0xEE), expect(8 * 5, 0xEE);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    int px = h + x, py = v + y;
                    uint8_t s = a.data[y * 5 + x];
                    if (px >= 0 && px < 6 && py >= 0 && py < 5 && s) expect[py * 8 + px] = s;
                }
            cels.drawCel(pic.data(), 8, 0, 0, 5, 6, v, h, 0);
            ASSERT_EQ(pic, expect) << "at " << h << "," << v;
        }
    }
}

TEST(RleaTest, DamagedDataStaysInside) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    // The cases spoil a count, size or offset in the layout of oneRowCel, or cut the data short.
    // Run code 200 claims 199 literals where one byte is left; the last case has four literals in
    // a cel one pixel wide.
    const Case cases[] = {
        {"count past the data", {0, 0, 1, 0}},
        {"cel header past the data", {0, 0, 0, 4, 0, 0, 0x10, 0}},
        {"row table past the data", {0, 0, 0, 4, 0, 9, 0, 9, 0, 0, 0, 0}},
        {"row offset past the data", {0, 0, 0, 4, 0, 1, 0, 4, 0x7F, 0, 0, 0, 0xFE}},
        {"literal run past the data", {0, 0, 0, 4, 0, 1, 0, 4, 0, 0, 0, 0, 200, 1}},
        {"skip without its count", {0, 0, 0, 4, 0, 1, 0, 4, 0, 0, 0, 0, 0}},
        {"row longer than the cel", {0, 0, 0, 4, 0, 1, 0, 1, 0, 0, 0, 0, 5, 1, 2, 3, 4, 0xFE}},
    };
    for (const Case& c : cases) {
        RleaCels cels(c.data.data(), c.data.size());
        std::vector<uint8_t> pic(4 * 4, 0xEE);
        for (int i = 0; i < cels.count(); ++i) {
            cels.drawCel(pic.data(), 4, 0, 0, 2, 2, 0, 0, i);
            cels.hitTest(0, 0, i);
        }
        // Nothing outside the 2 x 2 clip was written.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (x >= 2 || y >= 2) {
                    EXPECT_EQ(pic[y * 4 + x], 0xEE) << c.name;
                }
    }
}

TEST(AnimDataTest, TablesReadWhatTheWritersWrote) {
    auto acel = tavikres::makeAcel({{3, -4}, {10, 20}});
    int16_t h, v;
    EXPECT_TRUE(acelHotSpot(acel.data(), acel.size(), 1, h, v));
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 20);
    EXPECT_TRUE(acelHotSpot(acel.data(), acel.size(), 0, h, v));
    EXPECT_EQ(v, -4);
    EXPECT_FALSE(acelHotSpot(acel.data(), acel.size(), 2, h, v));
    // One byte less cuts into the last entry, so reading it must fail.
    EXPECT_FALSE(acelHotSpot(acel.data(), acel.size() - 1, 1, h, v));

    FrameEntry f1{4, -2, 3, 7, 1};
    // Sequence 0 plays two frames from frame 3, so three empty entries fill 0 to 2 and f1 lands at
    // index 4.
    auto aseq = tavikres::makeAseq({{3, 0, 10, 2}, {0, 1, 5, 1}}, {{}, {}, {}, {1, 0, 0, 0, 0}, f1});
    SequenceEntry s;
    ASSERT_TRUE(aseqSequence(aseq.data(), aseq.size(), 0, s));
    EXPECT_EQ(s.firstFrame, 3);
    EXPECT_EQ(s.nextSequence, 0);
    EXPECT_EQ(s.defaultDelay, 10);
    EXPECT_EQ(s.frames, 2);
    EXPECT_FALSE(aseqSequence(aseq.data(), aseq.size(), 2, s));
    uint32_t table = aseqFrameTableOffset(aseq.data(), aseq.size());
    EXPECT_EQ(table, 18u);
    FrameEntry f;
    ASSERT_TRUE(aseqFrame(aseq.data(), aseq.size(), table, 4, f));
    EXPECT_EQ(f.cel, 4);
    EXPECT_EQ(f.stepH, -2);
    EXPECT_EQ(f.stepV, 3);
    EXPECT_EQ(f.delay, 7);
    EXPECT_EQ(f.toggle, 1);
    EXPECT_FALSE(aseqFrame(aseq.data(), aseq.size(), table, 5, f));
    EXPECT_FALSE(aseqFrame(aseq.data(), aseq.size() - 1, table, 4, f));
}

}  // namespace
}  // namespace trail
