// The text console (see conio.h).
#include "platform/dos/conio.h"

#include <algorithm>
#include <cstdarg>

#include "platform/dos/crt.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/video.h"

namespace dos::conio {

namespace {

// The window and attribute persist between calls, but the cursor is not kept here: it is read back
// from the BIOS each time, so moves made elsewhere are seen.
struct Console {
    int left = 0, top = 0, right = bios::kTextCols - 1, bottom = bios::kTextRows - 1;  // 0-based, inclusive
    uint8_t attr = 0x07;
};

Console& con() {
    static Console c;
    return c;
}

void place(int row, int col) { bios::setCursorPosition(row, col); }

// Goes to the left edge of the next row. On the window's bottom row it scrolls the window up one
// line instead, and the screen outside the window stays as it was.
void newline() {
    Console& c = con();
    int row, col;
    bios::cursorPosition(row, col);
    if (row >= c.bottom) {
        bios::scrollUp(1, c.attr, c.top, c.left, c.bottom, c.right);
        place(c.bottom, c.left);
    } else {
        place(row + 1, c.left);
    }
}

}  // namespace

void window(int left, int top, int right, int bottom) {
    // Turned into 0-based edges first; a window that is off the screen or inside out is ignored,
    // and the old one stays.
    --left, --top, --right, --bottom;
    if (left < 0 || top < 0 || right >= bios::kTextCols || bottom >= bios::kTextRows || left > right || top > bottom) return;
    Console& c = con();
    c.left = left;
    c.top = top;
    c.right = right;
    c.bottom = bottom;
    place(c.top, c.left);
}

void clrscr() {
    Console& c = con();
    // A count of 0 clears the whole rectangle, as in the BIOS scroll call.
    bios::scrollUp(0, c.attr, c.top, c.left, c.bottom, c.right);
    place(c.top, c.left);
}

void clreol() {
    Console& c = con();
    int row, col;
    bios::cursorPosition(row, col);
    for (int x = col; x <= c.right; ++x) bios::setTextCell(row, x, static_cast<uint16_t>(' ' | c.attr << 8));
}

void gotoxy(int x, int y) {
    Console& c = con();
    int col = c.left + x - 1, row = c.top + y - 1;
    if (col < c.left || col > c.right || row < c.top || row > c.bottom) return;
    place(row, col);
}

int wherex() {
    int row, col;
    bios::cursorPosition(row, col);
    return col - con().left + 1;
}

int wherey() {
    int row, col;
    bios::cursorPosition(row, col);
    return row - con().top + 1;
}

void textattr(uint8_t attr) { con().attr = attr; }

void putch(int ch) {
    Console& c = con();
    int row, col;
    bios::cursorPosition(row, col);
    // The cursor may stand outside the window, so it is pulled to the nearest cell inside before
    // it is used.
    row = std::clamp(row, c.top, c.bottom);
    col = std::clamp(col, c.left, c.right);
    switch (ch) {
    case '\n':
        newline();
        return;
    case '\r':
        place(row, c.left);
        return;
    case '\b':
        if (col > c.left) place(row, col - 1);
        return;
    case '\a':
        return;
    case '\t': {
        // Tab stops count from the window's left edge: at offset 3 the next is 8, at offset 8 it
        // is 16. A stop past the right edge becomes a new line.
        int next = c.left + ((col - c.left) / 8 + 1) * 8;
        if (next > c.right) newline();
        else place(row, next);
        return;
    }
    default:
        break;
    }
    // The cast to a byte keeps a negative character from spilling into the attribute in the high
    // byte.
    bios::setTextCell(row, col, static_cast<uint16_t>(static_cast<uint8_t>(ch) | c.attr << 8));
    if (col >= c.right) {
        place(row, c.right);
        newline();
    } else {
        place(row, col + 1);
    }
}

void cputs(std::string_view s) {
    for (char ch : s) putch(static_cast<uint8_t>(ch));
}

int cprintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = crt::vformat(fmt, args);
    va_end(args);
    cputs(s);
    return static_cast<int>(s.size());
}

int getch() { return consoleReadChar(false); }

bool kbhit() { return consoleKeyReady(); }

void reset() { con() = Console{}; }

}  // namespace dos::conio
