/*
 * Brings the picture prepared on page kMEM onto the shown page through numbered effects, and holds
 * the fill, outline and palette routines they use. Transition paces itself on the frame countdown
 * and picks the effect. The wipes build one region per step and hand it to drawPiece, which fills
 * it with colour 1 or copies it from kMEM; dissolve copies pixels, while fade and pan move the
 * display to another page. PalettePending ties the effects together: two-stage effects cover the
 * screen with colour 1, load the new palette, then uncover the picture. A region built for a step
 * is freed by the loop that draws it.
 */
#include "exhibit/engine/transition.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/video.h"

namespace exhibit {

// The low byte of `pair` goes to pixels where x + y is even and the high byte where it is odd, so
// the pattern is tied to the bitmap and adjoining rectangles join without a seam. 0x0101 gives
// solid colour 1. The rectangle is clipped to the bitmap first.
void FillRect(Handle bitmap, const ScreenRect& rect, uint16_t pair) {
    Bitmap* b = LockBitmap(bitmap);
    ScreenRect r;
    IntersectRect(rect, b->bounds, r);
    if (!EmptyRect(r)) {
        // The cursor is hidden only when the target is the page on display.
        bool hide = bitmap == DisplayPage();
        if (hide) HideCursor(&r);
        // Row y is the checkerboard from its parity on: one row of it, one
        // pixel longer, serves every row.
        uint8_t lo = static_cast<uint8_t>(pair), hi = static_cast<uint8_t>(pair >> 8);
        std::vector<uint8_t> pattern(static_cast<size_t>(r.right - r.left) + 1);
        // Entry i holds the colour of an even row at column left + i. An odd row starts reading
        // one entry later, which swaps the two colours and is why the extra entry is needed.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = ((r.left + static_cast<int>(i)) & 1) ? hi : lo;
        for (int y = r.top; y < r.bottom; ++y)
            WriteRect(*b, ScreenRect{r.left, static_cast<int16_t>(y), r.right, static_cast<int16_t>(y + 1)},
                      &pattern[static_cast<size_t>(y & 1)], 0, -1);
        if (hide) ShowCursor(false);
    }
    UnlockBitmap(bitmap);
}

void FillRegion(Handle bitmap, Handle region, uint16_t pair) {
    for (const ScreenRect& r : RegionRects(region)) FillRect(bitmap, r, pair);
}

namespace {

// Saturates, because a plain cast would wrap a coordinate widened past the 16-bit range round to
// the other side.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Rows [a, b) of `merged` (sorted, disjoint) that are not in the band rows `own`.
void subtractRows(const std::vector<std::pair<int, int>>& merged, const std::vector<int>* own,
                  std::vector<std::pair<int, int>>& out) {
    // With `merged` holding [0,20) and `own` holding 5,10, the loop emits [0,5), moves `cur` to 10
    // and finally emits [10,20). A null `own` passes the rows through whole.
    out.clear();
    for (auto [a, b] : merged) {
        int cur = a;
        if (own) {
            for (size_t k = 0; k + 1 < own->size() && cur < b; k += 2) {
                int c = (*own)[k], d = (*own)[k + 1];
                // Skips own rows that end before the part still open, and empty pairs.
                if (d <= cur || c >= d) continue;
                // The own rows are in ascending order, so later pairs cannot touch [a, b) either.
                if (c >= b) break;
                if (c > cur) out.emplace_back(cur, c);
                cur = std::max(cur, d);
            }
        }
        if (cur < b) out.emplace_back(cur, b);
    }
}

}  // namespace

// The border is every pixel outside the region within `t` columns and `t`
// rows of one inside it. It is drawn band by band: between the columns where
// a band comes within reach or the column's own band changes, the border's
// rows stay the same, so each such run of columns is a few rectangles. A
// border drawn around each rectangle of the region instead would paint over
// the region wherever two bands meet.
void OutlineRegion(Handle bitmap, Handle region, int t, uint16_t pair) {
    if (t <= 0) return;
    std::vector<RegionBand> bands = RegionBands(region);
    // A single band is only the closing one, so there is nothing to outline; an empty list must
    // also stop here, before size() - 1 is taken.
    if (bands.size() < 2) return;
    std::vector<int> cuts;
    // Band i covers the columns from its x up to the next band's x. It comes within reach at x -
    // t, and the one before it drops out at x + t. For one rectangle over columns 10 to 20 and t =
    // 2 the cuts are 8, 10, 12, 18, 20 and 22.
    for (const RegionBand& b : bands) cuts.insert(cuts.end(), {b.x - t, b.x, b.x + t});
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    size_t last = bands.size() - 1;  // the closing band covers nothing
    std::vector<std::pair<int, int>> near, merged, rows;
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        int x = cuts[c];
        near.clear();
        const std::vector<int>* own = nullptr;
        for (size_t i = 0; i < last; ++i) {
            // Skips bands with no column within t of x. The test holds for the whole run up to the
            // next cut, so checking its first column is enough.
            if (bands[i].x > x + t || bands[i + 1].x <= x - t) continue;
            if (bands[i].x <= x && x < bands[i + 1].x) own = &bands[i].ys;
            for (size_t k = 0; k + 1 < bands[i].ys.size(); k += 2)
                if (bands[i].ys[k] < bands[i].ys[k + 1])
                    near.emplace_back(bands[i].ys[k] - t, bands[i].ys[k + 1] + t);
        }
        if (near.empty()) continue;
        // Sorting by start lets one pass join rows that overlap or touch, giving the sorted,
        // disjoint list subtractRows needs.
        std::sort(near.begin(), near.end());
        merged.clear();
        for (auto [a, b] : near) {
            if (!merged.empty() && a <= merged.back().second)
                merged.back().second = std::max(merged.back().second, b);
            else
                merged.emplace_back(a, b);
        }
        // For a rectangle with rows 10 to 20 and t = 2, column 10 keeps [8,10) and [20,22), while
        // column 8, outside the region, keeps all of [8,22).
        subtractRows(merged, own, rows);
        for (auto [a, b] : rows)
            FillRect(bitmap, ScreenRect{clamp16(x), clamp16(a), clamp16(cuts[c + 1]), clamp16(b)}, pair);
    }
}

