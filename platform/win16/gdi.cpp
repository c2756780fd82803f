// GDI objects, stock objects and device contexts.
#include "platform/win16/gdi.h"

#include "platform/win16/backend.h"

namespace win16 {
namespace {
// Keeps the pens, brushes, fonts, bitmaps, palettes and regions in one handle table and the device
// contexts in another, and lets callers create, select, query and free them by handle. A DC holds
// handles to its selected objects, not the objects, so they are looked up again at each use. Stock
// objects are built on demand by makeStock, which the code that needs them calls first. Drawing
// code passes a DC handle to targetOf, which turns it into pixels, an origin and a clip list. A
// bitmap's selectedInto mark must stay in step with the DC holding it, so selecting, restoring,
// freeing and deleting all read or update it.
int gBitsPixel = 8;
}  // namespace

void setBitsPixelForTest(int bits) { gBitsPixel = bits; }

namespace detail {
namespace {

// The stock array is indexed by the stock constants. The mono bitmap sits outside it because
// GetStockObject has no index for it; programs meet it as the old bitmap from a memory DC's first
// SelectObject.
struct GdiState {
    HandleTable<GdiObject> objects{0x20};
    HandleTable<DC> dcs{0x10};
    std::array<HGDIOBJ, 17> stock{};
    HGDIOBJ monoStockBitmap;
};
// A function-local static, so the tables come into being on the first call, whichever file's code
// makes it.
GdiState& gs() {
    static GdiState s;
    return s;
}

std::unique_ptr<GdiObject> make(ObjKind k) {
    auto o = std::make_unique<GdiObject>();
    o->kind = k;
    return o;
}

void makeStock() {
    GdiState& s = gs();
    // The white brush is the first object made, so its handle tells whether the set exists.
    // resetGdi empties the array, which makes the next call build everything again.
    if (s.stock[WHITE_BRUSH]) return;
    auto brush = [&](int i, COLORREF c, int style) {
        auto o = make(ObjKind::Brush);
        o->colour = c;
        o->brushStyle = style;
        o->stock = true;
        s.stock[static_cast<size_t>(i)] = HGDIOBJ{s.objects.add(std::move(o))};
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255), BS_SOLID);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), BS_SOLID);
    brush(GRAY_BRUSH, RGB(128, 128, 128), BS_SOLID);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), BS_SOLID);
    brush(BLACK_BRUSH, RGB(0, 0, 0), BS_SOLID);
    brush(NULL_BRUSH, 0, BS_NULL);
    auto pen = [&](int i, COLORREF c, int style) {
        auto o = make(ObjKind::Pen);
        o->colour = c;
        o->penStyle = style;
        o->stock = true;
        s.stock[static_cast<size_t>(i)] = HGDIOBJ{s.objects.add(std::move(o))};
    };
    pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, RGB(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, 0, PS_NULL);
    auto font = [&](int i, const char* face, int height, int weight, BYTE pitch) {
        auto o = make(ObjKind::Font);
        o->font.lf.lfHeight = height;
        o->font.lf.lfWeight = weight;
        o->font.lf.lfPitchAndFamily = pitch;
        std::strncpy(o->font.lf.lfFaceName, face, LF_FACESIZE - 1);
        o->stock = true;
        s.stock[static_cast<size_t>(i)] = HGDIOBJ{s.objects.add(std::move(o))};
    };
    font(OEM_FIXED_FONT, "Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_FIXED_FONT, "Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_VAR_FONT, "MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    font(SYSTEM_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(SYSTEM_FIXED_FONT, "Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    {
        // The default palette: the 20 static colours.
        auto o = make(ObjKind::Palette);
        const auto& sys = systemPalette();
        // Logical entries 0-9 take hardware colours 0-9 and entries 10-19 take 246-255. The two
        // map loops below must follow the same order: logical 10 maps to 246 and logical 19 to
        // 255.
        for (int i = 0; i < 10; ++i) o->palette.entries.push_back(sys[static_cast<size_t>(i)]);
        for (int i = 246; i < 256; ++i) o->palette.entries.push_back(sys[static_cast<size_t>(i)]);
        for (int i = 0; i < 10; ++i) o->palette.map.push_back(static_cast<uint8_t>(i));
        for (int i = 246; i < 256; ++i) o->palette.map.push_back(static_cast<uint8_t>(i));
        // The map was just filled by hand, so the palette counts as realised from the start.
        o->palette.realized = true;
        o->stock = true;
        s.stock[DEFAULT_PALETTE] = HGDIOBJ{s.objects.add(std::move(o))};
    }
    {
        // The 1 x 1 one-bit bitmap every new memory DC starts with. Being stock, it can sit in
        // many DCs at once and cannot be deleted.
        auto o = make(ObjKind::Bitmap);
        o->bitmap.width = o->bitmap.height = 1;
        o->bitmap.bitsPixel = 1;
        o->bitmap.pixels.assign(1, 0);
        o->stock = true;
        s.monoStockBitmap = HGDIOBJ{s.objects.add(std::move(o))};
    }
}

