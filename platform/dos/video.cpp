// BIOS text video (see video.h).
#include "platform/dos/video.h"

#include <algorithm>

#include "platform/dos/machine.h"
#include "platform/host/host.h"

namespace dos::bios {

namespace {

// Modes 2, 3 and 7 are the BIOS text modes; in any other mode syncCursor switches the host's
// cursor off.
bool inText() {
    int mode = machine().video.mode;
    return mode == 2 || mode == 3 || mode == 7;
}

// Mode 13h: 40 x 25 cells of 8 x 8 glyphs in the picture.
constexpr int kGraphicsCols = 40;

bool inMode13() { return machine().video.mode == 0x13; }

// Draws the cell opaque: pixels the glyph leaves clear are written as 0, and a null glyph blanks
// the whole cell. Cell (1, 2) starts at offset 8 * 320 + 16 = 2576, and the last pixel of cell
// (24, 39) is at 63999, so every offset fits 16 bits.
void drawCell13(int row, int col, uint8_t ch, uint8_t colour) {
    if (row < 0 || row >= kTextRows || col < 0 || col >= kGraphicsCols) return;
    const uint8_t* glyph = host::pcGlyph8(ch);
    Machine& m = machine();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 of a glyph byte is the leftmost pixel.
            const bool on = glyph && (glyph[y] & (0x80 >> x));
            m.writeVideo(static_cast<uint16_t>((row * 8 + y) * 320 + col * 8 + x), on ? colour : 0);
        }
    }
}

// The picture moves up a cell's height; the bottom row of cells clears.
void scroll13() {
    Machine& m = machine();
    // Copying upwards through memory matters: the source lies 2560 bytes ahead, so each byte is
    // read before the loop overwrites it. The last read is 61439 + 2560 = 63999, the end of the
    // picture.
    for (int offset = 0; offset < 320 * 192; ++offset)
        m.writeVideo(static_cast<uint16_t>(offset), m.readVideo(static_cast<uint16_t>(offset + 320 * 8)));
    for (int offset = 320 * 192; offset < 320 * 200; ++offset) m.writeVideo(static_cast<uint16_t>(offset), 0);
}

// Null means the host is not showing text or its buffer is too small; each user has to test for
// it. That is how the text functions turn into no-ops in a graphics mode.
uint16_t* cells() {
    host::Screen& s = host::screen();
    if (s.mode != host::ScreenMode::Text || s.cells.size() < static_cast<size_t>(kTextCols * kTextRows)) return nullptr;
    return s.cells.data();
}

// The host's cursor follows the BIOS cursor; off screen or a shape with the
// hide bit means no cursor.
void syncCursor() {
    Machine::BiosVideo& v = machine().video;
    host::Screen& s = host::screen();
    bool onScreen = v.row >= 0 && v.row < kTextRows && v.col >= 0 && v.col < kTextCols;
    // The start line sits in the high byte of the shape, so its bit 5 appears here as 0x2000.
    bool hidden = (v.cursorShape & 0x2000) != 0;
    s.cursorVisible = inText() && onScreen && !hidden;
    // An off-screen position only hides the cursor; the host keeps its last valid row and column
    // and never receives one out of range.
    if (onScreen) {
        s.cursorRow = v.row;
        s.cursorCol = v.col;
    }
}

void scroll(int lines, uint8_t attr, int top, int left, int bottom, int right, bool up) {
    uint16_t* c = cells();
    if (!c) return;
    top = std::clamp(top, 0, kTextRows - 1);
    bottom = std::clamp(bottom, 0, kTextRows - 1);
    left = std::clamp(left, 0, kTextCols - 1);
    right = std::clamp(right, 0, kTextCols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // With the count raised to the full height, every source row falls outside the window, so the
    // loop below blanks all of it.
    if (lines <= 0 || lines > height) lines = height;
    uint16_t blank = static_cast<uint16_t>(' ' | attr << 8);
    for (int i = 0; i < height; ++i) {
        // Rows are visited in the direction of the scroll so that a source row is read before it
        // is overwritten. Scrolling rows 0 to 24 up by 1 fills row 0 from row 1 and so on, until
        // row 24 would need row 25 and gets blanks.
        int row = up ? top + i : bottom - i;
        int from = up ? row + lines : row - lines;
        for (int col = left; col <= right; ++col) {
            bool inside = up ? from <= bottom : from >= top;
            c[row * kTextCols + col] = inside ? c[from * kTextCols + col] : blank;
        }
    }
}

}  // namespace

void setVideoMode(int mode) {
    Machine& m = machine();
    m.entry();
    // Bit 7 is dropped before the mode is chosen, so 0x83 selects mode 3 just as 3 does.
    int number = mode & 0x7F;
    if (number == 2 || number == 3 || number == 7) {
        host::screen().setText();
        // The mode, position and shape must all be stored before syncCursor, which reads them to
        // decide whether the cursor shows.
        m.video.mode = number;
        m.video.row = m.video.col = 0;
        m.video.cursorShape = 0x0607;
        syncCursor();
        return;
    }
    // A mode that is turned down leaves the recorded mode as it was, so videoMode still reports
    // the old one.
    if (m.offerVideoMode(number)) m.video.mode = number;
}

int videoMode() {
    machine().entry();
    return machine().video.mode;
}

void setCursorShape(uint8_t start, uint8_t end) {
    machine().entry();
    machine().video.cursorShape = static_cast<uint16_t>(start << 8 | end);
    syncCursor();
}

void setCursorPosition(int row, int col) {
    machine().entry();
    // The position is stored unclamped: cursorPosition hands back exactly what was set, even off
    // screen, and ttyOut pulls it back into range when it next runs.
    machine().video.row = row;
    machine().video.col = col;
    syncCursor();
}

