// Text output: TextOut, ExtTextOut, DrawText, extents and text colours.
#include "platform/win16/font.h"

#include <utility>

namespace win16 {
namespace detail {
namespace {

// Measures and draws text from the glyph bitmaps of a DC's font, and keeps the DC's text colours,
// background mode and alignment. Widths are sums of glyph advances, and drawGlyphs moves its pen
// by the same advances, so measured and drawn text agree. TextOut goes through ExtTextOut;
// DrawText breaks and places its lines itself. Both turn logical points into device points, add
// the target's origin, and fill the background before the glyphs, which would otherwise be
// covered.
int lengthOf(LPCSTR text, int count) {
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// With n at 0 the text is not read, so a null pointer may come with a zero count.
int extent(RealFont& f, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i) w += glyph(f, static_cast<uint8_t>(s[i])).advance;
    return w;
}

// Draws glyphs with the top of their cell at device point (x, y) on the
// target; `underlineAt` marks one character index to underline (-1 none).
void drawGlyphs(Target& t, RealFont& f, const char* s, int n, int x, int y, uint8_t colour, int underlineAt,
                const RECT* clipTo) {
    Rects clip = clipTo ? rectsClip(t.clip, *clipTo) : t.clip;
    // The box around all clip rectangles gives an early way out and a cheap first test for each
    // pixel.
    RECT box = rectsBox(clip);
    if (rectEmpty(box)) return;
    auto plot = [&](int px, int py) {
        if (px < box.left || px >= box.right || py < box.top || py >= box.bottom) return;
        // Keeps the write inside the bitmap even where a clip rectangle reaches past its edges.
        if (px < 0 || py < 0 || px >= t.width || py >= t.height) return;
        for (const RECT& c : clip) {
            if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
                t.rowAt(py)[px] = t.mono ? (colour ? 1 : 0) : colour;
                return;
            }
        }
    };
    // Glyph tops count upwards from the baseline: with y 40 and ascent 12 the baseline is 52, and
    // a glyph whose top is 9 starts at row 43.
    int baseline = y + f.ascent;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = glyph(f, static_cast<uint8_t>(s[i]));
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.bits[static_cast<size_t>(gy * g.width + gx)]) plot(x + g.left + gx, baseline - g.top + gy);
        // The line spans the advance, not the bitmap's width, so it runs unbroken under
        // neighbouring characters and blanks.
        if (f.underline || i == underlineAt)
            for (int k = 0; k < g.advance; ++k) plot(x + k, baseline + 1);
        if (f.strike)
            for (int k = 0; k < g.advance; ++k) plot(x + k, baseline - f.ascent / 3);
        x += g.advance;
    }
}

}  // namespace

int textWidth(HDC h, const std::string& s) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    RealFont* f = realFont(dc->s.font);
    return f ? extent(*f, s.data(), static_cast<int>(s.size())) : 0;
}

}  // namespace detail

using namespace detail;

namespace {

// The text attributes of a DC: setting one answers the old value, and a bad
// handle answers 0.
template <class T>
T setTextState(HDC h, T DcState::*field, T value) {
    DC* dc = dcOf(h);
    return dc ? std::exchange(dc->s.*field, value) : T{};
}
template <class T>
T textState(HDC h, T DcState::*field) {
    DC* dc = dcOf(h);
    return dc ? dc->s.*field : T{};
}

}  // namespace

COLORREF SetTextColor(HDC h, COLORREF c) { return setTextState(h, &DcState::textColour, c); }
COLORREF GetTextColor(HDC h) { return textState(h, &DcState::textColour); }
COLORREF SetBkColor(HDC h, COLORREF c) { return setTextState(h, &DcState::bkColour, c); }
COLORREF GetBkColor(HDC h) { return textState(h, &DcState::bkColour); }
int SetBkMode(HDC h, int mode) { return setTextState(h, &DcState::bkMode, mode); }
int GetBkMode(HDC h) { return textState(h, &DcState::bkMode); }
UINT SetTextAlign(HDC h, UINT a) { return setTextState(h, &DcState::textAlign, a); }
UINT GetTextAlign(HDC h) { return textState(h, &DcState::textAlign); }

