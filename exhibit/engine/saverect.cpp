/*
 * Keeps a small stack of rectangles with optional pixel copies, draws the opening of a box, reads
 * files and builds bitmaps from sprite frames. SaveRect and LoadRect work last in, first out, so
 * boxes must close in the reverse order of opening. ZoomOpen pushes an entry of its own, which a
 * later LoadRect has to pop. FramesPicture composes frames into a new bitmap, and FrameCursor uses
 * it to turn one frame into the cursor.
 */
#include "exhibit/engine/saverect.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"

namespace exhibit {

namespace {
struct Saved {
    ScreenRect rect;
    // 0 when no pixels were kept; LoadRect then pops the entry and draws nothing.
    Handle pixels = 0;
};
std::array<Saved, kMaxSavedRects> g_saved;
int g_count = 0;
}  // namespace

void SaveRect(Handle bitmap, const ScreenRect& rect, bool keepPixels) {
    if (g_count >= kMaxSavedRects) FatalError("*** Too many SaveRect ***\n");
    Saved s{rect, 0};
    if (keepPixels && !EmptyRect(rect)) {
        s.pixels = CreateBitmap(ScreenRect{0, 0, static_cast<int16_t>(rect.right - rect.left),
                                           static_cast<int16_t>(rect.bottom - rect.top)});
        Blit(s.pixels, bitmap, ScreenRect{0, 0, 0, 0}, rect, 0, kBlitCopy);
    }
    g_saved[g_count++] = s;
}

void LoadRect(Handle bitmap) {
    if (g_count == 0) FatalError("*** LoadRect without SaveRect ***\n");
    Saved s = g_saved[--g_count];
    if (s.pixels) {
        Bitmap* b = BitmapRecord(s.pixels);
        Blit(bitmap, s.pixels, s.rect, b->bounds, 0, 0x1100);
        FreeBitmap(s.pixels);
    }
}

void LoadRectOnDestination() { LoadRect(Destination()); }
int SavedRectCount() { return g_count; }

// The pixel copies go with the memory arena they live in.
void DiscardSavedRects() {
    g_saved.fill(Saved{});
    g_count = 0;
}

void ZoomOpen(const ScreenRect& rect, bool keepPixels) {
    Handle page = Destination();
    SaveRect(page, rect, keepPixels);
    int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // The half sizes stop two pixels short of the edge, which leaves a margin for the last blit
    // with the full rectangle.
    int hw = (rect.right - rect.left) / 2 - 2, hh = (rect.bottom - rect.top) / 2 - 2;
    Handle previous = NewRegion(), now = NewRegion(), ring = NewRegion();
    auto blitRing = [&](uint16_t flags) {
        // The ring is what the new box adds to the one before, so pixels already treated are not
        // blitted again while the page is copied onto itself.
        CombineRgn(ring, now, previous, kRgnDiff);
        ScreenRect bounds = BitmapRecord(page)->bounds;
        Blit(page, page, bounds, bounds, ring, flags);
        // Copy takes the first source alone; the second `now` just fills the parameter.
        CombineRgn(previous, now, now, kRgnCopy);
    };
    for (int i = 1; i <= 10; ++i) {
        ScreenRect box;
        // For a rectangle 100 wide, hw is 48 and the half width goes 4, 9, 14 and so on up to 48.
        SetRect(box, cx - hw * i / 10, cy - hh * i / 10, cx + hw * i / 10, cy + hh * i / 10);
        SetRectRegion(now, box);
        blitRing(static_cast<uint16_t>(0x0800 + 75 - 5 * i));
    }
    SetRectRegion(now, rect);
    blitRing(0x0864);
    MarkDirty(rect);
    HandleFree(previous);
    HandleFree(now);
    HandleFree(ring);
}

uint32_t ReadLarge(uint8_t* destination, uint32_t length, ByteFile& file) {
    uint32_t done = 0;
    while (done < length) {
        uint32_t piece = std::min<uint32_t>(length - done, 32768);
        size_t n = file.read(destination + done, piece);
        done += static_cast<uint32_t>(n);
        // A short piece ends the loop, so the count returned may be below `length`. A request for
        // 70000 bytes is split into 32768, 32768 and 4464.
        if (n < piece) break;
    }
    return done;
}

std::unique_ptr<ByteFile> OpenOrFail(const std::string& name) {
    auto f = OpenDataFile(name);
    if (!f) FileNotFound(name);
    return f;
}

std::unique_ptr<ByteFile> OpenWithExtension(const std::string& name, const std::string& extension) {
    return OpenOrFail(ReplaceExtension(name, extension));
}

Handle FramesPicture(Handle set, int sequence, const std::vector<FramePlace>& frames, int width, int height) {
    Handle bitmap = CreateBitmap(ScreenRect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    SpriteSet* s = LockSpriteSet(set);
    const auto& seq = s->sequences[static_cast<size_t>(sequence)];
    const Frame* first = frames.empty() ? nullptr : &seq[static_cast<size_t>(frames.front().frame)];
    // With no frames, or a first frame without cels, the fill colour is 0.
    uint8_t transparent = !first || first->placements.empty() ? 0 : s->headers[first->placements[0].cel].transparent;
    Bitmap* b = LockBitmap(bitmap);
    b->transparent = transparent;
    for (int y = 0; y < b->height(); ++y)
        std::memset(b->pixels + static_cast<size_t>(y) * b->stride, transparent, static_cast<size_t>(b->width()));
    UnlockBitmap(bitmap);
    for (const FramePlace& place : frames)
        for (const Placement& p : seq[static_cast<size_t>(place.frame)].placements) {
            Bitmap* cel = BitmapRecord(s->cels[p.cel]);
            ScreenRect dst{static_cast<int16_t>(place.x + p.dx), static_cast<int16_t>(place.y + p.dy), 0, 0};
            // The two flag bits of the place and of the cel are exclusive-ored, so a bit set in
            // both cancels out.
            Blit(bitmap, s->cels[p.cel], dst, cel->bounds, 0, static_cast<uint16_t>((place.flags ^ p.flags) & 0xC000));
        }
    UnlockSpriteSet(set);
    return bitmap;
}

Handle FrameCursor(Handle set, int sequence, int frame, int hotX, int hotY, uint16_t flags) {
    ScreenRect bounds;
    if (FrameBounds(set, sequence, frame, 0, 0, bounds) == 0 || EmptyRect(bounds)) {
        DefineCursor(0, 0, 0, true);
        return 0;
    }
    int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // The frame's point is placed so that its bounds start at 0, 0: bounds from -8 to 8 give a
    // width of 16 and put the point at 8, and a positive hotX then becomes -8.
    Handle bitmap = FramesPicture(set, sequence, {FramePlace{frame, -bounds.left, -bounds.top, flags}}, w, h);
    int hx = hotX > 0 ? -(w / 2) : hotX, hy = hotY > 0 ? -(h / 2) : hotY;
    DefineCursor(bitmap, hx, hy, false);
    return bitmap;
}

}  // namespace exhibit
