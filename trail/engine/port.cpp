/*
 * Draws shapes, text and 8-bit pictures through a Windows device context. Binding comes first: it
 * stores the context, realizes the palette, makes the pen and brush and prepares the header that
 * picture transfers use. Colour setters then replace the selected pen and brush, which later
 * drawing picks up implicitly. Pictures go out through one routine that chooses between a memory
 * bitmap and a device-independent bitmap and splits large transfers into bands. Most drawing calls
 * do nothing while no context is bound.
 */
#include "trail/engine/port.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "trail/engine/fonts.h"
#include "trail/engine/picture.h"

namespace trail {

using namespace win16;

int32_t liveNumberOfPorts = 0;
WindowPort* gWindowPort = nullptr;

namespace {

// Null until a pump is set; transfers then run without calling anything.
MixerPump gPump = nullptr;

void pump() {
    if (gPump) gPump();
}

// The device-independent header: 40 bytes of header, then 256 16-bit
// entries 0..255, so that a pixel value is read as a palette index.
struct PaletteIndexDib {
    BITMAPINFOHEADER header;
    WORD colours[256];
};

// Cuts row transfers into bands of at most 64 KB of pixels.
constexpr uint32_t kBandBytes = 65536;

}  // namespace

void setMixerPump(MixerPump p) { gPump = p; }

// Unlisted modes fall through to a plain opaque copy.
DWORD rasterOperation(int mode) {
    switch (mode) {
    case kTransferOr:
        return SRCPAINT;
    case kTransferXor:
        return SRCINVERT;
    case kTransferNotSource:
        return NOTSRCCOPY;
    case kTransferNotOr:
        return NOTSRCERASE;
    default:
        return SRCCOPY;
    }
}

// Deletes the palette only when this handle owns it, so a borrowed one survives.
PaletteHandle::~PaletteHandle() {
    if (owned && palette) DeleteObject(palette);
}

Port::Port() { ++liveNumberOfPorts; }

// The stock objects go in first because GDI objects must not be deleted while still selected in a
// context. The context itself is not released here.
Port::~Port() {
    if (dc) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    }
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    --liveNumberOfPorts;
}

// Needs a valid context. The palette handle is kept as a pointer, not copied, so it must outlive
// its use by this port.
void Port::bind(HDC deviceContext, const Rect& r, PaletteHandle* pal) {
    state = 1;
    dc = deviceContext;
    const int caps = GetDeviceCaps(dc, RASTERCAPS);
    // Set only for devices that can blit and have a 256-entry hardware palette; drawPicture picks
    // its transfer path from it.
    paletteDevice = (caps & RC_BITBLT) && (caps & RC_PALETTE) && GetDeviceCaps(dc, SIZEPALETTE) == 256 ? 1 : 0;
    bounds = r;
    penWidth = 1;
    palette = pal;
    if (pal && pal->palette) {
        // Realize, drop and realize again so that the mapping is rebuilt.
        SelectPalette(dc, pal->palette, FALSE);
        RealizePalette(dc);
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        UnrealizeObject(pal->palette);
        SelectPalette(dc, pal->palette, FALSE);
        RealizePalette(dc);
    }
    textColour = 0;
    backColour = 255;
    penColour = 0;
    penInsideFrame = 1;
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    pen_ = CreatePen(PS_SOLID, 1, PALETTEINDEX(0));
    brush_ = CreateSolidBrush(PALETTEINDEX(0));
    brushColour = 0;
    SelectObject(dc, pen_);
    SelectObject(dc, brush_);
    selectFont(1);
    SetBkMode(dc, TRANSPARENT);
    // Built once here and locked for each transfer, which then changes only the width and height.
    // The zeroed fields mean uncompressed pixels and a full 256-entry colour table.
    dibHeader_ = std::make_unique<GlobalBlock>(1064);
    if (void* p = dibHeader_->lock()) {
        std::memset(p, 0, 1064);
        auto* dib = new (p) PaletteIndexDib();
        dib->header.biSize = 40;
        dib->header.biPlanes = 1;
        dib->header.biBitCount = 8;
        for (int i = 0; i < 256; ++i) dib->colours[i] = static_cast<WORD>(i);
        dibHeader_->unlock();
    }
}

void WindowPort::bind(HDC deviceContext, const Rect& r, PaletteHandle* pal, uint8_t f) {
    flag = f;
    Port::bind(deviceContext, r, pal);
    // Must follow the base bind, which sets the state to 1.
    state = 2;
}

// The new brush is selected before the old one is deleted, so the context never holds a deleted
// brush. An unchanged colour returns early and saves the GDI calls.
void Port::setFillColor(ColourIndex colour) {
    if (colour == brushColour && brush_) return;
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(colour));
    if (dc) SelectObject(dc, b);
    if (brush_) DeleteObject(brush_);
    brush_ = b;
    brushColour = colour;
}

