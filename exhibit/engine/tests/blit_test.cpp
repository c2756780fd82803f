#include <algorithm>
#include <random>
#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/planes.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/video.h"
#include "platform/dos/vga.h"

namespace exhibit {
namespace {

using testing::MemoryRig;

// One memory bitmap and a plain copy of its pixels for the model.
struct Picture {
    Handle h;
    ScreenRect bounds;
    std::vector<uint8_t> pixels;
};

Picture MakePicture(const ScreenRect& bounds, std::mt19937& rng, uint8_t transparent) {
    Picture p{CreateBitmap(bounds), bounds, {}};
    Bitmap* b = LockBitmap(p.h);
    b->transparent = transparent;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            PutPixel(*b, x, y, static_cast<uint8_t>(rng() % 3 == 0 ? transparent : rng() % 256));
    p.pixels.assign(b->pixels, b->pixels + b->width() * b->height());
    UnlockBitmap(p.h);
    return p;
}

// Every pixel of a bitmap, memory or display page, row by row.
std::vector<uint8_t> PixelsOf(Handle h) {
    Bitmap* b = LockBitmap(h);
    std::vector<uint8_t> v;
    for (int y = b->bounds.top; y < b->bounds.bottom; ++y)
        for (int x = b->bounds.left; x < b->bounds.right; ++x) {
            uint8_t p = 0;
            GetPixel(*b, x, y, p);
            v.push_back(p);
        }
    UnlockBitmap(h);
    return v;
}

// What a blit must do, one pixel at a time: every destination pixel inside
// the destination's bounds (and the clip) takes its source pixel, when that
// lies inside the source's bounds, by the mode of the flags.
void ModelBlit(Picture& d, const Picture& s, uint8_t transparent, ScreenRect dst, ScreenRect src,
               const std::vector<ScreenRect>* clip, uint16_t flags, uint16_t pen,
               const std::array<uint8_t, 256>* table) {
    int mode = (flags >> 8) & 0x0F;
    int w = src.right - src.left, h = src.bottom - src.top;
    for (int oy = 0; oy < h; ++oy) {
        for (int ox = 0; ox < w; ++ox) {
            int x = dst.left + ox, y = dst.top + oy;
            if (x < d.bounds.left || x >= d.bounds.right || y < d.bounds.top || y >= d.bounds.bottom)
                continue;
            if (clip) {
                bool in = false;
                for (const ScreenRect& r : *clip)
                    in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!in) continue;
            }
            int sx = (flags & kBlitMirrorX) ? src.right - 1 - ox : src.left + ox;
            int sy = (flags & kBlitMirrorY) ? src.bottom - 1 - oy : src.top + oy;
            if (sx < s.bounds.left || sx >= s.bounds.right || sy < s.bounds.top || sy >= s.bounds.bottom)
                continue;
            uint8_t v =
                s.pixels[(sy - s.bounds.top) * (s.bounds.right - s.bounds.left) + (sx - s.bounds.left)];
            if (mode != 1 && v == transparent) continue;
            if (mode == 2) v = static_cast<uint8_t>(((x + y) & 1) ? pen >> 8 : pen);
            if (mode == 4 || mode == 8) v = (*table)[v];
            d.pixels[(y - d.bounds.top) * (d.bounds.right - d.bounds.left) + (x - d.bounds.left)] = v;
        }
    }
}

// Handle memory and a VGA in mode 13h unchained, as the game sets it up for
// its display pages.
struct PlanesRig {
    MemoryRig memory{0x2000, 0};
    dos::Vga vga;
    PlanesRig() {
        BindVga(&vga);
        vga.setMode(0x13);
        OutIndexed(0x3C4, 0x04, 0x06);  // unchained
    }
    ~PlanesRig() { BindVga(nullptr); }
};

// The row-span blitter agrees with the pixel model for every mode, both
// mirrors, sources and destinations partly outside, odd widths and long rows.
TEST(Blit, MemoryBlitsAgreeWithPixelModel) {
    MemoryRig rig(0x2000, 0);
    std::mt19937 rng(11);
    SetPenColour(0x3A5C);
    const uint16_t kFlags[] = {0,
                               kBlitCopy,
                               kBlitFill,
                               kBlitBright | 60,
                               kBlitGrey | 50,
                               0x0600,
                               kBlitMirrorX,
                               kBlitMirrorY | kBlitFill,
                               kBlitMirrorX | kBlitMirrorY | kBlitCopy,
                               kBlitMirrorX | kBlitFill};
    auto coord = [&](int range) {
        return static_cast<int16_t>(static_cast<int>(rng() % (2 * range)) - range / 2);
    };
    for (int round = 0; round < 120; ++round) {
        uint8_t transparent = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256);
        int16_t dl = coord(8), dt = coord(8), sl = coord(8), st = coord(8);
        int dw = 1 + static_cast<int>(rng() % 300), sw = 1 + static_cast<int>(rng() % 300);
        Picture d =
            MakePicture({dl, dt, static_cast<int16_t>(dl + dw), static_cast<int16_t>(dt + 20)}, rng, 0);
        Picture s = MakePicture({sl, st, static_cast<int16_t>(sl + sw), static_cast<int16_t>(st + 17)}, rng,
                                transparent);
        ScreenRect src{coord(40), coord(20), 0, 0};
        src.right = static_cast<int16_t>(src.left + rng() % 320);
        src.bottom = static_cast<int16_t>(src.top + rng() % 24);
        ScreenRect dst{coord(60), coord(20), 0, 0};
        uint16_t flags = kFlags[round % std::size(kFlags)];
        const std::array<uint8_t, 256>* table = nullptr;
        if ((flags & 0x0F00) == kBlitBright) table = &BrightnessTable(flags & 0xFF);
        if ((flags & 0x0F00) == kBlitGrey) table = &GreyTable(flags & 0xFF);
        std::vector<ScreenRect> clipRects;
        Handle clip = 0;
        if (round % 5 == 4) {
            clip = RectRegion(dst.left + 3, dst.top, dst.left + 40, dst.top + 9);
            Handle more = RectRegion(dst.left + 60, dst.top + 4, dst.left + 200, dst.top + 30);
            CombineRgn(clip, clip, more, kRgnOr);
            HandleFree(more);
            clipRects = RegionRects(clip);
        }
        ModelBlit(d, s, transparent, dst, src, clip ? &clipRects : nullptr, flags, PenColour(), table);
        Blit(d.h, s.h, dst, src, clip, flags);
        ASSERT_EQ(PixelsOf(d.h), d.pixels) << "round " << round << " flags " << std::hex << flags;
        if (clip) HandleFree(clip);
        FreeBitmap(d.h);
        FreeBitmap(s.h);
    }
}

