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
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/prefs.h"
#include "story/engine/startscreen.h"

namespace story {

namespace {

struct StandInStory {
    bool open = false, modified = false, reading = false, shown = false;
    int pageCount = 0, currentPage = 0;
    std::string path;
    int titleMusic = 0, endingMusic = 0;
    int undoKind = 0;
    bool redone = false;
};

StandInStory& story() {
    static StandInStory s;
    return s;
}

const char kNoStories[] = "Stories cannot be opened, read or printed yet.";

}  // namespace

bool StoryOpen() { return story().open; }
bool StoryModified() { return story().modified; }
void SetStoryModified(bool modified) { story().modified = modified; }
bool ReadingMode() { return story().reading; }
int PageCount() { return story().pageCount; }
int CurrentPage() { return story().currentPage; }
std::string StoryFileName() {
    const std::string& p = story().path;
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}
int TitleMusic() { return story().titleMusic; }
int EndingMusic() { return story().endingMusic; }
void SetStoryMusic(int title, int ending) {
    story().titleMusic = title;
    story().endingMusic = ending;
}

int UndoKind() { return story().undoKind; }
bool UndoRedone() { return story().redone; }
void ClearUndo() {
    story().undoKind = 0;
    story().redone = false;
}

void RedrawScreen() {
    if (!story().open) return;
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
    if (!story().open || story().shown) return;
    story().shown = true;
    SetCursor(0);
    ShowCursor();
    RedrawScreen();
    FadeIn();
}

void FileMenuStates() {
    const StandInStory& s = story();
    EnableItem(kFileMenu, 0);
    if (s.reading) {
        for (int i : {4, 5, 6, 8}) DisableItem(kFileMenu, i);
    } else if (s.open) {
        if (!s.modified || StoryFileName() == "UNTITLED.QVR") DisableItem(kFileMenu, 6);
    } else {
        for (int i : {3, 4, 5, 6, 12, 13}) DisableItem(kFileMenu, i);
    }
    CheckItem(kFileMenu, 10, !app().musicOff);
    if (app().quiet) DisableItem(kFileMenu, 10);
}

void EditMenuState() {
    if (!story().open || story().reading) {
        DisableItem(kEditMenu, 0);
        return;
    }
    EnableItem(kEditMenu, 0);
    if (UndoKind() == 0) DisableItem(kEditMenu, 1);
}

void PageMenuState() {
    if (!story().open || story().reading) {
        DisableItem(kPageMenu, 0);
        return;
    }
    EnableItem(kPageMenu, 0);
    CheckItem(kPageMenu, 8, Prefs().colourRegion == 0);
    CheckItem(kPageMenu, 9, Prefs().colourRegion == 1);
}

// No text box is being edited: the whole Font menu is greyed.
void FontMenuState() { DisableItem(kFontMenu, 0); }

void FileMenuCommand(int item) {
    switch (item) {
        case 1:
            NewStory();
            break;
        case 2:
            OpenStory();
            break;
        case 3:
            story().open = false;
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
            if (item == 15 && n != -1 && n != story().currentPage) story().currentPage = n;
            break;
        }
        case 17:
            if (MusicDialog()) story().modified = true;
            break;
        default:
            break;
    }
}

void FontCommand(int) {}

bool NewStory() {
    FadePalette();
    StandInStory& s = story();
    s = StandInStory{};
    s.open = true;
    s.pageCount = 1;
    s.path = ConfigDirectory() + "UNTITLED.QVR";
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