// Passing another palette overwrites the contents of the current one, up to the shorter of the two
// sizes, before it is loaded at `level`. Passing the current handle skips the copy and only
// changes the level.
void SetPaletteLevel(Handle palette, int level) {
    Handle current = CurrentPalette();
    if (palette != current) {
        uint32_t n = std::min(HandleSize(palette), HandleSize(current));
        std::memcpy(HandleLock(current), HandleLock(palette), n);
        HandleUnlock(palette);
        HandleUnlock(current);
    }
    LoadDac(current, level);
}

// Clearing the flag makes a second call do nothing until another palette is marked pending.
void ApplyPendingPalette() {
    if (!PalettePending) return;
    SetPaletteLevel(PendingPalette(), 64);
    PalettePending = false;
}

// Shows kMEM by scrolling to it instead of copying. When neither page has a dirty area it returns
// without swapping.
void Flip() {
    if (EmptyRect(PageDirty(kSCR)) && EmptyRect(PageDirty(kMEM))) return;
    // Pages lie side by side, 80 offset units or 320 pixels apart: offset 80 is page 1, at scroll
    // 320. The value is read before SwapShownPages changes the page roles.
    int memPage = static_cast<int>(BitmapRecord(PageHandle(kMEM))->vgaOffset / 80);
    HideCursor(nullptr);
    SetScroll(memPage * 320);
    SwapShownPages();
    ShowCursor(true);
}

