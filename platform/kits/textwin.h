// The text-window kit: framed windows on the 80 x 25 text screen, written
// strings, highlight bars, pick lists and text boxes, for the DOS set-up
// programs. It stands in for an outside kit that extended the BIOS video
// interrupt with services 23h to 2Fh; each service is a function here, and
// the look is our own.
//
// Windows stack up: each keeps what it covers and gives it back when it
// closes. Rows and columns inside a window count from its first inner cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kits::textwin {

enum class Frame : uint8_t { Single, Double };

// Colours of a window: its text, its frame, and its highlight bar.
struct Colours {
    uint8_t text = 0x1F;
    uint8_t frame = 0x1B;
    uint8_t bar = 0x70;
};

// The kit is there (presence check).
bool present();
// BIOS cursor position; a row off the screen (25) hides the cursor.
void setCursor(int row, int col);
void hideCursor();

// 26h open: a framed window whose top-left frame corner is at (row, col),
// `height` x `width` cells with the frame. Gives the window's number.
int openWindow(int row, int col, int height, int width, Colours colours = {}, Frame frame = Frame::Single,
               std::string_view title = {});
// 26h with 255: closes the top window.
void closeWindow();
int windowCount();
int topWindow();

// 23h: a string at (row, col) inside window `window`, in its text colour,
// cut at the window's edge.
void writeString(int window, int row, int col, std::string_view text);
// 24h: the highlight bar over inner line `line` of a window, or its removal.
void highlight(int window, int line, bool on);

// 25h: a saved area of the screen (rows and columns inclusive) and its restore.
struct SavedArea {
    int top = 0, left = 0, bottom = -1, right = -1;
    std::vector<uint16_t> cells;
};
SavedArea saveArea(int top, int left, int bottom, int right);
void restoreArea(const SavedArea& area);

// 29h: a framed pick list with its top-left corner at (row, col), the bar
// starting on `start`. Up, Down, Home, End, PgUp and PgDn move the bar; Enter
// gives the line, Esc -1. The list closes before it returns.
int pickList(int row, int col, const std::vector<std::string>& items, int start, Colours colours = {});

// 2Fh: a framed window holding a block of text (lines split at '\n'), with
// its corner at (row, col), or centred when row or col is -1. It stays open
// until closeWindow. Gives the window's number.
int textWindow(std::string_view text, int row = -1, int col = -1, Colours colours = {}, Frame frame = Frame::Double);

// The video mode the program started in, back again; every window gone.
void restoreVideo();

}  // namespace kits::textwin