DcState defaultState() {
    makeStock();
    DcState st;
    st.pen = gs().stock[BLACK_PEN];
    st.brush = gs().stock[WHITE_BRUSH];
    st.font = gs().stock[SYSTEM_FONT];
    st.palette = gs().stock[DEFAULT_PALETTE];
    return st;
}

}  // namespace

GdiObject* gdiObject(HGDIOBJ h) {
    return gs().objects.get(h.value);
}
// A live handle of another kind gives null just like a dead one, so callers need a single test
// before using the kind's own fields.
GdiObject* gdiObject(HGDIOBJ h, ObjKind kind) {
    GdiObject* o = gs().objects.get(h.value);
    return o && o->kind == kind ? o : nullptr;
}
HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> o) {
    // Puts the stock objects into the table before the first object added here.
    makeStock();
    return HGDIOBJ{gs().objects.add(std::move(o))};
}

DC* dcOf(HDC h) {
    return gs().dcs.get(h.value);
}
HDC addDc(std::unique_ptr<DC> dc) {
    // Overwrites the whole drawing state, so a caller must set its own values after this call. The
    // kind, however, has to be set before it, since it decides whether the mono bitmap is
    // selected.
    dc->s = defaultState();
    if (dc->kind == DcKind::Memory) dc->s.bitmap = gs().monoStockBitmap;
    return HDC{gs().dcs.add(std::move(dc))};
}
void freeDc(HDC h) {
    DC* dc = dcOf(h);
    if (!dc) return;
    // Drops the mark so the bitmap can be selected into another DC. The selected objects
    // themselves stay in the table; freeing a DC deletes none of them.
    if (GdiObject* b = gdiObject(dc->s.bitmap, ObjKind::Bitmap)) b->bitmap.selectedInto = HDC{};
    gs().dcs.remove(h.value);
}

HPALETTE defaultPalette() {
    makeStock();
    return gs().stock[DEFAULT_PALETTE];
}

// Shifts without scaling: with a window origin of x = 10 and a viewport origin of x = 100, logical
// x = 15 becomes 15 - 10 + 100 = 105.
POINT toDevice(const DC& dc, int x, int y) {
    return POINT{x - dc.s.windowOrg.x + dc.s.viewportOrg.x, y - dc.s.windowOrg.y + dc.s.viewportOrg.y};
}

