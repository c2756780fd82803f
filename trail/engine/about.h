// The About box of the Help menu: the third logo of the splash, the version,
// and the credits scrolling upwards without end in a window of the program's
// own class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win16/windows.h"

namespace trail {

inline constexpr char kCreditsClassName[] = "SCR_NAMES";
inline constexpr char kAboutTemplate[] = "ABOUTALOG";
inline constexpr uint32_t kCreditsStepMs = 40;  // one pixel up each time

// The scroller's state: one set, program-wide, cleared when the About box opens.
struct CreditsScroller {
    win16::HGLOBAL textResource;
    const char* text = nullptr;  // the credits, `size` bytes; a NUL or the end stops them
    size_t size = 0;
    win16::HBITMAP bitmap;
    size_t next = 0;  // where the next line to draw starts
    int lineHeight = 0;
    int width = 0, height = 0;  // of the bitmap
    int offset = 0;             // the bitmap's row at the window's top
    uint16_t timer = 0;
    win16::HWND window;
    uint32_t startMs = 0;   // when scrolling began
    uint32_t scrolled = 0;  // pixels moved since then
};

// Runs the About box modally over `owner` until it is closed (OK, Esc or the
// close box). A second call while one is open does nothing.
void showAboutBox(win16::HWND owner);

win16::BOOL aboutDialogProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::LRESULT creditsWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

// The line of `text` (`size` bytes, ending at a NUL or the end) that starts
// at `index`, which moves past its line feed, or back to 0 after the last line.
std::string nextCreditLine(const char* text, size_t size, size_t& index);

// The scroller's state (tests read it).
const CreditsScroller& creditsScroller();

}  // namespace trail
