/*
 * Keeps 8-bit bitmaps that live either in memory blocks or on VGA display pages, copies rectangles
 * between them, and builds sprite sets and fonts from archive resources. Blit locks both bitmaps,
 * clips, hides the cursor if the shown page is involved and hands each rectangle to blitRect,
 * which picks a path by where the two bitmaps live. Frames are drawn by setting each placed cel as
 * the brush and plotting it. Bitmap records and sprite sets sit in two tables keyed by handle.
 * Pixel pointers hold only between LockBitmap and UnlockBitmap, and locking is what reloads a cel
 * whose memory is gone.
 */
#include "exhibit/engine/bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/planes.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/video.h"
#include "platform/dos/vga.h"

namespace exhibit {

bool PlanarBlitActive = false;

namespace {

constexpr uint32_t kRecordSize = 48;
// Bitmap records by handle: a plain table, since every blit looks up two.
class BitmapTable {
public:
    Bitmap* find(Handle h) { return h < kHandleCount && used_[h] ? &records_[h] : nullptr; }
    // Claims the slot as well as returning it, so it is for creating or for handles known to
    // exist; lookups that may fail use find. Records never move, so a Bitmap pointer survives the
    // creation of other bitmaps.
    Bitmap& operator[](Handle h) {
        if (h >= kHandleCount) FatalError("*** Memory Handle Error ***");
        used_[h] = true;
        return records_[h];
    }
    void erase(Handle h) {
        if (h >= kHandleCount) return;
        // The record is reset along with the flag, so a pointer still held afterwards sees a
        // default Bitmap and not the old block handle.
        used_[h] = false;
        records_[h] = Bitmap{};
    }

private:
    std::array<Bitmap, kHandleCount> records_{};
    std::array<bool, kHandleCount> used_{};
};
BitmapTable g_bitmaps;
// Elements of an unordered_map stay in place when others are added, so a SpriteSet pointer holds
// until that set is erased.
std::unordered_map<Handle, SpriteSet> g_sets;

std::array<uint8_t, 256> g_bright{}, g_grey{};
// The parameter each table was last built for. Blit passes 0 to 255, so -1 forces a build on first
// use.
int g_brightParam = -1, g_greyParam = -1;

[[noreturn]] void badSprites() { FatalError("*** Bad Sprite Set ***"); }

// The map mask has one bit per plane: plane 2 is selected by writing 4. The selection stays in
// force until the next write to the register.
void selectPlane(int plane) { OutIndexed(0x3C4, 0x02, static_cast<uint8_t>(1 << plane)); }

// Four neighbouring pixels share one address, one in each plane, so stride counts addresses and
// not pixels. With offset 0, stride 80 and bounds starting at 0, pixel (5, 2) is at 160 + 1 = 161
// in plane 1. The result wraps at 16 bits.
uint16_t planarAddress(const Bitmap& b, int x, int y) {
    return static_cast<uint16_t>(b.vgaOffset + (y - b.bounds.top) * b.stride + (x - b.bounds.left) / 4);
}

void reloadCel(Bitmap& b);

}  // namespace

bool IsBitmap(Handle h) { return g_bitmaps.find(h) != nullptr; }
Bitmap* BitmapRecord(Handle h) { return g_bitmaps.find(h); }

// A pixel block passed in becomes the bitmap's own: FreeBitmap frees it with the record. Without
// one, a zeroed block is allocated.
Handle CreateBitmap(const ScreenRect& bounds, Handle pixels) {
    Handle h = HandleAlloc(0, kRecordSize);
    Bitmap b;
    b.bounds = bounds;
    b.kind = kLinear;
    // An inverted rectangle counts as empty, which would otherwise become a huge unsigned size. An
    // empty bitmap still gets a block of 4 bytes.
    b.stride = static_cast<uint16_t>(std::max(0, bounds.right - bounds.left));
    uint32_t size = static_cast<uint32_t>(b.stride) * static_cast<uint32_t>(std::max(0, bounds.bottom - bounds.top));
    b.pixelBlock = pixels ? pixels : HandleAlloc(kMemZero, std::max<uint32_t>(size, 4));
    g_bitmaps[h] = b;
    return h;
}

// The pixels stay in display memory, so there is no block to lock or free; the kPlanar tests in
// the lock, unlock and free calls rest on this.
Handle CreatePageBitmap(const ScreenRect& bounds, uint16_t offset, uint16_t stride) {
    Handle h = HandleAlloc(0, kRecordSize);
    Bitmap b;
    b.bounds = bounds;
    b.kind = kPlanar;
    b.stride = stride;
    b.vgaOffset = offset;
    g_bitmaps[h] = b;
    return h;
}

Handle CreatePicture(int width, int height) {
    Handle h = HandleAlloc(0, kRecordSize);
    Bitmap b;
    SetRect(b.bounds, 0, 0, width, height);
    b.kind = kCel;
    b.stride = static_cast<uint16_t>(width);
    // The block is discardable and no sprite set is assigned here to reload it from, so the
    // contents are not to be counted on between locks.
    b.pixelBlock = HandleAlloc(kMemDiscardable | kMemZero, std::max(4, width * height));
    g_bitmaps[h] = b;
    return h;
}

// Locks both the record's handle and its pixel block, and brings back a cel's pixels first if they
// are gone. Every call needs its own UnlockBitmap.
Bitmap* LockBitmap(Handle h) {
    Bitmap* b = BitmapRecord(h);
    if (!b) FatalError("*** Memory Handle Error ***");
    HandleLock(h);
    if (b->kind != kPlanar) {
        uint16_t f = b->pixelBlock ? HandleFlags(b->pixelBlock) : 0;
        // Reloading is needed when a cel never had a block, or when its block is out and has no
        // XMS copy. A block that is out but has a copy is left to HandleLock.
        if (b->kind == kCel && (!b->pixelBlock || ((f & kMemOut) && !(f & kMemXmsCopy)))) {
            if (b->set == 0) AllocationError();
            reloadCel(*b);
        }
        // Fetched anew at each lock, since the address of an unlocked block cannot be relied on.
        b->pixels = HandleLock(b->pixelBlock);
    }
    ++b->locks;
    return b;
}

void UnlockBitmap(Handle h) {
    Bitmap* b = BitmapRecord(h);
    if (!b) return;
    if (b->kind != kPlanar) HandleUnlock(b->pixelBlock);
    HandleUnlock(h);
    // Locks nest, as when Blit copies within one bitmap and locks it twice. The pointer is cleared
    // only with the last unlock, so the first does not take it from the other user.
    if (b->locks > 0 && --b->locks == 0) b->pixels = nullptr;
}

void FreeBitmap(Handle h) {
    Bitmap* b = BitmapRecord(h);
    if (!b) return;
    // The block goes before the record is erased, because erasing resets the field that names it.
    if (b->kind != kPlanar && b->pixelBlock) HandleFree(b->pixelBlock);
    g_bitmaps.erase(h);
    HandleFree(h);
}

// Returns false and leaves out untouched for a pixel outside the bounds or a memory bitmap that is
// not locked. Callers can therefore preset out with the value they want in that case.
bool GetPixel(const Bitmap& b, int x, int y, uint8_t& out) {
    if (x < b.bounds.left || x >= b.bounds.right || y < b.bounds.top || y >= b.bounds.bottom) return false;
    if (b.kind == kPlanar) {
        // Reads of display memory come from a single plane, chosen by the read map register, so it
        // must be set before each read.
        OutIndexed(0x3CE, 0x04, static_cast<uint8_t>((x - b.bounds.left) & 3));
        out = Vga().read(planarAddress(b, x, y));
        return true;
    }
    if (!b.pixels) return false;
    out = b.pixels[static_cast<size_t>(y - b.bounds.top) * b.stride + (x - b.bounds.left)];
    return true;
}

// Pixels outside the bounds are dropped silently. On a page the map mask is left on the pixel's
// plane, so later code that writes several planes has to set it again.
void PutPixel(Bitmap& b, int x, int y, uint8_t value) {
    if (x < b.bounds.left || x >= b.bounds.right || y < b.bounds.top || y >= b.bounds.bottom) return;
    if (b.kind == kPlanar) {
        selectPlane((x - b.bounds.left) & 3);
        Vga().write(planarAddress(b, x, y), value);
        return;
    }
    if (!b.pixels) return;
    b.pixels[static_cast<size_t>(y - b.bounds.top) * b.stride + (x - b.bounds.left)] = value;
}

Handle NewPalette(int entries) {
    // A 16-bit entry count followed by four bytes per entry: 256 entries take 1026 bytes.
    Handle h = HandleAlloc(kMemZero, static_cast<uint32_t>(2 + 4 * entries));
    WriteU16(HandleLock(h), static_cast<uint16_t>(entries));
    HandleUnlock(h);
    return h;
}

// ---- colour tables ----

namespace {
struct Rgb {
    int r, g, b;
};
Rgb paletteEntry(const uint8_t* p, uint32_t size, int i) {
    uint32_t at = 2 + static_cast<uint32_t>(i) * 4;
    // An entry that runs past the block reads as black, so palettes with fewer than 256 entries
    // can be used.
    if (at + 3 > size) return {0, 0, 0};
    return {p[at], p[at + 1], p[at + 2]};
}
}  // namespace

// Maps each colour to the nearest of palette entries 1 to 127 after scaling it to p percent, or
// after averaging it to grey when p is 0. At p = 50, (40, 20, 10) looks for (20, 10, 5). Entries 0
// and 255 map to 0. The table is shared, so a call with another p overwrites what an earlier
// reference shows.
const std::array<uint8_t, 256>& BrightnessTable(int p) {
    // While a palette change is pending the table is rebuilt even for the same p, as it depends on
    // the palette's colours.
    if (p == g_brightParam && !PalettePending) return g_bright;
    g_brightParam = p;
    Handle pal = CurrentPalette();
    uint32_t size = HandleSize(pal);
    const uint8_t* pp = pal ? HandleLock(pal) : nullptr;
    g_bright[0] = 0;
    for (int i = 1; i < 255; ++i) {
        Rgb c = pp ? paletteEntry(pp, size, i) : Rgb{0, 0, 0};
        Rgb t = p == 0 ? Rgb{(c.r + c.g + c.b) / 3, (c.r + c.g + c.b) / 3, (c.r + c.g + c.b) / 3}
                       : Rgb{c.r * p / 100, c.g * p / 100, c.b * p / 100};
        int best = 1;
        // Negative means that no candidate has been measured yet. The strict comparison below
        // keeps the lowest index among equally near colours.
        long bestD = -1;
        for (int k = 1; k <= 127; ++k) {
            Rgb q = pp ? paletteEntry(pp, size, k) : Rgb{0, 0, 0};
            long d = static_cast<long>(q.r - t.r) * (q.r - t.r) + static_cast<long>(q.g - t.g) * (q.g - t.g) +
                     static_cast<long>(q.b - t.b) * (q.b - t.b);
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = k;
            }
        }
        g_bright[i] = static_cast<uint8_t>(best);
    }
    if (pp) HandleUnlock(pal);
    return g_bright;
}

