// The display executive: one entry, DispEx, interprets lists of display
// commands over four video pages, a destination and a source, a clipping
// window, dirty rectangles, the pen and the plot settings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

// Command codes.
enum DispCode : uint8_t {
    SETMODE = 0x01, SETXMODE, TESTMODE, SETWINDOW, RESETWINDOW, TESTWINDOW, SCRDESTIN, MEMDESTIN, STGDESTIN,
    BUFDESTIN, CLRDESTIN, COPYSCREEN, XCHGSCREEN, SETSCROLL, TERMINATE, STARTMOUSE, STOPMOUSE, READMOUSE,
    CURSORLIMIT, CURSORSPEED, HIDECURSOR, SHOWCURSOR, MOVECURSOR, DEFINECURSOR, DISABLECURSOR, ENABLECURSOR,
    EMPTYCURSOR, SCRSOURCE, MEMSOURCE, STGSOURCE, BUFSOURCE, FULLPATCH, PARTPATCH, CLRPATCH,
    KEEPPATCH = 0x2E, SHOWPAGE = 0x2F,
    PENCOLOR = 0x40, PENMODE, BRUSHMODE, MIRRORMODE,
    USEPIXEL = 0x48, SETBLOCK, USEBLOCK, SETBRUSH, USEBRUSH,
    PUTPIXEL = 0x50, GETPIXEL, PLOT, MOVETO, LINETO, DRAWRECT, ELLIPSE,
    GETBRUSHPIXEL = 0x58, SETPALETTE,
};

// A list of command records: {length, code, arguments...}, ended by a zero
// word. Far-pointer arguments are 32-bit fields naming an entry of the
// list's pointer table.
class DisplayList {
public:
    DisplayList() { bytes_.reserve(32); }  // most lists are a few short records
    // A record of 16-bit arguments.
    DisplayList& cmd(uint8_t code, std::initializer_list<int> words = {});
    // A record whose arguments are 16-bit words and then one far pointer.
    DisplayList& cmdPtr(uint8_t code, std::initializer_list<int> words, void* pointer);
    // ELLIPSE and GETBRUSHPIXEL put the pointer in other places.
    DisplayList& ellipse(int cx, int cy, int rx, int ry, const ScreenRect* clip);
    DisplayList& getBrushPixel(int16_t* result, int x, int y);
    DisplayList& getPixel(int x, int y, uint8_t* result);
    DisplayList& putPixel(int x, int y, uint8_t colour);
    std::vector<uint8_t> bytes() const;
    void* pointer(uint32_t index) const { return index < pointers_.size() ? pointers_[index] : nullptr; }

private:
    uint32_t addPointer(void* p);
    std::vector<uint8_t> bytes_;
    std::vector<void*> pointers_;
};

void DispEx(const DisplayList& list);

// Pages and display state.
enum Page { kSCR = 0, kBUF = 1, kMEM = 2, kSTG = 3 };
Handle PageHandle(int page);
Handle DisplayPage();  // SCR
Handle Destination();
Handle Source();
Handle WindowRegion();
ScreenRect ScreenRectangle();
int ShownPage();  // the page index (0-3) the CRTC shows

void OpenDisplay(int width, int height);
void CloseDisplay();
bool DisplayOpen();

uint16_t SetPenColour(uint16_t pair);
uint16_t PenColour();
void MarkDirty(const ScreenRect& rect);

// Palettes: blocks of a count and 256 entries {r, g, b, spare}.
Handle CurrentPalette();
Handle PendingPalette();
extern bool PalettePending;
extern uint16_t LastKey;

// Direct forms of the plot commands (used by the sprite drawing).
void SetBrush(Handle bitmap);
void SetBrushFlags(uint16_t flags);
void Plot(int x, int y);
void SendSetPalette(Handle palette);

// Swaps SCR and MEM after the CRTC shows MEM's page.
void SwapShownPages();
void SetScroll(int start);
// The dirty rectangle of a page, and setting it.
ScreenRect& PageDirty(int page);

}  // namespace exhibit
