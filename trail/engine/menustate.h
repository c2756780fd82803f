// The main menu's items: which are enabled, grayed and checked for the
// current screen and the preferences, and the text of the Management switch.
// The state is worked out here as a list of changes; the main window applies
// it to its menu bar.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"
#include "trail/engine/preferences.h"

namespace trail {

// Command ids of the menu bar MAINMENU.
enum MenuCommand : uint16_t {
    kCmdNewGame = 1000,
    kCmdLoadGame = 1001,
    kCmdSaveGame = 1002,
    kCmdSaveGameAs = 1003,
    kCmdCloseGame = 1004,
    kCmdSaveJournal = 1005,
    kCmdExit = 1006,
    kCmdUndo = 2000,
    kCmdCut = 2001,
    kCmdCopy = 2002,
    kCmdPaste = 2003,
    kCmdDelete = 2004,
    kCmdSeeJournal = 3000,
    kCmdSoundEffects = 3001,
    kCmdMusic = 3002,
    kCmdReadingSpeed = 3003,
    kCmdSpeech = 3004,
    kCmdBalloons = 3005,
    kCmdTimeOut = 3006,
    kCmdAboutManagement = 4000,
    kCmdEnableManagement = 4001,
    kCmdSetPreferences = 4002,
    kCmdHighScores = 4003,
    kCmdChangePassword = 4004,
    kCmdAbout = 5000,
    kCmdHelpContents = 5001,
    kCmdInterfaceHelp = 5002,
    kCmdGamePlayHelp = 5003,
};

struct MenuItemChange {
    uint16_t id = 0;
    int8_t enabled = -1;  // -1 as it was, 0 grayed, 1 enabled
    int8_t checked = -1;  // -1 as it was, 0 unchecked, 1 checked
    bool operator==(const MenuItemChange&) const = default;
};

struct MenuState {
    std::vector<MenuItemChange> items;
    // The new text of item 4001, or null when it keeps its text.
    const char* managementText = nullptr;
    // The change of one item, merged over the list ({id, -1, -1} when none).
    MenuItemChange find(uint16_t id) const;
};

struct MenuStateInputs {
    bool hasScreenManager = true;
    uint16_t screenId = 0;  // the current screen's id, 0 when there is none
    bool journalEmpty = true;
    bool speechless = false;
    const Preferences* prefs = nullptr;
};

MenuState computeMenuState(const MenuStateInputs& in);
// Sets the items of the main window's menu as `state` says (by command).
void applyMenuState(win16::HMENU menu, const MenuState& state);

// The menu commands that only the preferences answer: the player's switches
// (3001, 3002, 3004, 3005) and Disable Management (4001 while enabled, which
// asks no password). False for every other command.
bool handlePreferenceCommand(Preferences& prefs, uint16_t id);

}  // namespace trail