// Cels onto a display page in the unchained planes and the page back into
// memory, at every plane alignment, agree with the model too.
TEST(Blit, PageBlitsAgreeWithPixelModel) {
    PlanesRig rig;
    std::mt19937 rng(3);
    SetPenColour(0x1122);
    const ScreenRect kPage{0, 0, 64, 40};
    Picture page{CreatePageBitmap(kPage, 0, 320), kPage, {}};
    const uint16_t kFlags[] = {
        0, kBlitCopy, kBlitFill, kBlitGrey | 40, kBlitMirrorX, kBlitMirrorX | kBlitMirrorY | kBlitCopy};
    for (int round = 0; round < 48; ++round) {
        uint16_t flags = kFlags[round % std::size(kFlags)];
        const std::array<uint8_t, 256>* table =
            (flags & 0x0F00) == kBlitGrey ? &GreyTable(flags & 0xFF) : nullptr;
        uint8_t transparent = static_cast<uint8_t>(rng() % 256);
        int16_t w = static_cast<int16_t>(1 + rng() % 40), h = static_cast<int16_t>(1 + rng() % 20);
        Picture cel = MakePicture({0, 0, w, h}, rng, transparent);
        ScreenRect src{static_cast<int16_t>(rng() % 8), static_cast<int16_t>(rng() % 4), 0, 0};
        src.right = static_cast<int16_t>(src.left + rng() % 48);
        src.bottom = static_cast<int16_t>(src.top + rng() % 24);
        ScreenRect at{static_cast<int16_t>(static_cast<int>(rng() % 80) - 10),
                      static_cast<int16_t>(static_cast<int>(rng() % 50) - 8), 0, 0};
        page.pixels = PixelsOf(page.h);
        if (round % 2 == 0) {
            ModelBlit(page, cel, transparent, at, src, nullptr, flags, PenColour(), table);
            Blit(page.h, cel.h, at, src, 0, flags);
            ASSERT_EQ(PixelsOf(page.h), page.pixels) << "to the page, round " << round;
        } else {
            // The page's own transparent value is 0.
            ModelBlit(cel, page, 0, at, src, nullptr, flags, PenColour(), table);
            Blit(cel.h, page.h, at, src, 0, flags);
            ASSERT_EQ(PixelsOf(cel.h), cel.pixels) << "from the page, round " << round;
        }
        FreeBitmap(cel.h);
    }
    FreeBitmap(page.h);
}