namespace {

// Sizes in percent of the half screen for the opening box and cross: 0 is an empty shape and 100
// covers all 320 x 200 pixels.
constexpr int kSizes[15] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100};
// Indexed by the register width in bits. DissolveOrder returns early for 0 or 1 cells, so entries
// 0 and 1 are not used.
constexpr uint32_t kMasks[23] = {0,       0,       0x3,     0x6,     0xC,      0x14,     0x30,    0x60,
                                 0xB8,    0x110,   0x240,   0x500,   0xCA0,    0x1B00,   0x3500,  0x6000,
                                 0xB400,  0x12000, 0x20400, 0x72000, 0x90000,  0x140000, 0x300000};

using Shape = std::function<Handle(int step)>;

Handle rectRgn(int l, int t, int r, int b) { return RectRegion(l, t, r, b); }

// The half width is scaled by 160/100 to keep the screen's proportions: g = 5 gives h = 8, a box
// from 152,95 to 168,105.
Handle boxShape(int g) {
    int h = g * 160 / 100;
    return rectRgn(160 - h, 100 - g, 160 + h, 100 + g);
}

Handle crossShape(int g) {
    int h = g * 160 / 100;
    Handle a = rectRgn(160 - h, 0, 160 + h, 200), b = rectRgn(0, 100 - g, 320, 100 + g);
    // `a` is both operand and result, so only `b` is freed here and the caller owns `a`.
    CombineRgn(a, a, b, kRgnOr);
    HandleFree(b);
    return a;
}

// Draws one step but does not free `piece`; the calling loop does.
void drawPiece(Handle piece, bool colour1) {
    // One retrace per step sets the speed of the wipes, and an empty piece still takes its turn.
    WaitRetrace();
    Handle scr = DisplayPage();
    if (colour1) {
        FillRegion(scr, piece, 0x0101);
    } else {
        ScreenRect s = ScreenRectangle();
        Blit(scr, PageHandle(kMEM), s, s, piece, 0x1100);
    }
}

// Opening: each step shows the new shape minus the previous one.
void growing(const std::function<Handle(int)>& shape, int steps, bool colour1) {
    Handle prev = NewRegion();
    for (int i = 0; i < steps; ++i) {
        Handle now = shape(i);
        Handle piece = NewRegion();
        // Drawing only the difference touches each pixel once over the whole effect.
        CombineRgn(piece, now, prev, kRgnDiff);
        drawPiece(piece, colour1);
        HandleFree(piece);
        HandleFree(prev);
        // The new shape becomes the previous one, so its handle is freed in the next round or
        // after the loop.
        prev = now;
    }
    HandleFree(prev);
}

// Closing of box and cross: from the whole screen the shape shrinks; each
// step shows the previous area minus the new shape.
void shrinking(Handle (*shape)(int), bool colour1) {
    // Starts at 90 because `prev` is already the full screen. The second 0 adds a step with an
    // empty piece, making 15 steps as in the opening.
    static const int sizes[15] = {90, 80, 70, 60, 50, 40, 35, 30, 25, 20, 15, 10, 5, 0, 0};
    Handle prev = rectRgn(0, 0, 320, 200);
    for (int g : sizes) {
        Handle now = shape(g);
        Handle piece = NewRegion();
        CombineRgn(piece, prev, now, kRgnDiff);
        drawPiece(piece, colour1);
        HandleFree(piece);
        HandleFree(prev);
        prev = now;
    }
    HandleFree(prev);
}

// Pieces given directly, one region per step.
void pieces(const std::function<Handle(int)>& piece, int steps, bool colour1) {
    for (int i = 0; i < steps; ++i) {
        Handle p = piece(i);
        drawPiece(p, colour1);
        HandleFree(p);
    }
}

