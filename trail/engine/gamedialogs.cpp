/*
 * Shows the game's small dialogs and moves values between their controls and the caller's
 * variables or Preferences. Most go through runDialog with an init callback that fills the
 * controls and an OK callback that reads them back, so Cancel leaves the caller's values alone.
 * The callbacks capture by reference, which works because runDialog returns only after the dialog
 * has closed. The missing data file question has its own window procedure, as it needs to tell its
 * two answers apart.
 */
#include "trail/engine/gamedialogs.h"

#include "trail/engine/dialogrunner.h"
#include "trail/engine/mainwindow.h"

namespace trail {

using namespace win16;

namespace {

// The text of a field, at most `maxChars` characters of it.
std::string fieldText(HWND dialog, int id, int maxChars) {
    // The extra character is room for the terminator that GetDlgItemText writes: 20 characters
    // need a buffer of 21. The final resize cuts the string to the length really copied.
    std::string buffer(static_cast<size_t>(maxChars) + 1, '\0');
    int n = GetDlgItemText(dialog, id, buffer.data(), maxChars + 1);
    if (n < 0) n = 0;
    if (n > maxChars) n = maxChars;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

// The focus on a field with its whole text selected, so the next typing
// replaces what was there.
void focusField(HWND dialog, int id) {
    SetFocus(GetDlgItem(dialog, id));
    // The selection travels in one packed value, start 0 in the low word and end 0xFFFF in the
    // high word, which reaches past the end of these short texts.
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void limitField(HWND dialog, int id, int chars) { SendDlgItemMessage(dialog, id, EM_LIMITTEXT, chars, 0); }

void wrongPassword(HWND dialog, int field) {
    // Blocks until the player dismisses the message; only then does the focus go back to the
    // field, ready for another try.
    MessageBox(HWND{}, kIncorrectPasswordText, kIncorrectPasswordCaption, MB_OK);
    focusField(dialog, field);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

// The radio button of a group that carries the check mark, as an index from
// the first; `keep` when none does.
uint16_t checkedIndex(HWND dialog, int first, int count, uint16_t keep) {
    // Relies on the group's ids being consecutive: with first 1001, a mark on 1003 gives 2.
    for (int i = 0; i < count; ++i)
        if (checked(dialog, first + i)) return static_cast<uint16_t>(i);
    return keep;
}

}  // namespace

void showNameDialog(std::string& name) {
    constexpr int kNameChars = 20;
    runDialog(
        kDlgEnterName,
        [&](HWND dialog) {
            // A longer name is cut to 20 characters before it is shown, because the limit set next
            // restricts typing and not text placed by the program.
            SetDlgItemText(dialog, 1000, name.substr(0, kNameChars).c_str());
            limitField(dialog, 1000, kNameChars);
            focusField(dialog, 1000);
        },
        [&](HWND dialog) -> uint16_t {
            // An empty field is accepted and makes the name empty.
            name = fieldText(dialog, 1000, kNameChars);
            return 1;
        });
}

void showReadingSpeedDialog(Preferences& prefs) {
    constexpr int kSpeeds = 5;
    runDialog(
        kDlgReadingSpeed,
        [&](HWND dialog) {
            // A stored speed outside 0 to 4 shows as the middle choice: 7 becomes 2 and marks
            // button 1003, while 4 marks 1005.
            const int speed = prefs.readingSpeed < kSpeeds ? prefs.readingSpeed : 2;
            CheckRadioButton(dialog, 1001, 1001 + kSpeeds - 1, 1001 + speed);
        },
        [&](HWND dialog) -> uint16_t {
            prefs.readingSpeed = checkedIndex(dialog, 1001, kSpeeds, prefs.readingSpeed);
            return 1;
        });
}

void showPreferencesDialog(Preferences& prefs, bool speechless) {
    runDialog(
        kDlgPreferences,
        [&](HWND dialog) {
            const PreferencesChoices c = prefs.currentChoices(speechless);
            CheckDlgButton(dialog, 1006, c.cardGame);
            CheckDlgButton(dialog, 1007, c.wagering);
            CheckRadioButton(dialog, 1001, 1002, c.metric ? 1002 : 1001);
            CheckDlgButton(dialog, 1009, c.sound);
            CheckDlgButton(dialog, 1010, c.music);
            // Without speech the voice box is hidden and never set, and the OK callback reports
            // voice as off without reading it.
            if (speechless) ShowWindow(GetDlgItem(dialog, 1011), SW_HIDE);
            else CheckDlgButton(dialog, 1011, c.voice);
        },
        [&](HWND dialog) -> uint16_t {
            PreferencesChoices c;
            c.cardGame = checked(dialog, 1006);
            c.wagering = checked(dialog, 1007);
            // Buttons 1001 and 1002 form one radio pair, so reading the second is enough to know
            // the choice.
            c.metric = checked(dialog, 1002);
            c.sound = checked(dialog, 1009);
            c.music = checked(dialog, 1010);
            c.voice = !speechless && checked(dialog, 1011);
            // The same speechless value goes to currentChoices and applyChoices, so both treat the
            // voice choice alike.
            prefs.applyChoices(c, speechless);
            return 1;
        });
}

void showAboutManagement() { runDialog(kDlgAboutManagement); }

void showChangePasswordDialog(Preferences& prefs) {
    runDialog(
        kDlgChangePassword,
        [&](HWND dialog) {
            SetDlgItemText(dialog, 1002, prefs.hint);
            limitField(dialog, 1002, 25);
            limitField(dialog, 1001, 10);
            SetFocus(GetDlgItem(dialog, 1000));
        },
        [&](HWND dialog) -> uint16_t {
            // Passes fields 1000 and 1001 as passwords and 1002 as the hint. A refusal shows the
            // message and answers 0, which keeps the dialog open with its other entries intact.
            if (!prefs.changePassword(fieldText(dialog, 1000, kPasswordChars), fieldText(dialog, 1001, kPasswordChars),
                                      fieldText(dialog, 1002, 24))) {
                wrongPassword(dialog, 1000);
                return 0;
            }
            return 1;
        });
}

void showEnableManagementDialog(Preferences& prefs) {
    runDialog(
        kDlgEnableManagement,
        [&](HWND dialog) {
            // The stored hint is shown before the player types, and the focus goes straight to the
            // password field.
            SetDlgItemText(dialog, 1000, prefs.hint);
            SetFocus(GetDlgItem(dialog, 1002));
        },
        [&](HWND dialog) -> uint16_t {
            if (!prefs.enableManagement(fieldText(dialog, 1002, kPasswordChars))) {
                wrongPassword(dialog, 1002);
                return 0;
            }
            return 1;
        });
}

void showTimeOutDialog() { runDialog(kDlgTimeOut); }

// The id is used directly as the template number. With no callbacks, OK and Cancel both simply
// close the dialog.
void showTravelInfoDialog(uint16_t id) { runDialog(id); }

void showAdjustingWeightDialog(uint16_t& pace) {
    constexpr int kLoads = 3;
    runDialog(
        kDlgAdjustingWeight,
        [&](HWND dialog) {
            // Pace 0 to 2 marks button 103 to 105, so 1 marks 104. A larger value marks nothing
            // and survives OK unless the player picks a button.
            if (pace < kLoads) CheckDlgButton(dialog, 103 + pace, 1);
        },
        [&](HWND dialog) -> uint16_t {
            pace = checkedIndex(dialog, 103, kLoads, pace);
            return 1;
        });
}

namespace {

// Works without the shell or the main window, unlike runnerProc: it sets the cursor itself and
// centres on the screen.
BOOL noDataFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
        RECT box;
        GetWindowRect(dialog, &box);
        const int width = box.right - box.left;
        const int height = box.bottom - box.top;
        // On a screen 640 wide, a box of 300 gets its left edge at (640 - 300) / 2 = 170.
        SetWindowPos(dialog, HWND{}, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(dialog, SW_SHOW);  // the template is not visible by itself
        // TRUE lets the system put the focus on the dialog's first control.
        return TRUE;
    }
    case WM_COMMAND:
        // The two results differ here, since askNoDataFileRetry takes 1 as retry and anything else
        // as quit.
        if (wParam == IDOK) EndDialog(dialog, 1);
        else if (wParam == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

bool askNoDataFileRetry() {
    // A dialog that cannot be shown counts as Quit: nothing can be retried
    // without the player.
    if (DialogBox(gInstance, MAKEINTRESOURCE(kDlgNoDataFile), HWND{}, noDataFileProc) == 1) return true;
    // This only queues the quit message and returns, so the caller must stop on false by itself.
    PostQuitMessage(0);
    return false;
}

// Opens a dialog by template id. Preferences accepted with OK are written to prefs, while the name
// and pace are local samples that are dropped. An id without a case is run as a plain dialog.
void showGameDialogForTest(uint16_t id, Preferences& prefs) {
    switch (id) {
    case kDlgEnterName: {
        std::string name = "Player";
        showNameDialog(name);
        break;
    }
    case kDlgReadingSpeed: showReadingSpeedDialog(prefs); break;
    case kDlgPreferences: showPreferencesDialog(prefs, false); break;
    case kDlgAboutManagement: showAboutManagement(); break;
    case kDlgChangePassword: showChangePasswordDialog(prefs); break;
    case kDlgEnableManagement: showEnableManagementDialog(prefs); break;
    case kDlgTimeOut: showTimeOutDialog(); break;
    case kDlgAdjustingWeight: {
        uint16_t pace = 1;
        showAdjustingWeightDialog(pace);
        break;
    }
    case kDlgNoDataFile: askNoDataFileRetry(); break;
    default: showTravelInfoDialog(id); break;
    }
}

}  // namespace trail
