// Fonts, text and dialogs: the text drawing state, glyphs and strings in the
// bitmap font, boxes with a raised frame, item lists (in memory and as
// archive resources), word-wrapped layout with icons and the modal dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

// Item codes: 0-239 a text with the icon of sprite set `code`, sequence
// `parameter`; 253 a button answering `parameter` (FF: -1); 254 the end.
enum : uint8_t { kItemButton = 253, kItemEnd = 254, kItemText = 255 };

struct Item {
    uint8_t code = kItemEnd;
    uint8_t parameter = 0;
    const char* text = "";
};

// A dialog shows at most this many items before the end code, of which at
// most kMaxButtons buttons; longer lists are cut.
constexpr int kMaxItems = 16, kMaxButtons = 8, kMaxDialogs = 3;

// One entry per item of the list last laid out at a dialog level.
struct LayoutEntry {
    int16_t indent = 0, top = 0, width = 0, bottom = 0;
};

// ---- the drawing state ----
extern int CharSpacing, LineSpacing;
extern uint16_t BoxFill;
extern uint8_t BoxLight, BoxDark;
extern uint16_t AltBoxFill;
extern uint8_t AltBoxLight, AltBoxDark;
extern int AltFrameWidth;

Handle SetFont(Handle font);  // returns the previous font
Handle Font();
uint16_t SetTextColour(uint16_t pair);
uint16_t TextColour();
void SetFrameTicks(int n);
// Back to the start values (a new run).
void ResetTextState();
int GlyphHeight();

int TextWidth(const char* text);
int DrawChar(Handle bitmap, int c, int x, int y);
void DrawText(Handle bitmap, const char* text, int n, int x, int y);
void DrawBox(Handle bitmap, const ScreenRect& rect);
void DrawFrame3D(Handle bitmap, const ScreenRect& rect, uint8_t light, uint8_t dark);

// How many characters of `text` make the next line of `width` pixels.
int WrapCount(const char* text, int width);
// Lays out the list (at most kMaxItems items) into the layout record of the
// next dialog level. Without `draw` returns the height; with it, a new bitmap
// of `width` x that height holding the text.
int LayoutText(const Item* items, int width, bool draw);
const std::array<LayoutEntry, kMaxItems>& LayoutRecord(int level);
int DialogLevel();

// ---- item lists ----
// Parses an item-list resource: records {code, parameter, NUL-terminated
// text} up to the end code. False when the list runs past the resource.
bool ParseItemList(const std::vector<uint8_t>& resource, std::vector<Item>& out);
Handle LoadItemList(uint16_t id);
const Item* LockItemList(Handle h);
void UnlockItemList(Handle h);
void FreeItemList(Handle h);
// The number of items before the end code (at most `limit`).
int ItemCount(const Item* items, int limit = 1 << 30);

// ---- dialogs ----
int RunDialog(const Item* items, bool bottomStrip, bool keepScreen);
int DialogFromResource(uint16_t id, bool bottomStrip, bool keepScreen);
void WaitButtonsUp();

}  // namespace exhibit