// Resolves a DC to its surface and visible area. It fails for an unknown handle, an information
// DC, a memory DC without pixels or a window without geometry. Success does not mean something is
// visible, as the clip list may be empty. The target borrows the pixel memory, so it should be
// fetched for each drawing job and not kept.
bool targetOf(HDC h, Target& t) {
    DC* dc = dcOf(h);
    if (!dc) return false;
    t = Target{};
    Rects visible;
    if (dc->kind == DcKind::Memory) {
        GdiObject* b = gdiObject(dc->s.bitmap, ObjKind::Bitmap);
        if (!b || b->bitmap.pixels.empty()) return false;
        t.bits = b->bitmap.pixels.data();
        t.width = b->bitmap.width;
        t.height = b->bitmap.height;
        // Pixels take one byte each even in a one-bit bitmap, so the stride equals the width. The
        // padded row size GetObject reports does not apply here.
        t.stride = b->bitmap.width;
        t.mono = b->bitmap.bitsPixel == 1;
        visible.push_back(RECT{0, 0, t.width, t.height});
    } else if (dc->kind == DcKind::Info) {
        return false;
    } else if (dc->kind == DcKind::Dib) {
        t.width = dc->dibWidth;
        t.height = dc->dibHeight;
        // A bottom-up DIB stores its last row first, so row 0 is the last one in memory and the
        // stride is negative. With 3 rows of 4 bytes, bits starts at offset 8 and rowAt(2) lands
        // on offset 0.
        t.bits = dc->dibTopDown ? dc->dibBits : dc->dibBits + static_cast<ptrdiff_t>(dc->dibHeight - 1) * dc->dibStride;
        t.stride = dc->dibTopDown ? dc->dibStride : -dc->dibStride;
        visible.push_back(RECT{0, 0, t.width, t.height});
    } else {
        host::Screen& scr = screenPixels();
        t.bits = scr.pixels.data();
        t.width = scr.width;
        t.height = scr.height;
        t.stride = scr.width;
        t.screen = true;
        if (dc->kind == DcKind::Window && dc->hwnd) {
            // Sets the window's origin on the screen as well as its visible rectangles; the two
            // clips below need that origin.
            if (!windowDcGeometry(dc->hwnd, dc->wholeWindow, t.originX, t.originY, visible)) return false;
        } else {
            visible.push_back(RECT{0, 0, t.width, t.height});
        }
    }
    // Both clips are in device coordinates, so they are moved by the origin before being
    // intersected with the surface rectangles. An absent clip leaves the area alone, while a
    // present but empty one hides everything.
    if (dc->paintClip) {
        Rects c;
        for (const RECT& r : *dc->paintClip) c.push_back(rectOffset(r, t.originX, t.originY));
        visible = rectsAnd(visible, c);
    }
    if (dc->s.clip) {
        Rects c;
        for (const RECT& r : *dc->s.clip) c.push_back(rectOffset(r, t.originX, t.originY));
        visible = rectsAnd(visible, c);
    }
    t.clip = std::move(visible);
    return true;
}

void resetGdi() {
    gBitsPixel = 8;
    gs().dcs.clear();
    gs().objects.clear();
    // Must go along with the object table: a white brush handle left behind would make makeStock
    // return early with handles to objects that are gone.
    gs().stock = {};
    gs().monoStockBitmap = HGDIOBJ{};
    resetPalettes();
    resetFonts();
}

}  // namespace detail

using namespace detail;

