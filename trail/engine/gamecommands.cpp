#include "trail/engine/gamecommands.h"

namespace trail {

bool handleGameFileCommand(win16::HWND mainWindow, win16::WORD id) {
  (void)mainWindow;
  switch (id) {
    case kCmdNewGame:
    case kCmdLoadGame:
    case kCmdSaveGame:
    case kCmdSaveGameAs:
    case kCmdCloseGame:
    case kCmdSaveJournal:
    case kCmdSeeJournal:
    case kCmdHighScoreList:
      return true;
    default:
      return false;
  }
}

}  // namespace trail
