// Raster operations over blocks wide and tall enough to take the wide vector
// loops, their 16-byte and byte tails, whole contiguous blocks and partial
// rows, against the truth table applied pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

// Runs blits and fills on 8-bit memory bitmaps of repeatable noise, reads every byte back and
// compares it with a simple model worked out one pixel at a time. The model takes its inputs from
// the vectors the bitmaps were made from, not from the bitmaps, so a wrong blit cannot spoil the
// expected values. Each test switches to the virtual back end before it creates any object and
// resets the layer at its end.
constexpr int kW = 150, kH = 11;  // even width: bitmap rows carry no padding

// Each bit triple forms an index, pattern * 4 + source * 2 + destination, that picks one bit of
// `rop`. With 0xCC, source 1 and the others 0 give index 2, where the bit is 1; destination 1
// alone gives index 1, where it is 0. The result is thus the source.
uint8_t truthTable(uint8_t rop, uint8_t p, uint8_t s, uint8_t d) {
    uint8_t r = 0;
    for (int bit = 0; bit < 8; ++bit) {
        int k = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        r |= static_cast<uint8_t>(((rop >> k) & 1) << bit);
    }
    return r;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. The unsigned
// multiplication wraps by definition, and bits 16 to 23 are taken because the low bits of such a
// generator repeat quickly.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// A block's destination corner, size and source corner; `what` labels it in a failure message.
struct Block {
    int x, y, w, h, sx, sy;
    const char* what;
};

}  // namespace

TEST(Blit, EveryOperationOverWideBlocksMatchesItsTruthTable) {
    test::useVirtualBackend();
    const std::vector<uint8_t> srcBits = noise(kW * kH, 1), dstBits = noise(kW * kH, 2), pat = noise(64, 3);
    HDC src = CreateCompatibleDC(HDC{});
    SelectObject(src, CreateBitmap(kW, kH, 1, 8, srcBits.data()));
    HBITMAP dstBm = CreateBitmap(kW, kH, 1, 8, dstBits.data());
    HDC dst = CreateCompatibleDC(HDC{});
    SelectObject(dst, dstBm);
    SelectObject(dst, CreatePatternBrush(CreateBitmap(8, 8, 1, 8, pat.data())));
    // Blocks must lie inside both bitmaps, because the model indexes the source without clipping.
    // The third one reaches the limit: source rows 2 to 10 of 11.
    const Block blocks[] = {
        {0, 0, kW, kH, 0, 0, "whole bitmap, rows end to end"},
        {0, 3, kW, 5, 0, 1, "whole rows, shifted source"},
        {3, 1, 141, 9, 5, 2, "partial rows: 64-byte, 16-byte and byte steps"},
        {70, 0, 13, kH, 1, 0, "narrow: bytes only"},
        {1, 2, 80, 1, 64, 9, "one row, 64 + 16 bytes"},
    };
    std::vector<uint8_t> got(dstBits.size());
    for (int rop = 0; rop < 256; ++rop) {
        for (const Block& b : blocks) {
            // Every blit starts from the same destination, as many operations read it.
            SetBitmapBits(dstBm, static_cast<DWORD>(dstBits.size()), dstBits.data());
            // The operation's truth table sits in bits 16 to 23 of the code, so 0xCC is passed as
            // 0x00CC0000.
            ASSERT_TRUE(BitBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, static_cast<DWORD>(rop) << 16));
            GetBitmapBits(dstBm, static_cast<LONG>(got.size()), got.data());
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    size_t i = static_cast<size_t>(y * kW + x);
                    // Pixels outside the block must keep their old value, so writing past an edge
                    // counts as an error too.
                    uint8_t want = dstBits[i];
                    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
                        // The pattern is indexed by surface position, the source by offset within
                        // the block: in the third block, pixel (3, 1) takes pattern cell (3, 1)
                        // but source pixel (5, 2).
                        uint8_t p = pat[static_cast<size_t>((y & 7) * 8 + (x & 7))];
                        uint8_t s = srcBits[static_cast<size_t>((y - b.y + b.sy) * kW + (x - b.x + b.sx))];
                        want = truthTable(static_cast<uint8_t>(rop), p, s, dstBits[i]);
                    }
                    wrong += got[i] != want;
                }
            EXPECT_EQ(wrong, 0) << "rop " << rop << ", " << b.what;
        }
    }
    resetForTest();
}

// A blit within one bitmap reads the source as it was before the blit, in
// whichever direction the areas overlap.
TEST(Blit, OverlappingBlitsWithinOneBitmapReadTheOldPixels) {
    test::useVirtualBackend();
    const std::vector<uint8_t> bits = noise(kW * kH, 5);
    HBITMAP bm = CreateBitmap(kW, kH, 1, 8, bits.data());
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, bm);
    // The directions call for different copy orders. In "down", source row 2 is also the first row
    // written, so a plain top-to-bottom copy would lose it before row 4 needs it.
    const Block moves[] = {
        {0, 2, kW, 8, 0, 0, "down"},       {0, 0, kW, 8, 0, 3, "up"},
        {7, 1, 120, 9, 2, 0, "right, down"}, {1, 0, 100, 6, 40, 4, "left, up"},
    };
    std::vector<uint8_t> got(bits.size());
    // None of these three operations depends on the pattern, which is why the model can pass 0 for
    // it.
    for (DWORD rop : {SRCCOPY, SRCINVERT, MERGEPAINT}) {
        for (const Block& b : moves) {
            SetBitmapBits(bm, static_cast<DWORD>(bits.size()), bits.data());
            BitBlt(dc, b.x, b.y, b.w, b.h, dc, b.sx, b.sy, rop);
            GetBitmapBits(bm, static_cast<LONG>(got.size()), got.data());
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    size_t i = static_cast<size_t>(y * kW + x);
                    uint8_t want = bits[i];
                    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
                        uint8_t s = bits[static_cast<size_t>((y - b.y + b.sy) * kW + (x - b.x + b.sx))];
                        want = truthTable(static_cast<uint8_t>(rop >> 16), 0, s, bits[i]);
                    }
                    wrong += got[i] != want;
                }
            EXPECT_EQ(wrong, 0) << std::hex << rop << ", " << b.what;
        }
    }
    resetForTest();
}

// The pattern keeps its place on the surface whatever the block's left edge
// and first row, for brush fills as for PatBlt.
TEST(Blit, PatternStaysAnchoredToTheSurface) {
    test::useVirtualBackend();
    const std::vector<uint8_t> pat = noise(64, 4);
    HBITMAP bm = CreateBitmap(kW, kH, 1, 8, nullptr);
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, bm);
    HBRUSH brush = CreatePatternBrush(CreateBitmap(8, 8, 1, 8, pat.data()));
    SelectObject(dc, brush);
    PatBlt(dc, 5, 3, 101, 7, PATCOPY);
    RECT r{117, 1, kW, 10};
    FillRect(dc, &r, brush);
    std::vector<uint8_t> got(static_cast<size_t>(kW * kH));
    GetBitmapBits(bm, static_cast<LONG>(got.size()), got.data());
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Right and bottom edges are exclusive: the PatBlt covers x 5 to 105 and y 3 to 9. The
            // second area needs no right limit because it runs to the edge of the bitmap.
            bool in = (x >= 5 && x < 106 && y >= 3 && y < 10) || (x >= 117 && y >= 1 && y < 10);
            uint8_t want = in ? pat[static_cast<size_t>((y & 7) * 8 + (x & 7))] : 0;
            wrong += got[static_cast<size_t>(y * kW + x)] != want;
        }
    EXPECT_EQ(wrong, 0);
    resetForTest();
}
