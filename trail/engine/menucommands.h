// Menu commands of the main window that stand apart from the game's objects.
#pragma once

#include <functional>

#include "platform/win16/windows.h"

namespace trail {

// The program's help file, which every Help command opens at its contents.
inline constexpr char kHelpFile[] = "tavhelp.hlp";

// Help Contents, Interface Help, Game Play Help (and F1).
void showGameHelp(win16::HWND mainWindow);

// The question New Game, Load Game, Close Game, Exit, closing the main window
// and the end of the Windows session ask before an unsaved game is left: true
// to go on (saved or not to be saved), false to stay. The saved-game document
// installs it; without one there is nothing to save and the answer is true.
void setSaveQuestion(std::function<bool()> question);
bool askToSave();

}  // namespace trail