HGDIOBJ GetStockObject(int index) {
    makeStock();
    // A slot that makeStock does not fill yields an empty handle, the same as an index out of
    // range.
    if (index < 0 || index >= static_cast<int>(gs().stock.size())) return HGDIOBJ{};
    return gs().stock[static_cast<size_t>(index)];
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    DC* dc = dcOf(h);
    GdiObject* o = gdiObject(obj);
    if (!dc || !o) return HGDIOBJ{};
    HGDIOBJ old;
    switch (o->kind) {
        case ObjKind::Pen: old = dc->s.pen, dc->s.pen = obj; break;
        case ObjKind::Brush: old = dc->s.brush, dc->s.brush = obj; break;
        case ObjKind::Font: old = dc->s.font, dc->s.font = obj; break;
        case ObjKind::Bitmap: {
            if (dc->kind != DcKind::Memory) return HGDIOBJ{};
            // A bitmap belongs to one memory DC at a time. Selecting it again into the DC that
            // already has it is allowed, and stock bitmaps are exempt.
            if (o->bitmap.selectedInto && o->bitmap.selectedInto != h && !o->stock) return HGDIOBJ{};
            old = dc->s.bitmap;
            // The old mark is cleared before the new one is set. When the same bitmap is selected
            // again both are one object, and the reverse order would leave it unmarked.
            if (GdiObject* ob = gdiObject(old, ObjKind::Bitmap)) ob->bitmap.selectedInto = HDC{};
            dc->s.bitmap = obj;
            if (!o->stock) o->bitmap.selectedInto = h;
            break;
        }
        case ObjKind::Region:
            // Regions have no slot in the DC state: the result is SelectClipRgn's return code put
            // into a handle, not a previous object.
            return HGDIOBJ{static_cast<WORD>(SelectClipRgn(h, obj))};
        case ObjKind::Palette: return SelectPalette(h, obj, FALSE);
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ h) {
    GdiObject* o = gdiObject(h);
    if (!o || o->stock) return FALSE;
    // Refuses while the DC that holds the bitmap is alive. A mark naming a DC that no longer
    // exists does not block deletion.
    if (o->kind == ObjKind::Bitmap && o->bitmap.selectedInto && dcOf(o->bitmap.selectedInto)) return FALSE;
    gs().objects.remove(h.value);
    return TRUE;
}

int GetObject(HGDIOBJ h, int size, void* out) {
    GdiObject* o = gdiObject(h);
    if (!o) return 0;
    // Without a buffer the result is the full size needed. Otherwise it copies at most size bytes
    // and returns how many, so a short buffer receives the start of the structure.
    auto give = [&](const auto& v) {
        int n = static_cast<int>(sizeof v);
        if (!out) return n;
        n = std::min(n, size);
        if (n > 0) std::memcpy(out, &v, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
        case ObjKind::Pen: {
            LOGPEN p;
            p.lopnStyle = static_cast<UINT>(o->penStyle);
            p.lopnWidth.x = o->penWidth;
            p.lopnColor = o->colour;
            return give(p);
        }
        case ObjKind::Brush: {
            LOGBRUSH b;
            b.lbStyle = static_cast<UINT>(o->brushStyle);
            b.lbColor = o->colour;
            return give(b);
        }
        case ObjKind::Font: return give(o->font.lf);
        case ObjKind::Bitmap: {
            BITMAP b;
            b.bmWidth = o->bitmap.width;
            b.bmHeight = o->bitmap.height;
            b.bmBitsPixel = static_cast<BYTE>(o->bitmap.bitsPixel);
            // Rows are reported padded to 16 bits. A width of 17 gives ((17 + 15) / 16) * 2 = 4
            // bytes at one bit per pixel and 18 bytes at eight.
            b.bmWidthBytes = o->bitmap.bitsPixel == 1 ? ((o->bitmap.width + 15) / 16) * 2 : (o->bitmap.width + 1) & ~1;
            return give(b);
        }
        case ObjKind::Palette: {
            // A palette reports its number of entries, not the entries themselves.
            WORD n = static_cast<WORD>(o->palette.entries.size());
            return give(n);
        }
        case ObjKind::Region: return 0;
    }
    return 0;
}

// The argument is ignored: each memory DC starts on the one-bit stock bitmap, so drawing of any
// size needs a bitmap selected first.
HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<DC>();
    dc->kind = DcKind::Memory;
    return addDc(std::move(dc));
}

namespace {
// The "DIB" driver's context: `init` is a packed DIB (a 40-byte header, a
// colour table of 256 four-byte entries, the rows) of 8 bits per pixel. It
// draws palette indices into the rows: PALETTEINDEX(n) is written as n.
HDC createDibDc(const void* init) {
    if (!init) return HDC{};
    auto* p = static_cast<uint8_t*>(const_cast<void*>(init));  // the driver draws into the caller's memory
    auto u32 = [&](int at) { return static_cast<uint32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | p[at + 3] << 24); };
    const int32_t width = static_cast<int32_t>(u32(4)), height = static_cast<int32_t>(u32(8));
    const int bits = p[14] | p[15] << 8;
    // Accepts uncompressed 8-bit images with sides up to 32767. A negative height is valid and
    // marks rows stored from the top.
    if (u32(0) < 40 || bits != 8 || u32(16) != 0 || width <= 0 || width > 32767 || height == 0 ||
        height < -32767 || height > 32767)
        return HDC{};
    auto dc = std::make_unique<DC>();
    dc->kind = DcKind::Dib;
    // The rows are found by skipping the header's stated size and a full table of 256 colours: a
    // 40-byte header puts them at offset 1064. The DC keeps this pointer, so the caller's block
    // must outlive it.
    dc->dibBits = p + u32(0) + 256 * 4;
    dc->dibWidth = width;
    dc->dibHeight = std::abs(height);
    // DIB rows are padded to four bytes: a width of 5 gives a stride of 8.
    dc->dibStride = (width + 3) & ~3;
    dc->dibTopDown = height < 0;
    return addDc(std::move(dc));
}
}  // namespace

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void* init) {
    if (driver && equalNoCase(driver, "DIB")) return createDibDc(init);
    auto dc = std::make_unique<DC>();
    // Any other driver name, or none, gives an information DC. It carries state like the rest, but
    // targetOf refuses it, so it has no surface to draw on.
    dc->kind = driver && equalNoCase(driver, "DISPLAY") ? DcKind::Display : DcKind::Info;
    return addDc(std::move(dc));
}

BOOL DeleteDC(HDC h) {
    if (!dcOf(h)) return FALSE;
    freeDc(h);
    return TRUE;
}

