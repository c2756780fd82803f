// The BIOS video services (int 10h) for the text modes, on the host's 80 x 25
// text screen (B800h: character | attribute << 8). A graphics mode is offered
// to the devices (Machine::offerVideoMode).
#pragma once

#include <cstdint>
#include <string_view>

namespace dos::bios {

constexpr int kTextCols = 80;
constexpr int kTextRows = 25;

void setVideoMode(int mode);                          // 00h
int videoMode();                                      // 0Fh
void setCursorShape(uint8_t start, uint8_t end);      // 01h: start bit 5 hides it
void setCursorPosition(int row, int col);             // 02h: off screen hides it
void cursorPosition(int& row, int& col);              // 03h
// 06h/07h: scroll the window up or down by `lines` (0 clears it), filling
// with blanks of `attr`.
void scrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right);
void scrollDown(int lines, uint8_t attr, int top, int left, int bottom, int right);
uint16_t readCharAttr();                              // 08h at the cursor
void writeCharAttr(uint8_t ch, uint8_t attr, int count);  // 09h
void writeChar(uint8_t ch, int count);                // 0Ah: keeps the attributes
// 0Eh. In mode 13h the screen is 40 x 25 cells of the 8 x 8 font drawn in
// `colour` (BL) on 0; DOS's console output uses the default.
void ttyOut(uint8_t ch, uint8_t colour = 0x0F);
// 13h: a string at (row, col) in `attr`, moving the cursor when asked.
void writeString(int row, int col, std::string_view s, uint8_t attr, bool moveCursor);

// Text memory: the cell at (row, col); out of range reads 0 and writes nothing.
uint16_t textCell(int row, int col);
void setTextCell(int row, int col, uint16_t cell);

}  // namespace dos::bios
