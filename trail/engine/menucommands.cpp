/*
 * Carries out the commands of the menu bar and gathers the facts the menu's look depends on. A
 * command goes by its id to the current screen, the preferences, a dialog or the game file code.
 * For the menu's look, the current screen, the journal, the edition and the preferences are
 * collected, turned into a list of changes by computeMenuState and written to the window's menu by
 * applyMenuState. The save question and the journal query are callbacks installed from outside,
 * and either may be unset.
 */
#include "trail/engine/menucommands.h"

#include "platform/win16/help.h"
#include "trail/engine/about.h"
#include "trail/engine/gamecommands.h"
#include "trail/engine/gamedialogs.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/menustate.h"
#include "trail/engine/preferences.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/winmain.h"

namespace trail {

using namespace win16;

namespace {

std::function<bool()> gSaveQuestion;
std::function<bool()> gJournalEmpty;

bool speechlessEdition() { return gEdition == 2; }

// The question comes before the shutdown, so that answering "stay" leaves the running game
// untouched. PostQuitMessage only queues the quit message: control returns from here normally and
// the message loop ends later.
void exitGame() {
    if (!askToSave()) return;
    shutdownGame();
    PostQuitMessage(0);
}

}  // namespace

void setSaveQuestion(std::function<bool()> question) { gSaveQuestion = std::move(question); }

// The null test must come first, because calling an empty std::function throws.
bool askToSave() { return !gSaveQuestion || gSaveQuestion(); }

void setJournalEmptyQuery(std::function<bool()> query) { gJournalEmpty = std::move(query); }

void showGameHelp(HWND mainWindow) { WinHelp(mainWindow, kHelpFile, HELP_CONTENTS, 0); }

// The ranges mirror the groups of the MenuCommand enum. A new id past the end of its group, such
// as 3008, is not recognised until its range is widened here.
bool isMenuCommand(WORD id) {
    return (id >= 1000 && id <= 1006) || (id >= 2000 && id <= 2004) || (id >= 3000 && id <= 3007) ||
           (id >= 4000 && id <= 4004) || (id >= 5000 && id <= 5003);
}

void handleMenuCommand(HWND mainWindow, WORD id) {
    Preferences* prefs = gPreferences;
    switch (id) {
    case kCmdExit:
        exitGame();
        return;
    case kCmdUndo:
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdDelete:
        // The edit commands act on whatever the current screen holds, so they are posted to it
        // with the command id in the event; with no screen they are dropped.
        if (gScreenManager && gScreenManager->current()) gScreenManager->postEvent(screenEvent(kEventEdit, id), 0);
        return;
    case kCmdSoundEffects:
    case kCmdMusic:
    case kCmdSpeech:
    case kCmdBalloons:
        if (prefs) handlePreferenceCommand(*prefs, id);
        return;
    case kCmdReadingSpeed:
        if (prefs) showReadingSpeedDialog(*prefs);
        return;
    case kCmdTimeOut:
        showTimeOutDialog();
        return;
    case kCmdAboutManagement:
        showAboutManagement();
        return;
    // handlePreferenceCommand does the disabling itself and answers true. False means management
    // was off, and only then does the dialog open.
    case kCmdEnableManagement:
        // Disabling asks for nothing; enabling asks for the password.
        if (prefs && !handlePreferenceCommand(*prefs, id)) showEnableManagementDialog(*prefs);
        return;
    case kCmdSetPreferences:
        // The menu grays these while management is off; a command that comes
        // by another road gets no further without the password either.
        if (prefs && prefs->managementEnabled) showPreferencesDialog(*prefs, speechlessEdition());
        return;
    case kCmdChangePassword:
        if (prefs && prefs->managementEnabled) showChangePasswordDialog(*prefs);
        return;
    case kCmdAbout:
        showAboutBox(mainWindow);
        return;
    case kCmdHelpContents:
    case kCmdInterfaceHelp:
    case kCmdGamePlayHelp:
        showGameHelp(mainWindow);
        return;
    case kCmdNewGame:
    case kCmdLoadGame:
    case kCmdSaveGame:
    case kCmdSaveGameAs:
    case kCmdCloseGame:
    case kCmdSaveJournal:
    case kCmdSeeJournal:
    case kCmdHighScores:
        handleGameFileCommand(mainWindow, id);
        return;
    default:
        return;
    }
}

void updateMenuState(HWND mainWindow) {
    MenuStateInputs in;
    in.hasScreenManager = gScreenManager != nullptr;
    Screen* screen = gScreenManager ? gScreenManager->current() : nullptr;
    // Id 0 stands for no screen; computeMenuState treats it like screen 1000.
    in.screenId = screen ? screen->id : 0;
    in.journalEmpty = !gJournalEmpty || gJournalEmpty();
    in.speechless = speechlessEdition();
    in.prefs = gPreferences;
    applyMenuState(GetMenu(mainWindow), computeMenuState(in));
}

}  // namespace trail