// Adds both rectangles to `into`, which stays the caller's region, so the blinds and rows can
// gather many strips in one step.
Handle two(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2, Handle into) {
    Handle a = rectRgn(l1, t1, r1, b1), b = rectRgn(l2, t2, r2, b2);
    CombineRgn(into, into, a, kRgnOr);
    CombineRgn(into, into, b, kRgnOr);
    HandleFree(a);
    HandleFree(b);
    return into;
}

void box(bool open, bool colour1) {
    if (open) growing([](int i) { return boxShape(kSizes[i]); }, 15, colour1);
    else shrinking(boxShape, colour1);
}
void cross(bool open, bool colour1) {
    if (open) growing([](int i) { return crossShape(kSizes[i]); }, 15, colour1);
    else shrinking(crossShape, colour1);
}
// Opening uncovers 10-pixel columns from the right edge leftwards, 32 of them for 320 pixels.
// Closing runs from left to right, and its 33rd step lies past column 320.
void barRight(bool open, bool colour1) {
    if (open) pieces([](int k) { int i = k * 10; return rectRgn(310 - i, 0, 320 - i, 200); }, 32, colour1);
    else pieces([](int k) { int i = k * 10; return rectRgn(i, 0, i + 10, 200); }, 33, colour1);
}
void barLeft(bool open, bool colour1) {
    if (open) pieces([](int k) { int i = k * 10; return rectRgn(i, 0, i + 10, 200); }, 32, colour1);
    else pieces([](int k) { int i = k * 10; return rectRgn(310 - i, 0, 320 - i, 200); }, 33, colour1);
}
void hBlinds(bool open, bool colour1) {
    pieces(
        [open](int k) {
            // Each blind spans 20 rows either side of its centre y0, done in five steps of 4.
            // Opening runs outwards from the centre; closing starts at y0 + 16 and y0 - 20 and
            // runs inwards.
            int i = k * 4;
            Handle r = NewRegion();
            for (int y0 = 20; y0 <= 180; y0 += 40) {
                if (open) two(0, y0 + i, 320, y0 + i + 4, 0, y0 - i - 4, 320, y0 - i, r);
                else two(0, y0 - i + 16, 320, y0 - i + 20, 0, y0 + i - 20, 320, y0 + i - 16, r);
            }
            return r;
        },
        5, colour1);
}
void vBlinds(bool open, bool colour1) {
    pieces(
        [open](int k) {
            // The same scheme in columns: centres 64 apart, with eight steps of 4 covering 32
            // columns on each side.
            int i = k * 4;
            Handle r = NewRegion();
            for (int x0 = 32; x0 <= 288; x0 += 64) {
                if (open) two(x0 + i, 0, x0 + i + 4, 200, x0 - i - 4, 0, x0 - i, 200, r);
                else two(x0 - i + 28, 0, x0 - i + 32, 200, x0 + i - 32, 0, x0 + i - 28, 200, r);
            }
            return r;
        },
        8, colour1);
}
void rows(bool open, bool colour1) {
    pieces(
        [open](int k) {
            // Twenty steps of 16 cross the 320 columns. In each 20-row strip the upper and lower
            // ten rows run in opposite directions, and closing swaps the two.
            int i = k * 16;
            Handle r = NewRegion();
            for (int y0 = 0; y0 <= 180; y0 += 20) {
                if (open) two(i, y0, i + 16, y0 + 10, 304 - i, y0 + 10, 320 - i, y0 + 20, r);
                else two(304 - i, y0, 320 - i, y0 + 10, i, y0 + 10, i + 16, y0 + 20, r);
            }
            return r;
        },
        20, colour1);
}

