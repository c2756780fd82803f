/*
 * Creates the window port and the main stage over one rectangle and one shared palette handle, and
 * takes them down again at shutdown.
 */
#include "trail/engine/graphicsstart.h"

#include "trail/engine/fonts.h"
#include "trail/engine/port.h"
#include "trail/engine/stage.h"

namespace trail {

PaletteHandle* gGamePaletteHandle = nullptr;

void makePortAndStage(win16::HDC windowDc, win16::HPALETTE gamePalette) {
    gGamePaletteHandle = new PaletteHandle(gamePalette, false);
    // The client area is 600 wide and 400 high, so the height comes before the width here.
    Rect area(0, 0, 400, 600);
    gWindowPort = new WindowPort();
    gWindowPort->bind(windowDc, area, gGamePaletteHandle, 0);
    gMainStage = new MainStage(area, gGamePaletteHandle);
}

void registerGameFonts() {
    FontListResource list(1001);
    registerFonts(&list);
}

void releasePortAndStage() {
    delete gMainStage;
    gMainStage = nullptr;
    delete gWindowPort;
    gWindowPort = nullptr;
    releaseFonts();
    // Deleted last, since the port and the stage were both given this handle.
    delete gGamePaletteHandle;
    gGamePaletteHandle = nullptr;
}

}  // namespace trail
