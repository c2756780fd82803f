/*
 * Turns lists of byte records into drawing on four 320 x 200 pages that lie side by side in video
 * memory. DisplayList packs commands into bytes and keeps their pointers in a side table; DispEx
 * walks the records and acts on the one shared state, g. Pen, window, page choice and plot kind
 * therefore carry over from one list to the next. OpenDisplay has to come before lists that draw,
 * because it makes the pages, the window and the palettes.
 */
#include "exhibit/engine/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/transition.h"
#include "exhibit/engine/video.h"

namespace exhibit {

// Raised by SendSetPalette once the pending palette is filled, and lowered when the display opens.
bool PalettePending = false;
// ReadMouseKeys puts here a key that served neither as a button nor as a cursor move, and 0 for
// one that did.
uint16_t LastKey = 0;

namespace {

// What the commands remember between calls. Assigning a fresh Display{} frees nothing, so
// CloseDisplay releases the handles before it does so.
struct Display {
    bool open = false;
    ScreenRect screen{0, 0, 320, 200};
    // Bitmap handles indexed by Page. The role belongs to the slot and the video address to the
    // bitmap, so pages change roles by moving handles.
    Handle pages[4] = {0, 0, 0, 0};
    // Slot numbers, not handles: after SCR and MEM are swapped, the same destination names the
    // other bitmap.
    int dest = kSCR, src = kSCR;
    Handle window = 0;
    Handle current = 0, pending = 0;
    // Two colours in one word. Pixels and ellipses use the low byte; blocks alternate between
    // both.
    uint16_t pen = 0;
    int penMode = 0;
    int penX = 0, penY = 0;
    // 0 plots single pixels, 1 plots blocks of blockW x blockH, and other values plot the brush.
    int plotKind = 0;
    int blockW = 1, blockH = 1;
    Handle brush = 0;
    uint16_t brushFlags = 0;
    // Negative until setXMode has noted the mode that CloseDisplay goes back to.
    int savedMode = -1;
    // This and the next three fields are lent by reference to ReadMouseKeys, which uses them to
    // recognise a repeated key and lengthen its steps.
    uint16_t prevKey = 0;
    uint32_t prevKeyTick = 0;
    int stepX = 0, stepY = 0;
};
Display g;

// The slot must hold a live bitmap, so PageDirty and ShownPage need the display open.
Bitmap& page(int p) { return *BitmapRecord(g.pages[p]); }

void merge(ScreenRect& into, const ScreenRect& r) { UnionRect(into, r, into); }

}  // namespace

// ---- the command list ----

DisplayList& DisplayList::cmd(uint8_t code, std::initializer_list<int> words) {
    // The length includes the two header bytes: three words give 2 + 2 * 3 = 8. It is a single
    // byte, so a record can carry at most 126 words.
    bytes_.push_back(static_cast<uint8_t>(2 + 2 * words.size()));
    bytes_.push_back(code);
    for (int w : words) {
        // Low byte first, as ReadU16 expects. A negative value keeps its low 16 bits and comes out
        // signed again in DispEx.
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    return *this;
}

// Records store an index instead of an address, so their size does not depend on the host's
// pointer width. Only the address is kept here: what it points to must live until DispEx has run
// the list.
uint32_t DisplayList::addPointer(void* p) {
    pointers_.push_back(p);
    return static_cast<uint32_t>(pointers_.size() - 1);
}

DisplayList& DisplayList::cmdPtr(uint8_t code, std::initializer_list<int> words, void* pointer) {
    uint32_t index = addPointer(pointer);
    bytes_.push_back(static_cast<uint8_t>(2 + 2 * words.size() + 4));
    bytes_.push_back(code);
    for (int w : words) {
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(index >> (8 * i)));
    return *this;
}

DisplayList& DisplayList::ellipse(int cx, int cy, int rx, int ry, const ScreenRect* clip) {
    // The const is dropped only to fit the pointer table; DispEx reads the clip as const again.
    return cmdPtr(ELLIPSE, {cx, cy, rx, ry}, const_cast<ScreenRect*>(clip));
}

DisplayList& DisplayList::getBrushPixel(int16_t* result, int x, int y) {
    uint32_t index = addPointer(result);
    // Two header bytes, four of pointer index and four of coordinates. The pointer fills words 0
    // and 1, so DispEx finds x at word 2 and y at word 3.
    bytes_.insert(bytes_.end(), {10, GETBRUSHPIXEL});
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(index >> (8 * i)));
    for (int w : {x, y}) {
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    return *this;
}

DisplayList& DisplayList::getPixel(int x, int y, uint8_t* result) { return cmdPtr(GETPIXEL, {x, y}, result); }

DisplayList& DisplayList::putPixel(int x, int y, uint8_t colour) { return cmd(PUTPIXEL, {x, y, colour}); }

std::vector<uint8_t> DisplayList::bytes() const {
    std::vector<uint8_t> b = bytes_;
    // The closing zero word goes on the copy, so more commands can still be added to the list
    // itself.
    b.push_back(0);
    b.push_back(0);
    return b;
}

// ---- state ----

Handle PageHandle(int p) { return g.pages[p & 3]; }
Handle DisplayPage() { return g.open ? g.pages[kSCR] : 0; }
Handle Destination() { return g.pages[g.dest]; }
Handle Source() { return g.pages[g.src]; }
Handle WindowRegion() { return g.window; }
ScreenRect ScreenRectangle() { return g.screen; }
bool DisplayOpen() { return g.open; }
Handle CurrentPalette() { return g.current; }
Handle PendingPalette() { return g.pending; }
ScreenRect& PageDirty(int p) { return page(p).dirty; }

int ShownPage() {
    // Page p is created at offset p * 80, so an offset of 160 means page 2. The answer changes
    // with a swap, since the SCR slot then holds a bitmap with another offset.
    return static_cast<int>(page(kSCR).vgaOffset / 80);
}

uint16_t SetPenColour(uint16_t pair) {
    uint16_t old = g.pen;
    g.pen = pair;
    return old;
}
uint16_t PenColour() { return g.pen; }

// Drawing on MEM dirties MEM, and drawing on STG dirties both SCR and MEM; a destination that is
// neither records nothing. Handles are compared as well as slots because XCHGSCREEN can leave one
// bitmap in two slots.
void MarkDirty(const ScreenRect& rect) {
    if (!g.open) return;
    ScreenRect r;
    IntersectRect(rect, g.screen, r);
    if (EmptyRect(r)) return;
    if (g.dest == kMEM || g.pages[g.dest] == g.pages[kMEM]) {
        merge(page(kMEM).dirty, r);
    } else if (g.pages[g.dest] == g.pages[kSTG]) {
        merge(page(kSCR).dirty, r);
        merge(page(kMEM).dirty, r);
    }
}

void SetBrush(Handle bitmap) {
    g.brush = bitmap;
    g.plotKind = 2;
}
void SetBrushFlags(uint16_t flags) { g.brushFlags = flags; }

// Fills the pending palette without loading it into the hardware. Its two count bytes stay as they
// are, and entries the source lacks become black: a block of 2 + 48 bytes gives 12 colours and 244
// black ones.
void SendSetPalette(Handle palette) {
    const uint8_t* s = HandleLock(palette);
    uint32_t n = std::min<uint32_t>(HandleSize(palette), 2 + 1024);
    uint8_t* d = HandleLock(g.pending);
    std::memset(d + 2, 0, 1024);
    if (n > 2) std::memcpy(d + 2, s + 2, n - 2);
    HandleUnlock(g.pending);
    HandleUnlock(palette);
    PalettePending = true;
}

void SetScroll(int start) {
    while (InByte(0x3DA) & 0x01) {}
    InByte(0x3DA);  // the attribute flip-flop back to "index"
    // Index 0x13 is the pixel panning register; the added bit 5 keeps the picture on while the
    // attribute controller is being set.
    OutByte(0x3C0, 0x33);
    OutByte(0x3C0, static_cast<uint8_t>((start & 3) * 2));
    // The start address counts groups of four pixels. A start of 1285 gives address 321, sent as
    // high byte 1 and low byte 65, and the one pixel left over was sent above as pan value 2.
    OutIndexed(0x3D4, 0x0C, static_cast<uint8_t>(start / 1024));
    OutIndexed(0x3D4, 0x0D, static_cast<uint8_t>((start / 4) & 0xFF));
    WaitRetraceOn();
}

// Only the handles move. No pixels are copied, and each bitmap takes its dirty rectangle and video
// offset with it.
void SwapShownPages() { std::swap(g.pages[kSCR], g.pages[kMEM]); }

// ---- drawing ----

namespace {

bool destIsScreen() { return g.pages[g.dest] == g.pages[kSCR]; }

void plotPixel(int x, int y) {
    Bitmap* b = LockBitmap(g.pages[g.dest]);
    ScreenRect r{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 1),
                 static_cast<int16_t>(y + 1)};
    bool hide = destIsScreen();
    // The cursor is painted into the page itself, with the pixels beneath it saved. If it stayed
    // up during the write, erasing it later would put the old pixels back over the new one.
    if (hide) HideCursor(&r);
    PutPixel(*b, x, y, static_cast<uint8_t>(g.pen));
    if (hide) ShowCursor(false);
    UnlockBitmap(g.pages[g.dest]);
    MarkDirty(r);
}

void plotBlock(int x, int y) {
    ScreenRect r, bounds, area;
    SetRect(r, x, y, x + g.blockW, y + g.blockH);
    // The display commands set the window as a plain rectangle, so its bounds describe it fully.
    RegionBounds(g.window, bounds);
    IntersectRect(r, bounds, area);
    if (EmptyRect(area)) return;
    uint8_t lo = static_cast<uint8_t>(g.pen), hi = static_cast<uint8_t>(g.pen >> 8);
    Bitmap* b = LockBitmap(g.pages[g.dest]);
    bool hide = destIsScreen();
    if (hide) HideCursor(&area);
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px) {
            // Parity comes from page coordinates, not from the block's corner, so neighbouring
            // blocks continue one checkerboard.
            bool odd = (px + py) & 1;
            // Pen 0x0F01 puts 1 on odd squares and 15 on even ones. In mode 0 a pair with a zero
            // byte touches the odd squares alone, while mode 1 draws both bytes whatever they are.
            if ((g.penMode == 0 && lo && hi) || g.penMode == 1) {
                PutPixel(*b, px, py, odd ? lo : hi);
            } else if (g.penMode == 0) {
                if (odd) PutPixel(*b, px, py, hi);
            } else if (g.penMode == 2) {
                // Exclusive-or with the page: plotting the same block a second time restores what
                // was there.
                uint8_t v = 0;
                GetPixel(*b, px, py, v);
                PutPixel(*b, px, py, static_cast<uint8_t>(v ^ (odd ? lo : hi)));
            }
        }
    if (hide) ShowCursor(false);
    UnlockBitmap(g.pages[g.dest]);
    MarkDirty(area);
}

void plotBrush(int x, int y) {
    if (!g.brush) return;
    Bitmap* br = BitmapRecord(g.brush);
    if (!br) return;
    ScreenRect src = br->bounds;
    ScreenRect dst{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0};
    Blit(g.pages[g.dest], g.brush, dst, src, g.window, g.brushFlags);
    ScreenRect drawn, wb, clipped;
    // The brush's top left corner lands on x, y. Only the part inside the window's bounds is
    // marked dirty.
    SetRect(drawn, x, y, x + (src.right - src.left), y + (src.bottom - src.top));
    RegionBounds(g.window, wb);
    IntersectRect(drawn, wb, clipped);
    MarkDirty(clipped);
}

// Draws from the pen position to the given point, both ends included, through whichever plot kind
// is selected. It leaves the pen where it was; the callers move it.
void lineTo(int x1, int y1) {
    int x0 = g.penX, y0 = g.penY;
    ScreenRect box;
    // One is added because rectangles leave out their right and bottom edges. The box covers the
    // line of plot points; blocks and brushes mark their own extent as they are plotted.
    SetRect(box, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1);
    MarkDirty(box);
    bool hide = destIsScreen();
    if (hide) HideCursor(nullptr);
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx >= dy) {
        // Exchanging the ends makes x always rise, so a line covers the same points whichever end
        // it is drawn from.
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // err holds the distance to the next step in y. From 0,0 to 4,2 it starts at 2, and the
        // points are 0,0 1,0 2,1 3,1 4,2.
        int step = y1 >= y0 ? 1 : -1, err = dx / 2, y = y0;
        for (int x = x0; x <= x1; ++x) {
            Plot(x, y);
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
        }
    } else {
        // Steeper than 45 degrees: the same walk with the axes exchanged, so each row gets one
        // point and no gaps appear.
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        int step = x1 >= x0 ? 1 : -1, err = dy / 2, x = x0;
        for (int y = y0; y <= y1; ++y) {
            Plot(x, y);
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
        }
    }
    if (hide) ShowCursor(false);
}

