// The main window's File commands and the other commands that act on the
// game's objects: New, Load, Save, Save as, Close Game, Save Journal, See
// Journal and the High Score List.
#pragma once

#include "platform/win16/windows.h"
#include "trail/engine/menustate.h"

namespace trail {

// Carries out the command `id` (a MenuCommand) of the main window: New Game,
// Load Game, Save Game, Save Game as, Close Game, Save Journal, See Journal
// and High Score List; false for any other id (the caller handles it).
bool handleGameFileCommand(win16::HWND mainWindow, win16::WORD id);

}  // namespace trail
