#include "trail/engine/menucommands.h"

#include "platform/win16/help.h"

namespace trail {

void showGameHelp(win16::HWND mainWindow) { win16::WinHelp(mainWindow, kHelpFile, win16::HELP_CONTENTS, 0); }

}  // namespace trail