// Midpoint ellipse: one quarter is computed and mirrored into the other three. It uses the low pen
// byte and the caller's clip, not the window or the plot kind.
void ellipse(int cx, int cy, int rx, int ry, const ScreenRect* clip) {
    Bitmap* b = LockBitmap(g.pages[g.dest]);
    bool hide = destIsScreen();
    if (hide) HideCursor(nullptr);
    uint8_t c = static_cast<uint8_t>(g.pen);
    auto four = [&](int u, int v) {
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                int px = cx + sx * u, py = cy + sy * v;
                if (!clip || (px >= clip->left && px < clip->right && py >= clip->top && py < clip->bottom))
                    PutPixel(*b, px, py, c);
            }
    };
    // 64 bits are needed for the products: with both radii 320, a2 * b2 is 10,485,760,000.
    int64_t a2 = static_cast<int64_t>(rx) * rx, b2 = static_cast<int64_t>(ry) * ry;
    int64_t x = 0, y = ry;
    int64_t d1 = b2 - a2 * ry + a2 / 4;
    // The flat part, where x rises at each step and the sign of d1 decides whether y drops. Radii
    // 3 and 2 give 0,2 1,2 2,1 here, and the second loop adds 3,0.
    while (b2 * x < a2 * y) {
        four(static_cast<int>(x), static_cast<int>(y));
        if (d1 < 0) {
            d1 += b2 * (2 * x + 3);
        } else {
            d1 += b2 * (2 * x + 3) + a2 * (-2 * y + 2);
            --y;
        }
        ++x;
    }
    // The steep part starts where the first loop stopped. Now y drops at each step, and d2 decides
    // whether x also moves outward.
    int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
    while (y >= 0) {
        four(static_cast<int>(x), static_cast<int>(y));
        if (d2 > 0) {
            d2 += a2 * (-2 * y + 3);
        } else {
            d2 += b2 * (2 * x + 2) + a2 * (-2 * y + 3);
            ++x;
        }
        --y;
    }
    if (hide) ShowCursor(false);
    UnlockBitmap(g.pages[g.dest]);
    ScreenRect box;
    SetRect(box, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
    if (clip) IntersectRect(box, *clip, box);
    MarkDirty(box);
}

