// The "EDIT" class: single-line and multi-line text fields with the caret,
// selection by keys and mouse, one level of undo, cut and paste through the
// clipboard, a text limit, and word wrap and a vertical scroll bar for
// multi-line fields. The text itself is the window's text.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

// Runs the edit control's window procedure: editProc takes each message and passes keys,
// characters, EM_ messages and painting to the helpers. The characters are in Window::text, while
// the selection, layout, scroll position and undo state are in Edit. Typing, pasting and deleting
// go through replaceSelection, which ends in changed to lay out the lines again, scroll, repaint
// and tell the parent. Caret and painting code reads the line table, so relayout must run after a
// change to the text, font, width or password character and before anything uses the table.
constexpr int kMargin = 1;
constexpr int kDefaultLimit = 30000;
constexpr int kMaxLimit = 0xFFFF;

// Offsets into the window's text. Lines split by wrapping touch, while a hard break leaves a gap:
// "abc", CR LF, "def" gives 0 to 3 and 5 to 8.
struct Line {
    int start = 0, end = 0;  // end: before the line break
};

struct Edit {
    // The anchor stays put while a selection is extended and the caret moves. Either may be the
    // larger, so users take min and max; equal values mean no selection.
    int anchor = 0, caret = 0;
    int limit = kDefaultLimit;
    bool modified = false;
    char password = '*';
    // One level of undo: the text and selection before the last change.
    bool canUndo = false, typing = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    // Layout.
    std::vector<Line> lines{Line{}};
    // Index into lines of the topmost line shown.
    int firstLine = 0;
    int xOffset = 0;  // pixels scrolled off the left
    // Width of each byte value in the current font, so positions on a line are plain sums.
    int widths[256] = {};
    int lineHeight = 16;
    // Set while a drag with the left button is extending the selection.
    bool tracking = false;
    HWND combo;  // the combo box this edit is the field of
};

Edit* editOf(HWND h) {
    return controlOf<Edit>(h);
}

bool multiLine(const Window& w) {
    return (w.style & ES_MULTILINE) != 0;
}
// Either horizontal scrolling style turns wrapping off, because lines may then be wider than the
// field.
bool wraps(const Window& w) {
    return multiLine(w) && !(w.style & ES_AUTOHSCROLL) && !(w.style & WS_HSCROLL);
}
int textLength(const Window& w) {
    return static_cast<int>(w.text.size());
}

// Fills the width table one byte value at a time. The layout depends on it, so relayout has to
// follow. The old font goes back into the DC before its release.
void measureFont(HWND h, Edit& e) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, controlFont(h));
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        SIZE s;
        GetTextExtentPoint(dc, &ch, 1, &s);
        e.widths[c] = s.cx;
    }
    e.lineHeight = lineHeightOf(dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
}

// A password character of 0 shows the text as it is, even with ES_PASSWORD set.
char shown(const Window& w, const Edit& e, char c) {
    return (w.style & ES_PASSWORD) && e.password ? e.password : c;
}

int charWidth(const Window& w, const Edit& e, char c) {
    // Measures the character as displayed, so caret and mouse positions match masked text. The
    // cast keeps characters above 127 from becoming negative indexes.
    return e.widths[static_cast<uint8_t>(shown(w, e, c))];
}

// Takes the range from inclusive, to exclusive; an empty range gives 0.
int spanWidth(const Window& w, const Edit& e, int from, int to) {
    int x = 0;
    for (int i = from; i < to; ++i) x += charWidth(w, e, w.text[static_cast<size_t>(i)]);
    return x;
}

RECT formatRect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    r.left += kMargin;
    // A very narrow window gives a width of 0, never a negative one.
    r.right = std::max(r.left, r.right - kMargin);
    return r;
}

// The length of the line break at i: 2 for CR LF, 1 for a lone LF, 0 none.
int breakAt(const std::string& t, int i) {
    size_t k = static_cast<size_t>(i);
    if (k < t.size() && t[k] == '\r' && k + 1 < t.size() && t[k + 1] == '\n') return 2;
    if (k < t.size() && t[k] == '\n') return 1;
    // A lone CR does not break a line and counts as an ordinary character.
    return 0;
}