// Works only on the joint dirty area of both pages and returns without drawing if that is empty.
// Unlike the wipes it does not wait for the retrace.
void dissolve(int cell, bool colour1) {
    ScreenRect area;
    UnionRect(PageDirty(kSCR), PageDirty(kMEM), area);
    ScreenRect s = ScreenRectangle();
    IntersectRect(area, s, area);
    if (EmptyRect(area)) return;
    int width = area.right - area.left, height = area.bottom - area.top;
    // Rounds up so that a partial cell at the right or bottom edge counts; the pixel loops cut it
    // off at the area's edge.
    uint32_t cols = static_cast<uint32_t>((width + cell - 1) / cell);
    uint32_t rowsN = static_cast<uint32_t>((height + cell - 1) / cell);
    Bitmap* scr = LockBitmap(DisplayPage());
    Bitmap* mem = LockBitmap(PageHandle(kMEM));
    HideCursor(nullptr);
    for (uint32_t c : DissolveOrder(cols * rowsN)) {
        // With 40 columns of 8-pixel cells, c = 41 is column 1, row 1, so its corner is 8 pixels
        // right of and below the area's corner.
        uint32_t cx = c % cols, cy = c / cols;
        if (cy >= rowsN) continue;
        int x0 = area.left + static_cast<int>(cx) * cell, y0 = area.top + static_cast<int>(cy) * cell;
        for (int y = y0; y < std::min<int>(y0 + cell, area.bottom); ++y)
            for (int x = x0; x < std::min<int>(x0 + cell, area.right); ++x) {
                uint8_t v = 1;
                if (!colour1) GetPixel(*mem, x, y, v);
                PutPixel(*scr, x, y, v);
            }
    }
    ShowCursor(true);
    UnlockBitmap(PageHandle(kMEM));
    UnlockBitmap(DisplayPage());
}

void fade() {
    for (int level = 64; level >= 0; --level) SetPaletteLevel(CurrentPalette(), level);
    // The new palette is copied by hand while the level is 0. ApplyPendingPalette would load it at
    // level 64 at once and light up the old picture before Flip.
    if (PalettePending) {
        std::memcpy(HandleLock(CurrentPalette()), HandleLock(PendingPalette()), HandleSize(CurrentPalette()));
        HandleUnlock(PendingPalette());
        HandleUnlock(CurrentPalette());
        PalettePending = false;
    }
    Flip();
    for (int level = 0; level <= 64; ++level) SetPaletteLevel(CurrentPalette(), level);
}

bool palettesEqual() {
    uint32_t n = HandleSize(CurrentPalette());
    bool eq = std::memcmp(HandleLock(CurrentPalette()), HandleLock(PendingPalette()), n) == 0;
    HandleUnlock(PendingPalette());
    HandleUnlock(CurrentPalette());
    return eq;
}

// Scrolls from the middle page to page 0 or page 2. The old picture must be on the middle page and
// the new one on the target before the movement starts.
void pan(bool fromLeft) {
    ScreenRect s = ScreenRectangle();
    Handle shown = DisplayPage();
    Handle page1 = 0;
    for (int p = 0; p < 4; ++p)
        if (BitmapRecord(PageHandle(p))->vgaOffset == 80) page1 = PageHandle(p);
    // Copies the shown picture to the middle page, so the jump to scroll 320 keeps it in view and
    // frees the old page for reuse.
    Blit(page1, shown, s, s, 0, palettesEqual() ? 0x100 : 0x464);
    SetScroll(320);
    int target = fromLeft ? 0 : 2;
    // If the target was the shown page, its picture now exists in the middle and it can take the
    // new one. If kMEM already lies there, swapping the roles saves the copy.
    if (ShownPage() == target) {
        Blit(DisplayPage(), PageHandle(kMEM), s, s, 0, 0x100);
    } else if (static_cast<int>(BitmapRecord(PageHandle(kMEM))->vgaOffset / 80) == target) {
        SwapShownPages();
    } else {
        // The new picture is on neither page: copy it onto the target page.
        for (int p = 0; p < 4; ++p)
            if (static_cast<int>(BitmapRecord(PageHandle(p))->vgaOffset / 80) == target)
                Blit(PageHandle(p), PageHandle(kMEM), s, s, 0, 0x100);
    }
    ApplyPendingPalette();
    HideCursor(nullptr);
    // Both directions take 40 steps of 8 pixels and end exactly on the target page, at scroll 0 or
    // 640.
    if (fromLeft)
        for (int x = 312; x >= 0; x -= 8) SetScroll(x);
    else
        for (int x = 328; x <= 640; x += 8) SetScroll(x);
    // Whichever handle holds the shown page becomes SCR.
    for (int p = 0; p < 4; ++p)
        if (static_cast<int>(BitmapRecord(PageHandle(p))->vgaOffset / 80) == target && p != kSCR) {
            if (p == kMEM) SwapShownPages();
        }
    ShowCursor(true);
}

}  // namespace

