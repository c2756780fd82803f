// The maths game's modal dialogs: a new game, the progress report, the
// settings, the 16-colour warning, the About box and the hero's name.
#pragma once

#include "platform/win16/windows.h"

namespace frimble {

// Dialog templates and their controls.
enum : int {
    kReportDialog = 103,
    kNewGameDialog = 104,
    kVideoWarningDialog = 106,
    kAboutDialog = 107,
    kSettingsDialog = 1100,
    kHeroNameDialog = 6500,
};

// The grade scroll bar, in tenths of a grade (10..69): where a scroll code
// moves it from `pos` (`thumb` for the thumb's codes).
int NextGradePosition(int pos, int code, int thumb);

win16::BOOL LOGINDLGPROC(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::BOOL STUDENTREPORTDLGPROC(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::BOOL DISPLAYOPTIONSDLGPROC(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::BOOL VIDEOWARNINGDLGPROC(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::BOOL AboutDlgProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
win16::BOOL HSNAMEEDITDLGPROC(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

// Runs dialog `id` with `proc`, owned by the main window.
int RunDialog(int id, win16::DLGPROC proc);
// The 16-colour warning at start-up, unless the display has 256 colours or
// more or the player asked not to see it again.
void CheckVideoMode();
// At the end of a game: a score good enough for the heroes asks for the
// hero's name and goes into the list.
void RecordHiScore();

}  // namespace frimble