void readKeyboard();

void setXMode(uint8_t* record) {
    // Noted once per opening, so a later mode command cannot replace the mode to be restored.
    if (g.savedMode < 0) g.savedMode = GetVideoMode();
    // All black first, so the switch shows nothing.
    if (g.current) {
        uint8_t* p = HandleLock(g.current);
        std::memset(p + 2, 0, 1024);
        HandleUnlock(g.current);
        LoadDac(g.current, 64);
    }
    SetVideoMode(0x13);
    int width = ReadU16(record + 4), height = ReadU16(record + 6);
    if (record[2] == 0x13) {
        // These three writes unchain the mode: each video address then holds four pixels, one per
        // plane, which leaves room for four pages.
        OutIndexed(0x3D4, 0x14, 0x00);
        OutIndexed(0x3D4, 0x17, 0xE3);
        OutIndexed(0x3C4, 0x04, 0x06);
        // Only 320 x 200 is used by the game; the taller modes are not set.
        width = 320;
        height = 200;
        // 160 words make 320 addresses, or 1280 pixels, a row. That fits four pages next to each
        // other, 80 addresses apart.
        OutIndexed(0x3D4, 0x13, 0xA0);
        OutIndexed(0x3C4, 0x01, static_cast<uint8_t>(InIndexed(0x3C4, 0x01) | 1));
    }
    // The size in force goes back into the record. This is a working copy made by DispEx or its
    // caller, so the display list does not change.
    WriteU16(record + 4, static_cast<uint16_t>(width));
    WriteU16(record + 6, static_cast<uint16_t>(height));
    record[2] = 0x13;
    SetRect(g.screen, 0, 0, width, height);
}

}  // namespace