// Rebuilds the line table from scratch. The outer loop takes one paragraph up to its hard break,
// and the inner loop splits it where it wraps. At least one line is always made, even for empty
// text, and other code relies on that when it indexes lines. References to old lines are invalid
// afterwards.
void relayout(HWND h, Window& w, Edit& e) {
    e.lines.clear();
    const std::string& t = w.text;
    int n = textLength(w);
    if (!multiLine(w)) {
        e.lines.push_back(Line{0, n});
        return;
    }
    RECT fr = formatRect(h);
    int avail = fr.right - fr.left;
    bool wrap = wraps(w);
    int i = 0;
    for (;;) {
        int pe = i;
        while (pe < n && !breakAt(t, pe)) ++pe;
        int start = i, x = 0, lastSpace = -1;
        for (int j = i; wrap && j < pe; ++j) {
            int cw = charWidth(w, e, t[static_cast<size_t>(j)]);
            // Breaks after the last space if the line has one, otherwise before the character that
            // does not fit. With characters 10 wide and 50 available, "ab cdef" overflows at "e",
            // so the first line is 0 to 3 and x restarts at 30 for "cde". The test j > start keeps
            // at least one character on a line in a very narrow field.
            if (x + cw > avail && j > start) {
                int next = lastSpace >= start ? lastSpace + 1 : j;
                e.lines.push_back(Line{start, next});
                start = next;
                x = spanWidth(w, e, start, j + 1);
                lastSpace = -1;
                if (t[static_cast<size_t>(j)] == ' ') lastSpace = j;
                continue;
            }
            x += cw;
            if (t[static_cast<size_t>(j)] == ' ') lastSpace = j;
        }
        e.lines.push_back(Line{start, pe});
        // Tested after the line is added, so text that ends in a break gets an empty last line
        // where the caret can stand.
        if (pe >= n) break;
        i = pe + breakAt(t, pe);
    }
}

// Picks the last line that starts at or before index. An index at a wrap point therefore belongs
// to the lower line, and one between CR and LF to the line the break ends.
int lineOf(const Edit& e, int index) {
    int line = 0;
    for (int k = 0; k < static_cast<int>(e.lines.size()); ++k)
        if (e.lines[static_cast<size_t>(k)].start <= index) line = k;
    return line;
}

int visibleLines(HWND h, const Edit& e) {
    RECT r = formatRect(h);
    // Counts whole lines only, but at least 1, so paging moves even in a very low window.
    return std::max(1, (r.bottom - r.top) / e.lineHeight);
}

int textTop(HWND h, const Window& w, const Edit& e) {
    if (multiLine(w)) return 0;
    RECT r = formatRect(h);
    // A single line is centred vertically: 24 pixels of height and a 16 pixel line give 4. A line
    // taller than the field starts at 0.
    return std::max(0, (r.bottom - r.top - e.lineHeight) / 2);
}

// Where a line's text starts, in client coordinates.
int lineLeft(HWND h, const Window& w, const Edit& e, const Line& l) {
    RECT fr = formatRect(h);
    // Goes negative when the line is wider than the field. It is then treated as 0 below, so the
    // line starts at the left and xOffset does the scrolling.
    int room = fr.right - fr.left - spanWidth(w, e, l.start, l.end);
    int x = fr.left - e.xOffset;
    // The alignment is a value in the two low style bits, hence the mask and comparison.
    if ((w.style & 3) == ES_RIGHT) x += std::max(0, room);
    else if ((w.style & 3) == ES_CENTER) x += std::max(0, room / 2);
    return x;
}

POINT caretPoint(HWND h, const Window& w, const Edit& e, int index) {
    int line = lineOf(e, index);
    const Line& l = e.lines[static_cast<size_t>(line)];
    // An index inside a line break is placed at the end of the visible text.
    int x = lineLeft(h, w, e, l) + spanWidth(w, e, l.start, std::min(index, l.end));
    return POINT{x, textTop(h, w, e) + (line - e.firstLine) * e.lineHeight};
}

int indexAt(HWND h, const Window& w, const Edit& e, POINT p) {
    int line = e.firstLine + (p.y - textTop(h, w, e)) / e.lineHeight;
    // Division rounds toward zero, so a point 5 pixels above the text would give the first visible
    // line. Points above the text select the line before it instead, so a drag past the top edge
    // scrolls upward.
    if (p.y < textTop(h, w, e)) line = e.firstLine - 1;
    line = std::clamp(line, 0, static_cast<int>(e.lines.size()) - 1);
    const Line& l = e.lines[static_cast<size_t>(line)];
    int x = lineLeft(h, w, e, l);
    for (int i = l.start; i < l.end; ++i) {
        int cw = charWidth(w, e, w.text[static_cast<size_t>(i)]);
        // The left half of a character puts the caret before it, the right half after it.
        if (p.x < x + cw / 2) return i;
        x += cw;
    }
    return l.end;
}

