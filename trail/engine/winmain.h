// The trail game's process: start-up, the message loop, the main window's
// procedure and shutdown.
#pragma once

#include "platform/win16/windows.h"

namespace trail {

int WinMain(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show);
// Runs until WM_QUIT; returns 0.
int runMessageLoop();
// Destroys the global objects in order; a second call finds nothing to do.
void shutdownGame();
// The game's sound manager (null before start-up made it and after shutdown).
class SoundManager;
SoundManager* gameSoundManager();
win16::LRESULT mainWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

}  // namespace trail