void Port::setPen(ColourIndex colour, int16_t width, uint8_t insideFrame) {
    // The inside-frame flags are compared as truth values, so 1 and 255 count as equal.
    if (pen_ && colour == penColour && width == penWidth && (insideFrame != 0) == (penInsideFrame != 0)) return;
    HPEN p = CreatePen(insideFrame ? PS_INSIDEFRAME : PS_SOLID, width, PALETTEINDEX(colour));
    if (dc) SelectObject(dc, p);
    if (pen_) DeleteObject(pen_);
    pen_ = p;
    penColour = colour;
    penWidth = width;
    penInsideFrame = insideFrame;
}

// Also recolours the brush and pen, as setTextColor does, so whichever of the two ran last decides
// the colour of lines and fills.
void Port::setBackColor(ColourIndex colour) {
    backColour = colour;
    setFillColor(colour);
    setPen(colour, penWidth, penInsideFrame);
    if (dc) SetBkColor(dc, PALETTEINDEX(colour));
}

void Port::setTextColor(ColourIndex colour) {
    textColour = colour;
    setFillColor(colour);
    setPen(colour, penWidth, penInsideFrame);
    if (dc) SetTextColor(dc, PALETTEINDEX(colour));
}

// Coordinates come vertical first. LineTo leaves out the end point itself.
void Port::drawLine(int16_t fromV, int16_t fromH, int16_t toV, int16_t toH) {
    if (!dc) return;
    MoveTo(dc, fromH, fromV);
    LineTo(dc, toH, toV);
}

// Fills with the current brush and outlines with the current pen; the second argument is ignored.
void Port::drawFilledRect(const Rect& r, int16_t) {
    if (dc) Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void Port::frameRect(const Rect& r) {
    if (!dc) return;
    // The empty brush keeps the interior untouched; the previous brush is put back afterwards.
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old);
}

// Inverting the same rectangle twice restores it.
void Port::invertRect(const Rect& r) {
    if (!dc) return;
    RECT rc = r.toRECT();
    InvertRect(dc, &rc);
}

// When the font is missing, the system font is selected and the number recorded is 0, not the one
// asked for.
void Port::selectFont(int16_t number) {
    FontEntry* f = fontsRegistered() ? gFontList->findByNumber(number) : nullptr;
    if (f && f->font) {
        if (dc) SelectObject(dc, f->font);
        fontNumber = number;
    } else {
        if (dc) SelectObject(dc, GetStockObject(SYSTEM_FONT));
        fontNumber = 0;
    }
}

int Port::textWidth(const char* text) {
    if (!dc || !text) return 0;
    SIZE s{};
    GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &s);
    return s.cx;
}

// Returns where following text would start: text 35 wide drawn at h 10 gives h 45. Null text
// returns the point unchanged.
Point Port::drawTextAt(const char* text, const Point& point) {
    const int w = textWidth(text);
    if (dc && text) {
        TextOut(dc, point.h, point.v, text, static_cast<int>(std::strlen(text)));
        MoveTo(dc, point.h + w, point.v);
    }
    return Point(static_cast<int16_t>(point.h + w), point.v);
}

// Alignment 1 centres, 2 aligns right or bottom, and other values align left or top. With left 10,
// right 110 and text 40 wide, x is 40 centred and 70 right-aligned. Text is not clipped to the
// rectangle.
void Port::drawTextInRect(const char* text, const Rect& r, int16_t hAlign, int16_t vAlign) {
    if (!dc || !text) return;
    SIZE s{};
    GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &s);
    int x = r.left, y = r.top;
    if (hAlign == 1) x = (r.left + r.right - s.cx) / 2;
    if (hAlign == 2) x = r.right - s.cx;
    if (vAlign == 1) y = (r.top + r.bottom - s.cy) / 2;
    if (vAlign == 2) y = r.bottom - s.cy;
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
    MoveTo(dc, x + s.cx, y);
}

// The size comes from the destination; only the top left corner of the source rectangle is used.
void Port::copyBits(Port& source, const Rect& sourceRect, const Rect& destRect, int mode) {
    if (!dc || !source.dc) return;
    BitBlt(dc, destRect.left, destRect.top, destRect.right - destRect.left, destRect.bottom - destRect.top, source.dc,
           sourceRect.left, sourceRect.top, rasterOperation(mode));
}