// Turns brightness into an index on a ramp from 48 and caches the table as BrightnessTable does.
// Entries 0 and 255 map to 0 here too.
const std::array<uint8_t, 256>& GreyTable(int p) {
    if (p == g_greyParam && !PalettePending) return g_grey;
    g_greyParam = p;
    Handle pal = CurrentPalette();
    uint32_t size = HandleSize(pal);
    const uint8_t* pp = pal ? HandleLock(pal) : nullptr;
    g_grey[0] = 0;
    for (int i = 1; i < 255; ++i) {
        Rgb c = pp ? paletteEntry(pp, size, i) : Rgb{0, 0, 0};
        // The product is cut to 16 bits, so the division gives at most 27 and the index stays
        // within 48 to 75. For (60, 60, 60) and p = 100 it is 9000, which gives 3 + 48 = 51.
        uint16_t product = static_cast<uint16_t>((c.r + c.g + c.b) / 2 * p);
        g_grey[i] = static_cast<uint8_t>(product / 2400 + 48);
    }
    if (pp) HandleUnlock(pal);
    return g_grey;
}

// ---- the blitter ----

namespace {

// Row kernels over memory bitmaps. They work in fixed chunks so the compiler
// turns each chunk into a few vector compares and selects; the tail goes a
// pixel at a time. Source and destination never overlap here.
constexpr int kChunk = 32;

__attribute__((always_inline)) inline void spanTransparent(uint8_t* __restrict d, const uint8_t* __restrict s, int n,
                                                           uint8_t t) {
    int i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        for (int k = 0; k < kChunk; ++k) {
            uint8_t v = s[i + k], old = d[i + k];
            // Each byte of a chunk is stored, with the old value where the source is transparent,
            // so there is no branch per pixel.
            d[i + k] = v == t ? old : v;
        }
    }
    for (; i < n; ++i)
        if (s[i] != t) d[i] = s[i];
}

// The common case, whole rectangles of a cel with its transparent pixels;
// built twice, for processors with 32-byte vectors and for the rest.
__attribute__((target_clones("avx2", "default"))) void rectTransparent(uint8_t* d, ptrdiff_t dstep, const uint8_t* s,
                                                                      ptrdiff_t sstep, int n, int rows, uint8_t t) {
    // The steps are signed: a blit mirrored vertically starts at the lowest source row and passes
    // a negative sstep.
    for (; rows > 0; --rows, d += dstep, s += sstep) spanTransparent(d, s, n, t);
}

// The pen's checkerboard where the source is solid: `pattern` holds the
// colours of the chunk's pixels, starting with the span's first.
void spanFill(uint8_t* __restrict d, const uint8_t* __restrict s, int n, uint8_t t,
              const uint8_t (&pattern)[kChunk]) {
    // The pattern is reused for each chunk. That keeps the checkerboard unbroken because it
    // repeats every two pixels and a chunk has an even number of them.
    int i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        for (int k = 0; k < kChunk; ++k) {
            uint8_t v = s[i + k], old = d[i + k], p = pattern[k];
            d[i + k] = v == t ? old : p;
        }
    }
    for (; i < n; ++i)
        if (s[i] != t) d[i] = pattern[i % kChunk];
}

void spanTable(uint8_t* __restrict d, const uint8_t* __restrict s, int n, uint8_t t,
               const std::array<uint8_t, 256>& table) {
    // Transparency is tested on the source value before the lookup, so a colour that the table
    // maps to the transparent value is still drawn.
    for (int i = 0; i < n; ++i)
        if (s[i] != t) d[i] = table[s[i]];
}

// One row piece by the blit's mode.
inline void applySpan(int mode, uint8_t* dp, const uint8_t* sp, int n, uint8_t t, const uint8_t (&pattern)[kChunk],
                      const std::array<uint8_t, 256>* table) {
    // Mode 1 copies transparent pixels too. Modes 4 and 8 read the table, which must then not be
    // null; Blit supplies it for just these two. Every other number draws with transparency.
    switch (mode) {
    case 1: std::memcpy(dp, sp, static_cast<size_t>(n)); break;
    case 2: spanFill(dp, sp, n, t, pattern); break;
    case 4:
    case 8: spanTable(dp, sp, n, t, *table); break;
    default: spanTransparent(dp, sp, n, t); break;
    }
}

