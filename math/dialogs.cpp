/*
 * Runs the game's modal dialogs. A dialog procedure here typically fills its controls from the
 * shared game record and gConfig on WM_INITDIALOG, keeps edits in the controls while it is open,
 * and writes them back on OK before EndDialog. RunDialog blocks until then, so RecordHiScore can
 * use the name straight after its dialog returns. Both the game and gConfig may be null, and the
 * handlers test them before use.
 */
#include "math/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "math/config.h"
#include "math/scenes.h"
#include "math/shell.h"
#include "platform/win16/help.h"

namespace frimble {

using namespace win16;

namespace {

constexpr const char* kHelpFile = "FRIMHELP.HLP";
// One less than the 21 bytes of a name array, which leaves room for the closing zero.
constexpr int kNameLength = 20;
constexpr const char* kHeroesCaption = "Clear Bone-A-Fide Heroes";

// The About box's credit lines, up to the empty one.
constexpr const char* kCredits[] = {
    "A rebuild of a maths arcade game",
    "for today's machines,",
    "made by the project's contributors.",
    "",
};

// The scroll bar itself holds the chosen grade, in tenths, so no variable has to be kept between
// messages.
int gradePosition(HWND dlg) { return GetScrollPos(GetDlgItem(dlg, 1031), SB_CTL); }

// Moves the thumb and shows the whole grade beside it: the division drops the tenths, so position
// 37 shows as 3.
void showGradePosition(HWND dlg, int pos) {
    SetScrollPos(GetDlgItem(dlg, 1031), SB_CTL, pos, TRUE);
    char text[16];
    std::snprintf(text, sizeof text, "%1d", pos / 10);
    SetDlgItemText(dlg, 1017, text);
}

// True while the title scene's pane is in mode 1. The new game dialog then serves the calculator:
// it gets another caption, and OK starts no level.
bool titleWantsCalculator() {
    CFrimGame* g = program().game.get();
    CTitlePane* title = TitlePane();
    return g && g->sceneId == kTitleScene && title && title->mode() == 1;
}

// Copies at most 20 characters, since the size given to GetDlgItemText counts the closing zero.
// The array is cleared first, so nothing of a longer earlier name stays behind and its last byte
// is zero.
void readName(HWND dlg, int item, std::array<char, 21>& name) {
    char text[kNameLength + 1] = {};
    GetDlgItemText(dlg, item, text, sizeof text);
    name = {};
    std::memcpy(name.data(), text, std::strlen(text));
}

void hideItem(HWND dlg, int item) { ShowWindow(GetDlgItem(dlg, item), SW_HIDE); }

}  // namespace

// Line codes move by a tenth, page codes to the next whole grade. From 37, page left gives 30 and
// page right 47 - 7 = 40; from 30 they give 20 and 40. Other codes leave the position alone. The
// clamp ends the range at 69, so page right from 65 reaches 70 and is cut to 69.
int NextGradePosition(int pos, int code, int thumb) {
    switch (code) {
        case SB_LINELEFT: --pos; break;
        case SB_LINERIGHT: ++pos; break;
        case SB_PAGELEFT: pos = pos % 10 == 0 ? pos - 10 : pos - pos % 10; break;
        case SB_PAGERIGHT: pos = pos % 10 == 0 ? pos + 10 : (pos + 10) - (pos + 10) % 10; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = thumb; break;
        default: break;
    }
    return std::clamp(pos, 10, 69);
}

// Returns what the procedure passes to EndDialog, once the dialog has closed.
int RunDialog(int id, DLGPROC proc) {
    return DialogBox(program().instance, MAKEINTRESOURCE(id), program().mainWindow, proc);
}

// Takes the player's name and grade. Nothing is stored before OK, so cancelling leaves the game
// record as it was.
BOOL LOGINDLGPROC(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    CFrimGame* game = program().game.get();
    switch (msg) {
        case WM_INITDIALOG: {
            SetScrollRange(GetDlgItem(dlg, 1031), SB_CTL, 10, 69, FALSE);
            // The record keeps hundredths of a grade and the scroll bar tenths: 370 becomes
            // position 37. Without a game the bar starts at grade 3.
            showGradePosition(dlg, game ? game->gradeLevel / 10 : 30);
            if (game) SetDlgItemText(dlg, 1011, game->name.data());
            if (titleWantsCalculator()) SetWindowText(dlg, "Frimbulator");
            SetFocus(GetDlgItem(dlg, 1011));
            // FALSE tells Windows that the focus is already set; TRUE would move it to the
            // dialog's default control.
            return FALSE;
        }
        case WM_HSCROLL: {
            // In the 16-bit message the scroll code is in wParam and the thumb's position in the
            // low word of lParam.
            const int thumb = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
            showGradePosition(dlg, NextGradePosition(gradePosition(dlg), static_cast<int>(w), thumb));
            return TRUE;
        }
        case WM_COMMAND:
            switch (w) {
                case IDOK: {
                    std::array<char, 21> name{};
                    readName(dlg, 1011, name);
                    const int grade = gradePosition(dlg) * 10;
                    if (gConfig) gConfig->SetGradeLevel(grade);
                    if (game) {
                        game->gradeLevel = static_cast<int16_t>(grade);
                        // For the calculator the grade and name are taken and the counts cleared,
                        // but the level and scene stay as they are.
                        if (!titleWantsCalculator()) {
                            game->Reset(ReadGradeSetting());
                            game->gameStarted = 1;
                            game->level = 1;
                            // Posted, not sent, so this handler finishes setting the name and
                            // score below before the scene change is handled.
                            PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneCrossover, kCrossoverScene);
                        }
                        // Set after Reset, so the typed name and the zeroed counts stand whatever
                        // Reset leaves in them.
                        game->name = name;
                        game->tries = {};
                        game->right = {};
                        game->score = 0;
                    }
                    EndDialog(dlg, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    // Cancelling takes the title pane out of its calculator mode. The test has
                    // already made sure that the pane exists.
                    if (titleWantsCalculator()) TitlePane()->SetMode(0);
                    EndDialog(dlg, IDCANCEL);
                    return TRUE;
                case 3:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 4010);
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// Shows the game record without changing it. Both ways of closing, by command or by WM_CLOSE, end
// with IDOK.
BOOL STUDENTREPORTDLGPROC(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    const CFrimGame* game = program().game.get();
    switch (msg) {
        case WM_INITDIALOG: {
            if (!game) return FALSE;
            SetDlgItemText(dlg, 1004, game->name.data());
            // Without a name, item 1026 is blanked too.
            if (!game->name[0]) SetDlgItemText(dlg, 1026, "");
            char text[32];
            // Hundredths of a grade cut to one decimal, not rounded: 370 gives 3.7 and 345 gives
            // 3.4.
            std::snprintf(text, sizeof text, "%1d.%1d", game->gradeLevel / 100, (game->gradeLevel % 100) / 10);
            SetDlgItemText(dlg, 1017, text);
            std::snprintf(text, sizeof text, "%7ld", static_cast<long>(game->score));
            SetDlgItemText(dlg, 1005, text);
            // Each row: its label and value; a row without tries is hidden.
            const int rows[5][2] = {{1019, 1006}, {1020, 1007}, {1021, 1008}, {1023, 1010}, {1022, 1009}};
            for (int i = 0; i < 5; ++i) {
                const int percent = game->SuccessPercent(i);
                if (percent < 0) {
                    hideItem(dlg, rows[i][0]);
                    hideItem(dlg, rows[i][1]);
                    // The first row has two more controls that go with it.
                    if (i == 0) {
                        hideItem(dlg, 1033);
                        hideItem(dlg, 1034);
                    }
                    continue;
                }
                std::snprintf(text, sizeof text, "%3d%%", percent);
                SetDlgItemText(dlg, rows[i][1], text);
            }
            return FALSE;
        }
        case WM_CLOSE:
            EndDialog(dlg, IDOK);
            return TRUE;
        case WM_COMMAND:
            if (w == IDOK || w == IDCANCEL) {
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (w == 3 && game) {
                // The help topic follows the whole grade: 370 / 100 + 4003 opens topic 4006.
                WinHelp(dlg, kHelpFile, HELP_CONTEXT, static_cast<DWORD>(game->gradeLevel / 100 + 4003));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// The two check boxes take effect on OK alone. Erasing the high scores happens at once, and Cancel
// does not bring them back.
BOOL DISPLAYOPTIONSDLGPROC(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            if (gConfig) {
                CheckDlgButton(dlg, 1103, gConfig->borderFlag ? 1 : 0);
                CheckDlgButton(dlg, 1000, gConfig->blandFlag ? 1 : 0);
            }
            // The box cannot be changed while a level is on. OK still reads it then, but finds it
            // as it was set above and so leaves the setting alone.
            if (program().game && program().game->sceneType == kSceneLevel) EnableWindow(GetDlgItem(dlg, 1000), FALSE);
            return TRUE;
        case WM_COMMAND:
            switch (w) {
                case IDOK:
                    if (gConfig) {
                        gConfig->SetBorder(IsDlgButtonChecked(dlg, 1103) ? 1 : 0);
                        const int bland = IsDlgButtonChecked(dlg, 1000) ? 1 : 0;
                        // SetBland is called just when the box differs from the current setting,
                        // unlike SetBorder, which runs on each OK.
                        if (bland != gConfig->blandFlag) gConfig->SetBland(bland);
                    }
                    EndDialog(dlg, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, IDCANCEL);
                    return TRUE;
                case 3:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 513);
                    return TRUE;
                case 1024:
                    if (gConfig && gConfig->hiScores.count > 0) {
                        // Any answer but OK keeps the list and leaves the settings dialog open. A
                        // list that is already empty skips this question and goes straight to the
                        // message below.
                        if (MessageBox(dlg, "You are about to erase all entries from the list.  Are you sure?",
                                       kHeroesCaption, MB_OKCANCEL) != IDOK)
                            return TRUE;
                        gConfig->ClearHiScores();
                        gConfig->ReadHiScores();
                    }
                    MessageBox(dlg, "The High Score list is now empty.", kHeroesCaption, MB_OK);
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

BOOL VIDEOWARNINGDLGPROC(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && w == IDOK) {
        // Written just when the box is ticked. CheckVideoMode reads the same key and takes a
        // missing one as 1, so the warning keeps coming until the player turns it off.
        if (IsDlgButtonChecked(dlg, 1027)) WritePrivateProfileString("Game Configuration", "VideoWarnFlag", "0", kIniFile);
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

// Eight bits per pixel are 256 colours, enough to skip the warning. The ini file is looked at only
// on displays below that.
void CheckVideoMode() {
    const Program& p = program();
    if (GetDeviceCaps(p.dc, BITSPIXEL) >= 8) return;
    if (GetPrivateProfileInt("Game Configuration", "VideoWarnFlag", 1, kIniFile) == 0) return;
    RunDialog(kVideoWarningDialog, VIDEOWARNINGDLGPROC);
}

BOOL AboutDlgProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: {
            char text[32];
            // Without a game record the version falls back to 1.0.
            std::snprintf(text, sizeof text, "Version %s", program().game ? program().game->version.data() : "1.0");
            SetDlgItemText(dlg, 1029, text);
            for (const char* line : kCredits) {
                if (!*line) break;
                SendDlgItemMessage(dlg, 4301, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (w == IDOK || w == IDCANCEL) {
                // The command is passed on as the result, so the caller can tell OK from Cancel.
                EndDialog(dlg, static_cast<int>(w));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// OK is the one command handled, so Cancel does not close this dialog and the player leaves it
// with a name set.
BOOL HSNAMEEDITDLGPROC(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    CFrimGame* game = program().game.get();
    switch (msg) {
        case WM_INITDIALOG:
            if (game) SetDlgItemText(dlg, 6509, game->name.data());
            SetFocus(GetDlgItem(dlg, 6509));
            return FALSE;
        case WM_COMMAND:
            // The name typed is the hero's and, from now on, the player's.
            if (w == IDOK) {
                if (game) {
                    readName(dlg, 6509, game->name);
                    // An empty name becomes the stock one. At most 20 characters are copied into
                    // the array that readName has just cleared, so the closing zero stays in
                    // place.
                    if (!game->name[0]) std::strncpy(game->name.data(), kUnknownHero, kNameLength);
                }
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// The slot is looked for first, so a score that misses the list (-1) asks for nothing. The name is
// read from the game record after the dialog, because that is where its procedure puts it.
void RecordHiScore() {
    CFrimGame* game = program().game.get();
    if (!gConfig || !game) return;
    CHiScore list(*gConfig);
    if (list.FindSlot(game->score) == -1) return;
    RunDialog(kHeroNameDialog, HSNAMEEDITDLGPROC);
    list.Insert(game->score, game->name.data());
}

}  // namespace frimble