void updateScrollBar(HWND h, const Window& w, const Edit& e) {
    if (!multiLine(w) || !(w.style & WS_VSCROLL)) return;
    // The highest first line still fills the page: 10 lines with 4 visible give 6.
    int top = std::max(0, static_cast<int>(e.lines.size()) - visibleLines(h, e));
    setOwnScrollBar(h, SB_VERT, 0, top, e.firstLine);
}

void placeCaret(HWND h, const Window& w, const Edit& e) {
    // The caret belongs to the window with the focus, so another window must not move it.
    if (GetFocus() != h) return;
    POINT p = caretPoint(h, w, e, e.caret);
    SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is in view.
void showCaret(HWND h, Window& w, Edit& e) {
    RECT fr = formatRect(h);
    int avail = fr.right - fr.left;
    if (multiLine(w)) {
        int line = lineOf(e, e.caret), vis = visibleLines(h, e);
        if (line < e.firstLine) e.firstLine = line;
        if (line >= e.firstLine + vis) e.firstLine = line - vis + 1;
    }
    // Wrapped text needs no sideways scrolling.
    if (!wraps(w)) {
        const Line& l = e.lines[static_cast<size_t>(lineOf(e, e.caret))];
        int x = spanWidth(w, e, l.start, std::min(e.caret, l.end));
        if (x < e.xOffset) e.xOffset = std::max(0, x - avail / 3);
        // Scrolls a third of the width further than needed, so typing at the edge does not scroll
        // at every character. With 90 pixels available and the caret at 95, the offset becomes 36
        // and the caret appears at 59.
        if (x > e.xOffset + avail - 1) e.xOffset = x - avail + 1 + avail / 3;
        // Goes back to the unscrolled view as soon as the caret fits in it.
        if (x <= avail - 1) e.xOffset = std::min(e.xOffset, 0);
    }
    updateScrollBar(h, w, e);
    placeCaret(h, w, e);
}

void paintEdit(HWND h, HDC dc) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e) return;
    // Comes before GetTextColor below, so a text colour this call leaves in the DC is used for
    // enabled text.
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_EDIT);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, bg);
    HGDIOBJ oldFont = SelectObject(dc, controlFont(h));
    SetBkMode(dc, TRANSPARENT);
    COLORREF ink = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    bool showSel = GetFocus() == h || (w->style & ES_NOHIDESEL);
    int lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    int top = textTop(h, *w, *e);
    // One line more than fits whole, for the part of a line at the bottom edge.
    int last = std::min(static_cast<int>(e->lines.size()), e->firstLine + visibleLines(h, *e) + 1);
    std::string text;
    for (int k = e->firstLine; k < last; ++k) {
        const Line& l = e->lines[static_cast<size_t>(k)];
        int y = top + (k - e->firstLine) * e->lineHeight;
        int x = lineLeft(h, *w, *e, l);
        // Up to three runs: before, inside and after the selection.
        int cuts[4] = {l.start, std::clamp(lo, l.start, l.end), std::clamp(hi, l.start, l.end), l.end};
        for (int run = 0; run < 3; ++run) {
            int a = cuts[run], b = cuts[run + 1];
            if (b <= a) continue;
            // Uses the same widths as caretPoint, so the runs line up with the caret and the mouse
            // positions.
            int width = spanWidth(*w, *e, a, b);
            text.clear();
            for (int i = a; i < b; ++i) text += shown(*w, *e, w->text[static_cast<size_t>(i)]);
            bool selected = run == 1 && showSel;
            if (selected) {
                RECT box{x, y, x + width, y + e->lineHeight};
                // A system colour in brush form, which FillRect turns into a real brush.
                FillRect(dc, &box, HBRUSH{COLOR_HIGHLIGHT + 1});
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, ink);
            }
            TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
            x += width;
        }
    }
    SetTextColor(dc, ink);
    SelectObject(dc, oldFont);
    paintCaret(h, dc);
}

// The order matters: showCaret needs the new lines, EN_UPDATE goes out before the repaint and
// EN_CHANGE after it. The parent's code can run inside the notifications, so callers do not use w
// or e once this returns.
void changed(HWND h, Window& w, Edit& e) {
    relayout(h, w, e);
    showCaret(h, w, e);
    notifyParent(h, EN_UPDATE);
    repaint(h);
    notifyParent(h, EN_CHANGE);
}

// Has to run before the text or selection changes, since it records them as they stand.
void saveUndo(const Window& w, Edit& e) {
    e.undoText = w.text;
    e.undoAnchor = e.anchor;
    e.undoCaret = e.caret;
    e.canUndo = true;
}