// The destination columns [x0, x1) and rows [y0, y1) of a blit whose source
// pixel lies inside the source bitmap; (sx0, sy0) is the source pixel of the
// first, and the source steps back along a mirrored axis.
struct Span {
    int x0, x1, y0, y1, sx0, sy0;
    int width() const { return x1 - x0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Clips the destination area to where the source has pixels, then finds the source pixel for the
// first column and row. With src and bounds both 0 to 16, dx0 = 100 and an area of 104 to 110, the
// source runs from 4 to 9, or from 11 down to 6 when mirrored.
Span sourceSpan(const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src, bool mirrorX,
                bool mirrorY) {
    Span sp{area.left, area.right, area.top, area.bottom, 0, 0};
    if (mirrorX) {
        // Mirrored column x reads src.right - 1 - (x - dx0). Solving that for the source's right
        // edge gives the first usable column, and for its left edge the last, so the two edges
        // change places.
        sp.x0 = std::max(sp.x0, src.right - s.bounds.right + dx0);
        sp.x1 = std::min(sp.x1, src.right - s.bounds.left + dx0);
    } else {
        sp.x0 = std::max(sp.x0, s.bounds.left - src.left + dx0);
        sp.x1 = std::min(sp.x1, s.bounds.right - src.left + dx0);
    }
    if (mirrorY) {
        sp.y0 = std::max(sp.y0, src.bottom - s.bounds.bottom + dy0);
        sp.y1 = std::min(sp.y1, src.bottom - s.bounds.top + dy0);
    } else {
        sp.y0 = std::max(sp.y0, s.bounds.top - src.top + dy0);
        sp.y1 = std::min(sp.y1, s.bounds.bottom - src.top + dy0);
    }
    // Taken after the clamping above, since it must match the final first column and not the
    // area's.
    sp.sx0 = mirrorX ? src.right - 1 - (sp.x0 - dx0) : src.left + (sp.x0 - dx0);
    sp.sy0 = mirrorY ? src.bottom - 1 - (sp.y0 - dy0) : src.top + (sp.y0 - dy0);
    return sp;
}

// The pen's checkerboard for a span's rows of the first row's parity, and the other.
void penPatterns(const Span& sp, uint8_t (&patterns)[2][kChunk]) {
    // The low byte colours pixels whose x + y is even and the high byte the odd ones. Using
    // destination coordinates makes the checkerboard meet across the rectangles of a clip region.
    uint16_t pen = PenColour();
    for (int k = 0; k < kChunk; ++k) {
        patterns[0][k] = static_cast<uint8_t>(((sp.x0 + k + sp.y0) & 1) ? pen >> 8 : pen);
        patterns[1][k] = static_cast<uint8_t>(((sp.x0 + k + sp.y0 + 1) & 1) ? pen >> 8 : pen);
    }
}

void linearSpans(Bitmap& d, const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src,
                 uint16_t flags, const std::array<uint8_t, 256>* table) {
    int mode = (flags >> 8) & 0x0F;
    bool mirrorX = flags & kBlitMirrorX, mirrorY = flags & kBlitMirrorY;
    // Clipping to the source comes first, so that the row pointers below are formed only from
    // pixels that exist in both bitmaps.
    Span span = sourceSpan(s, area, dx0, dy0, src, mirrorX, mirrorY);
    if (span.empty()) return;
    int x0 = span.x0, y0 = span.y0, y1 = span.y1, n = span.width(), sx0 = span.sx0, sy0 = span.sy0;
    uint8_t* dp = d.pixels + static_cast<ptrdiff_t>(y0 - d.bounds.top) * d.stride + (x0 - d.bounds.left);
    const uint8_t* sp = s.pixels + static_cast<ptrdiff_t>(sy0 - s.bounds.top) * s.stride + (sx0 - s.bounds.left);
    // The destination is always walked downwards; a vertical mirror only reverses the step through
    // the source.
    ptrdiff_t sstep = mirrorY ? -static_cast<ptrdiff_t>(s.stride) : s.stride;
    uint8_t t = s.transparent;
    uint8_t patterns[2][kChunk] = {};
    if (mode == 2) penPatterns(span, patterns);
    // The modes without a special meaning take the whole rectangle in one call, which saves
    // choosing the mode for each row.
    if (!mirrorX && mode != 1 && mode != 2 && mode != 4 && mode != 8) {
        rectTransparent(dp, d.stride, sp, sstep, n, y1 - y0, t);
        return;
    }
    if (!mirrorX) {
        for (int y = y0; y < y1; ++y, dp += d.stride, sp += sstep)
            applySpan(mode, dp, sp, n, t, patterns[(y - y0) & 1], table);
        return;
    }
    // A mirrored row is read backwards into a buffer a piece at a time.
    uint8_t reversed[kChunk * 8];
    for (int y = y0; y < y1; ++y, dp += d.stride, sp += sstep) {
        for (int done = 0; done < n;) {
            // A piece holds up to 256 pixels, so 600 go as 256, 256 and 88. An even piece length
            // matters to mode 2, whose pattern starts afresh with each piece.
            int piece = std::min<int>(n - done, sizeof reversed);
            for (int k = 0; k < piece; ++k) reversed[k] = sp[-(done + k)];
            applySpan(mode, dp + done, reversed, piece, t, patterns[(y - y0) & 1], table);
            done += piece;
        }
    }
}

// A memory bitmap onto a display page: each row goes a plane at a time,
// straight into the plane's memory when the VGA's write path stores bytes
// unchanged (the engine keeps it so), else through the map mask pixel by pixel.
void memoryToPage(Bitmap& d, const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src,
                  uint16_t flags, const std::array<uint8_t, 256>* table) {
    int mode = (flags >> 8) & 0x0F;
    bool mirrorX = flags & kBlitMirrorX, mirrorY = flags & kBlitMirrorY;
    Span span = sourceSpan(s, area, dx0, dy0, src, mirrorX, mirrorY);
    if (span.empty()) return;
    int n = span.width();
    uint16_t pen = PenColour();
    dos::Vga& vga = Vga();
    bool direct = vga.plainWrites();
    uint8_t* const planes[4] = {vga.planeMemory(0), vga.planeMemory(1), vga.planeMemory(2), vga.planeMemory(3)};
    // Plain and copy blits of an unmirrored row read the source in place.
    bool inPlace = direct && !mirrorX && (mode == 0 || mode == 1);
    // The column counted from the page's left edge; its low two bits give the plane of the first
    // pixel.
    const int X = span.x0 - d.bounds.left;
    auto rowStart = [&](int y) {
        return static_cast<size_t>(d.vgaOffset) + static_cast<size_t>(y - d.bounds.top) * d.stride;
    };
    if (inPlace) {
        // Unmasked or masked by the source's transparent colour alone.
        const uint8_t* first =
            s.pixels + static_cast<ptrdiff_t>(span.sy0 - s.bounds.top) * s.stride + (span.sx0 - s.bounds.left);
        // A transparent value of -1 turns the test off, which is what sets copy mode apart from
        // plain mode here.
        RowsToPlanes(planes, rowStart(span.y0), d.stride, X, first, mirrorY ? -ptrdiff_t{s.stride} : s.stride, n,
                     span.y1 - span.y0, mode == 1 ? -1 : s.transparent);
        return;
    }
    // The final colours of a row and whether each is to be written. They are worked out once a
    // row, because the plane loop below passes over the same row four times.
    std::vector<uint8_t> row(static_cast<size_t>(n) + 3), keep(static_cast<size_t>(n) + 3);
    for (int y = span.y0; y < span.y1; ++y) {
        int sy = mirrorY ? span.sy0 - (y - span.y0) : span.sy0 + (y - span.y0);
        const uint8_t* srow = s.pixels + static_cast<ptrdiff_t>(sy - s.bounds.top) * s.stride - s.bounds.left;
        for (int k = 0; k < n; ++k) {
            uint8_t v = srow[mirrorX ? span.sx0 - k : span.sx0 + k];
            // Decided on the source value, before the pen or table replaces it.
            keep[static_cast<size_t>(k)] = mode == 1 || v != s.transparent;
            if (mode == 2) v = static_cast<uint8_t>(((span.x0 + k + y) & 1) ? pen >> 8 : pen);
            else if (mode == 4 || mode == 8) v = (*table)[v];
            row[static_cast<size_t>(k)] = v;
        }
        if (direct && mode == 1) {
            RowsToPlanes(planes, rowStart(y), d.stride, X, row.data(), 0, n, 1, -1);
            continue;
        }
        for (int plane = 0; plane < 4; ++plane) {
            // The first column of the span that lies in this plane. If the span starts at page
            // column 5, plane 0 adds (0 - 5) & 3 = 3 and starts at column 8.
            int first = span.x0 + ((plane - (span.x0 - d.bounds.left)) & 3);
            // A span of fewer than four pixels does not reach every plane.
            if (first >= span.x1) continue;
            if (direct) {
                uint8_t* dst = planes[plane] + planarAddress(d, first, y);
                // Columns four apart are neighbouring bytes within a plane, so x moves by 4 while
                // the index moves by 1.
                for (int x = first, i = 0; x < span.x1; x += 4, ++i)
                    if (keep[static_cast<size_t>(x - span.x0)]) dst[i] = row[static_cast<size_t>(x - span.x0)];
                continue;
            }
            // Without direct access the write goes through the VGA's registers, so the plane must
            // be selected before the bytes are written.
            selectPlane(plane);
            for (int x = first; x < span.x1; x += 4)
                if (keep[static_cast<size_t>(x - span.x0)]) vga.write(planarAddress(d, x, y), row[static_cast<size_t>(x - span.x0)]);
        }
    }
}

}  // namespace

namespace {
bool inside(const Bitmap& b, const ScreenRect& r) {
    return r.left >= b.bounds.left && r.top >= b.bounds.top && r.right <= b.bounds.right && r.bottom <= b.bounds.bottom;
}
}  // namespace

// Copies a rectangle to out with rows packed at its own width. A rectangle wholly inside an
// unchained page is taken straight from the planes. Otherwise it goes by GetPixel, which leaves
// the bytes of pixels outside the bitmap as they were, so out should be filled beforehand if the
// rectangle may stick out.
void ReadRect(const Bitmap& b, const ScreenRect& r, uint8_t* out) {
    const int w = r.right - r.left;
    if (w <= 0 || r.bottom <= r.top) return;
    if (b.kind != kPlanar || !inside(b, r) || (Vga().sequencer(4) & 0x08)) {
        for (int y = r.top; y < r.bottom; ++y, out += w)
            for (int x = r.left; x < r.right; ++x) GetPixel(b, x, y, out[x - r.left]);
        return;
    }
    dos::Vga& vga = Vga();
    const int X = r.left - b.bounds.left;
    uint8_t* const planes[4] = {vga.planeMemory(0), vga.planeMemory(1), vga.planeMemory(2), vga.planeMemory(3)};
    const size_t row = static_cast<size_t>(b.vgaOffset) + static_cast<size_t>(r.top - b.bounds.top) * b.stride;
    RowsFromPlanes(planes, row, b.stride, X, out, w, w, r.bottom - r.top);
}

// Here stride is the distance between rows of in, and a negative transparent value writes every
// pixel. Both fast paths need the rectangle to lie wholly inside the bitmap, as they do not clip.
// The last loop clips through PutPixel and also takes pages whose write path alters the bytes.
void WriteRect(Bitmap& b, const ScreenRect& r, const uint8_t* in, int stride, int transparent) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (b.kind == kPlanar && inside(b, r) && Vga().plainWrites()) {
        dos::Vga& vga = Vga();
        uint8_t* const planes[4] = {vga.planeMemory(0), vga.planeMemory(1), vga.planeMemory(2), vga.planeMemory(3)};
        RowsToPlanes(planes, static_cast<size_t>(b.vgaOffset) + static_cast<size_t>(r.top - b.bounds.top) * b.stride,
                     b.stride, r.left - b.bounds.left, in, stride, w, h, transparent);
        return;
    }
    if (b.kind != kPlanar && b.pixels && inside(b, r)) {
        uint8_t* to = b.pixels + static_cast<size_t>(r.top - b.bounds.top) * b.stride + (r.left - b.bounds.left);
        // The input advances by its own stride and the target by the bitmap's, since either may be
        // wider than the rectangle.
        for (int y = 0; y < h; ++y, in += stride, to += b.stride) {
            if (transparent < 0) std::memcpy(to, in, static_cast<size_t>(w));
            else
                for (int k = 0; k < w; ++k)
                    if (in[k] != transparent) to[k] = in[k];
        }
        return;
    }
    for (int y = r.top; y < r.bottom; ++y, in += stride)
        for (int x = r.left; x < r.right; ++x)
            if (transparent < 0 || in[x - r.left] != transparent) PutPixel(b, x, y, in[x - r.left]);
}

