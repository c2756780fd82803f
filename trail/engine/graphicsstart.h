// The drawing objects of start-up and shutdown, in the order start-up makes
// them: the game palette's handle, the window port over the 600 x 400 client
// area and the main stage over the same rectangle, then the registered fonts
// of FNTL 1001. Shutdown deletes the port before it releases the fonts.
#pragma once

#include "platform/win16/windows.h"

namespace trail {

class PaletteHandle;

extern PaletteHandle* gGamePaletteHandle;

// Wraps the game palette (not owned), makes and binds the window port to the
// window's device context and makes the main stage.
void makePortAndStage(win16::HDC windowDc, win16::HPALETTE gamePalette);
// Loads FNTL 1001, registers its fonts and lets the resource go again.
void registerGameFonts();
// The stage with its sprites, the port, the fonts and the palette handle.
void releasePortAndStage();

}  // namespace trail