int SaveDC(HDC h) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    // Copies the drawing state only; the paint clip lies outside it and is not brought back by
    // RestoreDC. The result is the 1-based level to pass there, and 0 means failure.
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest save: with 3 saved, -1 becomes 3 + 1 - 1 = 3, the
    // latest, and -3 becomes 1.
    if (saved < 0) saved = n + 1 + saved;
    if (saved <= 0 || saved > n) return FALSE;
    HGDIOBJ bitmap = dc->s.bitmap;
    dc->s = dc->saved[static_cast<size_t>(saved - 1)];
    // Discards the restored level and all saved after it: restoring level 1 of 3 leaves none.
    dc->saved.resize(static_cast<size_t>(saved - 1));
    // The state copy changed the bitmap handle without touching the marks, so they are moved here
    // from the outgoing bitmap to the restored one. A stock bitmap stays unmarked, as in
    // SelectObject.
    if (dc->s.bitmap != bitmap) {
        if (GdiObject* b = gdiObject(bitmap, ObjKind::Bitmap)) b->bitmap.selectedInto = HDC{};
        if (GdiObject* b = gdiObject(dc->s.bitmap, ObjKind::Bitmap); b && !b->stock) b->bitmap.selectedInto = h;
    }
    return TRUE;
}

// The DC is ignored and the answers are constants, except the colour depth, which
// setBitsPixelForTest can change. An unlisted index gives 0.
int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case DRIVERVERSION: return 0x0300;
        case TECHNOLOGY: return 1;  // raster display
        case HORZSIZE: return 208;  // millimetres
        case VERTSIZE: return 156;
        case HORZRES: return 640;
        case VERTRES: return 480;
        case BITSPIXEL: return gBitsPixel;
        case PLANES: return 1;
        case NUMBRUSHES: return -1;
        case NUMPENS: return 100;
        case NUMFONTS: return 0;
        case NUMCOLORS: return 20;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_PALETTE | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE: return 256;
        case NUMRESERVED: return 20;
        case COLORRES: return 18;
        default: return 0;
    }
}

HWND WindowFromDC(HDC h) {
    DC* dc = dcOf(h);
    return dc ? dc->hwnd : HWND{};
}

// Returns the previous origin with x in the low word and y in the high word, each cut to 16 bits,
// so -1 comes back as 0xFFFF. A result of 0 can mean a bad handle or an origin of (0, 0).
DWORD SetWindowOrg(HDC h, int x, int y) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->s.windowOrg.x), static_cast<WORD>(dc->s.windowOrg.y)));
    dc->s.windowOrg = POINT{x, y};
    return old;
}
DWORD GetWindowOrg(HDC h) {
    DC* dc = dcOf(h);
    return dc ? static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->s.windowOrg.x), static_cast<WORD>(dc->s.windowOrg.y)))
              : 0;
}
DWORD SetViewportOrg(HDC h, int x, int y) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    DWORD old =
        static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->s.viewportOrg.x), static_cast<WORD>(dc->s.viewportOrg.y)));
    dc->s.viewportOrg = POINT{x, y};
    return old;
}
DWORD GetViewportOrg(HDC h) {
    DC* dc = dcOf(h);
    return dc ? static_cast<DWORD>(
                    MAKELONG(static_cast<WORD>(dc->s.viewportOrg.x), static_cast<WORD>(dc->s.viewportOrg.y)))
              : 0;
}

// --- Rectangles --------------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(RECT* d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r) {
    return !r || rectEmpty(*r);
}
// Right and bottom edges are outside: a rectangle from (0, 0) to (10, 10) contains (9, 9) but not
// (10, 10).
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    *r = rectOffset(*r, dx, dy);
    return TRUE;
}
// Each side moves, so the width changes by twice dx. Negative amounts shrink and may cross the
// edges: left 0, right 4 with dx = -3 becomes left 3, right 1, which counts as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
// Rectangles that do not overlap, or merely touch, store all zeros and return FALSE.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    *out = rectAnd(*a, *b);
    return !rectEmpty(*out);
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty rectangle adds nothing, wherever it lies: joining (0, 0, 0, 0) with (10, 10, 20,
    // 20) gives the second unchanged rather than stretching it to the corner.
    if (rectEmpty(*a)) {
        *out = *b;
    } else if (rectEmpty(*b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !rectEmpty(*out);
}
// Compares coordinates, so two empty rectangles at different places are unequal. A null pointer
// gives FALSE, even when both are null.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // namespace win16