namespace {

// A display page into a memory bitmap: each row is read a plane at a time
// into a buffer, then drawn as a memory row.
void pageToMemory(Bitmap& d, const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src,
                  uint16_t flags, const std::array<uint8_t, 256>* table) {
    int mode = (flags >> 8) & 0x0F;
    bool mirrorX = flags & kBlitMirrorX, mirrorY = flags & kBlitMirrorY;
    Span span = sourceSpan(s, area, dx0, dy0, src, mirrorX, mirrorY);
    if (span.empty()) return;
    int n = span.width();
    uint8_t patterns[2][kChunk] = {};
    if (mode == 2) penPatterns(span, patterns);
    // One buffer serves all rows: for an n-pixel row the four planes together fill each of its n
    // entries before it is drawn.
    std::vector<uint8_t> row(static_cast<size_t>(n));
    dos::Vga& vga = Vga();
    for (int y = span.y0; y < span.y1; ++y) {
        int sy = mirrorY ? span.sy0 - (y - span.y0) : span.sy0 + (y - span.y0);
        // Going plane by plane needs four register writes a row where pixel order would need one
        // for every pixel.
        for (int plane = 0; plane < 4; ++plane) {
            // The first destination column whose source column lies in this plane.
            int k = 0;
            while (k < 4 && k < n && (((mirrorX ? span.sx0 - k : span.sx0 + k) - s.bounds.left) & 3) != plane) ++k;
            // In a row narrower than four pixels some planes hold no column at all.
            if (k >= n || k >= 4) continue;
            OutIndexed(0x3CE, 0x04, static_cast<uint8_t>(plane));
            // Stepping by four keeps the source column in the same plane, whether it moves forward
            // or, when mirrored, backward.
            for (; k < n; k += 4) row[k] = vga.read(planarAddress(s, mirrorX ? span.sx0 - k : span.sx0 + k, sy));
        }
        uint8_t* drow = d.pixels + static_cast<ptrdiff_t>(y - d.bounds.top) * d.stride + (span.x0 - d.bounds.left);
        applySpan(mode, drow, row.data(), n, s.transparent, patterns[(y - span.y0) & 1], table);
    }
}

// `count` bytes of every plane from `from` on to `to` on through the latches
// (write mode 1, all four planes in the map mask), in the order the string
// move stores them. Unchained, that is a forward copy within each plane's
// memory; the latches end holding the last bytes read, as they would.
void latchCopy(uint16_t from, uint16_t to, int count) {
    dos::Vga& vga = Vga();
    const size_t n = static_cast<size_t>(count);
    // The direct copy works only for unchained memory and ranges that end within the plane.
    // Otherwise each address is cut to 16 bits and wraps, and the byte loop reproduces that.
    if (count <= 0 || (vga.sequencer(4) & 0x08) || from + n > dos::Vga::kPlaneSize || to + n > dos::Vga::kPlaneSize) {
        for (int i = 0; i < count; ++i) {
            vga.read(static_cast<uint16_t>(from + i));
            vga.write(static_cast<uint16_t>(to + i), 0);
        }
        return;
    }
    for (int p = 0; p < 4; ++p) {
        uint8_t* plane = vga.planeMemory(p);
        // A destination just after its source repeats the bytes ahead, as
        // the byte-at-a-time move does.
        if (to > from && to < from + n) {
            // With to one past from, the first byte spreads over the whole run; memmove would
            // shift the bytes instead.
            for (size_t i = 0; i < n; ++i) plane[to + i] = plane[from + i];
        } else {
            std::memmove(plane + to, plane + from, n);
        }
    }
    // The direct copy bypasses the latches, so one read of the last source address loads them as
    // the byte loop would have.
    vga.read(static_cast<uint16_t>(from + n - 1));
}

// Where a rectangle of a page lies in each plane: plane q's bytes of the
// rectangle's rows start at first[q], count[q] a row; `inside` when none
// lies past the planes' end.
struct PlaneRows {
    int first[4], count[4];
    bool inside = true;
    PlaneRows(const Bitmap& b, int left, int top, int right, int rows) {
        for (int q = 0; q < 4; ++q) {
            // The first column at or after left that lies in plane q.
            const int x = left + ((q - (left - b.bounds.left)) & 3);
            // For page columns 2 to 10, plane 2 holds 2, 6 and 10 and so counts 3. The other
            // planes count 2 each, which makes up the nine pixels.
            count[q] = x < right ? (right - 1 - x) / 4 + 1 : 0;
            first[q] = b.vgaOffset + (top - b.bounds.top) * b.stride + (x - b.bounds.left) / 4;
            // A range past the end would have to wrap as 16-bit addresses do, which plain pointers
            // cannot, so the caller falls back to the register path.
            if (count[q] && first[q] + (rows - 1) * b.stride + count[q] > 0x10000) inside = false;
        }
    }
};

// The rows but the last of a copy between pages at the same plane
// alignment, straight from plane to plane when the write path stores bytes
// unchanged and the source lies inside its page; answers how many it did.
// A plane's bytes of a row, the odd pixels at either end included, go
// forward as the latch path moves them and the planes never mix, so every
// byte ends as that path leaves it; the last row goes that path, which
// leaves the registers and latches as they would be.
int latchCopyRows(Bitmap& d, const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src) {
    dos::Vga& vga = Vga();
    // One row is held back for the latch path, so a copy one row high does nothing here.
    const int rows = area.bottom - area.top - 1;
    if (rows <= 0 || (vga.sequencer(4) & 0x08) || !vga.plainWrites()) return 0;
    const int sx0 = src.left + (area.left - dx0), sy0 = src.top + (area.top - dy0);
    const int sx1 = sx0 + (area.right - area.left);
    // The source is not clipped here; one that sticks out of its page is left to the caller's row
    // loop.
    if (sx0 < s.bounds.left || sx1 > s.bounds.right || sy0 < s.bounds.top || sy0 + rows + 1 > s.bounds.bottom) return 0;
    const PlaneRows to(d, area.left, area.top, area.right, rows), from(s, sx0, sy0, sx1, rows);
    if (!to.inside || !from.inside) return 0;
    for (int q = 0; q < 4; ++q) {
        uint8_t* plane = vga.planeMemory(q);
        // The destination's count serves the source as well, because the caller has checked that
        // both start in the same plane.
        const size_t n = static_cast<size_t>(to.count[q]);
        for (int r = 0; r < rows; ++r) {
            uint8_t* t = plane + to.first[q] + r * d.stride;
            const uint8_t* f = plane + from.first[q] + r * s.stride;
            // A target a little ahead of its source must repeat bytes, as in latchCopy, so memmove
            // would give another picture.
            if (t > f && t < f + n) {
                for (size_t i = 0; i < n; ++i) t[i] = f[i];
            } else if (n >= 16 && (t + n <= f || f + n <= t)) {
                // Short runs, apart: sixteen bytes a move, the last ending at the end.
                for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(t + i, f + i, 16);
                std::memcpy(t + n - 16, f + n - 16, 16);
            } else {
                std::memmove(t, f, n);
            }
        }
    }
    return rows;
}

// Draws one clipped rectangle by the first path that fits: page to page through the latches,
// memory to memory, memory to page, page to memory, and at last pixel by pixel. The area must
// already lie within the destination's bounds, since the memory paths do not test it again.
void blitRect(Bitmap& d, const Bitmap& s, const ScreenRect& area, int dx0, int dy0, const ScreenRect& src,
              uint16_t flags, const std::array<uint8_t, 256>* table) {
    int mode = (flags >> 8) & 0x0F;
    bool mirrorX = flags & kBlitMirrorX, mirrorY = flags & kBlitMirrorY;
    uint16_t pen = PenColour();
    // The latch path: page to page, same plane alignment, nothing mirrored.
    if (mode == 1 && d.kind == kPlanar && s.kind == kPlanar && !mirrorX && !mirrorY &&
        ((area.left - d.bounds.left) & 3) == ((src.left + (area.left - dx0) - s.bounds.left) & 3)) {
        const int done = latchCopyRows(d, s, area, dx0, dy0, src);
        // The odd pixels at either end go straight from plane to plane when
        // the write path stores bytes unchanged.
        dos::Vga& vga = Vga();
        const bool direct = !(vga.sequencer(4) & 0x08) && vga.plainWrites();
        // Starts below the rows already copied. If latchCopyRows did none, all of them are done
        // here.
        for (int y = area.top + done; y < area.bottom; ++y) {
            int sy = src.top + (y - dy0);
            int x = area.left;
            // Copies one pixel outside the groups of four. A source column or row beyond the
            // page's bounds leaves the destination as it is.
            auto single = [&](int px) {
                const int sx = src.left + (px - dx0);
                uint8_t v;
                if (direct) {
                    if (sx >= s.bounds.left && sx < s.bounds.right && sy >= s.bounds.top && sy < s.bounds.bottom)
                        vga.planeMemory((px - d.bounds.left) & 3)[planarAddress(d, px, y)] =
                            vga.planeMemory((sx - s.bounds.left) & 3)[planarAddress(s, sx, sy)];
                } else if (GetPixel(s, sx, sy, v)) {
                    PutPixel(d, px, y, v);
                }
            };
            while (x < area.right && ((x - d.bounds.left) & 3)) single(x++);
            if (x + 4 <= area.right) {
                OutIndexed(0x3C4, 0x02, 0x0F);
                // Write mode 1 stores the latches and ignores the written value, so each read and
                // write moves four pixels. It must be set back to mode 0 after the run, or the
                // next ordinary pixel write would store stale latches.
                OutIndexed(0x3CE, 0x05, 0x41);
                // From page column 3 to 13, column 3 goes singly, 4 to 11 as two groups of four,
                // and 12 and 13 singly.
                const int count = (area.right - x) / 4;
                const uint16_t from = planarAddress(s, src.left + (x - dx0), sy), to = planarAddress(d, x, y);
                latchCopy(from, to, count);
                x += 4 * count;
                OutIndexed(0x3CE, 0x05, 0x40);
            }
            while (x < area.right) single(x++);
        }
        return;
    }
    bool linear = d.kind != kPlanar && s.kind != kPlanar && d.pixels && s.pixels;
    // Spans between two different memory bitmaps; a blit within one bitmap
    // keeps the pixel order below, which decides what an overlap shows.
    if (linear && d.pixels != s.pixels) {
        linearSpans(d, s, area, dx0, dy0, src, flags, table);
        return;
    }
    if (d.kind == kPlanar && s.kind != kPlanar && s.pixels) {
        memoryToPage(d, s, area, dx0, dy0, src, flags, table);
        return;
    }
    if (s.kind == kPlanar && d.kind != kPlanar && d.pixels) {
        pageToMemory(d, s, area, dx0, dy0, src, flags, table);
        return;
    }
    // What remains is a blit within one memory bitmap, or between pages when the latches cannot
    // serve. Rows go down and columns to the right, so an overlapping copy may read pixels it has
    // already written.
    for (int y = area.top; y < area.bottom; ++y) {
        int oy = y - dy0;
        int sy = mirrorY ? src.bottom - 1 - oy : src.top + oy;
        if (sy < s.bounds.top || sy >= s.bounds.bottom) continue;
        // Shifted by the left bound so that x can index the row directly.
        uint8_t* drow = linear ? d.pixels + static_cast<size_t>(y - d.bounds.top) * d.stride - d.bounds.left : nullptr;
        const uint8_t* srow =
            linear ? s.pixels + static_cast<size_t>(sy - s.bounds.top) * s.stride - s.bounds.left : nullptr;
        for (int x = area.left; x < area.right; ++x) {
            int ox = x - dx0;
            int sx = mirrorX ? src.right - 1 - ox : src.left + ox;
            if (sx < s.bounds.left || sx >= s.bounds.right) continue;
            uint8_t v;
            if (linear) v = srow[sx];
            else if (!GetPixel(s, sx, sy, v)) continue;
            if (mode != 1 && v == s.transparent) continue;
            switch (mode) {
            case 1: break;
            case 2: v = static_cast<uint8_t>(((x + y) & 1) ? pen >> 8 : pen); break;
            case 4:
            case 8: v = (*table)[v]; break;
            default: break;
            }
            if (linear) drow[x] = v;
            else PutPixel(d, x, y, v);
        }
    }
}

}  // namespace

