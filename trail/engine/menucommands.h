// Menu commands of the main window that stand apart from the game's objects.
#pragma once

#include "platform/win16/windows.h"

namespace trail {

// The program's help file, which every Help command opens at its contents.
inline constexpr char kHelpFile[] = "tavhelp.hlp";

// Help Contents, Interface Help, Game Play Help (and F1).
void showGameHelp(win16::HWND mainWindow);

}  // namespace trail
