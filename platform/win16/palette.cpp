// The hardware palette and logical palettes realised into it. Twenty static
// colours sit at 0-9 and 246-255; the foreground palette takes the 236 slots
// between, in order, so an identity palette (statics at their places, the
// rest PC_NOCOLLAPSE) shows index i as entry i.
#include <cstring>

#include "platform/win16/backend.h"
#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {
namespace {

// Order matters: ps() copies the first ten to slots 0-9 and the last ten to slots 246-255, so
// kStatic[10] lands at 246 and white, kStatic[19], at 255.
constexpr PALETTEENTRY kStatic[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

struct PalState {
    std::array<PALETTEENTRY, 256> hw{};
    // The twenty static slots are marked true as well, so the exact-match search in RealizePalette
    // finds them like any taken slot.
    std::array<bool, 256> used{};  // slots 10-245 taken by realised palettes
    bool init = false;
    // Where the search for a free slot resumes. It only moves up until a foreground realisation
    // puts it back to 10; at 246 no slot is left.
    int nextFree = 10;
};
// The single shared state, filled on first use. The init flag, not the construction of the static
// object, decides the filling, which lets resetPalettes start over by assigning a fresh PalState.
PalState& ps() {
    static PalState s;
    if (!s.init) {
        s.init = true;
        for (int i = 0; i < 10; ++i) s.hw[static_cast<size_t>(i)] = kStatic[i];
        for (int i = 0; i < 10; ++i) s.hw[static_cast<size_t>(246 + i)] = kStatic[10 + i];
        for (int i = 0; i < 10; ++i) s.used[static_cast<size_t>(i)] = s.used[static_cast<size_t>(246 + i)] = true;
    }
    return s;
}

bool isStatic(int i) {
    return i < 10 || i >= 246;
}

// Squared RGB distance; flags are ignored, so 0 means the same colour. The largest result is 3 *
// 255 * 255 = 195075, so the 1 << 30 that searches start from loses to any real entry.
int distance(const PALETTEENTRY& a, BYTE r, BYTE g, BYTE b) {
    int dr = a.peRed - r, dg = a.peGreen - g, db = a.peBlue - b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::array<PALETTEENTRY, 256>& systemPalette() {
    return ps().hw;
}

// Sends all 256 colours to the screen. Code that changes hw must call this afterwards, or the
// screen keeps showing the old colours.
void pushSystemPalette() {
    host::Screen& s = screenPixels();
    for (size_t i = 0; i < 256; ++i) s.palette[i] = host::Rgb{ps().hw[i].peRed, ps().hw[i].peGreen, ps().hw[i].peBlue};
}

// Returns the closest slot, the lowest one on a tie because only a strictly smaller distance
// replaces the best. With staticOnly, (130,0,0) gives slot 1, which holds (128,0,0) at distance 4.
uint8_t nearestSystemIndex(BYTE r, BYTE g, BYTE b, bool staticOnly) {
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        if (staticOnly && !isStatic(i)) continue;
        // A slot that is not taken still holds a leftover colour, and the next realisation may
        // overwrite it, so it must not be matched.
        if (!staticOnly && !isStatic(i) && !ps().used[static_cast<size_t>(i)]) continue;
        int d = distance(ps().hw[static_cast<size_t>(i)], r, g, b);
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

// Gives the slot of each logical entry. The map counts as current while it is as long as the
// entries, so code that changes entries clears it to force a rebuild. Building it here takes no
// slots and does not mark the palette realised. The reference is to the palette's own vector.
const std::vector<uint8_t>& paletteMap(GdiObject& pal) {
    Palette& p = pal.palette;
    if (p.map.size() != p.entries.size()) {
        // Not realised yet: each entry maps to the nearest colour on the screen.
        p.map.resize(p.entries.size());
        for (size_t i = 0; i < p.entries.size(); ++i) {
            const PALETTEENTRY& e = p.entries[i];
            // For an explicit entry peRed is not a colour but the slot number itself, so no search
            // is made.
            p.map[i] = (e.peFlags & PC_EXPLICIT) ? static_cast<uint8_t>(e.peRed)
                                                 : nearestSystemIndex(e.peRed, e.peGreen, e.peBlue, false);
        }
    }
    return p.map;
}

// Turns a COLORREF into the byte to store in a pixel. The top byte picks the meaning: 1 is an
// index into the logical palette, 2 asks for the closest colour in that palette, anything else is
// plain RGB. DIB contexts are handled first because their pixels hold logical indices, not
// hardware slots.
uint8_t colourIndex(const DC& dc, COLORREF c) {
    GdiObject* pal = gdiObject(dc.s.palette, ObjKind::Palette);
    BYTE kind = static_cast<BYTE>(c >> 24);
    if (dc.kind == DcKind::Dib) {
        // The DIB's colour table holds the indices of the logical palette.
        if (kind == 1) return static_cast<uint8_t>(c & 0xFF);
        if (pal && !pal->palette.entries.empty() && dc.s.palette != defaultPalette()) {
            int best = 0, bestD = 1 << 30;
            for (size_t i = 0; i < pal->palette.entries.size(); ++i) {
                int d = distance(pal->palette.entries[i], GetRValue(c), GetGValue(c), GetBValue(c));
                if (d < bestD) bestD = d, best = static_cast<int>(i);
            }
            return static_cast<uint8_t>(best);
        }
        // With no palette of its own selected, the DIB gets an index among the static colours.
        return nearestSystemIndex(GetRValue(c), GetGValue(c), GetBValue(c), true);
    }
    if (kind == 1) {
        WORD i = static_cast<WORD>(c & 0xFFFF);
        if (pal && i < pal->palette.entries.size()) return paletteMap(*pal)[i];
        // An index past the end, or no palette at all, falls back to slot 0, the static black.
        return 0;
    }
    BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // The search runs over the logical entries and only the winner goes through the map, so the
    // result is a slot this palette uses even if another palette holds a closer colour.
    if (kind == 2 && pal && !pal->palette.entries.empty()) {
        const auto& map = paletteMap(*pal);
        int best = 0, bestD = 1 << 30;
        for (size_t i = 0; i < pal->palette.entries.size(); ++i) {
            int d = distance(pal->palette.entries[i], r, g, b);
            if (d < bestD) bestD = d, best = static_cast<int>(i);
        }
        return map[static_cast<size_t>(best)];
    }
    // A plain RGB colour: the nearest static colour, or an exact match among
    // the colours the DC's palette put on the screen.
    if (pal && pal->palette.realized) {
        const auto& map = paletteMap(*pal);
        for (size_t i = 0; i < pal->palette.entries.size(); ++i) {
            const PALETTEENTRY& e = pal->palette.entries[i];
            if (e.peRed == r && e.peGreen == g && e.peBlue == b) return map[i];
        }
    }
    return nearestSystemIndex(r, g, b, true);
}

// The assignment clears init, and the second call then refills the static slots at once. The
// screen is not updated here.
void resetPalettes() {
    ps() = PalState{};
    ps();
}

}  // namespace detail

using namespace detail;

// Copies the entries, so the caller may free its LOGPALETTE. No slots are taken yet; that waits
// for RealizePalette.
HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return HPALETTE{};
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Palette;
    const PALETTEENTRY* e = lp->palPalEntry;
    o->palette.entries.assign(e, e + lp->palNumEntries);
    return addGdiObject(std::move(o));
}

// Only records the palette and whether it must act as a background one; the hardware colours
// change in RealizePalette. On a bad handle the DC keeps its palette and a null handle comes back.
HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL forceBackground) {
    DC* dc = dcOf(h);
    GdiObject* o = gdiObject(pal, ObjKind::Palette);
    if (!dc || !o) return HPALETTE{};
    HPALETTE old = dc->s.palette;
    dc->s.palette = pal;
    dc->paletteBackground = forceBackground != 0;
    return old;
}

// Gives every entry of the DC's palette a slot, by sharing an equal colour, taking a free slot, or
// settling for the nearest colour, in that order. A foreground palette first frees slots 10-245; a
// background one gets only what is left.
UINT RealizePalette(HDC h) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    GdiObject* o = gdiObject(dc->s.palette, ObjKind::Palette);
    if (!o) return 0;
    Palette& p = o->palette;
    if (o->stock) return 0;
    bool foreground = !dc->paletteBackground && dc->kind != DcKind::Memory &&
                      (dc->kind == DcKind::Display || paletteForeground(dc->hwnd));
    PalState& s = ps();
    // The game realises its palette before every copy to a window: over an
    // unchanged screen palette that is a no-op.
    auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
    };
    // All the inputs must be unchanged, hardware colours included, since another palette or
    // AnimatePalette may have altered them since.
    if (foreground && p.realized && p.map.size() == p.entries.size() && p.lastForeground &&
        p.lastForeground->nextFree == s.nextFree && same(p.lastForeground->entries, p.entries) &&
        same(p.lastForeground->hw, s.hw) && same(p.lastForeground->used, s.used))
        return 0;
    // Taken before any slot is written; both the changed count and the final screen comparison
    // need the old colours.
    auto before = s.hw;
    p.map.assign(p.entries.size(), 0);
    if (foreground) {
        // The foreground palette owns every free slot.
        for (int i = 10; i < 246; ++i) s.used[static_cast<size_t>(i)] = false;
        s.nextFree = 10;
    }
    UINT changed = 0;
    for (size_t i = 0; i < p.entries.size(); ++i) {
        const PALETTEENTRY& e = p.entries[i];
        if (e.peFlags & PC_EXPLICIT) {
            p.map[i] = static_cast<uint8_t>(e.peRed);
            continue;
        }
        int slot = -1;
        // Flagged entries skip sharing and get a slot of their own. For PC_RESERVED this matters
        // because AnimatePalette rewrites the slot, which would recolour every entry sharing it.
        if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED))) {
            // A static colour at its own place keeps it, even when an entry
            // before it has the same colour: an identity palette stays one.
            if (i < 256 && isStatic(static_cast<int>(i)) && distance(s.hw[i], e.peRed, e.peGreen, e.peBlue) == 0)
                slot = static_cast<int>(i);
            for (int j = 0; j < 256 && slot < 0; ++j)
                if (s.used[static_cast<size_t>(j)] && distance(s.hw[static_cast<size_t>(j)], e.peRed, e.peGreen, e.peBlue) == 0)
                    slot = j;
        }
        // In a foreground identity palette, entries 0-9 match the statics in place, entry 10 takes
        // slot 10, entry 245 takes slot 245, and the last ten match the statics again.
        if (slot < 0) {
            while (s.nextFree < 246 && s.used[static_cast<size_t>(s.nextFree)]) ++s.nextFree;
            if (s.nextFree < 246) {
                slot = s.nextFree++;
                s.used[static_cast<size_t>(slot)] = true;
                // Counts only slots whose colour really differs from before, so realising the same
                // colours again counts nothing.
                if (distance(before[static_cast<size_t>(slot)], e.peRed, e.peGreen, e.peBlue) != 0) ++changed;
                s.hw[static_cast<size_t>(slot)] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
            } else {
                slot = nearestSystemIndex(e.peRed, e.peGreen, e.peBlue, false);
            }
        }
        p.map[i] = static_cast<uint8_t>(slot);
    }
    p.realized = true;
    // Stored last, so the snapshot holds the slots as this call left them. A background
    // realisation drops it, which makes the next foreground one do the full work.
    if (foreground) p.lastForeground = Palette::Realised{p.entries, s.hw, s.used, s.nextFree};
    else p.lastForeground.reset();
    bool hwChanged = false;
    for (size_t i = 0; i < 256 && !hwChanged; ++i)
        hwChanged = before[i].peRed != s.hw[i].peRed || before[i].peGreen != s.hw[i].peGreen ||
                    before[i].peBlue != s.hw[i].peBlue;
    if (hwChanged) {
        pushSystemPalette();
        notifyPaletteChanged(dc->hwnd);
    }
    return foreground ? changed : static_cast<UINT>(p.entries.size());
}