// The size comes from sourceRect; destinationRect gives only the top left corner, so nothing is
// scaled. Bits 8 to 11 of flags select the mode, and modes 4 and 8 take their parameter from the
// low byte.
void Blit(Handle destination, Handle source, const ScreenRect& destinationRect, const ScreenRect& sourceRect,
          Handle clip, uint16_t flags) {
    Bitmap* d = LockBitmap(destination);
    Bitmap* s = LockBitmap(source);
    const std::array<uint8_t, 256>* table = nullptr;
    int mode = (flags >> 8) & 0x0F;
    if (mode == 4) table = &BrightnessTable(flags & 0xFF);
    if (mode == 8) table = &GreyTable(flags & 0xFF);
    int dx0 = destinationRect.left, dy0 = destinationRect.top;
    ScreenRect full{static_cast<int16_t>(dx0), static_cast<int16_t>(dy0),
                    static_cast<int16_t>(dx0 + (sourceRect.right - sourceRect.left)),
                    static_cast<int16_t>(dy0 + (sourceRect.bottom - sourceRect.top))};
    ScreenRect clipped;
    IntersectRect(full, d->bounds, clipped);
    bool hid = false;
    Handle shown = DisplayPage();
    if (!EmptyRect(clipped)) {
        // The cursor must be off the shown page whether it is read or written: it would be copied
        // along with the picture, or be drawn over. ShowCursor below is called only if it was
        // hidden here.
        if (destination == shown || source == shown) {
            if (clip) HideCursorOverRegion(clip);
            else HideCursor(&clipped);
            hid = true;
        }
        bool planar = d->kind == kPlanar || s->kind == kPlanar;
        PlanarBlitActive = planar;
        if (clip) {
            // Each region rectangle is cut to the clipped area and drawn by itself. The origin
            // stays the same for all, so the pieces join into one picture.
            for (const ScreenRect& r : RegionRects(clip)) {
                ScreenRect area;
                IntersectRect(r, clipped, area);
                if (!EmptyRect(area)) blitRect(*d, *s, area, dx0, dy0, sourceRect, flags, table);
            }
        } else {
            blitRect(*d, *s, clipped, dx0, dy0, sourceRect, flags, table);
        }
        PlanarBlitActive = false;
    }
    if (hid) ShowCursor(false);
    UnlockBitmap(source);
    UnlockBitmap(destination);
}