void cursorPosition(int& row, int& col) {
    machine().entry();
    row = machine().video.row;
    col = machine().video.col;
}

void scrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    machine().entry();
    scroll(lines, attr, top, left, bottom, right, true);
}

void scrollDown(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    machine().entry();
    scroll(lines, attr, top, left, bottom, right, false);
}

uint16_t textCell(int row, int col) {
    uint16_t* c = cells();
    if (!c || row < 0 || row >= kTextRows || col < 0 || col >= kTextCols) return 0;
    return c[row * kTextCols + col];
}

void setTextCell(int row, int col, uint16_t cell) {
    uint16_t* c = cells();
    if (!c || row < 0 || row >= kTextRows || col < 0 || col >= kTextCols) return;
    c[row * kTextCols + col] = cell;
}

uint16_t readCharAttr() {
    machine().entry();
    // An off-screen cursor or a graphics mode gives 0 here, through the checks in textCell.
    return textCell(machine().video.row, machine().video.col);
}

void writeCharAttr(uint8_t ch, uint8_t attr, int count) {
    Machine& m = machine();
    m.entry();
    if (inMode13()) {
        // The cursor stays; the characters go on along the row and onto the next.
        const int pos = m.video.row * kGraphicsCols + m.video.col;
        // Output stops at the last cell instead of scrolling. Negative positions are stepped over
        // but still use up the count.
        for (int i = 0; i < count && pos + i < kGraphicsCols * kTextRows; ++i) {
            if (pos + i >= 0) drawCell13((pos + i) / kGraphicsCols, (pos + i) % kGraphicsCols, ch, attr);
        }
        return;
    }
    int pos = m.video.row * kTextCols + m.video.col;
    // The same limits on 80 columns: from row 24, column 78 the position is 1998, so a count of 5
    // fills 1998 and 1999 and drops the other three.
    for (int i = 0; i < count && pos + i < kTextCols * kTextRows; ++i) {
        if (pos + i < 0) continue;
        setTextCell((pos + i) / kTextCols, (pos + i) % kTextCols, static_cast<uint16_t>(ch | attr << 8));
    }
}

void writeChar(uint8_t ch, int count) {
    Machine& m = machine();
    m.entry();
    int pos = m.video.row * kTextCols + m.video.col;
    for (int i = 0; i < count && pos + i < kTextCols * kTextRows; ++i) {
        if (pos + i < 0) continue;
        int r = (pos + i) / kTextCols, c = (pos + i) % kTextCols;
        // Only the low byte is replaced; the attribute already in the cell survives.
        setTextCell(r, c, static_cast<uint16_t>((textCell(r, c) & 0xFF00) | ch));
    }
}

void ttyOut(uint8_t ch, uint8_t colour) {
    Machine& m = machine();
    m.entry();
    Machine::BiosVideo& v = m.video;
    const bool graphics = inMode13();
    const int cols = graphics ? kGraphicsCols : kTextCols;
    // The cursor may have been set off screen, or beyond column 39 before a change to mode 13h, so
    // it is brought to the nearest cell first.
    v.row = std::clamp(v.row, 0, kTextRows - 1);
    v.col = std::clamp(v.col, 0, cols - 1);
    switch (ch) {
    case 7:
        return;  // the bell
    case 8:
        // Backspace only moves: it erases nothing and stops at column 0 without going back to the
        // previous row.
        if (v.col > 0) --v.col;
        break;
    case '\r':
        v.col = 0;
        break;
    case '\n':
        // Line feed keeps the column; a carriage return is needed as well to start a new line.
        ++v.row;
        break;
    default:
        if (graphics) drawCell13(v.row, v.col, ch, colour);
        else setTextCell(v.row, v.col, static_cast<uint16_t>((textCell(v.row, v.col) & 0xFF00) | ch));
        // The wrap comes at once, not with the next character, so writing the bottom right cell
        // already scrolls the screen.
        if (++v.col >= cols) {
            v.col = 0;
            ++v.row;
        }
        break;
    }
    if (v.row >= kTextRows) {
        if (graphics) {
            scroll13();
        } else {
            // The new line takes the attribute of the bottom row at the cursor's column, read
            // before the scroll moves it. Attribute 0 would make later text invisible, since
            // characters keep the attribute they find, so 0x07 replaces it.
            uint8_t attr = static_cast<uint8_t>(textCell(kTextRows - 1, v.col) >> 8);
            scroll(1, attr ? attr : 0x07, 0, 0, kTextRows - 1, kTextCols - 1, true);
        }
        v.row = kTextRows - 1;
    }
    syncCursor();
}

void writeString(int row, int col, std::string_view s, uint8_t attr, bool moveCursor) {
    Machine& m = machine();
    m.entry();
    // The text runs on local coordinates, leaving the BIOS cursor alone unless moveCursor is set.
    // Nothing scrolls: rows past the bottom are dropped by setTextCell.
    int r = row, c = col;
    for (char ch : s) {
        if (ch == '\r') {
            c = 0;
            continue;
        }
        if (ch == '\n') {
            ++r;
            continue;
        }
        // The cast to uint8_t comes first because a negative char would sign-extend and overwrite
        // the attribute bits.
        setTextCell(r, c, static_cast<uint16_t>(static_cast<uint8_t>(ch) | attr << 8));
        if (++c >= kTextCols) {
            c = 0;
            ++r;
        }
    }
    if (moveCursor) {
        m.video.row = std::min(r, kTextRows - 1);
        m.video.col = c;
        syncCursor();
    }
}

}  // namespace dos::bios
