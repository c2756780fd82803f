// The runner of the game's small modal dialogs. The caller names the template
// and gives a callback that fills the controls when the dialog opens and one
// that takes the values when the player presses OK (id 1); the OK callback
// answers 0 to keep the dialog open (a wrong password). Cancel (id 2) closes
// without a callback. The dialog is centred over the main window's client
// area and keeps the game palette realized while it is open.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win16/windows.h"

namespace trail {

using DialogInitCallback = std::function<void(win16::HWND dialog)>;
using DialogOkCallback = std::function<uint16_t(win16::HWND dialog)>;

// Runs the template modally, owned by the main window; returns when it has
// closed. A template that cannot be loaded shows nothing.
void runDialog(uint16_t templateId, DialogInitCallback init = {}, DialogOkCallback ok = {});

}  // namespace trail
