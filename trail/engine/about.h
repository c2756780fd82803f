// The About box of the Help menu: the program's logo over the credits, which
// scroll up through a window of their own.
#pragma once

#include "platform/win16/windows.h"

namespace trail {

// Runs the About box modally over `owner` until it is closed.
void showAboutBox(win16::HWND owner);

}  // namespace trail