// ---- sprite sets ----

bool ParseSpriteSet(const std::vector<uint8_t>& t, const std::vector<uint8_t>& h, uint32_t pixelBytes,
                    SpriteSet& out) {
    // Returns false at the first entry that does not fit, leaving out partly filled, so the caller
    // must not use it then. The table holds a sequence count and offsets, each sequence a frame
    // count and offsets, and each frame a placement count, a palette offset and 8 bytes per
    // placement.
    out.sequences.clear();
    out.headers.clear();
    if (h.size() % 16 != 0) return false;
    for (size_t i = 0; i < h.size(); i += 16) {
        CelHeader c{ReadU32(&h[i + 2]), ReadU32(&h[i + 6]), h[i + 11], ReadU16(&h[i + 12]), ReadU16(&h[i + 14])};
        uint64_t need = static_cast<uint64_t>(c.width) * c.height;
        // A cel's width times height must fit both its stated size and the pixel resource.
        // reloadCel relies on this when it reads from the offset.
        if (need > c.size || static_cast<uint64_t>(c.offset) + need > pixelBytes) return false;
        out.headers.push_back(c);
    }
    auto u16 = [&](uint32_t at, uint16_t& v) {
        if (static_cast<uint64_t>(at) + 2 > t.size()) return false;
        v = ReadU16(&t[at]);
        return true;
    };
    uint16_t sequences;
    if (!u16(0, sequences)) return false;
    for (uint32_t s = 0; s < sequences; ++s) {
        uint16_t seqOff, frames;
        // Offsets are used with the lowest bit cleared, so 0x0123 is read as 0x0122.
        if (!u16(2 + 2 * s, seqOff) || !u16(seqOff & ~1u, frames)) return false;
        std::vector<Frame> list;
        for (uint32_t f = 0; f < frames; ++f) {
            uint16_t frameOff, count, palOff;
            if (!u16((seqOff & ~1u) + 2 + 2 * f, frameOff)) return false;
            uint32_t at = frameOff & ~1u;
            if (!u16(at, count) || !u16(at + 2, palOff)) return false;
            Frame frame{static_cast<uint32_t>(palOff & ~1u), {}};
            // DrawFrame copies 1024 bytes, 256 entries of four, from this offset without testing
            // again.
            if (frame.paletteOffset + 1024u > t.size()) return false;
            for (uint32_t p = 0; p < count; ++p) {
                uint16_t v[4];
                for (int k = 0; k < 4; ++k)
                    if (!u16(at + 4 + 8 * p + 2 * k, v[k])) return false;
                // Checked once here, so that drawing and hit tests can index the headers and cels
                // by it directly.
                if (v[0] >= out.headers.size()) return false;
                frame.placements.push_back(
                    Placement{v[0], static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]), v[3]});
            }
            list.push_back(std::move(frame));
        }
        out.sequences.push_back(std::move(list));
    }
    return true;
}

