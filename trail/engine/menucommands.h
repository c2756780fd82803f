// The main window's menu commands, and the menu state set whenever a menu
// opens and after every screen switch.
#pragma once

#include <functional>

#include "platform/win16/windows.h"

namespace trail {

// The program's help file, which every Help command opens at its contents.
inline constexpr char kHelpFile[] = "tavhelp.hlp";

// True for the ids the window procedure hands to handleMenuCommand.
bool isMenuCommand(win16::WORD id);
// Carries out one command of the menu bar; ids without an action do nothing.
void handleMenuCommand(win16::HWND mainWindow, win16::WORD id);
// Sets every item of the main window's menu for the current screen, the
// journal and the preferences.
void updateMenuState(win16::HWND mainWindow);

// Help Contents, Interface Help, Game Play Help (and F1).
void showGameHelp(win16::HWND mainWindow);

// The question New Game, Load Game, Close Game, Exit, closing the main window
// and the end of the Windows session ask before an unsaved game is left: true
// to go on (saved or not to be saved), false to stay. The saved-game document
// installs it; without one there is nothing to save and the answer is true.
void setSaveQuestion(std::function<bool()> question);
bool askToSave();

// Whether the journal holds no text (Save Journal is grayed then). The journal
// store installs it; without one the journal is empty.
void setJournalEmptyQuery(std::function<bool()> query);

}  // namespace trail
