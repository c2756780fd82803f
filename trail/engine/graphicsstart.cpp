#include "trail/engine/graphicsstart.h"

#include "trail/engine/animsprite.h"
#include "trail/engine/fonts.h"
#include "trail/engine/port.h"
#include "trail/engine/stage.h"

namespace trail {

PaletteHandle* gGamePaletteHandle = nullptr;

namespace {
CelSource* gDemoBackground = nullptr;
CelSource* gDemoWagonCels = nullptr;
}  // namespace

void makePortAndStage(win16::HDC windowDc, win16::HPALETTE gamePalette) {
    gGamePaletteHandle = new PaletteHandle(gamePalette, false);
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
    endDemoScreen();
    delete gMainStage;
    gMainStage = nullptr;
    delete gWindowPort;
    gWindowPort = nullptr;
    releaseFonts();
    delete gGamePaletteHandle;
    gGamePaletteHandle = nullptr;
}

void startDemoScreen() {
    if (!gMainStage || !gPictureCache) return;
    gDemoBackground = dynamic_cast<CelSource*>(gPictureCache->acquire(4000));
    if (gDemoBackground) gMainStage->setBackground(gDemoBackground);
    new JournalButtonSprite(gMainStage, false);
    new MoneyBagSprite(gMainStage);
    gDemoWagonCels = dynamic_cast<CelSource*>(gPictureCache->acquire(5001));
    if (gDemoWagonCels) {
        auto* wagon = new CelAnimSprite(gMainStage, gDemoWagonCels, 5003);
        wagon->moveTo(200, 330);
        wagon->startSequence(1, -1);
    }
}

void endDemoScreen() {
    if (gMainStage) gMainStage->removeAll();
    if (gDemoWagonCels) releaseCached(gDemoWagonCels);
    if (gDemoBackground) releaseCached(gDemoBackground);
    gDemoWagonCels = gDemoBackground = nullptr;
    if (gMainStage) gMainStage->background = nullptr;
}

}  // namespace trail
