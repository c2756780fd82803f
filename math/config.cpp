/*
 * Keeps settings and the high score list in step with an INI file and owns the border window.
 * CConfig reads them on construction, and its setters write the changed value straight back.
 * Scores take a longer path: a CHiScore copies the list out, Insert changes the copy, and the
 * destructor copies it in and rewrites the section, so the CConfig has to outlive it.
 */
#include "math/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "math/gamerecord.h"
#include "math/problems.h"
#include "math/shell.h"
#include "platform/win16/windows.h"

namespace frimble {

using namespace win16;

const char* const kIniFile = "FRIMBLE.INI";
CConfig* gConfig = nullptr;

namespace {

constexpr const char* kGame = "Game Configuration";
constexpr const char* kScores = "High Scores";

int16_t readFlag(const char* key, int fallback) {
    return static_cast<int16_t>(GetPrivateProfileInt(kGame, key, fallback, kIniFile));
}

void writeNumber(const char* section, const char* key, long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", value);
    WritePrivateProfileString(section, key, text, kIniFile);
}

}  // namespace

int16_t ReadGradeSetting() {
    const int g = static_cast<int16_t>(GetPrivateProfileInt(kGame, "GradeLevel", 300, kIniFile));
    // Grades run from 100 to 690 in steps of 10; 305 or 700 falls back to 300.
    if (g < 100 || g > 690 || g % 10 != 0) return 300;
    return static_cast<int16_t>(g);
}

namespace {

// The border window: the class brush paints it; taking the focus it hands
// the activation back to the game's window.
LRESULT borderWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_SETFOCUS:
            if (program().mainWindow) SetActiveWindow(program().mainWindow);
            return 0;
        case WM_PAINT:
            // Marks the window as painted; without it WM_PAINT would keep coming.
            ValidateRect(h, nullptr);
            return 0;
        default:
            return DefWindowProc(h, msg, w, l);
    }
}

}  // namespace

