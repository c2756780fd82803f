// The edit field of a dialog: plain text in font 0 and colour 12, laid out
// with the frame's line breaking, a caret that blinks and a selection.
#include <algorithm>

#include "story/engine/dialogitems.h"
#include "story/engine/display.h"

namespace story {

namespace {

Rect global(const Rect& local) {
    Rect g;
    LocalToGlobalR(g, local);
    return g;
}

// The text's layout in screen coordinates.
TextRecord layout(const EditText& e) {
    TextRecord r;
    r.text.assign(e.text.begin(), e.text.end());
    r.textRect = global(e.textRect);
    r.frameRect = global(e.frameRect);
    BreakLines(r);
    r.lineCount = std::max(1, LinesThatFit(r.lineCount, r));
    return r;
}

int lineEnd(const TextRecord& r, int line) {
    return line + 1 < r.lineCount ? r.lineStarts[static_cast<size_t>(line + 1)] : r.length();
}

// The screen point of character `index`: its x and its line's top.
Point charPoint(const TextRecord& r, int index, int& lineHeight) {
    int line = 0;
    for (int i = 0; i < r.lineCount; ++i)
        if (r.lineStarts[static_cast<size_t>(i)] <= index) line = i;
    int y = r.textRect.top;
    for (int i = 0; i < line; ++i) y += LineHeights()[static_cast<size_t>(i)];
    int x = LineStartX(line, r);
    for (int i = r.lineStarts[static_cast<size_t>(line)]; i < index && i < r.length(); ++i)
        x += CharWidth(r.text[static_cast<size_t>(i)], 0);
    lineHeight = LineHeights()[static_cast<size_t>(line)];
    return Point{static_cast<int16_t>(y), static_cast<int16_t>(x)};
}

void drawCaret(EditText& e, uint8_t colour) {
    const TextRecord r = layout(e);
    int h = 9;
    const Point p = charPoint(r, e.selEnd, h);
    FillRect(kToBufferB, p.h - 1, p.v, 1, h, colour);
    MarkDirtyRect(p.h - 1, p.v, 1, h);
}

void insert(EditText& e, char c) {
    const int from = std::min(e.selStart, e.selEnd), to = std::max(e.selStart, e.selEnd);
    if (e.text.size() - static_cast<size_t>(to - from) + 1 >= e.capacity) return;
    e.text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    e.text.insert(e.text.begin() + from, c);
    e.selStart = e.selEnd = from + 1;
}

bool deleteRange(EditText& e) {
    const int from = std::min(e.selStart, e.selEnd), to = std::max(e.selStart, e.selEnd);
    if (from == to) return false;
    e.text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    e.selStart = e.selEnd = from;
    return true;
}

}  // namespace

std::unique_ptr<EditText> NewEditText(const Rect& frame) {
    auto e = std::make_unique<EditText>();
    e->frameRect = frame;
    e->textRect = frame;
    InsetRect(e->textRect, 2, 2);
    const int w = e->textRect.right - e->textRect.left, h = e->textRect.bottom - e->textRect.top;
    e->capacity = static_cast<size_t>(std::max(0, w / 2) * std::max(1, h / 9));
    return e;
}

void SetEditText(EditText& e, const std::string& text) {
    e.text = text.substr(0, e.capacity > 0 ? e.capacity - 1 : 0);
    for (char& c : e.text)
        if (c == '|') c = 10;
    e.selStart = e.selEnd = static_cast<int>(e.text.size());
    DrawEditText(e);
}

void DrawEditText(EditText& e) {
    const TextRecord r = layout(e);
    FillRectR(kToBufferB, r.textRect, 51);
    const int from = std::min(e.selStart, e.selEnd),
              to = std::min(std::max(e.selStart, e.selEnd), r.length());
    for (int line = 0; line < r.lineCount; ++line) {
        const int start = r.lineStarts[static_cast<size_t>(line)], end = lineEnd(r, line);
        int h = 9;
        Point at = charPoint(r, start, h);
        if (from < to && from < end && to > start) {
            int hh = 9;
            const Point a = charPoint(r, std::max(from, start), hh);
            const int right = to <= end && to < end ? charPoint(r, to, hh).h : r.textRect.right;
            FillRect(kToBufferB, a.h, a.v, right - a.h, h, 108);
        }
        std::vector<uint8_t> styles(static_cast<size_t>(end - start), 12);
        DrawStyledText(r.text.data() + start, styles.data(), end - start, at.h, at.v, kToBufferB);
    }
    MarkDirtyR(r.frameRect);
}

void ActivateEditText(EditText& e) {
    e.active = true;
    DrawEditText(e);
}

void DeactivateEditText(EditText& e) {
    if (!e.active) return;
    e.active = false;
    e.selEnd = e.selStart;
    DrawEditText(e);
    RefreshScreen();
}

void SelectAllEditText(EditText& e) {
    e.selStart = 0;
    e.selEnd = static_cast<int>(e.text.size());
    DrawEditText(e);
}

void EditTextKey(EditText& e, int key) {
    e.active = true;
    const int length = static_cast<int>(e.text.size());
    if (key == 8) {
        if (!deleteRange(e) && e.selStart > 0) {
            e.text.erase(static_cast<size_t>(e.selStart - 1), 1);
            e.selStart = e.selEnd = e.selStart - 1;
        }
    } else if (key == 0x5300) {
        if (!deleteRange(e) && e.selEnd < length) e.text.erase(static_cast<size_t>(e.selEnd), 1);
    } else if (key == 13) {
        insert(e, 10);
    } else if (key >= 32 && key <= 127) {
        insert(e, static_cast<char>(key));
    } else if (key == 0x4700) {
        e.selStart = e.selEnd = 0;
    } else if (key == 0x4F00) {
        e.selStart = e.selEnd = length;
    } else if (key == 0x4B00) {
        e.selStart = e.selEnd = std::max(0, e.selEnd - 1);
    } else if (key == 0x4D00) {
        e.selStart = e.selEnd = std::min(length, e.selEnd + 1);
    }
    DrawEditText(e);
}

int EditCharAtPoint(const EditText& e, Point local) {
    const TextRecord r = layout(e);
    Point p = local;
    LocalToGlobal(p);
    if (!PtInRect(p, r.frameRect)) return r.length();
    int y = r.textRect.top, line = r.lineCount - 1;
    for (int i = 0; i < r.lineCount; ++i) {
        y += LineHeights()[static_cast<size_t>(i)];
        if (p.v < y) {
            line = i;
            break;
        }
    }
    int x = LineStartX(line, r);
    const int end = lineEnd(r, line);
    for (int i = r.lineStarts[static_cast<size_t>(line)]; i < end; ++i) {
        const int w = CharWidth(r.text[static_cast<size_t>(i)], 0);
        if (p.h < x + w / 2) return i;
        x += w;
    }
    return end;
}

void EditTextClick(EditText& e, Point local, bool shift) {
    e.active = true;
    const int i = EditCharAtPoint(e, local);
    if (shift) {
        if (e.selStart >= i)
            e.selStart = i;
        else
            e.selEnd = i;
    } else {
        e.selStart = e.selEnd = i;
    }
    DrawEditText(e);
    RefreshScreen();
}

void EditTextIdle(EditText& e) {
    if (!e.active || e.selStart != e.selEnd) return;
    if (TickCount() - e.lastBlink < 16) return;
    e.lastBlink = TickCount();
    e.caretColour = e.caretColour == 158 ? 51 : 158;
    drawCaret(e, e.caretColour);
    RefreshScreen();
}

}  // namespace story
