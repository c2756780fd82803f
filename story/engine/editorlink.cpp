// The page editor's least stand-ins: a story is open or not, has one
// title page and no contents; its page is an empty sheet under the menu
// bar; the menus' states follow the story's state, and the commands that
// need no editor (preferences, program sound, the page-number and music
// dialogs, close and quit) run.
#include "story/engine/editorlink.h"

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/prefs.h"
#include "story/engine/startscreen.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

// What the story's records do not hold yet: its path, whether its page is
// shown, the undo record.
struct StandInStory {
    bool shown = false;
    std::string path;
    int undoKind = 0;
    bool redone = false;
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

int UndoKind() { return story().undoKind; }
bool UndoRedone() { return story().redone; }
void ClearUndo() {
    story().undoKind = 0;
    story().redone = false;
}

void RedrawScreen() {
    if (!StoryOpen()) return;
    const Layout& l = ScreenLayout();
    FillRect(kToBufferB, 0, 14, 320, 186, 158);
    Rect page = l.fullPageRect;
    OffsetRect(page, 0, 14);
    FillRectR(kToBufferB, page, 51);
    DrawMenuBar();
    MarkDirtyRect(0, 0, 320, 200);
    RefreshScreen();
}

void PageTurnStep() {
    if (!StoryOpen() || story().shown) return;
    story().shown = true;
    SetCursor(0);
    ShowCursor();
    RedrawScreen();
    FadeIn();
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

void EditMenuState() {
    if (!StoryOpen() || ReadingMode()) {
        DisableItem(kEditMenu, 0);
        return;
    }
    EnableItem(kEditMenu, 0);
    if (UndoKind() == 0) DisableItem(kEditMenu, 1);
}

void PageMenuState() {
    if (!StoryOpen() || ReadingMode()) {
        DisableItem(kPageMenu, 0);
        return;
    }
    EnableItem(kPageMenu, 0);
    CheckItem(kPageMenu, 8, Prefs().colourRegion == 0);
    CheckItem(kPageMenu, 9, Prefs().colourRegion == 1);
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
            Story().storyOpen = false;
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

void EditCommand(int) {}

void PageMenuCommand(int item) {
    switch (item) {
        case 8:
            Prefs().colourRegion = 0;
            break;
        case 9:
            Prefs().colourRegion = 1;
            break;
        case 13:
        case 14:
        case 15: {
            const int n = PageNumberDialog(static_cast<uint16_t>(132 + item - 13));
            RedrawScreen();
            ClearUndo();
            if (item == 15 && n != -1 && n != CurrentPage()) Story().currentPage = static_cast<int16_t>(n);
            break;
        }
        case 17:
            if (MusicDialog()) SetStoryModified(true);
            break;
        default:
            break;
    }
}

void FontCommand(int item) {
    if (MenuBar().loaded == kFontMenu) FontCommandOn(item, loadedFontMenu());
}

bool NewStory() {
    FadePalette();
    StoryState& s = Story();
    s.storyOpen = true;
    s.storyModified = s.readingMode = false;
    s.header = StoryHeader{};
    s.pageCount = 1;
    s.currentPage = 0;
    s.editMode = 2;
    story() = StandInStory{};
    story().path = ConfigDirectory() + "UNTITLED.QVR";
    SetPort(&PageWindow().port);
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
