#include <random>
#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/tests/test_support.h"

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

std::vector<uint8_t> PixelsOf(Handle h) {
    Bitmap* b = LockBitmap(h);
    std::vector<uint8_t> v(b->pixels, b->pixels + b->width() * b->height());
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
            if (x < d.bounds.left || x >= d.bounds.right || y < d.bounds.top || y >= d.bounds.bottom) continue;
            if (clip) {
                bool in = false;
                for (const ScreenRect& r : *clip) in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!in) continue;
            }
            int sx = (flags & kBlitMirrorX) ? src.right - 1 - ox : src.left + ox;
            int sy = (flags & kBlitMirrorY) ? src.bottom - 1 - oy : src.top + oy;
            if (sx < s.bounds.left || sx >= s.bounds.right || sy < s.bounds.top || sy >= s.bounds.bottom) continue;
            uint8_t v = s.pixels[(sy - s.bounds.top) * (s.bounds.right - s.bounds.left) + (sx - s.bounds.left)];
            if (mode != 1 && v == transparent) continue;
            if (mode == 2) v = static_cast<uint8_t>(((x + y) & 1) ? pen >> 8 : pen);
            if (mode == 4 || mode == 8) v = (*table)[v];
            d.pixels[(y - d.bounds.top) * (d.bounds.right - d.bounds.left) + (x - d.bounds.left)] = v;
        }
    }
}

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
    auto coord = [&](int range) { return static_cast<int16_t>(static_cast<int>(rng() % (2 * range)) - range / 2); };
    for (int round = 0; round < 120; ++round) {
        uint8_t transparent = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256);
        int16_t dl = coord(8), dt = coord(8), sl = coord(8), st = coord(8);
        int dw = 1 + static_cast<int>(rng() % 300), sw = 1 + static_cast<int>(rng() % 300);
        Picture d = MakePicture({dl, dt, static_cast<int16_t>(dl + dw), static_cast<int16_t>(dt + 20)}, rng, 0);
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

}  // namespace
}  // namespace exhibit