namespace {

std::vector<uint8_t> loadBytes(uint16_t id) {
    uint32_t n = ResourceSize(id);
    // Refused before the allocation, so a damaged size cannot ask for an enormous buffer. A
    // missing resource has size 0 and gives an empty vector.
    if (n > 16u * 1024 * 1024) badSprites();
    std::vector<uint8_t> v(n);
    if (n) LoadWholeResource(id, v.data());
    return v;
}

// Fills a cel's block from the pixel resource of its set, allocating the block on first use and
// resizing it otherwise. The set must already be in g_sets, where the cel finds it by handle.
void reloadCel(Bitmap& b) {
    auto it = g_sets.find(b.set);
    if (it == g_sets.end() || b.cel >= it->second.headers.size()) AllocationError();
    SpriteSet& set = it->second;
    const CelHeader& c = set.headers[b.cel];
    uint32_t size = static_cast<uint32_t>(c.width) * c.height;
    if (!b.pixelBlock) b.pixelBlock = HandleAlloc(kMemDiscardable, std::max<uint32_t>(size, 4));
    else HandleRealloc(b.pixelBlock, std::max<uint32_t>(size, 4));
    b.stride = c.width;
    uint8_t* p = HandleLock(b.pixelBlock);
    int slot = FindResource(static_cast<uint16_t>(set.id + 1));
    // A packed resource cannot be entered at a cel's offset, so it is unpacked whole once and kept
    // with the set for its other cels. An unpacked one is read from the cel's offset directly.
    if (slot != kNotFound && CachedRecord(slot).packed()) {
        if (set.unpacked.empty()) set.unpacked = loadBytes(static_cast<uint16_t>(set.id + 1));
        if (static_cast<uint64_t>(c.offset) + size > set.unpacked.size()) badSprites();
        std::memcpy(p, set.unpacked.data() + c.offset, size);
    } else if (size) {
        LoadResource(static_cast<uint16_t>(set.id + 1), p, c.offset, size);
    }
    HandleUnlock(b.pixelBlock);
}

}  // namespace

// A set takes three consecutive ids: the sequence table, the pixels and the cel headers. Without
// loadNow the cels get only records, and LockBitmap fetches their pixels on first use.
Handle LoadSpriteSet(uint16_t id, bool loadNow) {
    std::vector<uint8_t> table = loadBytes(id);
    std::vector<uint8_t> headers = loadBytes(static_cast<uint16_t>(id + 2));
    SpriteSet set;
    set.id = id;
    if (!ParseSpriteSet(table, headers, ResourceSize(static_cast<uint16_t>(id + 1)), set)) badSprites();
    Handle h = HandleAlloc(0, 32);
    // The raw table is kept because frames refer to their palettes by offset into it.
    set.table = HandleAlloc(0, static_cast<uint32_t>(std::max<size_t>(table.size(), 4)));
    std::memcpy(HandleLock(set.table), table.data(), table.size());
    HandleUnlock(set.table);
    // Stored before the cels are made, since reloadCel looks the set up under this handle.
    g_sets[h] = set;
    SpriteSet& s = g_sets[h];
    for (size_t i = 0; i < s.headers.size(); ++i) {
        Handle cel = HandleAlloc(0, kRecordSize);
        Bitmap b;
        SetRect(b.bounds, 0, 0, s.headers[i].width, s.headers[i].height);
        b.kind = kCel;
        b.transparent = s.headers[i].transparent;
        b.stride = s.headers[i].width;
        b.set = h;
        b.cel = static_cast<uint16_t>(i);
        g_bitmaps[cel] = b;
        s.cels.push_back(cel);
        if (loadNow) reloadCel(g_bitmaps[cel]);
    }
    return h;
}

void FreeSpriteSet(Handle set) {
    auto it = g_sets.find(set);
    if (it == g_sets.end()) return;
    // The cels go first, as their list is part of the set that is erased below.
    for (Handle cel : it->second.cels) FreeBitmap(cel);
    HandleFree(it->second.table);
    g_sets.erase(it);
    HandleFree(set);
}

// Nothing is locked here: it is a lookup that returns null for an unknown handle. The pointer
// holds until FreeSpriteSet erases the set.
SpriteSet* LockSpriteSet(Handle set) {
    auto it = g_sets.find(set);
    return it == g_sets.end() ? nullptr : &it->second;
}
void UnlockSpriteSet(Handle) {}

namespace {
// Sets count whenever the sequence exists, even if the frame does not, so callers can still return
// the number of frames. A bad set or sequence gives 0.
const Frame* findFrame(Handle set, int sequence, int frame, int* count) {
    SpriteSet* s = LockSpriteSet(set);
    *count = 0;
    if (!s || sequence < 0 || sequence >= static_cast<int>(s->sequences.size())) return nullptr;
    const auto& seq = s->sequences[sequence];
    *count = static_cast<int>(seq.size());
    if (frame < 0 || frame >= *count) return nullptr;
    return &seq[frame];
}
}  // namespace

int FrameCount(Handle set, int sequence) {
    int n;
    // Only the count is wanted, so it does not matter that an empty sequence has no frame 0.
    findFrame(set, sequence, 0, &n);
    return n;
}

int SequenceCount(Handle set) {
    SpriteSet* s = LockSpriteSet(set);
    return s ? static_cast<int>(s->sequences.size()) : 0;
}

// Returns the sequence's frame count, also when the frame does not exist and nothing is drawn.
int DrawFrame(Handle set, int sequence, int frame, int x, int y, uint16_t flags) {
    int n;
    const Frame* f = findFrame(set, sequence, frame, &n);
    if (!f) return n;
    SpriteSet& s = *LockSpriteSet(set);
    if (flags & kBlitSetPalette) {
        Handle pal = NewPalette(256);
        uint8_t* p = HandleLock(pal);
        const uint8_t* t = HandleLock(s.table);
        // The first two bytes are the entry count written by NewPalette, so the colours start
        // after them.
        std::memcpy(p + 2, t + f->paletteOffset, 1024);
        HandleUnlock(s.table);
        HandleUnlock(pal);
        SendSetPalette(pal);
        HandleFree(pal);
    }
    for (const Placement& pl : f->placements) {
        const CelHeader& c = s.headers[pl.cel];
        // Mirroring turns the whole frame about its origin, so each cel moves as well. One at dx =
        // 3 with width 10 covers 3 to 12, and mirrored -13 to -4.
        int ox = (flags & kBlitMirrorX) ? -(c.width + pl.dx) : pl.dx;
        int oy = (flags & kBlitMirrorY) ? -(c.height + pl.dy) : pl.dy;
        SetBrush(s.cels[pl.cel]);
        // The top two bits are combined by exclusive or, so a cel placed mirrored in a mirrored
        // frame comes out plain. The other flags are the caller's alone. The brush and its flags
        // must be set before Plot.
        SetBrushFlags(static_cast<uint16_t>((flags & 0x3FFF) | ((flags ^ pl.flags) & 0xC000)));
        Plot(x + ox, y + oy);
    }
    return n;
}