// Puts `in` in place of the selection, within the text limit. `typing`
// joins a run of typed characters into one undo step.
void replaceSelection(HWND h, std::string in, bool typing) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e) return;
    // A single-line field takes the input up to its first line break and drops the rest.
    if (!multiLine(*w)) {
        size_t cut = in.find_first_of("\r\n");
        if (cut != std::string::npos) in.resize(cut);
    }
    for (char& c : in) {
        if (w->style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (w->style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    int lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    // The selected characters are about to go, so their space counts as free: limit 10, length 8
    // and a selection of 3 leave room for 5. The maximum with 0 covers a limit set below the
    // present length.
    int room = std::max(0, e->limit - (textLength(*w) - (hi - lo)));
    bool full = static_cast<int>(in.size()) > room;
    if (full) in.resize(static_cast<size_t>(room));
    // Without horizontal scrolling a single line holds only what fits.
    if (!multiLine(*w) && !(w->style & ES_AUTOHSCROLL)) {
        RECT fr = formatRect(h);
        // Width of the text that stays. Input is then taken character by character for as long as
        // the total fits the field.
        int rest = spanWidth(*w, *e, 0, lo) + spanWidth(*w, *e, hi, textLength(*w));
        size_t fit = 0;
        for (int x = rest; fit < in.size() && x + charWidth(*w, *e, in[fit]) <= fr.right - fr.left; ++fit)
            x += charWidth(*w, *e, in[fit]);
        if (fit < in.size()) full = true;
        in.resize(fit);
    }
    // Nothing would change, so the undo step and the modified flag stay as they are. The parent
    // still hears of input that was refused.
    if (in.empty() && lo == hi) {
        if (full) notifyParent(h, EN_MAXTEXT);
        return;
    }
    // Saves a state at the start of a typing run only, so undo after typing "abc" removes all
    // three letters. moveCaret and edits that are not typing end the run.
    if (!typing || !e->typing) saveUndo(*w, *e);
    e->typing = typing;
    w->text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), in);
    e->anchor = e->caret = lo + static_cast<int>(in.size());
    e->modified = true;
    changed(h, *w, *e);
    if (full) notifyParent(h, EN_MAXTEXT);
}

// Clamps the target, so callers may overshoot either end. Without extend the anchor follows and
// the selection disappears.
void moveCaret(HWND h, int to, bool extend) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e) return;
    e->caret = std::clamp(to, 0, textLength(*w));
    if (!extend) e->anchor = e->caret;
    e->typing = false;
    showCaret(h, *w, *e);
    repaint(h);
}

// One character left or right, a line break counting as one.
int step(const Window& w, int i, int dir) {
    if (dir < 0) {
        // Steps over CR LF as a unit. In "ab", CR LF, "cd" a step back from 4 gives 2, and a step
        // forward from 2 gives 4.
        if (i >= 2 && breakAt(w.text, i - 2) == 2) return i - 2;
        return std::max(0, i - 1);
    }
    return std::min(textLength(w), i + std::max(1, breakAt(w.text, i)));
}

// Backward skips white space, then stops at the start of the word; forward skips the word and the
// space after it. In "foo  bar", 0 goes forward to 5 and 8 goes back to 5.
int wordStep(const Window& w, int i, int dir) {
    auto space = [&](int k) { return std::isspace(static_cast<unsigned char>(w.text[static_cast<size_t>(k)])) != 0; };
    int n = textLength(w);
    if (dir < 0) {
        while (i > 0 && space(i - 1)) --i;
        while (i > 0 && !space(i - 1)) --i;
    } else {
        while (i < n && !space(i)) ++i;
        while (i < n && space(i)) ++i;
    }
    return i;
}

void copySelection(HWND h, bool cut) {
    Window* w = win(h);
    Edit* e = editOf(h);
    // Masked text cannot be copied or cut.
    if (!w || !e || (w->style & ES_PASSWORD)) return;
    int lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    if (lo == hi || !OpenClipboard(h)) return;
    EmptyClipboard();
    // One byte more than the selection, for the terminating zero.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(hi - lo + 1));
    if (auto* p = static_cast<char*>(GlobalLock(g))) {
        std::memcpy(p, w->text.data() + lo, static_cast<size_t>(hi - lo));
        p[hi - lo] = 0;
        GlobalUnlock(g);
        // The clipboard owns the block from here on, so it is freed here only when it could not be
        // locked.
        SetClipboardData(CF_TEXT, g);
    } else if (g) {
        GlobalFree(g);
    }
    CloseClipboard();
    // In a read-only field a cut acts as a copy.
    if (cut && !(w->style & ES_READONLY)) replaceSelection(h, "", false);
}

