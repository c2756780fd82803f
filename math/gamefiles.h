// Saved games through the file dialogs: the game's file name, saving,
// loading, and the free-space test before a save.
#pragma once

#include <string>

#include "math/gamerecord.h"

namespace frimble {

// The current game's file title (at most 60 characters; empty for a new
// game) and whether the next save goes to it without the dialog.
bool HasGameName();
void ClearGameName();
const std::string& GameName();
void SetSaveToCurrentName(bool on);

// 0 saved; -1 not saved (cancelled, no room, or the write failed; the
// player was told, and the game stays unsaved).
int SaveGame(CFrimGame& game);
// 0 loaded; -1, -2 or -3 not loaded (the record stays as it was).
int LoadGame(CFrimGame& game);
// 1 when `bytes` are free on the drive (1 = A:); else the "Disk Full"
// message and 0. A drive that cannot be asked lets the write find out.
int CheckDiskSpace(unsigned drive, unsigned long bytes);

}  // namespace frimble