void Plot(int x, int y) {
    switch (g.plotKind) {
    case 0: plotPixel(x, y); break;
    case 1: plotBlock(x, y); break;
    default: plotBrush(x, y); break;
    }
}

// ---- DispEx ----

void DispEx(const DisplayList& list) {
    // A private copy, because setXMode writes into its record.
    std::vector<uint8_t> bytes = list.bytes();
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
        uint8_t len = bytes[at];
        if (len == 0) break;
        // A length below 2 would not cover the header, and one past the end would read outside the
        // list.
        if (len < 2 || at + len > bytes.size()) FatalError("*** Unimplemented DispEx Function ***");
        uint8_t* r = &bytes[at];
        uint8_t code = r[1];
        // An argument the record does not carry reads as 0. In a 4-byte record w(0) is present, as
        // 3 < 4, but w(1) would need byte 5.
        auto w = [&](int i) { return static_cast<int16_t>(2 + 2 * i + 1 < len ? ReadU16(r + 2 + 2 * i) : 0); };
        // Counted in words like w(): GETPIXEL's pointer index, at word 2, is read from byte 6.
        auto ptr = [&](int wordIndex) { return list.pointer(ReadU32(r + 2 + 2 * wordIndex)); };
        // Callers pass x, y, width and height: {10, 20, 30, 40} becomes the edges 10, 20, 40, 60.
        auto rectArg = [&](int wordIndex) -> ScreenRect {
            const int16_t* v = static_cast<const int16_t*>(ptr(wordIndex));
            if (!v) return ScreenRect{};
            return ScreenRect{v[0], v[1], static_cast<int16_t>(v[0] + v[2]), static_cast<int16_t>(v[1] + v[3])};
        };
        switch (code) {
        case SETMODE: {
            // Bytes 64 and 1 make 64 + 256 = 320, the width that a plain SETMODE record does not
            // carry.
            uint8_t rec[8] = {8, SETXMODE, r[2], r[3], 64, 1, 200, 0};
            setXMode(rec);
            break;
        }
        case SETXMODE: setXMode(r); break;
        case TESTMODE:
        case TESTWINDOW: FatalError("*** Test Function Error ***");
        case SETWINDOW: {
            ScreenRect rect = rectArg(0), clipped;
            IntersectRect(rect, g.screen, clipped);
            SetRectRegion(g.window, clipped);
            break;
        }
        case RESETWINDOW: SetRectRegion(g.window, g.screen); break;
        case SCRDESTIN: g.dest = kSCR; break;
        case MEMDESTIN: g.dest = kMEM; break;
        case STGDESTIN: g.dest = kSTG; break;
        case BUFDESTIN: g.dest = kBUF; break;
        case CLRDESTIN: {
            bool hide = destIsScreen();
            if (hide) HideCursor(nullptr);
            FillRegion(g.pages[g.dest], g.window, static_cast<uint16_t>(w(0)));
            if (hide) ShowCursor(false);
            ScreenRect b;
            RegionBounds(g.window, b);
            MarkDirty(b);
            break;
        }
        case COPYSCREEN: Blit(g.pages[g.dest], g.pages[g.src], g.screen, g.screen, 0, kBlitCopy); break;
        case XCHGSCREEN:
            // BUF is the temporary, so afterwards its slot names the former destination bitmap, as
            // the source slot does.
            g.pages[kBUF] = g.pages[g.dest];
            g.pages[g.dest] = g.pages[g.src];
            g.pages[g.src] = g.pages[kBUF];
            break;
        case SETSCROLL: SetScroll(static_cast<uint16_t>(w(0))); break;
        case TERMINATE: break;
        case STARTMOUSE: {
            auto* result = static_cast<int16_t*>(ptr(0));
            // The cursor stays disabled after this; ENABLECURSOR makes it appear.
            int present = StartMouse(true);
            if (result) *result = static_cast<int16_t>(present);
            SetLimits(g.screen);
            MoveCursor((g.screen.left + g.screen.right) / 2, (g.screen.top + g.screen.bottom) / 2);
            break;
        }
        case STOPMOUSE: StopMouse(); break;
        case READMOUSE: {
            // Keys come first, so that Enter, Space or an arrow key counts in this same report.
            readKeyboard();
            // A disabled mouse reports no buttons and leaves the caller's position as it was.
            auto* out = static_cast<int16_t*>(ptr(0));
            MouseReport m;
            if (out) {
                m.x = out[0];
                m.y = out[1];
            }
            ReadMouse(m);
            if (out) {
                out[0] = m.x;
                out[1] = m.y;
                out[2] = static_cast<int16_t>(m.buttons);
            }
            break;
        }
        case CURSORLIMIT: {
            ScreenRect rect = rectArg(0), clipped;
            IntersectRect(rect, g.screen, clipped);
            SetLimits(clipped);
            break;
        }
        case CURSORSPEED: SetSpeed(w(0), w(1)); break;
        // This pointer leads to a ScreenRect of edges, not to the x, y, width and height that
        // rectArg expects.
        case HIDECURSOR: HideCursor(static_cast<const ScreenRect*>(ptr(0))); break;
        case SHOWCURSOR: ShowCursor(false); break;
        case MOVECURSOR: MoveCursor(w(0), w(1)); break;
        case DEFINECURSOR: {
            const int16_t* d = static_cast<const int16_t*>(ptr(0));
            // No pointer asks for the built-in arrow, whereas EMPTYCURSOR below gets a cursor
            // without pixels.
            if (d) DefineCursor(static_cast<Handle>(d[0]), d[1], d[2], false);
            else DefineCursor(0, 0, 0, true);
            break;
        }
        case DISABLECURSOR: DisableCursor(); break;
        case ENABLECURSOR: EnableCursor(); break;
        case EMPTYCURSOR: DefineCursor(0, 0, 0, false); break;
        case SCRSOURCE: g.src = kSCR; break;
        case MEMSOURCE: g.src = kMEM; break;
        case STGSOURCE: g.src = kSTG; break;
        case BUFSOURCE: g.src = kBUF; break;
        case FULLPATCH:
        case PARTPATCH: {
            // Nothing is drawn: the area is only added to the dirty rectangles of both pages.
            ScreenRect rect = code == FULLPATCH ? g.screen : rectArg(0), clipped;
            IntersectRect(rect, g.screen, clipped);
            if (!EmptyRect(clipped)) {
                merge(page(kSCR).dirty, clipped);
                merge(page(kMEM).dirty, clipped);
            }
            break;
        }
        case CLRPATCH:
            page(kSCR).dirty = kEmptyForUnion;
            page(kMEM).dirty = kEmptyForUnion;
            break;
        case KEEPPATCH: {
            // Restores the touched part of MEM from STG. Argument 0 then forgets the area; other
            // values keep it for later.
            ScreenRect d = page(kMEM).dirty;
            if (!EmptyRect(d)) {
                ScreenRect src = d;
                Blit(g.pages[kMEM], g.pages[kSTG], d, src, 0, kBlitCopy);
            }
            if (w(0) == 0) page(kMEM).dirty = kEmptyForUnion;
            break;
        }
        case SHOWPAGE: Transition(w(0)); break;
        case PENCOLOR: g.pen = static_cast<uint16_t>(w(0)); break;
        case PENMODE: g.penMode = w(0); break;
        // Mode and mirroring share one word, the top two bits being the mirror's. From 0x8003,
        // BRUSHMODE 5 gives 0x8005, and MIRRORMODE 0x4000 after that gives 0x4005.
        case BRUSHMODE: g.brushFlags = static_cast<uint16_t>((g.brushFlags & 0xC000) | (w(0) & 0x3FFF)); break;
        case MIRRORMODE: g.brushFlags = static_cast<uint16_t>((g.brushFlags & 0x3FFF) | (w(0) & 0xC000)); break;
        case USEPIXEL: g.plotKind = 0; break;
        // Sets the size and selects blocks; USEBLOCK later returns to blocks of the same size.
        case SETBLOCK:
            g.blockW = w(0);
            g.blockH = w(1);
            g.plotKind = 1;
            break;
        case USEBLOCK: g.plotKind = 1; break;
        case SETBRUSH: SetBrush(static_cast<Handle>(w(0))); break;
        case USEBRUSH: g.plotKind = 2; break;
        // The colour comes from the record, at byte 6 after the header and two coordinates, so the
        // pen and the plot kind play no part.
        case PUTPIXEL: {
            Bitmap* b = LockBitmap(g.pages[g.dest]);
            PutPixel(*b, w(0), w(1), r[6]);
            UnlockBitmap(g.pages[g.dest]);
            break;
        }
        // Reads from the source page, while PUTPIXEL writes to the destination.
        case GETPIXEL: {
            auto* out = static_cast<uint8_t*>(ptr(2));
            if (out) {
                *out = 0;
                Bitmap* b = LockBitmap(g.pages[g.src]);
                GetPixel(*b, w(0), w(1), *out);
                UnlockBitmap(g.pages[g.src]);
            }
            break;
        }
        case PLOT: Plot(w(0), w(1)); break;
        case MOVETO:
            g.penX = w(0);
            g.penY = w(1);
            break;
        case LINETO:
            lineTo(w(0), w(1));
            g.penX = w(0);
            g.penY = w(1);
            break;
        case DRAWRECT: {
            const int16_t* v = static_cast<const int16_t*>(ptr(0));
            if (!v) break;
            g.penX = v[0];
            g.penY = v[1];
            // The far edges are drawn too: with {10, 10, 20, 20} the right side runs down column
            // 20. The last side ends at the first corner, where the pen stays.
            int pts[4][2] = {{v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}, {v[0], v[1]}};
            for (auto& p : pts) {
                lineTo(p[0], p[1]);
                g.penX = p[0];
                g.penY = p[1];
            }
            break;
        }
        case ELLIPSE: ellipse(w(0), w(1), w(2), w(3), static_cast<const ScreenRect*>(ptr(4))); break;
        // The result is 16 bits wide so that -1, for no brush or no pixel, stays distinct from the
        // colours 0 to 255.
        case GETBRUSHPIXEL: {
            auto* out = static_cast<int16_t*>(ptr(0));
            if (!out) break;
            *out = -1;
            if (Bitmap* b = g.brush ? BitmapRecord(g.brush) : nullptr) {
                LockBitmap(g.brush);
                uint8_t v;
                if (GetPixel(*b, w(2), w(3), v)) *out = v;
                UnlockBitmap(g.brush);
            }
            break;
        }
        case SETPALETTE: SendSetPalette(static_cast<Handle>(w(0))); break;
        default: FatalError("*** Unimplemented DispEx Function ***");
        }
        at += len;
    }
}

