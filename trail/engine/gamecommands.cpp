#include "trail/engine/gamecommands.h"

#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/menucommands.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"

namespace trail {

namespace {

constexpr uint16_t kOpeningScreen = 1000;
constexpr uint16_t kJournalScreen = 500;
constexpr uint16_t kNewspaperScreen = 1100;
constexpr uint16_t kHighScoreScreen = 900;

bool hasCurrentScreen() { return gScreenManager && gScreenManager->current(); }

void newGame() {
    if (!hasCurrentScreen() || !askToSave()) return;
    gScreenManager->goTo(screenKey(kOpeningScreen, 1));
    if (!gGameDocument) return;
    gGameDocument->newGame();
    gGameDocument->setDirty(0);
}

void loadGame() {
    if (!hasCurrentScreen() || !gGameDocument || !gGameContext || !askToSave()) return;
    // Any answer but 0 (cancelled, unreadable, refused) leaves the running game as it was.
    if (gGameDocument->load() != 0) return;
    uint16_t id = gGameContext->savedScreenId();
    uint16_t value = gGameContext->savedScreenValue();
    // A game saved before it reached its first place has no screen to resume
    // on: it goes on from the journal, as after the opening.
    if (id == 0) id = kJournalScreen, value = 1;
    // The go to is carried out at the next tick; nothing the screens do
    // before then changes the loaded game.
    gGameContext->freeze();
    gScreenManager->queueRequest({ScreenRequest::kGoTo, id, value, 0});
    gGameContext->thaw();
    gGameDocument->setDirty(0);
}

}  // namespace

bool handleGameFileCommand(win16::HWND mainWindow, win16::WORD id) {
    (void)mainWindow;
    switch (id) {
    case kCmdNewGame:
        newGame();
        return true;
    case kCmdLoadGame:
        loadGame();
        return true;
    case kCmdSaveGame:
        if (gGameDocument) gGameDocument->save();
        return true;
    case kCmdSaveGameAs:
        if (gGameDocument) gGameDocument->saveAs();
        return true;
    case kCmdCloseGame:
        if (askToSave() && gScreenManager) gScreenManager->push(screenKey(kNewspaperScreen, 0));
        return true;
    case kCmdSaveJournal:
        if (gGameDocument) gGameDocument->exportJournal();
        return true;
    case kCmdSeeJournal:
        if (!gScreenManager) return true;
        gScreenManager->queueRequest({ScreenRequest::kGoTo, kJournalScreen, 0, 0});
        if (gMainWindow) gMainWindow->invalidate(nullptr);
        return true;
    case kCmdHighScores:
        if (gScreenManager) gScreenManager->push(screenKey(kHighScoreScreen, 0));
        return true;
    default:
        return false;
    }
}

}  // namespace trail
