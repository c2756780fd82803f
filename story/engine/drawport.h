// The drawing port and the text drawing: a current port with its origin,
// pen and two colours; rectangles painted, erased and framed in buffer B;
// text drawn glyph by glyph from the nine font sprite sets in sixteen
// colours. Everything drawn is marked dirty; nothing refreshes the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/toolbox.h"
#include "story/engine/vmem.h"

namespace story {

struct SpriteRecord;
struct SpriteSpans;

struct DrawPort {
    Rect origin;    // the screen shifted by minus the window's top-left
    Rect portRect;
    Rect savedRect;
    Point pnLoc;
    int16_t pnSizeH = 1, pnSizeV = 1;
    int16_t pnMode = 8;
    std::array<uint8_t, 8> pnPat{};
    int16_t spare = 0;
    uint32_t fgColor = 158, bkColor = 51;
};

// A port for a window whose top-left corner is at (left, top) of the screen.
DrawPort MakePort(const Rect& windowRect);
void SetPort(DrawPort* port);
DrawPort* GetPort();

void LocalToGlobal(Point& p);
void GlobalToLocal(Point& p);
void LocalToGlobalR(Rect& out, const Rect& r);
void GlobalToLocalR(Rect& out, const Rect& r);
void MoveTo(int h, int v);
void PenNormal();
void ForeColor(uint32_t colour);
void BackColor(uint32_t colour);
uint32_t GetForeColor();
uint32_t GetBackColor();
void PaintRect(const Rect& r);
void EraseRect(const Rect& r);
void FrameRect(const Rect& r);
void FrameRectIn(int kind, const Rect& r, uint8_t colour);
void DrawLabelBox(const Rect& r, const std::string& text, uint8_t frameColour, uint8_t fillColour);

// --- fonts and text ----------------------------------------------------------

constexpr int kFontCount = 9;
constexpr uint8_t kGlyphInk = 158;
struct FontEntry {
    int16_t first = -1;  // the sprite of character 32; -1: not loaded
    int16_t heightAdjust = 1, widthAdjust = 1;
};
std::array<FontEntry, kFontCount>& Fonts();
// The palette index of text colour n (0-15).
uint8_t TextColour(int n);
// Set while a text field is being edited (colour 12 is then the ink).
bool& TextFieldActive();

int CharWidth(uint8_t c, int font);
int CharHeight(uint8_t c, int font);
int TextWidth(const uint8_t* text, int count, int font);
int MaxCharHeight(const uint8_t* text, int count, int font);
// A style byte: font in bits 4-7, colour in bits 0-3. Without styles, font
// 0 in its own ink.
void DrawStyledText(const uint8_t* text, const uint8_t* styles, int count, int x, int y, int kind);
void DrawTextLine(const uint8_t* text, int first, int count);
void MakeColourMap(int firstIndex, int firstValue, uint8_t* table, int count, int length);
// The heap blocks of the recolouring: the 256-byte colour map and the
// 7,400-byte block a glyph is copied into (a larger glyph gets a block of
// its own for the draw). Without them a glyph is recoloured in a block of
// its own.
constexpr uint32_t kTextWorkBytes = 7400;
void MakeTextWork();
// Draws a sprite into a page-sized block of pixels (rows of the page's
// width), with x and y on the screen; clipped to the page.
void DrawSpriteIn(const SpriteRecord& sprite, uint8_t* target, const Rect& page, int x, int y, bool mirrored);
void DrawSpansIn(const SpriteSpans& spans, uint8_t* target, const Rect& page, int x, int y, bool mirrored);

// --- text records (the text engine, textedit.h, edits them) ------------------

constexpr int kMaxLines = 19;
// A text box: its characters and one style byte each (font in bits 4-7,
// colour in bits 0-3), laid out in lines within `textRect`, the frame
// inset by 2. At most `capacity` - 1 characters are ever held. A record
// made by NewTextRecord, with its text and style blocks, lives in the
// handle heap, so running out of memory there ends the program; a working
// record (a copy, or one on the stack) keeps its text in the program's own
// memory.
struct TextRecord {
    HeapBytes text = HeapBytes(HeapAllocator<uint8_t>(false));
    HeapBytes styles = HeapBytes(HeapAllocator<uint8_t>(false));  // empty: none (font 0, colour 12)
    Rect textRect, frameRect;
    int16_t lineHeight = 0;
    uint8_t active = 0;
    int16_t selStart = 0, selEnd = 0;  // the caret, or the anchor and the other end
    int16_t font = 0;                  // given to typed characters with none before the caret
    int alignment = 0;                 // 0 left, 1 centred, other right
    std::array<int16_t, kMaxLines> lineStarts{};
    int lineCount = 1;
    int capacity = 0;  // 0: no limit (plain texts drawn once)
    int length() const { return static_cast<int>(text.size()); }
};
// The tallest character of each line, as the last BreakLines left it.
std::array<int16_t, kMaxLines>& LineHeights();
int BreakLines(TextRecord& r);
int LinesThatFit(int count, const TextRecord& r);
int LineStartX(int line, const TextRecord& r);
void DrawTextBox(const std::string& text, const Rect& r, int alignment);

}  // namespace story