// ---- the keyboard part of READMOUSE ----

namespace {

void readKeyboard();

}  // namespace

// The order matters: the palettes exist before the mode is set so the screen can be blacked, and
// the window and pages follow it because setXMode decides the final screen size.
void OpenDisplay(int width, int height) {
    g = Display{};
    SetRect(g.screen, 0, 0, width, height);
    PalettePending = false;
    g.current = NewPalette(256);
    g.pending = NewPalette(256);
    uint8_t rec[8] = {8, SETXMODE, 0x13, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                      static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
    setXMode(rec);
    g.window = RectRegion(g.screen.left, g.screen.top, g.screen.right, g.screen.bottom);
    // Each page is 320 pixels wide, which is 80 addresses of four pixels.
    for (int p = 0; p < 4; ++p) g.pages[p] = CreatePageBitmap(g.screen, static_cast<uint16_t>(p * 80), 320);
    // Has to precede the clearing list, since DisplayPage and MarkDirty do nothing useful while
    // the display is closed.
    g.open = true;
    g.dest = kSCR;
    DispEx(DisplayList().cmd(SCRDESTIN).cmd(CLRDESTIN, {0}));
    InstallTimer();
}

// Does nothing on a second call, as open is false by then. The saved mode is used before the final
// reset wipes it.
void CloseDisplay() {
    if (!g.open) return;
    for (Handle& p : g.pages) {
        FreeBitmap(p);
        p = 0;
    }
    HandleFree(g.window);
    HandleFree(g.current);
    HandleFree(g.pending);
    RemoveTimer();
    g.open = false;
    if (g.savedMode >= 0) SetVideoMode(static_cast<uint8_t>(g.savedMode));
    g = Display{};
}

extern void ReadMouseKeys(uint16_t& prevKey, uint32_t& prevTick, int& stepX, int& stepY);

namespace {
// Key repeat state lives in g, so opening the display also starts it afresh.
void readKeyboard() { ReadMouseKeys(g.prevKey, g.prevKeyTick, g.stepX, g.stepY); }
}  // namespace

}  // namespace exhibit
