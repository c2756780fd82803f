// The story's state as the toolbox sees it, the File and Font menus and
// the start screen's story actions.
#include "story/engine/editorlink.h"

#include "platform/dos/exec.h"

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "platform/dos/files.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/pageview.h"
#include "story/engine/prefs.h"
#include "story/engine/print.h"
#include "story/engine/startscreen.h"
#include "story/engine/storycmds.h"
#include "story/engine/textedit.h"
#include "story/engine/undo.h"

namespace story {


bool StoryOpen() { return Story().storyOpen; }
bool StoryModified() { return Story().storyModified; }
void SetStoryModified(bool modified) { Story().storyModified = modified; }
bool ReadingMode() { return Story().readingMode; }
int PageCount() { return Story().pageCount; }
int CurrentPage() { return Story().currentPage; }
std::string StoryFileName() {
    const std::string& p = StoryPath();
    // Cuts after the last backslash or colon, so C:\TALES\FOX.QVR and C:FOX.QVR both give FOX.QVR;
    // a bare name is returned whole.
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}
int TitleMusic() { return Story().header.titleMusic; }
int EndingMusic() { return Story().header.endingMusic; }
void SetStoryMusic(int title, int ending) {
    Story().header.titleMusic = static_cast<int16_t>(title);
    Story().header.endingMusic = static_cast<int16_t>(ending);
}

// Item 0 stands for the whole menu. The other items are only switched off here, so the function
// relies on a freshly loaded menu with its items enabled. The numbers are those FileMenuCommand
// takes.
void FileMenuStates() {
    EnableItem(kFileMenu, 0);
    if (ReadingMode()) {
        for (int i : {4, 5, 6, 8}) DisableItem(kFileMenu, i);
    } else if (StoryOpen()) {
        // Reverting needs changes to drop and a saved file to go back to; a story still named
        // UNTITLED.QVR is taken to have none.
        if (!StoryModified() || StoryFileName() == "UNTITLED.QVR") DisableItem(kFileMenu, 6);
    } else {
        for (int i : {3, 4, 5, 6, 12, 13}) DisableItem(kFileMenu, i);
    }
    CheckItem(kFileMenu, 10, !app().musicOff);
    if (app().quiet) DisableItem(kFileMenu, 10);
}

namespace {
// The Font menu as the loaded menu shows it.
FontMenuItems loadedFontMenu() {
    FontMenuItems m;
    m.menuEnabled = true;
    for (int i = 1; i <= 9; ++i) {
        m.enabled[static_cast<size_t>(i)] = ItemEnabled(kFontMenu, i);
        m.checked[static_cast<size_t>(i)] = ItemChecked(kFontMenu, i);
    }
    return m;
}
}  // namespace

// A disabled menu is switched off as a whole through item 0, and its items are left as they are.
void FontMenuState() {
    const FontMenuItems state = FontMenuStateFor(ActiveText(), ReadingMode());
    if (!state.menuEnabled) {
        DisableItem(kFontMenu, 0);
        return;
    }
    for (int i = 1; i <= 9; ++i) {
        if (state.enabled[static_cast<size_t>(i)])
            EnableItem(kFontMenu, i);
        else
            DisableItem(kFontMenu, i);
        CheckItem(kFontMenu, i, state.checked[static_cast<size_t>(i)]);
    }
}

void FileMenuCommand(int item) {
    switch (item) {
        case 1:
            // With a story open, CloseStory must come back true before a new one replaces it;
            // false leaves the command without effect. Items 3 and 15 follow the same rule.
            if (!StoryOpen() || CloseStory(true)) NewStory();
            break;
        case 2:
            OpenStory();
            break;
        case 3:
            if (StoryOpen() && !CloseStory(true)) break;
            FadePalette();
            StartMenu();
            break;
        case 4:
            if (StoryOpen()) SaveStory();
            break;
        case 5:
            if (StoryOpen()) SaveStoryAs();
            break;
        case 6:
            RevertStory();
            break;
        case 8:
            if (PreferencesDialog()) SavePreferences();
            break;
        case 10:
            // The menu shows this item disabled when quiet; the command checks again so that the
            // flag cannot change.
            if (app().quiet) break;
            app().musicOff = !app().musicOff;
            if (app().musicOff)
                StopMusic();
            else
                PlayShownPageMusic();
            break;
        case 12:
            PrinterSetupDialog();
            break;
        case 13:
            PrintStory();
            break;
        case 15:
            // Quitting offers to save; cancelling the question stays.
            if (StoryOpen() && !CloseStory(true)) {
                dos::closeAnswered();
                break;
            }
            QuitProgram();
        default:
            break;
    }
}

// loadedFontMenu reads item states from whichever menu is loaded, so the command is dropped unless
// that is the Font menu.
void FontCommand(int item) {
    if (MenuBar().loaded == kFontMenu) FontCommandOn(item, loadedFontMenu());
}

bool NewStory() {
    FadePalette();
    ResetStory();
    SetCursor(0);
    ShowCursor();
    return true;
}

// Opens a story from the chooser; reading mode is kept through the reset.
bool OpenStory() {
    StoryState& s = Story();
    const bool reading = s.readingMode;
    const std::string path = OpenStoryDialog(s.storyOpen ? StoryPath() : std::string(), PrintingAsked());
    // An empty path or a file that is not there leaves the open story untouched; only the screen
    // is drawn again.
    if (path.empty() || !dos::fileExists(path)) {
        RedrawScreen();
        return false;
    }
    // The open story is closed only once its successor has been chosen, and a false result stops
    // before the reset.
    if (s.storyOpen && !CloseStory(true)) return false;
    ResetStory();
    s.readingMode = reading;
    StoryPath() = path;
    if (!ReadStoryFile(path, false)) return false;
    FadePalette();
    return true;
}

bool ReadStory() {
    // The flag is set first because OpenStory saves it and puts it back after the reset, so the
    // file is read in reading mode. On failure it goes to false, whatever it was before.
    Story().readingMode = true;
    if (OpenStory()) return true;
    Story().readingMode = false;
    return false;
}

}  // namespace story