DWORD GetTextExtent(HDC h, LPCSTR text, int count) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    RealFont* f = realFont(dc->s.font);
    if (!f) return 0;
    int w = extent(*f, text, lengthOf(text, count));
    // Width goes in the low word and height in the high word, each cut to 16 bits.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(w), static_cast<WORD>(f->ascent + f->descent)));
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int count, SIZE* out) {
    DWORD e = GetTextExtent(h, text, count);
    if (!out) return FALSE;
    out->cx = LOWORD(e);
    out->cy = HIWORD(e);
    return TRUE;
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int*) {
    DC* dc = dcOf(h);
    Target t;
    if (!dc || !targetOf(h, t)) return FALSE;
    RealFont* f = realFont(dc->s.font);
    if (!f) return FALSE;
    int n = text ? static_cast<int>(count) : 0;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
    // position.
    if (dc->s.textAlign & TA_UPDATECP) x = dc->s.pos.x, y = dc->s.pos.y;
    int w = extent(*f, text, n);
    int height = f->ascent + f->descent;
    // Each mask takes out a whole alignment field. TA_CENTER contains the bit of TA_RIGHT, so the
    // fields are compared as values, not tested bit by bit.
    UINT ha = dc->s.textAlign & 6, va = dc->s.textAlign & 24;
    // For x 100 and a width of 40, centred text starts at 80 and right-aligned text at 60.
    int left = ha == TA_CENTER ? x - w / 2 : ha == TA_RIGHT ? x - w : x;
    int top = va == TA_BASELINE ? y - f->ascent : va == TA_BOTTOM ? y - height : y;
    // The position moves to the far end of the text, the left edge when right-aligned, so the next
    // string joins on there.
    if (dc->s.textAlign & TA_UPDATECP) dc->s.pos.x = ha == TA_RIGHT ? left : left + w;
    POINT p = toDevice(*dc, left, top);
    p.x += t.originX;
    p.y += t.originY;
    RECT devRc{};
    if (rc) {
        POINT a = toDevice(*dc, rc->left, rc->top), b = toDevice(*dc, rc->right, rc->bottom);
        devRc = RECT{a.x + t.originX, a.y + t.originY, b.x + t.originX, b.y + t.originY};
    }
    HBRUSH bk;
    if ((rc && (options & ETO_OPAQUE)) || dc->s.bkMode == OPAQUE) bk = CreateSolidBrush(dc->s.bkColour);
    // This fill does not depend on n, so a call with no text still paints the rectangle.
    if (rc && (options & ETO_OPAQUE)) fillRects(t, rectsClip(t.clip, devRc), bk, *dc, -1);
    if (dc->s.bkMode == OPAQUE && n > 0) {
        RECT cell{p.x, p.y, p.x + w, p.y + height};
        if (rc && (options & ETO_CLIPPED)) cell = rectAnd(cell, devRc);
        fillRects(t, rectsClip(t.clip, cell), bk, *dc, -1);
    }
    if (bk) DeleteObject(bk);
    uint8_t colour = colourIndex(*dc, dc->s.textColour);
    // Only ETO_CLIPPED holds the glyphs to the rectangle; with ETO_OPAQUE alone they may run past
    // it.
    drawGlyphs(t, *f, text, n, p.x, p.y, colour, -1, rc && (options & ETO_CLIPPED) ? &devRc : nullptr);
    return TRUE;
}

// ExtTextOut takes its count as it stands, so a negative count is turned into the string's length
// here.
BOOL TextOut(HDC h, int x, int y, LPCSTR text, int count) {
    return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(lengthOf(text, count)), nullptr);
}