// A null instance gives settings without a window, and record may be null too.
CConfig::CConfig(CFrimGame* record, HINSTANCE instance) : record_(record) {
    if (instance) {
        WNDCLASS wc{};
        wc.style = CS_BYTEALIGNWINDOW | CS_NOCLOSE | CS_PARENTDC;
        wc.lpfnWndProc = borderWindowProc;
        wc.cbWndExtra = 4;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(8000));
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        wc.hbrBackground = HBRUSH{COLOR_BACKGROUND + 1};
        wc.lpszClassName = "BORDERWINDOW";
        if (!RegisterClass(&wc)) FatalAppExit(0, "Couldn't register the BORDER window.");
    }
    ReadSettings();
    if (instance && !border_) {
        // Made without WS_VISIBLE, so it stays hidden until ShowBorder.
        border_ = CreateWindow("BORDERWINDOW", "Frimble Trouble Math", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), HWND{}, HMENU{}, instance, nullptr);
        if (!border_) FatalAppExit(0, "Couldn't create the Border Window");
        else SetWindowPos(border_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

CConfig::~CConfig() {
    if (border_ && IsWindow(border_)) DestroyWindow(border_);
}

void CConfig::ShowBorder() {
    if (border_ && borderFlag) ShowWindow(border_, SW_SHOWMAXIMIZED);
}

void CConfig::HideBorder() {
    if (border_) ShowWindow(border_, SW_HIDE);
}

void CConfig::ReadSettings() {
    soundFlag = readFlag("SoundFlag", 1);
    musicFlag = readFlag("MusicFlag", 1);
    borderFlag = readFlag("BorderFlag", 0);
    remainderFlag = readFlag("RemainderFlag", 0);
    // The game record holds its own copy of this flag, so a later change has to reach both.
    if (record_) record_->remainderMode = remainderFlag;
    blandFlag = readFlag("BlandFlag", 0);
    gradeLevel = ReadGradeSetting();
    ReadHiScores();
}

void CConfig::ReadHiScores() {
    hiScores = {};
    char text[32];
    GetPrivateProfileString(kScores, "numentries", "0", text, sizeof text, kIniFile);
    const long wanted = std::strtol(text, nullptr, 10);
    int n = 0;
    // Bounded by both the claimed count and the 10 slots; a count that is no number reads as 0.
    // Missing keys give kUnknownHero and a score of 0.
    for (; n < wanted && n < 10; ++n) {
        char key[16];
        HiScoreEntry& e = hiScores.entries[n];
        std::snprintf(key, sizeof key, "hsname%d", n);
        GetPrivateProfileString(kScores, key, kUnknownHero, e.name.data(), 26, kIniFile);
        std::snprintf(key, sizeof key, "hscore%d", n);
        GetPrivateProfileString(kScores, key, "0", text, sizeof text, kIniFile);
        e.score = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    // The count is the entries read, whatever the file claimed.
    hiScores.count = static_cast<int16_t>(n);
}

bool CConfig::WriteHiScores() {
    hiScoresChanged = 1;
    // A null key removes the whole section, so entries of an earlier, longer list don't survive.
    if (!WritePrivateProfileString(kScores, nullptr, nullptr, kIniFile)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", hiScores.count);
    bool ok = WritePrivateProfileString(kScores, "numentries", text, kIniFile);
    // Stops at the first failure. The count is already in the file then, but ReadHiScores fills
    // missing entries with defaults.
    for (int n = 0; ok && n < hiScores.count; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "hsname%d", n);
        ok = WritePrivateProfileString(kScores, key, hiScores.entries[n].name.data(), kIniFile);
        std::snprintf(key, sizeof key, "hscore%d", n);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(hiScores.entries[n].score));
        if (ok) ok = WritePrivateProfileString(kScores, key, text, kIniFile);
    }
    return ok;
}

void CConfig::ClearHiScores() {
    hiScoresChanged = 1;
    // With the section gone, the next ReadHiScores finds no count and gives an empty list.
    WritePrivateProfileString(kScores, nullptr, nullptr, kIniFile);
}

void CConfig::SetSound(int on) {
    soundFlag = static_cast<int16_t>(on);
    writeNumber(kGame, "SoundFlag", on);
}
void CConfig::SetMusic(int on) {
    musicFlag = static_cast<int16_t>(on);
    writeNumber(kGame, "MusicFlag", on);
}
void CConfig::SetBorder(int on) {
    borderFlag = static_cast<int16_t>(on);
    writeNumber(kGame, "BorderFlag", on);
    // borderFlag has to be set by now, because ShowBorder checks it before showing the window.
    if (on) {
        CentreGameWindow();
        ShowBorder();
    } else {
        HideBorder();
    }
}
void CConfig::SetBland(int on) {
    blandFlag = static_cast<int16_t>(on);
    writeNumber(kGame, "BlandFlag", on);
}
void CConfig::SetGradeLevel(int grade) {
    gradeLevel = static_cast<int16_t>(grade);
    // The grade isn't checked here; ReadGradeSetting does that when the stored value is next read.
    LoadGradeTables(grade);
    writeNumber(kGame, "GradeLevel", grade);
}

CHiScore::CHiScore(CConfig& config) : config_(config) { config_.CopyHiScoresOut(list_); }

// Writes even when nothing was inserted, so of two lists alive at once the one destroyed last
// decides what is stored.
CHiScore::~CHiScore() {
    config_.CopyHiScoresIn(list_);
    config_.WriteHiScores();
}

int CHiScore::FindSlot(int32_t score) const {
    if (score <= 0) return -1;
    for (int i = 0; i < list_.count; ++i) {
        // Relies on a descending list. The strict comparison puts a tie behind the older score:
        // 300 into 500, 300, 100 gets slot 2.
        if (list_.entries[i].score < score) return i;
    }
    // No entry is lower, so the score goes to the end if a slot is free; a full list gives -1.
    return list_.count < 10 ? list_.count : -1;
}

int CHiScore::Insert(int32_t score, const char* name) {
    const int at = FindSlot(score);
    if (at < 0) return -1;
    // Moves from the end so that no entry is overwritten before it is copied; in a full list the
    // tenth drops out.
    for (int i = 9; i > at; --i) list_.entries[i] = list_.entries[i - 1];
    HiScoreEntry& e = list_.entries[at];
    // Cleared before the copy, since strncpy writes no terminator for a name of 25 characters or
    // more.
    e = {};
    std::strncpy(e.name.data(), name && *name ? name : kUnknownHero, 25);
    e.score = score;
    if (list_.count < 10) ++list_.count;
    config_.hiScoresChanged = 1;
    return at;
}

}  // namespace frimble
