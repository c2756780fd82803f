// The game's dialogs, each run by the dialog runner with its own callbacks,
// and the start-up dialog 3000 that runs before the main window exists.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16/windows.h"
#include "trail/engine/preferences.h"
#include "trail/engine/resourcefile.h"

namespace trail {

// Dialog template ids of the program's resources.
enum GameDialog : uint16_t {
    kDlgEnterName = 101,
    kDlgReadingSpeed = 102,
    kDlgPreferences = 103,
    kDlgAboutManagement = 104,
    kDlgChangePassword = 105,
    kDlgEnableManagement = 106,
    kDlgTimeOut = 107,
    kDlgShipTravel = 2000,
    kDlgFootTravel = 2001,
    kDlgRafting = 2002,
    kDlgShipSpeed = 2003,
    kDlgAdjustingWeight = 2004,
    kDlgRaftSpeed = 2005,
    kDlgNoDataFile = 3000,
};

inline constexpr char kIncorrectPasswordCaption[] = "Incorrect Password";
inline constexpr char kIncorrectPasswordText[] = "That was not the correct password. Please try again.";

// Enter Your Name (101): the name shown fully selected, at most 20
// characters; OK stores what was typed in `name`.
void showNameDialog(std::string& name);
// Set Reading Speed (102); the speed lasts only while the program runs.
void showReadingSpeedDialog(Preferences& prefs);
// Set Preferences (103): OK saves the permissions; Cancel changes nothing.
void showPreferencesDialog(Preferences& prefs, bool speechless);
// About Management Options (104), text only.
void showAboutManagement();
// Change Password (105): the old password must match; a wrong one keeps the
// dialog open.
void showChangePasswordDialog(Preferences& prefs);
// Enable Management (106): a wrong password keeps the dialog open.
void showEnableManagementDialog(Preferences& prefs);
// The pause (107): the game stands still until "Resume".
void showTimeOutDialog();
// The travel screens' explanations: 2000, 2001, 2002, 2003 and 2005.
void showTravelInfoDialog(uint16_t id);
// Adjusting Weight (2004): the load as 0 light, 1 medium, 2 heavy; Cancel
// keeps it.
void showAdjustingWeightDialog(uint16_t& pace);

// No Data File (3000), modal with no owner, centred on the screen: true for
// Retry; Quit posts the quit message and answers false.
bool askNoDataFileRetry();
class NoDataFilePrompt : public LibraryPrompt {
public:
    bool askRetry() override { return askNoDataFileRetry(); }
};

// Runs one of the templates above with the callbacks the game gives it, on
// scratch values where the game would pass its own (the test entry for the
// dialogs that screens of the game open).
void showGameDialogForTest(uint16_t id, Preferences& prefs);

}  // namespace trail