// Splits the text into paragraphs, then lines, then either measures them or draws them. The result
// is the height of all lines in logical units, or 0 when the DC, font, text or rectangle is
// lacking.
int DrawText(HDC h, LPCSTR text, int count, RECT* rc, UINT format) {
    DC* dc = dcOf(h);
    if (!dc || !rc || !text) return 0;
    RealFont* f = realFont(dc->s.font);
    if (!f) return 0;
    int n = lengthOf(text, count);
    std::string all(text, static_cast<size_t>(n));
    int lineHeight = f->ascent + f->descent;
    int width = rc->right - rc->left;
    // Tab stops every 8 average character widths from the line's start, or
    // every n with DT_TABSTOP, whose count n takes the format's high byte.
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        if (const int n = static_cast<int>((format >> 8) & 0xFF)) tabChars = n;
        // The tab count shares its bits with other flags: a count of 4 would read as DT_CALCRECT.
        // It is cleared before those flags are tested below.
        format &= 0xFF;
    }
    bool prefix = !(format & DT_NOPREFIX);
    // At least 1, because runs divides by it.
    const int tabWidth = tabChars * std::max(1, f->aveWidth);
    const bool tabs = format & DT_EXPANDTABS;

    // A line as drawn: the characters, and which one a '&' marks.
    struct Line {
        std::string s;
        int mark = -1;
    };
    auto strip = [&](const std::string& in) {
        Line l;
        for (size_t i = 0; i < in.size(); ++i) {
            char c = in[i];
            // "E&xit" becomes "Exit" with mark 1, and "&&" gives one plain '&'. A '&' at the very
            // end is kept as a character, and of several marks the last one wins.
            if (prefix && c == '&' && i + 1 < in.size()) {
                ++i;
                if (in[i] != '&') l.mark = static_cast<int>(l.s.size());
                l.s += in[i];
            } else {
                l.s += c;
            }
        }
        return l;
    };
    // Calls piece(from, count, x) for each run between tabs, x its offset
    // from the line's start; returns the line's width.
    auto runs = [&](const std::string& s, const auto& piece) {
        int x = 0;
        for (size_t from = 0;;) {
            const size_t tab = tabs ? s.find('\t', from) : std::string::npos;
            const size_t end = tab == std::string::npos ? s.size() : tab;
            piece(from, end - from, x);
            x += extent(*f, s.data() + from, static_cast<int>(end - from));
            if (tab == std::string::npos) return x;
            // Goes to the next stop strictly beyond x: with stops every 48, both 48 and 50 move on
            // to 96.
            x = (x / tabWidth + 1) * tabWidth;
            from = tab + 1;
        }
    };
    // Measuring walks the same runs as drawing, so tabs count alike in both.
    auto widthOf = [&](const std::string& s) { return runs(s, [](size_t, size_t, int) {}); };

    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    // Line ends are dropped without a blank in their place: "a\nb" is drawn as "ab".
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : all)
            if (c != '\r' && c != '\n') one += c;
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            // Skips the CR of a CR LF pair so that the pair breaks once; a CR or LF by itself also
            // breaks.
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') continue;
            if (all[i] == '\n' || all[i] == '\r') {
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur += all[i];
            }
        }
        // Added even when empty, so "a\n" makes two lines and an empty text still has the height
        // of one.
        paragraphs.push_back(cur);
    }
    for (const auto& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(strip(para));
            continue;
        }
        // Break at blanks; a word wider than the rectangle keeps a line of its own.
        size_t pos = 0;
        if (para.empty()) lines.push_back(Line{});
        while (pos < para.size()) {
            // The first word is taken without measuring it, so a word too wide for the rectangle
            // cannot stall the loop. Further words join while the whole line, with its '&' marks
            // stripped, still fits.
            size_t lineEnd = para.find(' ', pos);
            if (lineEnd == std::string::npos) lineEnd = para.size();
            while (lineEnd < para.size()) {
                size_t next = para.find(' ', lineEnd + 1);
                if (next == std::string::npos) next = para.size();
                if (widthOf(strip(para.substr(pos, next - pos)).s) > width) break;
                lineEnd = next;
            }
            lines.push_back(strip(para.substr(pos, lineEnd - pos)));
            // The blanks at the break belong to neither line: if "aaa bbb" just fits, "aaa bbb
            // ccc" gives "aaa bbb" and "ccc".
            pos = lineEnd;
            while (pos < para.size() && para[pos] == ' ') ++pos;
        }
    }
    int total = lineHeight * static_cast<int>(lines.size());
    // Only right and bottom change, and nothing is drawn. Wrapping has already used the width that
    // came in.
    if (format & DT_CALCRECT) {
        int maxW = 0;
        for (const auto& l : lines) maxW = std::max(maxW, widthOf(l.s));
        rc->right = rc->left + maxW;
        rc->bottom = rc->top + total;
        return total;
    }
    Target t;
    if (!targetOf(h, t)) return total;
    int y = rc->top;
    // Vertical placement applies to single lines only; a 13-high line centred in a height of 30
    // starts 8 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rc->bottom - lineHeight;
    }
    POINT a = toDevice(*dc, rc->left, rc->top), b = toDevice(*dc, rc->right, rc->bottom);
    RECT devRc{a.x + t.originX, a.y + t.originY, b.x + t.originX, b.y + t.originY};
    uint8_t colour = colourIndex(*dc, dc->s.textColour);
    HBRUSH bk;
    if (dc->s.bkMode == OPAQUE) bk = CreateSolidBrush(dc->s.bkColour);
    for (const auto& l : lines) {
        int w = widthOf(l.s);
        int x = rc->left;
        // A line wider than the rectangle gets a negative offset and sticks out on both sides,
        // where it is clipped unless DT_NOCLIP is set.
        if (format & DT_CENTER) x = rc->left + (width - w) / 2;
        else if (format & DT_RIGHT) x = rc->right - w;
        POINT p = toDevice(*dc, x, y);
        p.x += t.originX;
        p.y += t.originY;
        if (bk) {
            RECT cell{p.x, p.y, p.x + w, p.y + lineHeight};
            if (!(format & DT_NOCLIP)) cell = rectAnd(cell, devRc);
            fillRects(t, rectsClip(t.clip, cell), bk, *dc, -1);
        }
        runs(l.s, [&](size_t from, size_t count, int dx) {
            // The mark counts from the line's start but drawGlyphs counts from the run's: in
            // "ab\tcd" with tabs expanded, mark 4 becomes 1 in the run that starts at 3. Runs
            // without the mark get -1.
            const int mark = l.mark >= static_cast<int>(from) && l.mark < static_cast<int>(from + count)
                                 ? l.mark - static_cast<int>(from)
                                 : -1;
            drawGlyphs(t, *f, l.s.data() + from, static_cast<int>(count), p.x + dx, p.y, colour, mark,
                       (format & DT_NOCLIP) ? nullptr : &devRc);
        });
        y += lineHeight;
    }
    if (bk) DeleteObject(bk);
    return total;
}

}  // namespace win16