int FrameBounds(Handle set, int sequence, int frame, int x, int y, ScreenRect& out) {
    int n;
    const Frame* f = findFrame(set, sequence, frame, &n);
    // Done before the frame is tested, so a missing frame yields the starting value for a union
    // and not old contents of out.
    SetEmptyForUnion(out);
    if (!f) return n;
    SpriteSet& s = *LockSpriteSet(set);
    for (const Placement& pl : f->placements) {
        const CelHeader& c = s.headers[pl.cel];
        ScreenRect r;
        // No flags are passed in, so the box is that of the unmirrored frame.
        SetRect(r, x + pl.dx, y + pl.dy, x + pl.dx + c.width, y + pl.dy + c.height);
        UnionRect(out, r, out);
    }
    return n;
}

// Here x and y are relative to the frame's origin. The result is 1 as soon as one cel has a solid
// pixel there, so a transparent spot in one cel does not hide another below it.
int FrameHit(Handle set, int sequence, int frame, int x, int y, uint16_t flags) {
    int n;
    const Frame* f = findFrame(set, sequence, frame, &n);
    if (!f) return 0;
    SpriteSet& s = *LockSpriteSet(set);
    for (const Placement& pl : f->placements) {
        const CelHeader& c = s.headers[pl.cel];
        int ox = (flags & kBlitMirrorX) ? -(c.width + pl.dx) : pl.dx;
        int oy = (flags & kBlitMirrorY) ? -(c.height + pl.dy) : pl.dy;
        int cx = x - ox, cy = y - oy;
        if (cx < 0 || cy < 0 || cx >= c.width || cy >= c.height) continue;
        uint16_t eff = static_cast<uint16_t>(flags ^ pl.flags);
        // The cel's stored pixels are not mirrored, so the point is turned back instead: in a cel
        // 10 wide, column 2 reads column 7.
        if (eff & kBlitMirrorX) cx = c.width - 1 - cx;
        if (eff & kBlitMirrorY) cy = c.height - 1 - cy;
        Bitmap* b = LockBitmap(s.cels[pl.cel]);
        // Preset to the transparent colour, so that a pixel GetPixel cannot read counts as a miss.
        uint8_t v = b->transparent;
        GetPixel(*b, cx, cy, v);
        bool hit = v != b->transparent;
        UnlockBitmap(s.cels[pl.cel]);
        if (hit) return 1;
    }
    return 0;
}

// Builds the region of the frame's solid pixels, unmirrored, with its origin at (x, y). The caller
// owns the result and gets a new region even when the frame does not exist.
Handle FrameRegion(Handle set, int sequence, int frame, int x, int y) {
    Handle region = NewRegion();
    int n;
    const Frame* f = findFrame(set, sequence, frame, &n);
    if (!f) return region;
    SpriteSet& s = *LockSpriteSet(set);
    Handle piece = NewRegion();
    for (const Placement& pl : f->placements) {
        Bitmap* b = LockBitmap(s.cels[pl.cel]);
        SetEmptyRegion(piece);
        // Columns of runs, as rectangles one column wide, united.
        for (int cx = 0; cx < b->width(); ++cx) {
            int start = -1;
            // Runs one step past the last row to close a run that reaches the bottom: in a cel 4
            // high with rows 2 and 3 solid, step 4 ends the run as 2 to 4.
            for (int cy = 0; cy <= b->height(); ++cy) {
                uint8_t v = b->transparent;
                if (cy < b->height()) GetPixel(*b, cx, cy, v);
                bool solid = cy < b->height() && v != b->transparent;
                if (solid && start < 0) start = cy;
                if (!solid && start >= 0) {
                    Handle r = RectRegion(x + pl.dx + cx, y + pl.dy + start, x + pl.dx + cx + 1, y + pl.dy + cy);
                    CombineRgn(region, region, r, kRgnOr);
                    // The rectangle was only needed for the union, and one is made for every run,
                    // so it is freed at once.
                    HandleFree(r);
                    start = -1;
                }
            }
        }
        UnlockBitmap(s.cels[pl.cel]);
    }
    HandleFree(piece);
    return region;
}

// Offers the frame's pixel blocks for discarding but keeps the bitmap records, so a later
// LockBitmap can reload what was dropped. Cels without a block are passed over.
void DiscardFrame(Handle set, int sequence, int frame) {
    int n;
    const Frame* f = findFrame(set, sequence, frame, &n);
    if (!f) return;
    SpriteSet& s = *LockSpriteSet(set);
    for (const Placement& pl : f->placements) {
        Bitmap* b = BitmapRecord(s.cels[pl.cel]);
        if (b && b->pixelBlock) DiscardIfPossible(b->pixelBlock);
    }
}

// ---- fonts ----

bool DecodeFont(const std::vector<uint8_t>& r, Bitmap& out, std::vector<uint8_t>& pixels) {
    // The row data starts at 405, so this one test covers each fixed field read below, up to the
    // ink colour at 404.
    if (r.size() < 405 || std::memcmp(r.data(), "FONT", 4) != 0) return false;
    int width = ReadU16(&r[16]), height = ReadU16(&r[18]);
    if (width == 0 || height == 0 || width > 4096 || height > 256) return false;
    SetRect(out.bounds, 0, 0, width, height);
    // LockBitmap looks at set and cel for reloading only in a kCel bitmap, so a font can keep
    // other values in them.
    out.kind = kFont;
    out.transparent = 1;
    out.stride = static_cast<uint16_t>(width);
    out.set = 95;
    out.cel = static_cast<uint16_t>(height);
    for (int i = 0; i < 96; ++i) out.characters[i] = ReadU16(&r[20 + 2 * i]);
    uint8_t ink = r[404];
    // Filled with the transparent value 1, so a row that ends early leaves its remaining pixels
    // clear.
    pixels.assign(static_cast<size_t>(width) * height, 1);
    size_t at = 405;
    for (int y = 0; y < height; ++y) {
        if (at >= r.size()) return false;
        ++at;  // the row's first byte is not used
        int x = 0;
        while (x < width) {
            if (at >= r.size()) return false;
            // A run's length in bytes, each holding eight pixels with the leftmost in the highest
            // bit. Zero ends the row early, and the byte after it is skipped.
            int count = r[at++];
            if (count == 0) {
                if (at >= r.size()) return false;
                ++at;
                break;
            }
            if (at + static_cast<size_t>(count) > r.size()) return false;
            for (int k = 0; k < count; ++k) {
                uint8_t bits = r[at++];
                // Bits beyond the width are dropped: at width 12 the second byte gives only its
                // upper four. Every byte of the run is still consumed, so the next row starts at
                // the right place.
                for (int bit = 7; bit >= 0 && x < width; --bit, ++x)
                    if (bits & (1 << bit)) pixels[static_cast<size_t>(y) * width + x] = ink;
            }
        }
    }
    return true;
}

Handle LoadFont(uint16_t id) {
    uint32_t n = ResourceSize(id);
    if (n > 4u * 1024 * 1024) FatalError("*** Bad font file ***\n");
    std::vector<uint8_t> r(n);
    if (n) LoadWholeResource(id, r.data());
    Bitmap font;
    std::vector<uint8_t> pixels;
    if (!DecodeFont(r, font, pixels)) FatalError("*** Bad font file ***\n");
    Handle h = CreateBitmap(font.bounds);
    Bitmap& b = g_bitmaps[h];
    Handle block = b.pixelBlock;
    // Assigning the decoded record also overwrites the block that CreateBitmap allocated, so its
    // handle is saved before and put back after. Otherwise the block would be lost.
    b = font;
    b.pixelBlock = block;
    std::memcpy(HandleLock(block), pixels.data(), pixels.size());
    HandleUnlock(block);
    return h;
}

}  // namespace exhibit
