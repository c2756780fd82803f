// The text-window kit (see textwin.h).
#include "platform/kits/textwin.h"

#include <algorithm>

#include "platform/dos/keyboard.h"
#include "platform/dos/video.h"

namespace kits::textwin {

namespace bios = dos::bios;

namespace {

// Draws framed windows straight into the text screen's cells and keeps them on one static stack,
// where a window's number is its index. Opening saves the covered cells before the frame is drawn,
// and closing puts them back and pops, so windows come off in reverse order of opening. Writing
// and highlighting look the window up by number and do nothing when it is out of range. The pick
// list and the text box are built on these calls: the list closes its own window, while the text
// box leaves its window open for the caller.
struct Window {
    int row, col, height, width;
    Colours colours;
    SavedArea under;
};

// Opening a window can reallocate the vector, so a pointer from windowAt must not be kept across
// openWindow or closeWindow.
std::vector<Window>& windows() {
    static std::vector<Window> stack;
    return stack;
}

// Character in the low byte, attribute in the high one: 0xC9 with 0x1B gives 0x1BC9.
uint16_t cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(ch | attr << 8); }

void put(int row, int col, uint8_t ch, uint8_t attr) { bios::setTextCell(row, col, cell(ch, attr)); }

// Relies on openWindow's clamping for at least 3 x 3 cells, all on the screen.
void drawFrame(const Window& w, Frame frame, std::string_view title) {
    const bool dbl = frame == Frame::Double;
    const uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
    const uint8_t tl = dbl ? 0xC9 : 0xDA, tr = dbl ? 0xBB : 0xBF, bl = dbl ? 0xC8 : 0xC0, br = dbl ? 0xBC : 0xD9;
    int bottom = w.row + w.height - 1, right = w.col + w.width - 1;
    uint8_t fa = w.colours.frame;
    for (int c = w.col + 1; c < right; ++c) {
        put(w.row, c, h, fa);
        put(bottom, c, h, fa);
    }
    for (int r = w.row + 1; r < bottom; ++r) {
        put(r, w.col, v, fa);
        put(r, right, v, fa);
        // Blanks the inside, or the covered text would show through.
        for (int c = w.col + 1; c < right; ++c) put(r, c, ' ', w.colours.text);
    }
    put(w.row, w.col, tl, fa);
    put(w.row, right, tr, fa);
    put(bottom, w.col, bl, fa);
    put(bottom, right, br, fa);
    // The 4 spare cells are the two corners and a blank on each side of the title. A title that
    // does not fit is left out, not cut.
    if (!title.empty() && static_cast<int>(title.size()) + 4 <= w.width) {
        // Centres the title with its two blanks: width 20 and 4 letters give offset 7, so the
        // letters take offsets 8 to 11 with 7 frame cells left on either side.
        int c = w.col + (w.width - static_cast<int>(title.size()) - 2) / 2;
        put(w.row, c, ' ', fa);
        for (size_t i = 0; i < title.size(); ++i) put(w.row, c + 1 + static_cast<int>(i), static_cast<uint8_t>(title[i]), fa);
        put(w.row, c + 1 + static_cast<int>(title.size()), ' ', fa);
    }
}

const Window* windowAt(int number) {
    if (number < 0 || number >= static_cast<int>(windows().size())) return nullptr;
    return &windows()[static_cast<size_t>(number)];
}

}  // namespace

bool present() { return true; }

void setCursor(int row, int col) { bios::setCursorPosition(row, col); }

void hideCursor() { bios::setCursorPosition(bios::kTextRows, 0); }

int openWindow(int row, int col, int height, int width, Colours colours, Frame frame, std::string_view title) {
    // Keep the window on the screen, at least a frame with one inner cell.
    height = std::clamp(height, 3, bios::kTextRows);
    width = std::clamp(width, 3, bios::kTextCols);
    // The size is settled first because the furthest allowed position depends on it: on 25 rows,
    // height 4 at row 24 moves up to row 21.
    row = std::clamp(row, 0, bios::kTextRows - height);
    col = std::clamp(col, 0, bios::kTextCols - width);
    // The save must precede drawFrame, or closing would bring back the frame itself.
    Window w{row, col, height, width, colours, saveArea(row, col, row + height - 1, col + width - 1)};
    drawFrame(w, frame, title);
    windows().push_back(std::move(w));
    return static_cast<int>(windows().size()) - 1;
}

void closeWindow() {
    if (windows().empty()) return;
    restoreArea(windows().back().under);
    windows().pop_back();
}

int windowCount() { return static_cast<int>(windows().size()); }

int topWindow() { return windowCount() - 1; }

// Text past the right edge is cut, but a negative column or a row outside the window writes
// nothing. A newline gets no special treatment here; textWindow splits lines beforehand. Cells
// take the text colour, so writing over a highlighted line removes the bar there.
void writeString(int window, int row, int col, std::string_view text) {
    const Window* w = windowAt(window);
    if (!w || row < 0 || row >= w->height - 2 || col < 0) return;
    for (size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        if (c >= w->width - 2) break;
        put(w->row + 1 + row, w->col + 1 + c, static_cast<uint8_t>(text[i]), w->colours.text);
    }
}

