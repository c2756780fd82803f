// The informational dialogs: About, Introduction and the instructions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/win16/windows.h"

namespace reef {

// A program text resource (RCDATA, NUL-terminated); none when it is missing
// or has no NUL.
bool LoadText(win16::HINSTANCE instance, int id, std::string& out);
bool ReadText(std::span<const uint8_t> bytes, std::string& out);
// The instruction pages: RCDATA 117, 114, 115, 116 with the extra first
// page, else 114, 115, 116; each page's title string.
std::vector<int> InstructionPages(bool levels);
int InstructionTitle(int pages, int page);

// The program's logo ("IMAGE" 23) at (10, 20), 210 x 55 (splash, About).
void PaintLogo(win16::HDC dc);

win16::BOOL ABOUT(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL INTRO(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL INSTRUCT(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);

// A white dialog with black text (About, the fish dialogs): the answer to
// WM_CTLCOLOR.
win16::BOOL WhiteDialogColour(win16::WPARAM dc);

}  // namespace reef