void paste(HWND h) {
    Window* w = win(h);
    if (!w || (w->style & ES_READONLY) || !OpenClipboard(h)) return;
    std::string text;
    HANDLE g = GetClipboardData(CF_TEXT);
    if (const auto* p = static_cast<const char*>(GlobalLock(g))) {
        // The block need not be terminated: read no further than its size.
        size_t size = GlobalSize(g);
        text.assign(p, strnlen(p, size));
        GlobalUnlock(g);
    }
    // The text has been copied out by now. Closing first means the clipboard is not held open
    // while replaceSelection notifies the parent.
    CloseClipboard();
    if (!text.empty()) replaceSelection(h, text, false);
}

void undo(HWND h) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e || !e->canUndo || (w->style & ES_READONLY)) return;
    // Undoing twice redoes.
    std::swap(w->text, e->undoText);
    std::swap(e->anchor, e->undoAnchor);
    std::swap(e->caret, e->undoCaret);
    // Ends the typing run, so the next typed character saves a new undo state.
    e->typing = false;
    e->modified = true;
    e->anchor = std::min(e->anchor, textLength(*w));
    e->caret = std::min(e->caret, textLength(*w));
    changed(h, *w, *e);
}

void deleteChar(HWND h, int dir) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e || (w->style & ES_READONLY)) return;
    // Without a selection the neighbouring character is selected and then removed, so CR LF goes
    // as a whole. At either end of the text there is nothing to remove. With a selection, dir has
    // no effect.
    if (e->anchor == e->caret) {
        int other = step(*w, e->caret, dir);
        if (other == e->caret) return;
        e->anchor = other;
    }
    replaceSelection(h, "", false);
}

// Moves the view and leaves the caret at its place in the text, so the caret may end up out of
// sight.
void scrollLines(HWND h, int delta) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e || !multiLine(*w)) return;
    int top = std::max(0, static_cast<int>(e->lines.size()) - visibleLines(h, *e));
    int first = std::clamp(e->firstLine + delta, 0, top);
    if (first == e->firstLine) return;
    e->firstLine = first;
    updateScrollBar(h, *w, *e);
    placeCaret(h, *w, *e);
    repaint(h);
}

// Turns each scroll code into a relative move. pos is used for the thumb codes only.
void onVScroll(HWND h, UINT code, int pos) {
    Edit* e = editOf(h);
    if (!e) return;
    int page = visibleLines(h, *e);
    switch (code) {
        case SB_LINEUP: scrollLines(h, -1); break;
        case SB_LINEDOWN: scrollLines(h, 1); break;
        case SB_PAGEUP: scrollLines(h, -page); break;
        case SB_PAGEDOWN: scrollLines(h, page); break;
        case SB_TOP: scrollLines(h, -e->firstLine); break;
        // Deliberately too far; scrollLines stops at the last full page.
        case SB_BOTTOM: scrollLines(h, static_cast<int>(e->lines.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollLines(h, pos - e->firstLine); break;
        default: break;
    }
}

// Keys a combo box's field leaves to the combo box.
bool forwardToCombo(HWND h, const Edit& e, UINT msg, WPARAM wp, LPARAM lp) {
    if (!e.combo) return false;
    bool sys = msg == WM_SYSKEYDOWN;
    // These keys go to the combo box in every case; others go only if comboWantsKey claims them.
    // With Alt held, only Up and Down are passed on.
    bool keys = msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_F4);
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    if (msg == WM_KEYDOWN && comboWantsKey(e.combo, &m)) keys = true;
    if (!keys && !(sys && (wp == VK_UP || wp == VK_DOWN))) return false;
    sendMessage(e.combo, msg, wp, lp);
    // True means the key has been dealt with, and the field must not act on it as well.
    return true;
}

void onKey(HWND h, int vk) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e) return;
    bool shift = keyHeld(VK_SHIFT), ctrl = keyHeld(VK_CONTROL);
    int lo = std::min(e->anchor, e->caret), hi = std::max(e->anchor, e->caret);
    // Points into the line table, so it must be used before anything lays out the text again.
    const Line& line = e->lines[static_cast<size_t>(lineOf(*e, e->caret))];
    // Moves by pixel position instead of character count, so the caret stays near the same x in a
    // proportional font.
    auto vertical = [&](int lines) {
        int target = std::clamp(lineOf(*e, e->caret) + lines, 0, static_cast<int>(e->lines.size()) - 1);
        POINT p = caretPoint(h, *w, *e, e->caret);
        p.y = textTop(h, *w, *e) + (target - e->firstLine) * e->lineHeight;
        moveCaret(h, indexAt(h, *w, *e, p), shift);
    };
    switch (vk) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to the end it points at
            // instead of moving one character.
            if (!shift && lo != hi) moveCaret(h, lo, false);
            else moveCaret(h, ctrl ? wordStep(*w, e->caret, -1) : step(*w, e->caret, -1), shift);
            break;
        case VK_RIGHT:
            if (!shift && lo != hi) moveCaret(h, hi, false);
            else moveCaret(h, ctrl ? wordStep(*w, e->caret, 1) : step(*w, e->caret, 1), shift);
            break;
        case VK_UP:
            if (multiLine(*w)) vertical(-1);
            else moveCaret(h, step(*w, e->caret, -1), shift);
            break;
        case VK_DOWN:
            if (multiLine(*w)) vertical(1);
            else moveCaret(h, step(*w, e->caret, 1), shift);
            break;
        case VK_PRIOR:
            if (multiLine(*w)) vertical(-visibleLines(h, *e));
            break;
        case VK_NEXT:
            if (multiLine(*w)) vertical(visibleLines(h, *e));
            break;
        case VK_HOME: moveCaret(h, ctrl ? 0 : line.start, shift); break;
        case VK_END: moveCaret(h, ctrl ? textLength(*w) : line.end, shift); break;
        case VK_DELETE:
            if (shift) copySelection(h, true);
            else deleteChar(h, 1);
            break;
        case VK_INSERT:
            if (ctrl) copySelection(h, false);
            else if (shift) paste(h);
            break;
        default: break;
    }
}