// Rows dealt into the planes in wide chunks: every width around the chunk
// sizes at every plane alignment, clipped at either edge of the page,
// transparent and copied, leave the page as the model does (the bytes beside
// the row included).
TEST(Blit, WidePageRowsAgreeWithPixelModel) {
    PlanesRig rig;
    std::mt19937 rng(5);
    const ScreenRect kPage{0, 0, 320, 3};
    Picture page{CreatePageBitmap(kPage, 80, 320), kPage, {}};
    Bitmap* b = LockBitmap(page.h);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 320; ++x) PutPixel(*b, x, y, static_cast<uint8_t>(rng()));
    UnlockBitmap(page.h);
    const int kWidths[] = {1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 66, 67, 127, 128, 129, 131, 200, 320};
    const int kLefts[] = {-70, -5, 0, 1, 2, 3, 61, 250, 258, 300};
    for (const int w : kWidths)
        for (const int left : kLefts)
            for (const uint16_t flags : {uint16_t{0}, uint16_t{kBlitCopy}}) {
                const uint8_t transparent = static_cast<uint8_t>(rng() % 256);
                Picture cel = MakePicture({0, 0, static_cast<int16_t>(w), 2}, rng, transparent);
                page.pixels = PixelsOf(page.h);
                const ScreenRect at{static_cast<int16_t>(left), 1, 0, 0};
                const ScreenRect src{0, 0, static_cast<int16_t>(w), 2};
                ModelBlit(page, cel, transparent, at, src, nullptr, flags, 0, nullptr);
                Blit(page.h, cel.h, at, src, 0, flags);
                ASSERT_EQ(PixelsOf(page.h), page.pixels) << "width " << w << " at " << left << " flags " << flags;
                FreeBitmap(cel.h);
            }
    FreeBitmap(page.h);
}

