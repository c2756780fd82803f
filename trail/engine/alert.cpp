// The game's alert box, kept apart from the string lists so that readers of
// texts need nothing of the window manager.
#include "platform/win16/windows.h"
#include "trail/engine/stringlist.h"

namespace trail {

namespace {
win16::HWND gAlertOwner;
}

void setAlertOwner(win16::HWND owner) { gAlertOwner = owner; }

void showAlert(const char* text) { win16::MessageBox(gAlertOwner, text, "Yikes!", win16::MB_OK); }

}  // namespace trail
