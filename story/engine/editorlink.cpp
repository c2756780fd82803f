// The story's least stand-ins until its files are built: a new story is
// made and edited; closing throws it away; the File menu's states follow
// the story's state, and the commands that need no story file
// (preferences, program sound, close and quit) run.
#include "story/engine/editorlink.h"

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/pageview.h"
#include "story/engine/prefs.h"
#include "story/engine/startscreen.h"
#include "story/engine/textedit.h"
#include "story/engine/undo.h"

namespace story {

namespace {

// What the story's records do not hold yet: its path.
struct StandInStory {
    std::string path;
};

StandInStory& story() {
    static StandInStory s;
    return s;
}

const char kNoStories[] = "Stories cannot be opened, read or printed yet.";

}  // namespace

bool StoryOpen() { return Story().storyOpen; }
bool StoryModified() { return Story().storyModified; }
void SetStoryModified(bool modified) { Story().storyModified = modified; }
bool ReadingMode() { return Story().readingMode; }
int PageCount() { return Story().pageCount; }
int CurrentPage() { return Story().currentPage; }
std::string StoryFileName() {
    const std::string& p = story().path;
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}
int TitleMusic() { return Story().header.titleMusic; }
int EndingMusic() { return Story().header.endingMusic; }
void SetStoryMusic(int title, int ending) {
    Story().header.titleMusic = static_cast<int16_t>(title);
    Story().header.endingMusic = static_cast<int16_t>(ending);
}

void FileMenuStates() {
    EnableItem(kFileMenu, 0);
    if (ReadingMode()) {
        for (int i : {4, 5, 6, 8}) DisableItem(kFileMenu, i);
    } else if (StoryOpen()) {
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
            NewStory();
            break;
        case 2:
            OpenStory();
            break;
        case 3:
            CloseStandInStory();
            FadePalette();
            FillRect(kToBufferB, 0, 0, 320, 200, 51);
            MarkDirtyRect(0, 0, 320, 200);
            StartMenu();
            break;
        case 8:
            if (PreferencesDialog()) SavePreferences();
            break;
        case 10:
            if (app().quiet) break;
            app().musicOff = !app().musicOff;
            if (app().musicOff) StopMusic();
            break;
        case 15:
            QuitProgram();
        default:
            break;
    }
}

void FontCommand(int item) {
    if (MenuBar().loaded == kFontMenu) FontCommandOn(item, loadedFontMenu());
}

void CloseStandInStory() {
    StoryState& s = Story();
    DeactivateText();
    DeleteAllPageTexts();
    for (VmHandle& h : s.pageTable) {
        FreePageRecord(h);
        h = 0;
    }
    s.pageTable.clear();
    ClearObjectList(s.pageObjects, kListCapacity);
    ClearObjectList(s.titleObjects, kListCapacity);
    ClearUndo();
    s.storyOpen = false;
    s.pageCount = 0;
    s.shownPage = -1;
    s.currentPage = 0;
}

bool NewStory() {
    FadePalette();
    StoryState& s = Story();
    s.storyOpen = true;
    s.storyModified = s.readingMode = false;
    s.header = StoryHeader{};
    s.pageCount = 0;
    s.currentPage = 0;
    s.shownPage = -1;
    s.editMode = 2;
    s.currentPageHeader = PageHeader{};
    for (TextRecord* t : s.titleText)
        if (t) ResetTextRecord(*t);
    ClearUndo();
    story() = StandInStory{};
    story().path = ConfigDirectory() + "UNTITLED.QVR";
    SetPort(&PageWindow().port);
    SetCursor(0);
    ShowCursor();
    return true;
}

bool OpenStory() {
    ShowAlert(kNoStories);
    return false;
}

bool PrintFromStartMenu() {
    ShowAlert(kNoStories);
    return false;
}

bool ReadStory() {
    ShowAlert(kNoStories);
    return false;
}

}  // namespace story