// Returns cell numbers in scattered order by running a shift register from 1 until it returns to
// 1. Reaching every cell relies on the mask giving the full cycle of 1 to 2^bits - 1. For 3 cells
// the states 1, 3, 2 give the order 0, 2, 1.
std::vector<uint32_t> DissolveOrder(uint32_t cells) {
    std::vector<uint32_t> order;
    // Over one cell or none the shift register has no cycle: draw directly.
    if (cells <= 1) {
        if (cells == 1) order.push_back(0);
        return order;
    }
    // Finds the smallest width whose states can number all cells: 1000 cells need 10 bits, 64000
    // need 16. The cap is the last entry of kMasks.
    int bits = 0;
    while ((cells >> bits) != 0) ++bits;
    if (bits > 22) bits = 22;
    uint32_t mask = kMasks[bits];
    uint32_t s = 1;
    do {
        // The register never holds 0, hence the shift by one. States beyond the cell count are
        // skipped, so with 2 cells state 3 is dropped and the order is 0, 1.
        if (s - 1 < cells) order.push_back(s - 1);
        s = (s & 1) ? (s >> 1) ^ mask : s >> 1;
    } while (s != 1);
    return order;
}

// Waits out the countdown left from the previous call, then restarts it before drawing, so the
// effect's own running time counts towards the next wait.
void Transition(int n) {
    while (FrameCountdown() > 0) WaitForTick();
    RestartFrameCountdown();
    // A first call with `false, true` covers the screen with colour 1, and the palette changes
    // before the second call draws the picture. Cases 12, 13, 17 and 19 leave a pending palette
    // pending, while fade and pan handle it themselves.
    switch (n) {
    case 1: ApplyPendingPalette(); box(false, false); break;
    case 2:
    case 4: box(false, true); ApplyPendingPalette(); box(true, false); break;
    case 3: ApplyPendingPalette(); box(true, false); break;
    case 5: ApplyPendingPalette(); cross(false, false); break;
    case 6:
    case 8: cross(false, true); ApplyPendingPalette(); cross(true, false); break;
    case 7: cross(true, false); ApplyPendingPalette(); break;
    case 9: rows(false, true); ApplyPendingPalette(); rows(true, false); break;
    case 10: hBlinds(false, true); ApplyPendingPalette(); hBlinds(true, false); break;
    case 11: vBlinds(false, true); ApplyPendingPalette(); vBlinds(true, false); break;
    case 12: barRight(true, false); break;
    case 13: barLeft(true, false); break;
    case 14: barRight(false, true); ApplyPendingPalette(); barRight(true, false); break;
    case 15: barLeft(false, true); ApplyPendingPalette(); barLeft(true, false); break;
    case 16: fade(); break;
    case 17: dissolve(8, false); break;
    case 18: dissolve(8, true); ApplyPendingPalette(); dissolve(8, false); break;
    case 19: dissolve(1, false); break;
    case 20: dissolve(1, true); ApplyPendingPalette(); dissolve(1, false); break;
    case 21: pan(true); break;
    case 22: pan(false); break;
    // Any other number, 0 included, shows the new page at once with no effect.
    default: ApplyPendingPalette(); Flip(); break;
    }
}

}  // namespace exhibit