// Every way of dealing rows into the planes that the processor has, and of
// gathering them back, agrees with the pixel model: every width from 1 to
// 130 and a spread to 320, at every plane alignment and clipped at either
// edge, over chunks drawn whole, not at all and in part, transparent and
// copied (the bytes beside the row included).
TEST(Blit, EveryWayOfDealingRowsAgrees) {
    PlanesRig rig;
    std::mt19937 rng(17);
    constexpr int kOffset = 80, kStride = 80;
    const ScreenRect kPage{0, 0, 320, 3};
    const Handle page = CreatePageBitmap(kPage, kOffset, kStride);
    auto planeByte = [&](int x, int y) -> uint8_t& {
        return rig.vga.planeMemory(x & 3)[kOffset + y * kStride + x / 4];
    };
    std::vector<int> widths;
    for (int w = 1; w <= 130; ++w) widths.push_back(w);
    for (int w = 137; w < 320; w += 9) widths.push_back(w);
    widths.push_back(320);
    const PlaneVectors kWays[] = {PlaneVectors::kBytes, PlaneVectors::kShuffles, PlaneVectors::kPermutes};
    for (const PlaneVectors way : kWays) {
        if (way > BestPlaneVectors()) continue;
        const PlaneVectors was = LimitPlaneVectors(way);
        for (const int w : widths) {
            const int kLefts[] = {0, 1, 2, 3, -1 - w / 2, 320 - w / 2};
            for (const int left : kLefts)
                for (int kinds = 0; kinds < 3; ++kinds)
                    for (const uint16_t flags : {uint16_t{0}, uint16_t{kBlitCopy}}) {
                        const uint8_t t = static_cast<uint8_t>(rng() % 256);
                        // Chunk c of 64 pixels is drawn whole, not at all or
                        // in part by (c + kinds) % 3.
                        const Handle cel = CreateBitmap(ScreenRect{0, 0, static_cast<int16_t>(w), 2});
                        Bitmap* c = LockBitmap(cel);
                        c->transparent = t;
                        for (int k = 0; k < 2 * w; ++k) {
                            const int kind = (k % w / 64 + kinds) % 3;
                            const bool clear = kind == 1 || (kind == 2 && rng() % 3 == 0);
                            const uint8_t v = static_cast<uint8_t>(rng() % 255);
                            c->pixels[k] = clear ? t : static_cast<uint8_t>(v == t ? v + 1 : v);
                        }
                        std::vector<uint8_t> want(320 * 3);
                        for (int y = 0; y < 3; ++y)
                            for (int x = 0; x < 320; ++x) want[y * 320 + x] = planeByte(x, y) = static_cast<uint8_t>(rng());
                        for (int y = 1; y < 3; ++y)
                            for (int k = 0; k < w; ++k) {
                                const uint8_t v = c->pixels[(y - 1) * w + k];
                                if (left + k >= 0 && left + k < 320 && (flags == kBlitCopy || v != t))
                                    want[y * 320 + left + k] = v;
                            }
                        UnlockBitmap(cel);
                        Blit(page, cel, ScreenRect{static_cast<int16_t>(left), 1, 0, 0},
                             ScreenRect{0, 0, static_cast<int16_t>(w), 2}, 0, flags);
                        std::vector<uint8_t> got(320 * 3);
                        for (int y = 0; y < 3; ++y)
                            for (int x = 0; x < 320; ++x) got[y * 320 + x] = planeByte(x, y);
                        ASSERT_EQ(got, want) << "way " << static_cast<int>(way) << " width " << w << " at " << left
                                             << " kinds " << kinds << " flags " << flags;
                        // The drawn rows read back.
                        const int x0 = std::max(left, 0), x1 = std::min(left + w, 320);
                        std::vector<uint8_t> read(static_cast<size_t>(2 * (x1 - x0))), rows;
                        Bitmap* b = LockBitmap(page);
                        ReadRect(*b, ScreenRect{static_cast<int16_t>(x0), 1, static_cast<int16_t>(x1), 3}, read.data());
                        UnlockBitmap(page);
                        for (int y = 1; y < 3; ++y) rows.insert(rows.end(), &want[y * 320 + x0], &want[y * 320 + x1]);
                        ASSERT_EQ(read, rows) << "read back, way " << static_cast<int>(way) << " width " << w << " at "
                                              << left;
                        FreeBitmap(cel);
                    }
        }
        LimitPlaneVectors(was);
    }
    FreeBitmap(page);
}

