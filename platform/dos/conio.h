// The text console of the C library (conio): a text window on the screen,
// output that wraps and scrolls inside it, and key input without echo.
// Coordinates are 1-based as the library's. A line feed also goes back to
// the window's left edge, and a tab moves to the next multiple of 8.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos::conio {

void window(int left, int top, int right, int bottom);
void clrscr();
void clreol();
void gotoxy(int x, int y);  // inside the window
int wherex();
int wherey();
void textattr(uint8_t attr);
void putch(int c);
void cputs(std::string_view s);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int getch();  // DOS 07h: no echo, no break check; extended keys give 0 then the scan code
bool kbhit();
// Back to the whole screen in light grey (a new program starts so).
void reset();

}  // namespace dos::conio