void onChar(HWND h, char c) {
    Window* w = win(h);
    Edit* e = editOf(h);
    if (!w || !e) return;
    switch (c) {
        // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3 and V is 0x16.
        case 3: copySelection(h, false); return;
        case 0x16: paste(h); return;
        case 0x18: copySelection(h, true); return;
        case 0x1A: undo(h); return;
        case '\b': deleteChar(h, -1); return;
        case '\r':
            // A line break is an undo step of its own, while a tab below joins the typing run.
            if (multiLine(*w) && !(w->style & ES_READONLY)) replaceSelection(h, "\r\n", false);
            return;
        case '\t':
            if (multiLine(*w) && !(w->style & ES_READONLY)) replaceSelection(h, "\t", true);
            return;
        default: break;
    }
    // Drops the remaining control characters. The unsigned cast lets characters above 127 through
    // where char is signed.
    if (static_cast<unsigned char>(c) < 0x20) return;
    if (w->style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    replaceSelection(h, std::string(1, c), true);
}

int lineArg(const Edit& e, WPARAM wp) {
    // Minus one means the caret's line; it may come as a 16-bit value or at full width.
    return (wp == 0xFFFF || wp == static_cast<WPARAM>(-1)) ? lineOf(e, e.caret) : static_cast<int>(wp);
}

LRESULT editMessage(HWND h, Window& w, Edit& e, UINT msg, WPARAM wp, LPARAM lp) {
    int n = textLength(w);
    switch (msg) {
        case EM_GETSEL: return MAKELONG(static_cast<WORD>(std::min(e.anchor, e.caret)), static_cast<WORD>(std::max(e.anchor, e.caret)));
        case EM_SETSEL: {
            // lp packs the start in the low word and the end in the high word. Start 0 with end
            // 0xFFFF selects everything and leaves the caret at the end of the text.
            int start = LOWORD(static_cast<uintptr_t>(lp)), end = HIWORD(static_cast<uintptr_t>(lp));
            if (start == 0xFFFF) {
                e.anchor = e.caret;  // no selection; the caret stays
            } else {
                e.anchor = std::min(start, n);
                e.caret = end == 0xFFFF ? n : std::min(end, n);
            }
            e.typing = false;
            showCaret(h, w, e);
            repaint(h);
            return TRUE;
        }
        case EM_REPLACESEL: replaceSelection(h, lp ? reinterpret_cast<LPCSTR>(lp) : "", false); return 0;
        // Zero asks for the largest limit. Text already longer than a new limit is kept.
        case EM_LIMITTEXT: e.limit = wp ? static_cast<int>(std::min<WPARAM>(wp, kMaxLimit)) : kMaxLimit; return 0;
        case EM_GETLINECOUNT: return static_cast<LRESULT>(e.lines.size());
        case EM_LINEINDEX: {
            int line = lineArg(e, wp);
            return line >= 0 && line < static_cast<int>(e.lines.size()) ? e.lines[static_cast<size_t>(line)].start : -1;
        }
        case EM_LINEFROMCHAR:
            // Minus one means the line where the selection starts, unlike lineArg, which uses the
            // caret.
            return (wp == 0xFFFF || wp == static_cast<WPARAM>(-1)) ? lineOf(e, std::min(e.anchor, e.caret))
                                                                      : lineOf(e, static_cast<int>(wp));
        case EM_LINELENGTH: {
            if (wp == 0xFFFF || wp == static_cast<WPARAM>(-1)) {
                // The unselected characters of the lines the selection touches.
                int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
                const Line& a = e.lines[static_cast<size_t>(lineOf(e, lo))];
                const Line& b = e.lines[static_cast<size_t>(lineOf(e, hi))];
                // On a line "abcdef" with 2 to 4 selected this is 2 + 2 = 4.
                return (lo - a.start) + std::max(0, b.end - hi);
            }
            const Line& l = e.lines[static_cast<size_t>(lineOf(e, static_cast<int>(std::min<WPARAM>(wp, n))))];
            return l.end - l.start;
        }
        case EM_GETLINE: {
            int line = static_cast<int>(wp);
            auto* out = reinterpret_cast<char*>(lp);
            if (!out || line < 0 || line >= static_cast<int>(e.lines.size())) return 0;
            WORD room;
            std::memcpy(&room, out, sizeof room);  // the buffer's first word holds its size
            const Line& l = e.lines[static_cast<size_t>(line)];
            // The size word was read first because the copy overwrites it. No terminating zero is
            // written, so the caller must use the returned count.
            int count = std::min<int>(room, l.end - l.start);
            std::memcpy(out, w.text.data() + l.start, static_cast<size_t>(count));
            return count;
        }
        case EM_LINESCROLL: scrollLines(h, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)))); return TRUE;
        case EM_SCROLL: onVScroll(h, static_cast<UINT>(wp), 0); return TRUE;
        case EM_GETFIRSTVISIBLELINE: return multiLine(w) ? e.firstLine : 0;
        case EM_GETMODIFY: return e.modified ? TRUE : FALSE;
        case EM_SETMODIFY: e.modified = wp != 0; return 0;
        case EM_CANUNDO: return e.canUndo ? TRUE : FALSE;
        case EM_UNDO: undo(h); return TRUE;
        case EM_EMPTYUNDOBUFFER:
            e.canUndo = false;
            e.typing = false;
            return 0;
        case EM_GETRECT:
            if (lp) *reinterpret_cast<RECT*>(lp) = formatRect(h);
            return 0;
        case EM_SETREADONLY:
            w.style = wp ? (w.style | ES_READONLY) : (w.style & ~ES_READONLY);
            return TRUE;
        case EM_SETPASSWORDCHAR:
            e.password = static_cast<char>(wp);
            w.style = wp ? (w.style | ES_PASSWORD) : (w.style & ~ES_PASSWORD);
            // Masking changes the character widths, and with them the wrapping and the caret
            // position.
            relayout(h, w, e);
            showCaret(h, w, e);
            repaint(h);
            return 0;
        case EM_GETPASSWORDCHAR: return (w.style & ES_PASSWORD) ? static_cast<uint8_t>(e.password) : 0;
        case EM_SETTABSTOPS: return TRUE;
        default: return 0;
    }
}

LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    // Creates the Edit state; until then messages go to DefWindowProc below. The font is measured
    // before the layout, which needs its widths.
    if (msg == WM_CREATE) {
        Edit& e = makeControl<Edit>(*w);
        if (Window* p = win(w->parent); p && p->cls && p->cls->name == "COMBOBOX") e.combo = w->parent;
        measureFont(h, e);
        relayout(h, *w, e);
        updateScrollBar(h, *w, e);
        return 0;
    }
    Edit* e = editOf(h);
    if (!e) return DefWindowProc(h, msg, wp, lp);
    if (msg >= EM_GETSEL && msg <= EM_GETPASSWORDCHAR) return editMessage(h, *w, *e, msg, wp, lp);
    switch (msg) {
        // paintEdit fills the whole client area itself, so a separate erase would only add
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paintEdit(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_SIZE:
            relayout(h, *w, *e);
            // A wider field can have fewer lines, so the first line must be brought back into
            // range.
            e->firstLine = std::min(e->firstLine, static_cast<int>(e->lines.size()) - 1);
            showCaret(h, *w, *e);
            repaint(h);
            return 0;
        case WM_SETFONT:
            w->font = HFONT{static_cast<WORD>(wp)};
            measureFont(h, *e);
            relayout(h, *w, *e);
            // The caret's height is fixed when it is created, so a new font needs a new caret.
            if (GetFocus() == h) {
                CreateCaret(h, HBITMAP{}, 1, e->lineHeight);
                ShowCaret(h);
            }
            showCaret(h, *w, *e);
            if (lp) repaint(h);
            return 0;
        case WM_GETFONT: return w->font.value;
        case WM_SETTEXT:
            w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
            // New text from outside is a fresh start: the selection and scrolling are reset, and
            // the undo state is dropped along with the modified flag.
            e->anchor = e->caret = 0;
            e->firstLine = 0;
            e->xOffset = 0;
            e->canUndo = e->typing = e->modified = false;
            changed(h, *w, *e);
            return TRUE;
        case WM_SETFOCUS:
            CreateCaret(h, HBITMAP{}, 1, e->lineHeight);
            // The caret is put in place before it is shown, so it does not appear at an old
            // position.
            placeCaret(h, *w, *e);
            ShowCaret(h);
            repaint(h);
            notifyParent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            DestroyCaret();
            e->tracking = false;
            repaint(h);
            notifyParent(h, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: repaint(h); return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != h) SetFocus(h);
            // Changing the focus runs other code through notifications, which may remove the
            // control, so its state is looked up again.
            if (!(e = editOf(h))) return 0;
            int at = indexAt(h, *w, *e, pointOf(lp));
            moveCaret(h, at, (wp & MK_SHIFT) != 0);
            e->tracking = true;
            // With the capture, the drag goes on when the mouse leaves the window, and the button
            // release still arrives here.
            SetCapture(h);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            int at = indexAt(h, *w, *e, pointOf(lp));
            // Starting one past the click keeps the word when its first letter is clicked. In "foo
            // bar" a click at 4 gives anchor 4 and caret 7; starting from 4 itself would go back
            // to 0. A following space is selected too.
            e->anchor = wordStep(*w, std::min(at + 1, textLength(*w)), -1);
            moveCaret(h, wordStep(*w, at, 1), true);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (e->tracking) moveCaret(h, indexAt(h, *w, *e, pointOf(lp)), true);
            return 0;
        case WM_LBUTTONUP:
            if (e->tracking) {
                e->tracking = false;
                if (GetCapture() == h) ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN:
            if (!forwardToCombo(h, *e, msg, wp, lp)) onKey(h, static_cast<int>(wp));
            return 0;
        case WM_SYSKEYDOWN:
            if (forwardToCombo(h, *e, msg, wp, lp)) return 0;
            // Alt+Backspace is undo.
            if (wp == VK_BACK) {
                undo(h);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_CHAR: onChar(h, static_cast<char>(wp)); return 0;
        case WM_VSCROLL: onVScroll(h, static_cast<UINT>(wp), static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)))); return 0;
        case WM_CUT: copySelection(h, true); return 0;
        case WM_COPY: copySelection(h, false); return 0;
        case WM_PASTE: paste(h); return 0;
        case WM_CLEAR:
            if (!(w->style & ES_READONLY) && e->anchor != e->caret) replaceSelection(h, "", false);
            return 0;
        case WM_UNDO: undo(h); return TRUE;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // The combo box gets the first say on a message, before the field's own use of Enter.
            if (e->combo && comboWantsKey(e->combo, reinterpret_cast<const MSG*>(lp))) return code | DLGC_WANTMESSAGE;
            if (multiLine(*w) && (w->style & ES_WANTRETURN)) {
                // Enter belongs to the field; asked about one message, only Enter is wanted.
                const auto* m = reinterpret_cast<const MSG*>(lp);
                // Asked in general, without a message, the field claims all keys, since it cannot
                // name Enter alone.
                if (!m) code |= DLGC_WANTALLKEYS;
                else if ((m->message == WM_KEYDOWN || m->message == WM_CHAR) && (m->wParam == VK_RETURN || m->wParam == '\r'))
                    code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void registerEditClass() {
    WNDCLASS wc;
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, which selects a word.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = editProc;
    wc.lpszClassName = "EDIT";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_IBEAM);
    RegisterClass(&wc);
}

}  // namespace detail
}  // namespace win16
