// The main window's File commands and the other commands that act on the
// game's objects: New, Load, Save, Save as, Close Game, Save Journal, See
// Journal and the High Score List.
#pragma once

#include "platform/win16/windows.h"

namespace trail {

// Menu ids of the commands handled here.
inline constexpr win16::WORD kCmdNewGame = 1000;
inline constexpr win16::WORD kCmdLoadGame = 1001;
inline constexpr win16::WORD kCmdSaveGame = 1002;
inline constexpr win16::WORD kCmdSaveGameAs = 1003;
inline constexpr win16::WORD kCmdCloseGame = 1004;
inline constexpr win16::WORD kCmdSaveJournal = 1005;
inline constexpr win16::WORD kCmdSeeJournal = 3000;
inline constexpr win16::WORD kCmdHighScoreList = 4003;

// Carries out the command `id` of the main window; false when `id` is not one
// of the commands above (the caller handles it).
bool handleGameFileCommand(win16::HWND mainWindow, win16::WORD id);

}  // namespace trail