// Forgets the mapping but leaves the hardware slots as they are. Clearing realized also defeats
// the shortcut in RealizePalette.
BOOL UnrealizeObject(HGDIOBJ h) {
    GdiObject* o = gdiObject(h);
    if (!o) return FALSE;
    if (o->kind == ObjKind::Palette && !o->stock) {
        o->palette.map.clear();
        o->palette.realized = false;
    }
    return TRUE;
}

// With 256 entries, start 250 and count 10 return 6. A null buffer only counts.
UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
    GdiObject* o = gdiObject(h, ObjKind::Palette);
    if (!o) return 0;
    UINT n = 0;
    for (UINT i = start; i < o->palette.entries.size() && n < count; ++i, ++n)
        if (out) out[n] = o->palette.entries[i];
    return n;
}

// Changes the logical colours alone; the screen follows at the next realisation, which the cleared
// map and flag force to run in full.
UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
    GdiObject* o = gdiObject(h, ObjKind::Palette);
    if (!o || !in || o->stock) return 0;
    UINT n = 0;
    for (UINT i = start; i < o->palette.entries.size() && n < count; ++i, ++n) o->palette.entries[i] = in[n];
    o->palette.map.clear();
    o->palette.realized = false;
    return n;
}

// Recolours slots in place: pixels keep their indices and change on screen without redrawing. Only
// PC_RESERVED entries take part, and they keep their flags.
void AnimatePalette(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
    GdiObject* o = gdiObject(h, ObjKind::Palette);
    if (!o || !in) return;
    const auto& map = paletteMap(*o);
    bool any = false;
    for (UINT n = 0; n < count && start + n < o->palette.entries.size(); ++n) {
        PALETTEENTRY& e = o->palette.entries[start + n];
        if (!(e.peFlags & PC_RESERVED)) continue;
        e = PALETTEENTRY{in[n].peRed, in[n].peGreen, in[n].peBlue, e.peFlags};
        uint8_t slot = map[start + n];
        // A reserved entry may have been mapped to a static slot when no free one was left. The
        // static colour stays; only the logical entry changes.
        if (!isStatic(slot)) {
            ps().hw[slot] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
            any = true;
        }
    }
    if (any) pushSystemPalette();
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out) {
    UINT n = 0;
    for (UINT i = start; i < 256 && n < count; ++i, ++n)
        if (out) out[n] = PALETTEENTRY{ps().hw[i].peRed, ps().hw[i].peGreen, ps().hw[i].peBlue, 0};
    return n;
}

// The result is a position in the logical palette, not a hardware slot. A bad handle or an empty
// palette gives the UINT form of -1.
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
    GdiObject* o = gdiObject(h, ObjKind::Palette);
    if (!o || o->palette.entries.empty()) return static_cast<UINT>(-1);
    UINT best = 0;
    int bestD = 1 << 30;
    for (size_t i = 0; i < o->palette.entries.size(); ++i) {
        int d = distance(o->palette.entries[i], GetRValue(c), GetGValue(c), GetBValue(c));
        if (d < bestD) bestD = d, best = static_cast<UINT>(i);
    }
    return best;
}

COLORREF GetNearestColor(HDC h, COLORREF c) {
    DC* dc = dcOf(h);
    if (!dc) return c;
    const PALETTEENTRY& e = ps().hw[colourIndex(*dc, c)];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

UINT SetSystemPaletteUse(HDC, UINT) {
    return SYSPAL_STATIC;  // the statics always stay
}
UINT GetSystemPaletteUse(HDC) {
    return SYSPAL_STATIC;
}

}  // namespace win16