// Copies between display pages at the same plane alignment go through the
// latches: between two pages they agree with the model at every width; within
// one page, a destination four pixels after its source repeats the first
// four, as the byte-at-a-time move does.
TEST(Blit, PageToPageCopiesGoThroughTheLatches) {
    PlanesRig rig;
    std::mt19937 rng(9);
    const ScreenRect kPage{0, 0, 320, 4};
    Picture from{CreatePageBitmap(kPage, 0, 320), kPage, {}}, to{CreatePageBitmap(kPage, 160, 320), kPage, {}};
    for (Picture* page : {&from, &to}) {
        Bitmap* b = LockBitmap(page->h);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 320; ++x) PutPixel(*b, x, y, static_cast<uint8_t>(rng()));
        UnlockBitmap(page->h);
    }
    from.pixels = PixelsOf(from.h);
    for (const int w : {1, 3, 4, 5, 17, 64, 131, 317}) {
        const int left = static_cast<int>(rng() % static_cast<unsigned>(320 - w + 1));
        const int shift = 4 * static_cast<int>(rng() % 3) - 4;
        const ScreenRect src{static_cast<int16_t>(left), 1, static_cast<int16_t>(left + w), 3};
        const ScreenRect at{static_cast<int16_t>(std::clamp(left + shift, 0, 320 - w)), 0, 0, 0};
        if (((at.left - src.left) & 3) != 0) continue;
        to.pixels = PixelsOf(to.h);
        ModelBlit(to, from, 0, at, src, nullptr, kBlitCopy, 0, nullptr);
        Blit(to.h, from.h, at, src, 0, kBlitCopy);
        ASSERT_EQ(PixelsOf(to.h), to.pixels) << "width " << w << " from " << left << " to " << at.left;
    }
    std::vector<uint8_t> want = PixelsOf(from.h);
    for (int x = 4; x < 44; ++x) want[static_cast<size_t>(2 * 320 + x)] = want[static_cast<size_t>(2 * 320 + x - 4)];
    Blit(from.h, from.h, ScreenRect{4, 2, 0, 0}, ScreenRect{0, 2, 40, 3}, 0, kBlitCopy);
    EXPECT_EQ(PixelsOf(from.h), want);
    FreeBitmap(from.h);
    FreeBitmap(to.h);
}

// Copies between pages at the same plane alignment, the pages' rows
// interleaved as the game lays them out or the copy within one page, leave
// every byte as the latch path moves them (a row after another, each plane's
// bytes forward, so a copy onto itself repeats what it has just copied),
// and the latches holding the last source row's last whole plane bytes.
TEST(Blit, PageCopiesAgreeWithTheLatchPathsOrder) {
    PlanesRig rig;
    std::mt19937 rng(21);
    constexpr int kStride = 320;
    const ScreenRect kPage{0, 0, 320, 12};
    struct Case {
        uint16_t fromOffset, toOffset;
        int dx, dy;  // the destination from the source
    };
    const Case kCases[] = {
        {240, 0, 0, 0}, {240, 160, 4, 2}, {0, 0, 4, 0}, {0, 0, -4, 0}, {0, 0, 0, 1},
        {0, 0, 8, -1},  {0, 0, -4, 3},    {0, 0, 0, -2}, {80, 0, 0, 0}, {0, 80, 0, 0},
    };
    const Handle pages[] = {CreatePageBitmap(kPage, 0, kStride), CreatePageBitmap(kPage, 80, kStride),
                            CreatePageBitmap(kPage, 160, kStride), CreatePageBitmap(kPage, 240, kStride)};
    auto pageOf = [&](uint16_t offset) { return pages[offset / 80]; };
    for (const Case& c : kCases)
        for (const int w : {1, 3, 4, 5, 17, 48, 193, 300})
            for (int left = 0; left < 4; ++left) {
                for (int p = 0; p < 4; ++p)
                    for (uint32_t o = 0; o < 12 * kStride; ++o) rig.vga.planeMemory(p)[o] = static_cast<uint8_t>(rng());
                const ScreenRect src{static_cast<int16_t>(left + 8), 3, static_cast<int16_t>(left + 8 + w), 9};
                const int toX = src.left + c.dx, toY = src.top + c.dy;
                // The model reads the planes as it writes them.
                uint8_t model[4][12 * kStride];
                for (int p = 0; p < 4; ++p) std::copy_n(rig.vga.planeMemory(p), 12 * kStride, model[p]);
                auto pixel = [&](uint16_t offset, int x, int y) -> uint8_t& {
                    return model[x & 3][offset + y * kStride + x / 4];
                };
                // The latches are loaded as the last row's whole plane bytes
                // are done, before the odd pixels after them.
                const int right = std::min(toX + w, 320), firstWhole = toX + ((-toX) & 3);
                const bool whole = firstWhole + 4 <= right;
                const int lastWhole = firstWhole + ((right - firstWhole) / 4 - 1) * 4;
                const uint16_t latchAt =
                    static_cast<uint16_t>(c.fromOffset + (src.bottom - 1) * kStride + (src.left + lastWhole - toX) / 4);
                uint8_t latches[4] = {};
                for (int y = 0; y < 6; ++y)
                    for (int k = 0; k < w && toX + k < 320; ++k) {
                        pixel(c.toOffset, toX + k, toY + y) = pixel(c.fromOffset, src.left + k, src.top + y);
                        if (y == 5 && toX + k == lastWhole + 3)
                            for (int p = 0; p < 4; ++p) latches[p] = model[p][latchAt];
                    }
                Blit(pageOf(c.toOffset), pageOf(c.fromOffset), ScreenRect{static_cast<int16_t>(toX),
                                                                          static_cast<int16_t>(toY), 0, 0},
                     src, 0, kBlitCopy);
                for (int p = 0; p < 4; ++p)
                    ASSERT_TRUE(std::equal(model[p], model[p] + 12 * kStride, rig.vga.planeMemory(p)))
                        << "plane " << p << " width " << w << " at " << left << " by " << c.dx << "," << c.dy
                        << " pages " << c.fromOffset << "," << c.toOffset;
                // Write mode 1 stores the latches.
                if (!whole) continue;
                OutIndexed(0x3CE, 0x05, 0x41);
                rig.vga.write(0xF000, 0);
                OutIndexed(0x3CE, 0x05, 0x40);
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ(rig.vga.plane(p, 0xF000), latches[p]) << "latch " << p << " width " << w << " at " << left << " by " << c.dx << "," << c.dy << " pages " << c.fromOffset << "," << c.toOffset;
                EXPECT_EQ(rig.vga.sequencer(2), 0x0F);
            }
    for (const Handle h : pages) FreeBitmap(h);
}

