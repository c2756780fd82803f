/*
 * Lays out, edits and draws styled text held as two parallel byte arrays, one of characters and
 * one of style bytes. Breaking a record into lines stores the line starts in the record but the
 * line heights in one array shared by all records, so turning an index into a position, or back,
 * needs BreakLines run last on that same record. Editing changes the arrays and the selection;
 * DrawText then breaks the lines again, cuts what no longer fits and paints into buffer B, and
 * RefreshScreen follows. Text cut from a page box is first written to a new page after the current
 * one. The active record, the clipboard, the colour and the caret's blink are shared state.
 */
#include "story/engine/textedit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/events.h"
#include "story/engine/editmodes.h"
#include "story/engine/fileutil.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"

namespace story {

namespace {

constexpr uint8_t kPageColour = 51;
constexpr uint8_t kSelectionColour = 108;
constexpr uint8_t kCaretInk = 158;
// A style byte has the font in its high four bits and the colour in its low four: font 3 in colour
// 12 is 3 * 16 + 12 = 60.
constexpr uint8_t kDefaultStyle = 12;  // font 0, colour 12
// Exclusive limit on what a split paste carries over when part of the clipboard itself did not
// fit.
constexpr int kLeftoverBytes = 2270;

struct EngineState {
    int defaultGlyphHeight = 9;
    int defaultFont = 0;
    int colour = 12;
    // Not owned. FreeTextRecord clears it when the record goes, so it does not outlive the text
    // being edited.
    TextRecord* active = nullptr;
    // Owned here: CopyText frees the old record before it stores a new one.
    TextRecord* clipboard = nullptr;
    uint32_t lastBlink = 0;
    uint8_t caretColour = kCaretInk;
    AlertFunction alert = nullptr;
    std::string lastAlert;
};

EngineState& engine() {
    static EngineState e;
    return e;
}

bool ask(const std::string& text, bool withCancel) { return AskStoryAlert(text, withCancel); }

// An empty style array reads as font 0. A non-empty one must be as long as the text, which
// ensureStyles brings about.
int fontOf(const TextRecord& r, int i) { return r.styles.empty() ? 0 : r.styles[static_cast<size_t>(i)] >> 4; }
// Cut to one byte just as BreakLines does, so caret positions add up to the same widths as the
// line breaks.
int width(const TextRecord& r, int i) { return CharWidth(r.text[static_cast<size_t>(i)], fontOf(r, i)) & 0xFF; }

// Compares addresses, not contents. A copy of a title, such as the trial record in fitCount, is
// therefore not a title.
bool isTitle(const TextRecord& r) {
    for (TextRecord* t : Story().titleText)
        if (t == &r) return true;
    return false;
}
bool isPageText(const TextRecord& r) { return &r == Story().stripText || &r == Story().fullText; }
bool isStoryText(const TextRecord& r) { return isTitle(r) || isPageText(r); }

// After the text-too-long question, whatever the answer: a story's box
// gets the whole screen drawn again, so that nothing of the alert stays
// over the page; any other box is drawn again.
void redrawAfterQuestion(TextRecord& r) {
    if (isStoryText(r))
        RedrawScreen();
    else
        DrawText(r);
}

void modified(const TextRecord& r) {
    if (isStoryText(r)) Story().storyModified = true;
}

// The line of a character index: the last whose start is at or before it.
int lineOf(int index, const TextRecord& r) {
    int line = 0;
    for (int i = 1; i < r.lineCount; ++i)
        if (r.lineStarts[static_cast<size_t>(i)] <= index) line = i;
    return line;
}

// Exclusive end, with the space or line feed of the break still counted in the line.
int lineEnd(int line, const TextRecord& r) { return line + 1 < r.lineCount ? r.lineStarts[static_cast<size_t>(line + 1)] : r.length(); }

// Adds up the shared heights, so they must come from the last BreakLines of this record.
int lineTop(int line, const TextRecord& r) {
    int y = r.textRect.top;
    for (int i = 0; i < line && i < kMaxLines; ++i) y += LineHeights()[static_cast<size_t>(i)];
    return y;
}

int lineHeight(int line) { return LineHeights()[static_cast<size_t>(std::clamp(line, 0, kMaxLines - 1))]; }

// Paints a rectangle of the record's port into buffer B, marked dirty.
void fill(const Rect& local, uint8_t colour) {
    Rect g;
    LocalToGlobalR(g, local);
    FillRectR(kToBufferB, g, colour);
    MarkDirtyR(g);
}

void fillSpan(int left, int top, int right, int height, uint8_t colour) {
    Rect r;
    SetRect(r, left, top, right, top + height);
    // A selection that ends exactly at a line start gives a span of no width, which is left out
    // here.
    if (!EmptyRect(r)) fill(r, colour);
}

void erase(TextRecord& r) { fill(r.textRect, kPageColour); }

void ensureStyles(TextRecord& r) {
    // Missing entries get the default style and surplus ones are cut: 5 characters with 3 styles
    // gain two bytes of 12.
    if (r.styles.size() != r.text.size()) r.styles.resize(r.text.size(), kDefaultStyle);
}

// Inserts characters and their styles at `at`.
void put(TextRecord& r, int at, const uint8_t* text, const uint8_t* styles, int n) {
    // The arrays must be equally long before the insertion, or `at` could lie beyond the end of
    // the styles. The source must not point into this record's own arrays, since inserting may
    // move them.
    ensureStyles(r);
    r.text.insert(r.text.begin() + at, text, text + n);
    r.styles.insert(r.styles.begin() + at, styles, styles + n);
}

void removeRange(TextRecord& r, int from, int to) {
    ensureStyles(r);
    // `from` is clamped first and `to` against it, so a reversed or out-of-range pair removes
    // nothing rather than reaching outside the arrays.
    from = std::clamp(from, 0, r.length());
    to = std::clamp(to, from, r.length());
    r.text.erase(r.text.begin() + from, r.text.begin() + to);
    r.styles.erase(r.styles.begin() + from, r.styles.begin() + to);
}

// All laid-out lines fit the box.
bool fits(TextRecord& r) {
    // Leaves the record with the full line count, including lines below the box, until Relayout
    // cuts it.
    const int n = BreakLines(r);
    return LinesThatFit(n, r) >= n;
}

uint8_t typedStyle(const TextRecord& r) { return static_cast<uint8_t>((r.font << 4) | (engine().colour & 15)); }

// Ends editing of a page box whose text moves on (no redraw).
void stopEditing(TextRecord& r) {
    if (engine().active == &r) engine().active = nullptr;
    r.active = 0;
    r.selEnd = r.selStart;
}

// Backspace and Delete in a story's box make the undo record a text
// deletion with a snapshot.
void recordDeletion(const TextRecord& r) {
    // Has to run before the text changes, so that the snapshot still holds what is about to be
    // deleted.
    if (!isStoryText(r) || ActiveText() != &r) return;
    RecordUndo(kUndoCut);
    SaveTextForUndo();
}

// Characters the box can still take at its end, and the layout of text
// appended there (FitCount).
int fitCount(TextRecord& r, const uint8_t* text, const uint8_t* styles, int n) {
    // The length must stay below the capacity: with capacity 100 and 90 characters there, 9 more
    // may come.
    const int room = r.capacity - (r.length() + 1);
    if (room < n) {
        // Up to the last break among the characters there is room for.
        int cut = room;
        // With room for 8 of "hello world" the space at index 5 is found and 6 characters are
        // taken. With no break in reach the cut stays at 8, inside the word.
        for (int i = room - 1; i >= 0; --i) {
            if (text[i] == ' ' || text[i] == 10) {
                cut = i + 1;
                break;
            }
        }
        n = std::max(cut, 0);
    }
    if (n <= 0) return 0;
    // The layout is tried on a copy, so the record's text is untouched whatever the result.
    TextRecord trial = r;
    put(trial, trial.length(), text, styles, n);
    const int lines = BreakLines(trial);
    const int m = LinesThatFit(lines, trial);
    // The start of the first line that does not fit, less the old length, is the number of new
    // characters that do. With 50 characters before and that line starting at 62, 12 are taken; if
    // it starts before 50, none are.
    if (m < lines) n = std::max(trial.lineStarts[static_cast<size_t>(m)] - r.length(), 0);
    // The trial overwrote the shared line heights; this brings back those of the real record.
    BreakLines(r);
    return n;
}

}  // namespace

// --- records ---------------------------------------------------------------------

namespace {
// A record and its text and style blocks in the heap.
TextRecord* newHeapRecord() {
    // The bare pointer passes ownership to the caller, who gives it back through FreeTextRecord.
    TextRecord* r = NewInHeap<TextRecord>().release();
    r->text = HeapBytes(HeapAllocator<uint8_t>(true));
    r->styles = HeapBytes(HeapAllocator<uint8_t>(true));
    return r;
}
}  // namespace

// An estimate from the box alone: two pixels a character and nine a line, with at least one line.
// A box 100 wide and 45 high gives 50 * 5 = 250; one only 5 high still counts as one line.
int TextCapacity(const Rect& textRect) {
    const int w = textRect.right - textRect.left, h = textRect.bottom - textRect.top;
    return std::max(w / 2, 0) * std::max(1, h / 9);
}

TextRecord* NewTextRecord(const Rect& textRect, const Rect& frameRect) {
    TextRecord* r = newHeapRecord();
    r->textRect = textRect;
    r->frameRect = frameRect;
    r->capacity = TextCapacity(textRect);
    // The text and style blocks are made at the box's capacity.
    r->text.reserve(static_cast<size_t>(std::max(r->capacity, 1)));
    r->styles.reserve(static_cast<size_t>(std::max(r->capacity, 1)));
    ResetTextRecord(*r);
    r->font = 0;
    r->lineHeight = static_cast<int16_t>(Fonts()[0].heightAdjust + engine().defaultGlyphHeight);
    return r;
}

// Empties the text but keeps the rectangles, capacity and font. The line count becomes 1, as
// BreakLines also gives for empty text.
void ResetTextRecord(TextRecord& r) {
    r.text.clear();
    r.styles.clear();
    r.active = 0;
    r.selStart = r.selEnd = 0;
    r.lineCount = 1;
    r.lineStarts.fill(0);
    // The story is searched for this record's address, so a title is centred only if it is already
    // in the story when this runs; a record not yet placed there gets 0, left.
    r.alignment = isTitle(r) ? 1 : 0;
}

// Accepts null. The engine's own two pointers are cleared before the memory goes; the story's
// pointers to titles and page boxes are not touched and remain the caller's to reset.
void FreeTextRecord(TextRecord* r) {
    if (!r) return;
    if (engine().active == r) engine().active = nullptr;
    if (engine().clipboard == r) engine().clipboard = nullptr;
    HeapDelete<TextRecord>()(r);
}

void MeasureDefaultFont(int font) {
    // The font's adjustment is taken off because NewTextRecord adds one again: a height of 11 with
    // an adjustment of 2 is stored as 9. A result of zero or less is ignored and the earlier
    // height stays.
    const int h = CharHeight('(', font) - (font >= 0 && font < kFontCount ? Fonts()[static_cast<size_t>(font)].heightAdjust : 0);
    if (h > 0) engine().defaultGlyphHeight = h;
}

int DefaultGlyphHeight() { return engine().defaultGlyphHeight; }
int& DefaultFont() { return engine().defaultFont; }
int& CurrentTextColour() { return engine().colour; }
// Writing through this reference changes only the pointer. The record's own active flag and the
// drawing are done by ActivateText and DeactivateText.
TextRecord*& ActiveText() { return engine().active; }
TextRecord*& TextClipboard() { return engine().clipboard; }
AlertFunction& StoryAlert() { return engine().alert; }
const std::string& LastStoryAlert() { return engine().lastAlert; }

bool AskStoryAlert(const std::string& text, bool withCancel) {
    engine().lastAlert = text;
    // With no alert function set the answer is yes, so the callers that ask about full text go on
    // and keep the new text.
    return engine().alert ? engine().alert(text, withCancel) : true;
}

// --- layout -------------------------------------------------------------------------

std::array<int16_t, kMaxLines>& LineHeights() {
    // Indexed by line and valid only for the record last passed to BreakLines. Any work on another
    // record in between calls for a new BreakLines.
    static std::array<int16_t, kMaxLines> h{};
    return h;
}

int BreakLines(TextRecord& r) {
    auto& heights = LineHeights();
    heights.fill(9);
    r.lineStarts.fill(0);
    int k = 1, i = 0, d = 0, x = r.textRect.left;
    const int length = r.length();
    while (i < length && k < kMaxLines) {
        const uint8_t c = r.text[static_cast<size_t>(i)];
        // Set before the width test, so a space that itself overflows still ends its line and the
        // next one starts after it.
        if (c == ' ' || c == 10) d = i + 1;
        const int font = fontOf(r, i);
        int16_t& h = heights[static_cast<size_t>(k - 1)];
        // At least 9. A word that moves to the next line has by then counted towards the height of
        // the line it leaves too.
        h = static_cast<int16_t>(std::max<int>(h, CharHeight(c, font)));
        const int w = CharWidth(c, font) & 0xFF;
        if (x + w > r.textRect.right || c == 10) {
            // A word longer than the line breaks at the character that
            // does not fit.
            if (d == r.lineStarts[static_cast<size_t>(k - 1)]) d = i;
            // k grows on every pass through here, so a character wider than the whole box, which
            // never moves i on, still ends the loop at kMaxLines.
            r.lineStarts[static_cast<size_t>(k)] = static_cast<int16_t>(d);
            i = d;
            ++k;
            x = r.textRect.left;
        } else {
            ++i;
            x += w;
        }
    }
    // Text ending in a line feed gets one more, empty line: "ab" and a line feed give 2 lines, the
    // second starting at index 3, where the caret can stand.
    r.lineCount = k;
    return k;
}

int LinesThatFit(int count, const TextRecord& r) {
    int y = r.textRect.top, fit = 0;
    for (int i = 0; i < std::min(count, kMaxLines); ++i) {
        y += LineHeights()[static_cast<size_t>(i)];
        // A line that just touches the bottom still fits. With lines of 9 in a box 30 high, 27
        // passes and 36 does not, so the result is 3.
        if (y > r.textRect.bottom) break;
        ++fit;
    }
    return fit;
}

int LineStartX(int line, const TextRecord& r) {
    line = std::clamp(line, 0, kMaxLines - 1);
    const int from = std::min<int>(r.lineStarts[static_cast<size_t>(line)], r.length());
    const int to = std::clamp(lineEnd(line, r), from, r.length());
    int w = 0;
    for (int i = from; i < to; ++i) {
        const uint8_t c = r.text[static_cast<size_t>(i)];
        // Characters above 127 and line feeds take no width here.
        if (c > 127 || c == 10) continue;
        w += CharWidth(c, fontOf(r, i));
    }
    const int x = r.alignment == 0   ? r.textRect.left
                  : r.alignment == 1 ? r.textRect.left + (r.textRect.right - r.textRect.left) / 2 - w / 2
                                     : r.textRect.right - w;
    // A line wider than the box starts at the left edge rather than outside it.
    return std::max<int>(x, r.textRect.left);
}

void Relayout(TextRecord& r) {
    const int n = BreakLines(r);
    const int m = LinesThatFit(n, r);
    r.lineCount = std::max(m, 1);
    // While the story is being rendered the text is left whole and only the line count is limited.
    if (m >= n || Story().rendering) return;
    const int f = r.lineStarts[static_cast<size_t>(m)];
    if (isPageText(r)) {
        stopEditing(r);
        ensureStyles(r);
        // Runs before the removal below because it reads straight from this record's arrays.
        CreateOverflowPage(r.text.data() + f, r.styles.data() + f, r.length() - f);
    }
    // The character before the first one that does not fit (the space or
    // line feed of the break) goes with the rest; when not even the first
    // line fits, the text becomes empty.
    const int keep = std::max(f - 1, 0);
    removeRange(r, keep, r.length());
    r.selStart = r.selEnd = static_cast<int16_t>(keep);
}

// Gives the top left corner of the character in the port's own coordinates. An index at or past
// the end gives the place after the last character, where the caret goes.
Point CharPoint(int index, const TextRecord& r) {
    const int line = lineOf(index, r);
    int x = LineStartX(line, r);
    for (int i = r.lineStarts[static_cast<size_t>(line)]; i < std::min(index, r.length()); ++i)
        if (r.text[static_cast<size_t>(i)] < 128) x += width(r, i);
    return Point{static_cast<int16_t>(lineTop(line, r)), static_cast<int16_t>(x)};
}

int LineAtY(int y, const TextRecord& r) {
    if (y < r.textRect.top || y > r.textRect.bottom) return -1;
    int bottom = r.textRect.top;
    for (int i = 0; i < r.lineCount && i < kMaxLines; ++i) {
        bottom += LineHeights()[static_cast<size_t>(i)];
        if (y < bottom) return i;
    }
    return -1;
}

int CharAtPoint(Point p, const TextRecord& r) {
    const int line = PtInRect(p, r.frameRect) ? LineAtY(p.v, r) : -1;
    // A point outside the frame, or below the last line, counts as the end of the text.
    if (line < 0) return r.length();
    // The line's characters up to the one before the next line's start
    // (its break), or to the end of the text on the last line.
    const int from = r.lineStarts[static_cast<size_t>(line)];
    const int to = std::max(from, std::min(line + 1 < r.lineCount ? lineEnd(line, r) - 1 : r.length(), r.length()));
    int x0 = LineStartX(line, r);
    // Left of the line's first character: the line's start.
    if (p.h < x0) return from;
    for (int i = from; i < to; ++i) {
        if (r.text[static_cast<size_t>(i)] >= 128) continue;
        const int w = width(r, i);
        // The nearer edge of the character wins: for one 8 wide at x = 20, points 20 to 23 give i
        // and 24 to 27 give i + 1.
        if (p.h >= x0 && p.h < x0 + w / 2) return i;
        if (p.h >= x0 + w / 2 && p.h < x0 + w) return i + 1;
        x0 += w;
    }
    // Right of the text the caret goes before the line's break; the index after it would already
    // be on the next line.
    return to;
}

void CentreVertically(TextRecord& r) {
    const int lines = LinesThatFit(BreakLines(r), r);
    int used = 0;
    for (int i = 0; i < lines; ++i) used += LineHeights()[static_cast<size_t>(i)];
    const int spare = (r.frameRect.bottom - r.frameRect.top) - used;
    // The rectangle moves from where it now stands, so calling this twice moves the text twice.
    // Two lines of 9 in a frame 40 high leave 22 spare and move it down by 11.
    if (spare > 0) OffsetRect(r.textRect, 0, spare / 2);
}

// --- drawing --------------------------------------------------------------------------

void DrawText(TextRecord& r) {
    // Comes first because it may shorten the text and move the selection, and the positions below
    // depend on its line starts and heights.
    Relayout(r);
    fill(r.textRect, kPageColour);
    const int lo = std::min(r.selStart, r.selEnd), hi = std::min<int>(std::max(r.selStart, r.selEnd), r.length());
    // The selection is painted before the characters, so that they lie on top of it.
    if (lo != hi && lo < r.length()) {
        const Point a = CharPoint(lo, r), b = CharPoint(hi, r);
        const int la = lineOf(lo, r), lb = lineOf(hi, r);
        if (la == lb) {
            fillSpan(a.h, a.v, b.h, lineHeight(la), kSelectionColour);
        } else {
            // Over several lines the first is filled to the right edge, those between in full, and
            // the last up to the end of the selection.
            fillSpan(a.h, a.v, r.textRect.right, lineHeight(la), kSelectionColour);
            for (int l = la + 1; l < lb; ++l) fillSpan(r.textRect.left, lineTop(l, r), r.textRect.right, lineHeight(l), kSelectionColour);
            fillSpan(r.textRect.left, b.v, b.h, lineHeight(lb), kSelectionColour);
        }
    }
    for (int line = 0; line < r.lineCount; ++line) {
        const int from = r.lineStarts[static_cast<size_t>(line)], to = std::min(lineEnd(line, r), r.length());
        if (to <= from) continue;
        Point at = CharPoint(from, r);
        LocalToGlobal(at);
        DrawStyledText(r.text.data() + from, r.styles.empty() ? nullptr : r.styles.data() + from, to - from, at.h, at.v, kToBufferB);
    }
    Rect frame = r.frameRect;
    if (isTitle(r)) {
        // A title shows its frame only while it is being edited; other boxes are framed each time.
        if (r.active && engine().active == &r) {
            ForeColor(7);
            FrameRect(frame);
        }
    } else {
        if (&r == Story().fullText) ++frame.bottom;
        ForeColor(kCaretInk);
        FrameRect(frame);
    }
    Rect g;
    LocalToGlobalR(g, frame);
    MarkDirtyR(g);
}

void TextIdle() {
    EngineState& e = engine();
    TextRecord* r = e.active;
    // The caret blinks only when nothing is selected.
    if (!r || !r->active || r->selStart != r->selEnd) return;
    const uint32_t now = TickCount();
    // The unsigned difference stays right when the tick counter wraps around.
    if (now - e.lastBlink <= 15) return;
    e.lastBlink = now;
    e.caretColour = e.caretColour == kCaretInk ? kPageColour : kCaretInk;
    // Another record may have been laid out since the last blink, leaving its heights in the
    // shared array.
    BreakLines(*r);
    const Point p = CharPoint(r->selEnd, *r);
    // The caret is one pixel wide, just left of the character. Painting it in the page colour
    // takes it away again.
    fillSpan(p.h - 1, p.v, p.h, lineHeight(lineOf(r->selEnd, *r)), e.caretColour);
    RefreshScreen();
}

void ActivateText(TextRecord& r) {
    if (isTitle(r)) {
        if (Story().readingMode) return;
        // A title closes whatever was being edited before. The test keeps activating the same
        // title again from collapsing its selection.
        if (engine().active != &r) DeactivateText();
    }
    engine().active = &r;
    r.active = 1;
    DrawText(r);
    RefreshScreen();
}

void DeactivateText() {
    TextRecord* r = engine().active;
    if (!r) return;
    if (isTitle(*r)) {
        // DrawText no longer frames an inactive title, so the old frame is painted over in the
        // page colour here.
        ForeColor(kPageColour);
        FrameRect(r->frameRect);
    }
    if (UndoHoldsText()) ClearUndo();
    // The state is cleared before the drawing, so that DrawText shows neither a title's frame nor
    // a selection.
    engine().active = nullptr;
    r->active = 0;
    r->selEnd = r->selStart;
    fill(r->frameRect, kPageColour);
    DrawText(*r);
    RefreshScreen();
}

// --- editing --------------------------------------------------------------------------

void InsertText(const uint8_t* text, int n, TextRecord& r) {
    // All or nothing: with capacity 100 and 95 characters, 4 more go in and 5 are refused without
    // a message. A capacity of 0 sets no limit.
    if (n <= 0 || (r.capacity > 0 && r.length() + n >= r.capacity)) return;
    const int at = std::clamp<int>(r.selStart, 0, r.length());
    // Inside the text the style of the character before the caret; at
    // either end the record's font in the current colour.
    ensureStyles(r);
    const uint8_t style = at > 0 && at < r.length() ? r.styles[static_cast<size_t>(at - 1)] : typedStyle(r);
    const std::vector<uint8_t> styles(static_cast<size_t>(n), style);
    // The snapshot is taken before the characters go in, and only for the story box being edited.
    if (isStoryText(r) && ActiveText() == &r) SaveTextForUndo();
    put(r, at, text, styles.data(), n);
    erase(r);
    if (fits(r)) {
        if (isStoryText(r)) RecordUndo(kUndoTyping);
        modified(r);
        r.selStart = r.selEnd = static_cast<int16_t>(at + n);
        return;
    }
    if (isStoryText(r)) ClearUndo();
    // Other boxes take the insertion back without a question.
    if (!isStoryText(r)) {
        removeRange(r, at, at + n);
        return;
    }
    if (ask(isTitle(r) ? kTitleFullQuestion : kPageFullQuestion, true)) {
        // On yes the text stays too long for now; the next DrawText cuts it through Relayout,
        // which sends the rest of a page box to a new page.
        modified(r);
        r.selStart = r.selEnd = static_cast<int16_t>(at + n);
    } else {
        removeRange(r, at, at + n);
    }
    redrawAfterQuestion(r);
}

void AppendText(const uint8_t* text, int n, TextRecord& r) {
    // Never past the box's capacity.
    if (r.capacity > 0) n = std::min(n, r.capacity - 1 - r.length());
    // Unlike InsertText, this takes as many characters as there is room for. When there is none,
    // the caret still goes to the end and the box is drawn.
    if (n > 0) {
        const std::vector<uint8_t> styles(static_cast<size_t>(n), typedStyle(r));
        put(r, r.length(), text, styles.data(), n);
    }
    r.selStart = r.selEnd = static_cast<int16_t>(r.length());
    DrawText(r);
    RefreshScreen();
}

// Only erases the box on the screen; drawing the remaining text and recording the undo are left to
// the callers.
void DeleteSelection(TextRecord& r) {
    if (r.selStart == r.selEnd) return;
    modified(r);
    const int lo = std::min(r.selStart, r.selEnd), hi = std::max(r.selStart, r.selEnd);
    removeRange(r, lo, hi);
    r.selStart = r.selEnd = static_cast<int16_t>(std::min(lo, r.length()));
    erase(r);
}

// Moves selEnd; selStart is the anchor, which follows only when shift is up.
void MoveCaret(uint16_t key, TextRecord& r, bool shift) {
    int end = r.selEnd;
    BreakLines(r);
    const int line = lineOf(end, r);
    const Point caret = CharPoint(end, r);
    auto toLine = [&](int other) {
        const int s = CharPoint(r.lineStarts[static_cast<size_t>(other)], r).h;
        // Leaves out the break of any line but the last, since the index after it would put the
        // caret one line too far down.
        const int last = std::max<int>(lineEnd(other, r) - (other + 1 < r.lineCount ? 1 : 0), r.lineStarts[static_cast<size_t>(other)]);
        const int e = CharPoint(last, r).h;
        // Within the line's width the caret keeps its horizontal place; outside it, the nearer end
        // of the line is taken.
        if (s < caret.h && caret.h < e) return CharAtPoint(Point{static_cast<int16_t>(lineTop(other, r)), caret.h}, r);
        return caret.h > s ? last : static_cast<int>(r.lineStarts[static_cast<size_t>(other)]);
    };
    switch (key) {
    case kArrowLeft:
        if (end > 0) --end;
        break;
    case kArrowRight:
        if (end < r.length()) ++end;
        break;
    case kArrowUp:
        if (line > 0) end = toLine(line - 1);
        break;
    case kArrowDown:
        if (line + 1 < r.lineCount) end = toLine(line + 1);
        break;
    default: return;
    }
    r.selEnd = static_cast<int16_t>(end);
    if (!shift) r.selStart = r.selEnd;
}

void TextKey(uint16_t key, TextRecord& r, bool shift) {
    r.active = 1;
    const uint8_t c = static_cast<uint8_t>(key & 0xFF);
    const uint16_t scan = static_cast<uint16_t>(key & 0xFF00);
    // Keys without a character come with a low byte of 0 or 0xE0 and are told apart by the scan
    // code in the high byte.
    const bool extended = c == 0 || c == 0xE0;
    if (c == 8) {
        recordDeletion(r);
        if (r.selStart != r.selEnd) {
            DeleteSelection(r);
        } else if (r.selStart > 0) {
            // With nothing selected, the character before the caret is selected and then deleted
            // like any selection.
            r.selStart = static_cast<int16_t>(r.selStart - 1);
            DeleteSelection(r);
        }
    } else if (c == 9) {
        DeleteSelection(r);
        InsertText(reinterpret_cast<const uint8_t*>("     "), 5, r);
    } else if (c == 13) {
        DeleteSelection(r);
        const uint8_t lf = 10;
        InsertText(&lf, 1, r);
    } else if (c >= 32 && c <= 127) {
        DeleteSelection(r);
        InsertText(&c, 1, r);
    } else if (extended && scan == kKeyHome) {
        r.selStart = r.selEnd = 0;
    } else if (extended && scan == kKeyEnd) {
        r.selStart = r.selEnd = static_cast<int16_t>(r.length());
    } else if (extended && (scan == kArrowLeft || scan == kArrowRight || scan == kArrowUp || scan == kArrowDown)) {
        MoveCaret(scan, r, shift);
    } else if (extended && scan == kKeyPageUp) {
        // Titles and the first page have no page before them: editing ends with a beep.
        if (isTitle(r) || Story().currentPage == 0) {
            DeactivateText();
            Beep(3);
        } else {
            ClearUndo();
            if (PreviousPage()) DeactivateText();
        }
    } else if (extended && scan == kKeyPageDown) {
        ClearUndo();
        NextPage();
        DeactivateText();
    } else if (extended && scan == kKeyDelete) {
        if (r.selStart != r.selEnd || r.selStart < r.length()) recordDeletion(r);
        if (r.selStart != r.selEnd) {
            DeleteSelection(r);
        } else if (r.selStart < r.length()) {
            r.selEnd = static_cast<int16_t>(r.selStart + 1);
            DeleteSelection(r);
        }
    }
    // The record is drawn here even after a page change, so PreviousPage and NextPage must leave
    // it alive.
    DrawText(r);
    RefreshScreen();
}

// Works outwards from the character to a space or line feed on each side. Clicking the space in
// "one two" (index 3) selects "one", since only the search to the left finds letters. Past the end
// of the text the selection stays as it was.
void SelectWord(Point p, TextRecord& r) {
    const int i = CharAtPoint(p, r);
    if (i < r.length()) {
        int from = i, to = i;
        while (from > 0 && r.text[static_cast<size_t>(from - 1)] != ' ' && r.text[static_cast<size_t>(from - 1)] != 10) --from;
        while (to < r.length() && r.text[static_cast<size_t>(to)] != ' ' && r.text[static_cast<size_t>(to)] != 10) ++to;
        r.selStart = static_cast<int16_t>(from);
        r.selEnd = static_cast<int16_t>(to);
    }
    DrawText(r);
    RefreshScreen();
}

void SelectAllText(TextRecord& r) {
    r.selStart = 0;
    r.selEnd = static_cast<int16_t>(r.length());
    DrawText(r);
    RefreshScreen();
}

void TrackTextClick(Point p, bool shift, TextRecord& r) {
    // Counted from the press, so the time the button is held down is part of the 20 ticks.
    const uint32_t deadline = TickCount() + 20;
    BreakLines(r);
    // The click passed in is already in the port's coordinates; points read from the mouse here
    // are not.
    auto local = [](Point q) {
        GlobalToLocal(q);
        return q;
    };
    if (shift) {
        const int i = CharAtPoint(p, r);
        // A shift click at or before the start moves the start; anywhere later it moves the end,
        // even inside the selection.
        if (r.selStart >= i)
            r.selStart = static_cast<int16_t>(i);
        else
            r.selEnd = static_cast<int16_t>(i);
        DrawText(r);
        RefreshScreen();
    } else {
        r.selStart = r.selEnd = static_cast<int16_t>(CharAtPoint(p, r));
        DrawText(r);
        RefreshScreen();
        // The selection follows the pointer while the button is held.
        Point last = p;
        while (MouseButtonDown()) {
            Point q;
            GetMouse(q);
            q = local(q);
            if (!EqualPt(q, last)) {
                last = q;
                r.selEnd = static_cast<int16_t>(CharAtPoint(q, r));
                DrawText(r);
                RefreshScreen();
            }
            IdlePass();
        }
        Point released;
        if (GetMouseRelease(released) > 0) {
            // The pointer may have moved after the loop's last reading, so the place of the
            // release decides.
            r.selEnd = static_cast<int16_t>(CharAtPoint(local(released), r));
            DrawText(r);
            RefreshScreen();
        }
        // A second press within 20 ticks and 2 pixels selects the word.
        while (TickCount() < deadline) {
            Point q;
            if (GetMousePress(q) > 0) {
                q = local(q);
                if (std::abs(q.h - p.h) <= 2 && std::abs(q.v - p.v) <= 2) SelectWord(q, r);
                break;
            }
            IdlePass();
        }
    }
    // Dragging to the left leaves the end before the start. Shifted arrow keys can do so too,
    // which is why the editing methods take the smaller and larger of the two themselves.
    if (r.selEnd < r.selStart) std::swap(r.selStart, r.selEnd);
}

void SetRangeColour(TextRecord& r, int colour) {
    ensureStyles(r);
    const int lo = std::min(r.selStart, r.selEnd), hi = std::min<int>(std::max(r.selStart, r.selEnd), r.length());
    // Only the low four bits change: style 60 (font 3, colour 12) set to colour 5 becomes 53.
    // Widths depend on the font alone, so no fit test is needed.
    for (int i = lo; i < hi; ++i)
        r.styles[static_cast<size_t>(i)] = static_cast<uint8_t>((r.styles[static_cast<size_t>(i)] & 0xF0) | (colour & 15));
    if (lo < hi) modified(r);
    erase(r);
    DrawText(r);
}

void SetRangeFont(TextRecord& r, int font) {
    ensureStyles(r);
    // Kept so that a refusal can put the old fonts back and so that the story counts as modified
    // only if a style really changed.
    const std::vector<uint8_t> saved(r.styles.begin(), r.styles.end());
    const int lo = std::min(r.selStart, r.selEnd), hi = std::min<int>(std::max(r.selStart, r.selEnd), r.length());
    for (int i = lo; i < hi; ++i)
        r.styles[static_cast<size_t>(i)] = static_cast<uint8_t>((font << 4) | (r.styles[static_cast<size_t>(i)] & 15));
    if (!fits(r)) {
        if (!ask(isTitle(r) ? kTitleFullQuestion : kPageFullQuestion, true)) r.styles.assign(saved.begin(), saved.end());
        if (!std::ranges::equal(r.styles, saved)) modified(r);
        redrawAfterQuestion(r);
        return;
    }
    if (!std::ranges::equal(r.styles, saved)) modified(r);
}

// --- the clipboard ----------------------------------------------------------------------

void CopyText(TextRecord& r) {
    const int lo = std::min(r.selStart, r.selEnd), hi = std::min<int>(std::max(r.selStart, r.selEnd), r.length());
    // An empty selection leaves the old clipboard in place.
    if (lo >= hi) return;
    ensureStyles(r);
    FreeTextRecord(engine().clipboard);
    TextRecord* clip = newHeapRecord();
    // One more than the length, in keeping with the rule that a text stays shorter than its
    // capacity.
    clip->capacity = hi - lo + 1;
    clip->text.assign(r.text.begin() + lo, r.text.begin() + hi);
    clip->styles.assign(r.styles.begin() + lo, r.styles.begin() + hi);
    engine().clipboard = clip;
    // The selection collapses to its anchor.
    r.selEnd = r.selStart;
}

void CutText(TextRecord& r) {
    if (r.selStart == r.selEnd) return;
    // CopyText collapses the selection, so it is saved and restored for the deletion.
    const int16_t start = r.selStart, end = r.selEnd;
    CopyText(r);
    r.selStart = start;
    r.selEnd = end;
    DeleteSelection(r);
    DrawText(r);
}

void PasteText(TextRecord& r) {
    TextRecord* clip = engine().clipboard;
    if (!clip) return;
    modified(r);
    DeleteSelection(r);
    ensureStyles(r);
    const int h = clip->length();
    if (r.capacity > 0 && r.length() + h >= r.capacity) {
        if (!ask(isTitle(r) ? kTitleFullQuestion : kPageFullQuestion, true)) {
            redrawAfterQuestion(r);
            return;
        }
        ClearUndo();
        // SplitPaste: what follows the caret comes out, as much of the
        // clipboard as fits goes in, then as much of what came out.
        const int at = std::clamp<int>(r.selStart, 0, r.length());
        // Copied out before the removal, as these characters are put back or carried on later.
        std::vector<uint8_t> movedText(r.text.begin() + at, r.text.end()), movedStyles(r.styles.begin() + at, r.styles.end());
        removeRange(r, at, r.length());
        const int e = fitCount(r, clip->text.data(), clip->styles.data(), h);
        put(r, r.length(), clip->text.data(), clip->styles.data(), e);
        std::vector<uint8_t> leftText, leftStyles;
        const int moved = static_cast<int>(movedText.size());
        // The tail returns only if the whole clipboard went in; otherwise it would stand in front
        // of the clipboard's remainder.
        if (e == h) {
            const int g = fitCount(r, movedText.data(), movedStyles.data(), moved);
            put(r, r.length(), movedText.data(), movedStyles.data(), g);
            leftText.assign(movedText.begin() + g, movedText.end());
            leftStyles.assign(movedStyles.begin() + g, movedStyles.end());
        } else if (h - e + moved < kLeftoverBytes) {
            // The clipboard's remainder goes before the tail, which keeps the reading order. With
            // 300 pasted, 200 taken and a tail of 150, 100 + 150 = 250 bytes are carried on.
            leftText.assign(clip->text.begin() + e, clip->text.end());
            leftStyles.assign(clip->styles.begin() + e, clip->styles.end());
            leftText.insert(leftText.end(), movedText.begin(), movedText.end());
            leftStyles.insert(leftStyles.end(), movedStyles.begin(), movedStyles.end());
        }
        r.selStart = r.selEnd = static_cast<int16_t>(r.length());
        if (isPageText(r)) {
            stopEditing(r);
            // No more than a text-only page's box holds.
            const TextRecord* full = Story().fullText;
            // One below the capacity, so the new page's text also stays shorter than its box
            // allows.
            const int most = (full ? full->capacity : TextCapacity(Rect{2, 66, 169, 318})) - 1;
            if (static_cast<int>(leftText.size()) > most) {
                leftText.resize(static_cast<size_t>(std::max(most, 0)));
                leftStyles.resize(leftText.size());
            }
            if (!leftText.empty()) CreateOverflowPage(leftText.data(), leftStyles.data(), static_cast<int>(leftText.size()));
        }
        redrawAfterQuestion(r);
        return;
    }
    const int at = std::clamp<int>(r.selStart, 0, r.length());
    put(r, at, clip->text.data(), clip->styles.data(), h);
    erase(r);
    if (fits(r)) {
        DrawText(r);
        return;
    }
    if (!ask(isTitle(r) ? kTitleFullQuestion : kPageFullQuestion, true)) removeRange(r, at, at + h);
    redrawAfterQuestion(r);
}

// --- the Font menu ------------------------------------------------------------------------

FontMenuItems FontMenuStateFor(const TextRecord* active, bool readingMode) {
    FontMenuItems m;
    if (readingMode || !active) return m;
    m.menuEnabled = true;
    m.enabled.fill(true);
    const int lo = std::min(active->selStart, active->selEnd);
    // A selection shows the font of its first character; a bare caret shows the record's own font.
    const int b = active->selStart == active->selEnd || lo >= active->length() ? active->font : fontOf(*active, lo);
    switch (b) {
    case 0:
    case 1:
    case 2:
        // Items 1 to 5 stand for fonts 0 to 4, and items 7 to 9 for variants. Fonts 0 to 2 have
        // only the first variant, so 8 and 9 are switched off.
        m.checked[static_cast<size_t>(b + 1)] = m.checked[7] = true;
        m.enabled[8] = m.enabled[9] = false;
        break;
    case 3:
    case 4: m.checked[static_cast<size_t>(b + 1)] = m.checked[7] = true; break;
    case 5: m.checked[4] = m.checked[8] = true; break;
    // Fonts 3, 5 and 7 share item 4, and fonts 4, 6 and 8 share item 5; the variant item tells
    // them apart. Font 6 is items 5 and 8.
    case 6: m.checked[5] = m.checked[8] = true; break;
    case 7: m.checked[4] = m.checked[9] = true; break;
    case 8: m.checked[5] = m.checked[9] = true; break;
    default: break;
    }
    return m;
}

// The reverse of FontMenuStateFor: a variant item needs the checked family to give a font, so item
// 9 with item 5 checked is font 8. Where no font results the answer is -1.
int FontOfItem(int item, const FontMenuItems& state) {
    if (item >= 1 && item <= 5) return item - 1;
    const bool book = state.checked[4], palatino = state.checked[5];
    if (!book && !palatino) return -1;
    switch (item) {
    case 7: return book ? 3 : 4;
    case 8: return book ? 5 : 6;
    case 9: return book ? 7 : 8;
    default: return -1;
    }
}

void FontCommandOn(int item, const FontMenuItems& state) {
    TextRecord* r = engine().active;
    if (!r) return;
    // Recorded before any style byte changes, so the snapshot has the old fonts.
    RecordUndo(kUndoFont);
    SaveTextForUndo();
    const int f = FontOfItem(item, state);
    if (f < 0) return;
    // With nothing selected only the record's font changes. It applies to text typed at either
    // end, while typing inside the text takes the style of its neighbour.
    if (r->selStart != r->selEnd)
        SetRangeFont(*r, f);
    else
        r->font = static_cast<int16_t>(f);
    erase(*r);
    DrawText(*r);
}

// --- overflow pages -------------------------------------------------------------------------

bool CreateOverflowPage(const uint8_t* text, const uint8_t* styles, int n) {
    StoryState& s = Story();
    // Pages count from 0. With page 2 of 5 current, the new page becomes 3, the old page 3 moves
    // to 4, and the current page ends as 3 of 6.
    const int at = s.currentPage + 1;
    PageHeader header;
    header.layout = 1;
    // Until the page table takes this handle, a failure has to free it here.
    const VmHandle h = AllocHandle(PageRecord::kBytes);
    PageRecord record;
    record.header = header;
    // The page's text file in the configuration directory.
    const std::string dir = ConfigDirectory();
    std::string failure;
    dos::Result<dos::crt::UniqueFile> file = dos::crt::createUniqueFile(dir, "QVRTMP");
    // Creating the file reserves its name; it is closed and opened again as a stream for the
    // writing.
    if (file) dos::closeFile(file->handle);
    dos::crt::File* f = file ? OpenFile(file->path, "wb") : nullptr;
    if (!f) {
        failure = "Could not create the overflow page. Make sure you have write access and space available at " + dir + ".";
    } else {
        const int drive = DriveOf(file->path);
        // The file holds the length in two bytes, low byte first, then the characters, then as
        // many styles. A length of 300 is written as 44 and 1; it must stay below 65536.
        const uint8_t count[2] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
        const bool ok = SafeWrite(count, 1, 2, f, drive) && SafeWrite(text, 1, static_cast<size_t>(n), f, drive) &&
                        SafeWrite(styles, 1, static_cast<size_t>(n), f, drive);
        dos::crt::fclose(f);
        if (!ok) failure = "Could not create the overflow page. Make sure you have disk space available at " + dir + ".";
    }
    if (!failure.empty()) {
        // The file may exist even though opening or writing it failed, so it is deleted whenever
        // it was created.
        if (file) dos::deleteFile(file->path);
        FreeHandle(h);
        ask(failure, false);
        return false;
    }
    const std::string name = file->path.substr(file->path.find_last_of("\\:") + 1);
    // Takes at most 12 characters, the length of an 8.3 file name with its dot.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 12), record.textFile.begin());
    WritePageRecord(h, record);
    // The table may be shorter than the page count. It is filled up first, so that the new handle
    // lands at its proper index.
    if (s.pageTable.size() < static_cast<size_t>(std::max<int>(s.pageCount, at))) s.pageTable.resize(std::max<int>(s.pageCount, at));
    s.pageTable.insert(s.pageTable.begin() + std::min<size_t>(static_cast<size_t>(at), s.pageTable.size()), h);
    ++s.pageCount;
    ++s.currentPage;
    s.storyModified = true;
    return true;
}

}  // namespace story
