// GDI's objects and device contexts, shared by the GDI files of the layer.
#pragma once

#include <array>
#include <optional>

#include "platform/win16/internal.h"

namespace win16::detail {

// A region is a set of disjoint rectangles. The operations take any such
// set (even overlapping rectangles) and give the region's one banded form:
// sorted by top then left, a band's rectangles sharing top and bottom, bands
// that touch always differing, so equal regions have equal lists.
using Rects = std::vector<RECT>;
Rects rectsAnd(const Rects& a, const Rects& b);
Rects rectsOr(const Rects& a, const Rects& b);
Rects rectsDiff(const Rects& a, const Rects& b);
Rects rectsXor(const Rects& a, const Rects& b);
Rects rectsClip(const Rects& a, const RECT& r);
Rects rectsOffset(Rects a, int dx, int dy);
bool rectsContain(const Rects& a, int x, int y);
bool rectsEqual(const Rects& a, const Rects& b);  // the same list (so, in banded form, the same region)
RECT rectsBox(const Rects& a);
inline bool rectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT rectAnd(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (rectEmpty(r)) r = RECT{};
    return r;
}
inline RECT rectOffset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

enum class ObjKind { Pen, Brush, Font, Bitmap, Palette, Region };

struct Palette {
    std::vector<PALETTEENTRY> entries;
    std::vector<uint8_t> map;  // logical index -> hardware index, after realisation
    bool realized = false;
    // The entries and the hardware palette right after the last realisation
    // in the foreground: realising again over the same state changes nothing.
    struct Realised {
        std::vector<PALETTEENTRY> entries;
        std::array<PALETTEENTRY, 256> hw{};
        std::array<bool, 256> used{};
        int nextFree = 0;
    };
    std::optional<Realised> lastForeground;
};

struct Bitmap {
    int width = 0, height = 0;
    int bitsPixel = 8;             // 1 or 8; pixels hold 0/1 for 1-bit bitmaps
    std::vector<uint8_t> pixels;   // width * height, rows from the top
    HDC selectedInto;
};

struct Font {
    LOGFONT lf;
};

struct GdiObject {
    ObjKind kind;
    bool stock = false;
    // Pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF colour = 0;  // pen and solid brush
    // Brush
    int brushStyle = BS_SOLID;
    std::vector<uint8_t> pattern;  // 8 x 8 indices of a pattern brush (mono: 0/1)
    bool patternMono = false;
    // The rest
    Palette palette;
    Bitmap bitmap;
    Font font;
    Rects region;
};

GdiObject* gdiObject(HGDIOBJ h);
GdiObject* gdiObject(HGDIOBJ h, ObjKind kind);
HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> o);

enum class DcKind { Display, Window, Memory, Info, Dib };

struct DcState {
    HGDIOBJ pen, brush, font, palette, bitmap;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    POINT pos;
    POINT windowOrg, viewportOrg;
    std::optional<Rects> clip;  // device coordinates; none = everything
};

struct DC {
    DcKind kind = DcKind::Display;
    HWND hwnd;
    bool wholeWindow = false;  // GetWindowDC: the frame too
    bool own = false;          // a class or own DC: ReleaseDC keeps it
    bool paletteBackground = false;
    std::optional<Rects> paintClip;  // between BeginPaint and EndPaint: the update area, device coordinates
    // The "DIB" driver: an 8-bit packed DIB in the program's memory.
    uint8_t* dibBits = nullptr;
    int dibWidth = 0, dibHeight = 0, dibStride = 0;
    bool dibTopDown = false;
    DcState s;
    std::vector<DcState> saved;
};

DC* dcOf(HDC h);
HDC addDc(std::unique_ptr<DC> dc);
void freeDc(HDC h);

// Where a DC draws: the surface, the device origin on it, and the clipping
// rectangles in surface coordinates.
struct Target {
    uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    int originX = 0, originY = 0;  // device point (0,0) on the surface
    Rects clip;
    bool mono = false;
    bool screen = false;
    // stride < 0: a bottom-up DIB, whose rows run backwards in memory.
    uint8_t* rowAt(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};
bool targetOf(HDC h, Target& t);
// Logical to device coordinates.
POINT toDevice(const DC& dc, int x, int y);

// The hardware palette and the colours of a DC.
std::array<PALETTEENTRY, 256>& systemPalette();
void pushSystemPalette();  // copies the hardware palette to the screen
uint8_t colourIndex(const DC& dc, COLORREF c);
uint8_t nearestSystemIndex(BYTE r, BYTE g, BYTE b, bool staticOnly);
// The palette's mapping of logical indices (built on first use).
const std::vector<uint8_t>& paletteMap(GdiObject& pal);
HPALETTE defaultPalette();

// The window manager's side of a window DC (window.cpp).
bool windowDcGeometry(HWND hwnd, bool wholeWindow, int& originX, int& originY, Rects& visible);
void screenChanged(const RECT& screenRect);
// Whether a window's palette realises in the foreground (its top-level
// window is the active one), and the broadcast of a changed hardware palette.
bool paletteForeground(HWND hwnd);
void notifyPaletteChanged(HWND changer);

// Fills with a brush in a raster operation of two operands (ROP2 or PATCOPY).
void fillRects(Target& t, const Rects& rects, HBRUSH brush, const DC& dc, int rop2);
// One pattern row of a brush for a surface row: 8 indices.
bool brushRow(const DC& dc, HBRUSH brush, int y, uint8_t row[8]);

// Text of the layer's own drawing (captions, menus, buttons, boxes).
HFONT systemFont();
int textWidth(HDC dc, const std::string& s);

void resetPalettes();
void resetFonts();

}  // namespace win16::detail