// Rectangles read from a page and written back (the pointer's background
// and image) agree with pixel-by-pixel reads and writes at every width and
// plane alignment, on a page and on a memory bitmap.
TEST(Blit, RectanglesReadAndWrittenAgreeWithPixels) {
    PlanesRig rig;
    std::mt19937 rng(13);
    const ScreenRect kPage{0, 0, 320, 3};
    Handle page = CreatePageBitmap(kPage, 0, 320), memory = CreateBitmap(kPage);
    for (Handle h : {page, memory}) {
        Bitmap* b = LockBitmap(h);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 320; ++x) PutPixel(*b, x, y, static_cast<uint8_t>(rng()));
        for (const int w : {1, 5, 16, 33, 63, 64, 65, 100, 131, 320}) {
            const int left = static_cast<int>(rng() % static_cast<unsigned>(320 - w + 1));
            const ScreenRect r{static_cast<int16_t>(left), 1, static_cast<int16_t>(left + w), 3};
            std::vector<uint8_t> read(static_cast<size_t>(2 * w)), want;
            ReadRect(*b, r, read.data());
            for (int y = 1; y < 3; ++y)
                for (int x = left; x < left + w; ++x) {
                    uint8_t v = 0;
                    GetPixel(*b, x, y, v);
                    want.push_back(v);
                }
            ASSERT_EQ(read, want) << "width " << w << " at " << left;
            std::vector<uint8_t> image(static_cast<size_t>(2 * w));
            for (uint8_t& v : image) v = static_cast<uint8_t>(rng() % 4);
            for (int y = 1; y < 3; ++y)
                for (int x = left; x < left + w; ++x)
                    if (uint8_t v = image[static_cast<size_t>((y - 1) * w + x - left)]; v != 0)
                        want[static_cast<size_t>((y - 1) * w + x - left)] = v;
            WriteRect(*b, r, image.data(), w, 0);
            ReadRect(*b, r, read.data());
            ASSERT_EQ(read, want) << "written, width " << w << " at " << left;
        }
        UnlockBitmap(h);
    }
    FreeBitmap(page);
    FreeBitmap(memory);
}

}  // namespace
}  // namespace exhibit
