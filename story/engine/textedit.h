// The text engine: styled text laid out in lines in a text record's box,
// drawn with its selection and blinking caret, edited by keys, clicks and
// drags, given fonts (the Font menu) and colours by range, and cut, copied
// and pasted. Text that no longer fits a page's box moves to a new
// text-only page after it; text that no longer fits a title box is cut.
//
// A record's rectangles are in the coordinates of the current port (the
// page window for the story's boxes); the line heights of the last
// BreakLines serve everything that positions or draws a record's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "story/engine/drawport.h"

namespace story {

// The box's capacity: (width of textRect / 2) x max(1, height / 9).
// Typing and pasting keep a record below it (capacity - 1 characters at
// most); a story read from a file may fill it.
int TextCapacity(const Rect& textRect);
// A record of that capacity, emptied, font 0, its line height the default
// glyph height plus font 0's height adjustment.
TextRecord* NewTextRecord(const Rect& textRect, const Rect& frameRect);
// No text, the caret at 0, one line; centred for the three title boxes.
void ResetTextRecord(TextRecord& r);
void FreeTextRecord(TextRecord* r);
// At start-up with font 0: the height of the font's "(" becomes the
// default glyph height.
void MeasureDefaultFont(int font);
int DefaultGlyphHeight();
// The preferences' font for new pages (0 until they are read).
int& DefaultFont();
// The colour (0-15) given to typed characters.
int& CurrentTextColour();
// The record being edited, or none; the text cut or copied, or none.
TextRecord*& ActiveText();
TextRecord*& TextClipboard();

// The questions and alerts of the text engine and the story's records go
// through the dialog manager: the text, with a Cancel button when asked;
// true for OK. Until one is set, the text is kept and OK answered.
using AlertFunction = bool (*)(const std::string& text, bool withCancel);
AlertFunction& StoryAlert();
bool AskStoryAlert(const std::string& text, bool withCancel);
const std::string& LastStoryAlert();
constexpr const char* kTitleFullQuestion = "There is not enough room for the text to be added. The extra text will be lost.";
constexpr const char* kPageFullQuestion =
    "The text has become longer than the page. A new, text-only page will be inserted to hold the extra text.";

// Layout and positions.
void Relayout(TextRecord& r);
Point CharPoint(int index, const TextRecord& r);
int LineAtY(int y, const TextRecord& r);
int CharAtPoint(Point p, const TextRecord& r);
void CentreVertically(TextRecord& r);

// Drawing and editing.
void DrawText(TextRecord& r);
void ActivateText(TextRecord& r);
void DeactivateText();
// A BIOS key word (scan code high, character low).
void TextKey(uint16_t key, TextRecord& r, bool shift);
void MoveCaret(uint16_t key, TextRecord& r, bool shift);
void TrackTextClick(Point p, bool shift, TextRecord& r);
void SelectWord(Point p, TextRecord& r);
void SelectAllText(TextRecord& r);
void InsertText(const uint8_t* text, int n, TextRecord& r);
void AppendText(const uint8_t* text, int n, TextRecord& r);
void DeleteSelection(TextRecord& r);
void CutText(TextRecord& r);
void CopyText(TextRecord& r);
void PasteText(TextRecord& r);
void SetRangeColour(TextRecord& r, int colour);
void SetRangeFont(TextRecord& r, int font);
// Blinks the caret of the active record (every pass of the main loop).
void TextIdle();
// A new text-only page after the current one holding the text; false
// (with its message) when its text file cannot be written.
bool CreateOverflowPage(const uint8_t* text, const uint8_t* styles, int n);

// The Font menu (items 1-9; 6 is the separator): its state for the active
// record, and the font an item gives (-1: none).
struct FontMenuItems {
    bool menuEnabled = false;
    std::array<bool, 10> enabled{}, checked{};  // by item number
};
FontMenuItems FontMenuStateFor(const TextRecord* active, bool readingMode);
int FontOfItem(int item, const FontMenuItems& state);
// The Font menu's command on the active record.
void FontCommandOn(int item, const FontMenuItems& state);

// Key words of the keys the engine takes.
enum TextKeys : uint16_t {
    kKeyHome = 0x4700,
    kArrowUp = 0x4800,
    kKeyPageUp = 0x4900,
    kArrowLeft = 0x4B00,
    kArrowRight = 0x4D00,
    kKeyEnd = 0x4F00,
    kArrowDown = 0x5000,
    kKeyPageDown = 0x5100,
    kKeyDelete = 0x5300,
};

}  // namespace story