void Port::drawPicture(Picture& picture, const Rect& src, const Rect& dst, int mode) {
    if (!picture.hasPixels || !dc) return;
    // Only rows the picture holds are handed over.
    const int top = std::max<int>(src.top, picture.bounds.top);
    const int bottom = std::min<int>(src.bottom, picture.bounds.bottom);
    const int rows = bottom - top;
    const int width = dst.right - dst.left;
    if (rows <= 0 || width <= 0 || dst.bottom <= dst.top) return;
    uint8_t* pixels = picture.lockPixels();
    if (!pixels) return;
    const uint32_t rowLength = picture.rowLength;
    // Nothing is stretched: the smaller of the two heights is drawn, and the width is always the
    // destination's.
    const int destRows = std::min(rows, dst.bottom - dst.top);
    const DWORD rop = rasterOperation(mode);
    // Stays null if creation fails, and the transfer then takes the device-independent path.
    HDC mem = paletteDevice ? CreateCompatibleDC(dc) : HDC{};
    // Both contexts need the same palette so that pixel values keep their meaning as indices.
    if (mem && palette && palette->palette) SelectPalette(mem, palette->palette, FALSE);
    auto transfer = [&](int first, int n) {
        // Pixel row 0 corresponds to bounds.top. With bounds.top 0, top 10, first 102 and rows of
        // 640 bytes, the offset is 112 * 640 = 71680.
        const uint8_t* bits = pixels + static_cast<size_t>(top - picture.bounds.top + first) * rowLength;
        if (mem) {
            // As wide as a whole stored row, so that the bitmap's rows line up with the picture's;
            // the blit then selects the wanted columns.
            HBITMAP bmp = CreateBitmap(static_cast<int>(rowLength), n, 1, 8, bits);
            HGDIOBJ old = SelectObject(mem, bmp);
            BitBlt(dc, dst.left, dst.top + first, width, n, mem, src.left - picture.bounds.left, 0, rop);
            SelectObject(mem, old);
            DeleteObject(bmp);
        } else if (auto* dib = dibHeader_ ? static_cast<PaletteIndexDib*>(dibHeader_->lock()) : nullptr) {
            dib->header.biWidth = static_cast<LONG>(rowLength);
            dib->header.biHeight = -n;  // top row first
            StretchDIBits(dc, dst.left, dst.top + first, width, n, src.left - picture.bounds.left, 0, width, n, bits,
                          reinterpret_cast<const BITMAPINFO*>(dib), DIB_PAL_COLORS, rop);
            dibHeader_->unlock();
        }
    };
    if (rowLength * static_cast<uint32_t>(rows) < kBandBytes) {
        transfer(0, destRows);
        pump();
    } else {
        // Bands of at most 64 KB; the mixer is pumped so that sound goes on.
        const int bandRows = static_cast<int>(kBandBytes / rowLength);
        const int full = destRows / bandRows, rest = destRows % bandRows;
        for (int i = 0; i < full; ++i) {
            transfer(i * bandRows, bandRows);
            if (!mem) pump();
        }
        if (mem) pump();
        if (rest) transfer(full * bandRows, rest);
    }
    if (mem) DeleteDC(mem);
    picture.unlockPixels();
}

// The destination has the size of the picture's bounds, so the whole picture is drawn with its top
// left corner at the point.
void Port::drawPictureAt(Picture& picture, const Point& point, int mode) {
    if (!picture.hasPixels) return;
    const Rect& b = picture.bounds;
    Rect dst(point.v, point.h, static_cast<int16_t>(point.v + (b.bottom - b.top)),
             static_cast<int16_t>(point.h + (b.right - b.left)));
    drawPicture(picture, b, dst, mode);
}

// Returns a new picture with its origin at 0, 0, which the caller must delete, or null when the
// port is unbound, the rectangle is empty or no pixels could be allocated.
Picture* Port::capture(const Rect& rect) {
    if (state == 0 || !dc) return nullptr;
    const int h = rect.bottom - rect.top, w = rect.right - rect.left;
    if (h <= 0 || w <= 0) return nullptr;
    auto* pic = new Picture(Rect(0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)), 8, 255);
    if (!pic->hasPixels) {
        delete pic;
        return nullptr;
    }
    HDC mem = CreateCompatibleDC(dc);
    // Made as wide as the picture's rows, not the rectangle, so that the bits can be read straight
    // into the picture's block.
    HBITMAP bmp = CreateBitmap(pic->rowLength, h, 1, 8, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    SelectObject(mem, old);
    if (uint8_t* px = pic->lockPixels()) {
        GetBitmapBits(bmp, static_cast<LONG>(pic->rowLength) * h, px);
        pic->unlockPixels();
    }
    DeleteObject(bmp);
    DeleteDC(mem);
    return pic;
}

// Gives screen coordinates; the window version converts them to the client area.
Point Port::mousePosition() {
    POINT p;
    GetCursorPos(&p);
    return Point(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
}

Point WindowPort::mousePosition() {
    POINT p;
    GetCursorPos(&p);
    // A context without a window, such as a memory one, yields null, and the position then stays
    // in screen coordinates.
    HWND w = dc ? WindowFromDC(dc) : HWND{};
    if (w) ScreenToClient(w, &p);
    return Point(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
}

}  // namespace trail
