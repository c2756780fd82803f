// The reef game's process: WINMAIN, the main window and its procedure, the
// menu commands, input routing by state, and the idle loop's state machine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16/windows.h"
#include "reef/image.h"

namespace reef {

// mainWndState: 0 attract, 1 rulers page, 2 playing, 3 paused, 4 balloon, 5 inactive.
extern int mainWndState, oldState;
extern uint32_t activeAt;
extern bool LetMeOut;
extern win16::HWND hWndMain, hInfoButton;
extern win16::HINSTANCE hInst, hImgInst;
extern OFFSCREENBUFFER* pBuff;
extern IMAGE_LIST* screenImg;
extern win16::HCURSOR hArrowCursor, hQuestCursor, hPlayCursor, hHideCursor, hLastCursor;
extern bool verbose, metric;
extern std::string rule_list;
extern const char* const szAppName;

constexpr int kClientWidth = 512, kClientHeight = 342, kPlayHeight = 320;

int WINMAIN(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show);
win16::LRESULT MAINWNDPROC(win16::HWND h, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
void CenterDialog(win16::HWND dialog);
void MySetCursor(win16::HCURSOR c);
void LoadScreen();
extern win16::HFONT hDiagFont;

}  // namespace reef