void highlight(int window, int line, bool on) {
    const Window* w = windowAt(window);
    if (!w || line < 0 || line >= w->height - 2) return;
    uint8_t attr = on ? w->colours.bar : w->colours.text;
    int r = w->row + 1 + line;
    for (int c = w->col + 1; c < w->col + w->width - 1; ++c) {
        // The cast drops the old attribute, leaving the character to be written back in the new
        // colour.
        put(r, c, static_cast<uint8_t>(bios::textCell(r, c)), attr);
    }
}

// Stores the clipped edges, not the requested ones, so that restoreArea walks the same cells in
// the same row-by-row order. An area wholly off the screen yields no cells.
SavedArea saveArea(int top, int left, int bottom, int right) {
    SavedArea a;
    a.top = std::max(top, 0);
    a.left = std::max(left, 0);
    a.bottom = std::min(bottom, bios::kTextRows - 1);
    a.right = std::min(right, bios::kTextCols - 1);
    for (int r = a.top; r <= a.bottom; ++r) {
        for (int c = a.left; c <= a.right; ++c) a.cells.push_back(bios::textCell(r, c));
    }
    return a;
}

void restoreArea(const SavedArea& a) {
    size_t i = 0;
    for (int r = a.top; r <= a.bottom; ++r) {
        for (int c = a.left; c <= a.right && i < a.cells.size(); ++c) bios::setTextCell(r, c, a.cells[i++]);
    }
}

int pickList(int row, int col, const std::vector<std::string>& items, int start, Colours colours) {
    // An empty list gives the same answer as Esc, without opening a window or waiting for a key.
    if (items.empty()) return -1;
    size_t longest = 0;
    for (const auto& s : items) longest = std::max(longest, s.size());
    int count = static_cast<int>(items.size());
    int visible = std::min(count, bios::kTextRows - 2);
    int win = openWindow(row, col, visible + 2, static_cast<int>(longest) + 4, colours, Frame::Single);
    int current = std::clamp(start, 0, count - 1);
    int first = 0;
    int result = -1;
    for (;;) {
        // Scrolls only as far as needed to keep the bar in view. With 23 visible lines, moving to
        // item 25 raises `first` to 3, and it stays there until the bar goes above item 3.
        first = std::clamp(first, std::max(0, current - visible + 1), current);
        for (int i = 0; i < visible; ++i) {
            std::string line = " " + items[static_cast<size_t>(first + i)];
            // Padding to the full inner width wipes what a longer item left on this line before
            // scrolling.
            line.resize(longest + 2, ' ');
            writeString(win, i, 0, line);
            // Must follow writeString, which resets the line to the text colour.
            highlight(win, i, first + i == current);
        }
        uint16_t key = bios::readKey();
        uint8_t ascii = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
        if (ascii == 0x0D) {
            result = current;
            break;
        }
        if (ascii == 0x1B) break;
        // The movement keys are told apart by scan code and arrive with a zero character byte;
        // other characters are ignored.
        if (ascii != 0) continue;
        switch (scan) {
        case 0x48: current = std::max(0, current - 1); break;                 // Up
        case 0x50: current = std::min(count - 1, current + 1); break;         // Down
        case 0x47: current = 0; break;                                        // Home
        case 0x4F: current = count - 1; break;                                // End
        case 0x49: current = std::max(0, current - visible); break;           // PgUp
        case 0x51: current = std::min(count - 1, current + visible); break;   // PgDn
        default: break;
        }
    }
    closeWindow();
    return result;
}

int textWindow(std::string_view text, int row, int col, Colours colours, Frame frame) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        // The pieces are views into the caller's text, used only before returning. A trailing
        // newline adds an empty last line, and empty text still makes one line.
        lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    size_t longest = 0;
    for (auto l : lines) longest = std::max(longest, l.size());
    int height = static_cast<int>(lines.size()) + 2;
    int width = static_cast<int>(longest) + 2;
    // Row and column are centred independently. Two lines, the longest of 11 characters, make a 4
    // x 13 window at row 10, column 33. Text too tall gives a negative row, which openWindow moves
    // to 0.
    if (row < 0) row = (bios::kTextRows - height) / 2;
    if (col < 0) col = (bios::kTextCols - width) / 2;
    int win = openWindow(row, col, height, width, colours, frame);
    for (size_t i = 0; i < lines.size(); ++i) writeString(win, static_cast<int>(i), 0, lines[i]);
    return win;
}

// Drops the saved cells without putting them back, so window numbers given out earlier no longer
// refer to anything.
void restoreVideo() {
    windows().clear();
    bios::setVideoMode(3);
}

}  // namespace kits::textwin
