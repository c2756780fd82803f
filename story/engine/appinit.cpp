/*
 * Prepares what the editor needs once graphics are on: the screen layout, sprite sets, fonts,
 * drive list, object indexes and text records. InitApplication runs the steps in order and shows
 * the start screen between them. The results stay in shared objects such as ScreenLayout() and
 * Data(), which other code reads, so the layout has to be filled before anything is placed by it.
 */
#include "story/engine/appinit.h"

#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/drawport.h"
#include "story/engine/events.h"
#include "story/engine/fileutil.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/prefs.h"
#include "story/engine/startscreen.h"
#include "story/engine/textedit.h"

namespace story {

const char* const kFontFiles[9] = {"GENEVA10.ACT", "GENEVA14.ACT", "ZAPFCHAN.ACT", "BOOKMAN.ACT", "PALATINO.ACT",
                                   "BOOKBOLD.ACT", "PALABOLD.ACT", "BOOKITAL.ACT", "PALAITAL.ACT"};
const char* const kObjectSetNames[8] = {"people1", "people2", "animals1", "animals2", "nature", "vehicles", "shelter", "things"};

namespace {
// Takes left before top, unlike the Rect braces in story/data/toolbox_data.cpp.
Rect R(int left, int top, int right, int bottom) {
    Rect r;
    SetRect(r, left, top, right, bottom);
    return r;
}
}  // namespace

Layout& ScreenLayout() {
    static Layout l;
    return l;
}

AppData& Data() {
    static AppData d;
    return d;
}

void MakeGrid(Rect* first, int top, int left, int columns, int rows, int width, int height) {
    for (int i = 0; i < columns * rows; ++i) {
        // Cells step by one pixel less than their size, so neighbours share an edge. Three picker
        // columns of 80 start at 0, 79 and 158 and end at 238, the right side of pickerRect. The
        // array behind first must hold columns * rows rectangles.
        const int x = left + (i % columns) * (width - 1), y = top + (i / columns) * (height - 1);
        first[i] = R(x, y, x + width, y + height);
    }
}

void MakeLayout() {
    Layout& l = ScreenLayout();
    l.sceneRect = R(64, 0, 320, 127);
    l.fullPageRect = R(64, 0, 320, 171);
    l.textStripRect = R(64, 128, 320, 172);
    l.pageLabelRect = R(151, 173, 230, 186);
    l.prevPageRect = R(63, 173, 150, 186);
    l.nextPageRect = R(231, 173, 319, 186);
    l.swatchRect = R(29, 4, 59, 15);
    l.toolColumnRect = R(0, 0, 63, 186);
    l.toolPaletteRect = R(0, 0, 63, 130);
    l.pickerRect = R(0, 128, 238, 186);
    l.previewRect = R(239, 129, 320, 185);
    l.bottomPanelRect = R(0, 128, 320, 186);
    l.skyRect = R(64, 0, 320, 57);
    l.groundRect = R(64, 53, 320, 128);
    l.titleTextRects = {R(105, 28, 279, 65), R(105, 66, 279, 104), R(105, 105, 279, 142)};
    // Derived from sceneRect and pageLabelRect, so it must follow them. It works out as left 77,
    // top 5, right 284 and bottom 142.
    l.borderRect = R(l.sceneRect.left + 13, l.sceneRect.top + 5, l.sceneRect.right - 36, l.pageLabelRect.top - 31);
    MakeGrid(l.pickerButtonRects.data(), l.pickerRect.top, l.pickerRect.left, 3, 4, 80, 15);
    MakeGrid(l.sceneryButtonRects.data(), l.bottomPanelRect.top, l.bottomPanelRect.left, 6, 2, 54, 29);
}

void LoadFont(int n) {
    if (n < 0 || n >= kFontCount) return;
    // Taken before loading, since the new set's sprites are added after those already there; the
    // count is thus the number of the font's first sprite.
    const int first = Sprites().spriteCount();
    LoadSpriteSet(ProgramDirectory() + kFontFiles[n]);
    Fonts()[static_cast<size_t>(n)] = FontEntry{static_cast<int16_t>(first), 1, 1};
    if (n == 0) MeasureDefaultFont(0);
}

void LoadFonts() {
    // Starts at 1: font 0 is left out, and its loading would also measure it as the default font.
    for (int n = 1; n < kFontCount; ++n) LoadFont(n);
}

void LoadIconSets() {
    AppData& d = Data();
    d.firstIcon = Sprites().spriteCount();
    LoadSpriteSet(ProgramDirectory() + "ICONS.ACT");
    d.firstBorder = Sprites().spriteCount();
    LoadSpriteSet(ProgramDirectory() + "BORDERS.ACT");
}

void ListDrives() {
    InstallCriticalHandler();
    AppData& d = Data();
    d.drives.clear();
    for (int drive = 1; drive <= 26; ++drive)
        if (dos::ioctlDriveAttributes(drive)) d.drives += static_cast<char>('A' + drive - 1);
    // Asking about drives that are not there can raise a critical error; clearing the flag keeps
    // it from being blamed on a later disk access.
    CriticalErrorFlag() = false;
}

void ReadSceneryFile() {
    AppData& d = Data();
    for (int set = 0; set < 8; ++set)
        d.objectCounts[static_cast<size_t>(set)] =
            LoadIndexFile(d.objectIndex[static_cast<size_t>(set)], ProgramDirectory() + kObjectSetNames[set] + ".act");
    // The display is in graphics mode by now, so the exit goes through ExitWithMessage, which
    // restores text mode before printing.
    if (LoadIndexFile(d.sceneryIndex, ProgramDirectory() + "SCENES.ACT") != 48) ExitWithMessage("Error reading scenery file", 1);
}

void InitTextRecords() {
    // Cleared before the old records are freed, so that it does not point at one of them.
    ActiveText() = nullptr;
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    auto make = [](Rect frame, int alignment) {
        // The text area is the frame drawn in by 2 on all sides. The title boxes get alignment 1,
        // the strip and the full page 0.
        Rect text = frame;
        InsetRect(text, 2, 2);
        TextRecord* r = NewTextRecord(text, frame);
        r->alignment = alignment;
        return r;
    };
    FreeTextRecords();
    for (size_t i = 0; i < s.titleText.size(); ++i) s.titleText[i] = make(l.titleTextRects[i], 1);
    s.stripText = make(l.textStripRect, 0);
    s.fullText = make(l.fullPageRect, 0);
}

void FreeTextRecords() {
    StoryState& s = Story();
    for (TextRecord*& r : s.titleText) {
        FreeTextRecord(r);
        r = nullptr;
    }
    FreeTextRecord(s.stripText);
    FreeTextRecord(s.fullText);
    s.stripText = s.fullText = nullptr;
}

void ShowTitleCard() {
    FillRect(kToBufferB, 0, 0, 320, 200, 15);
    DrawSprite(17, kToBufferB, 50, 50, false);
    MarkDirtyRect(0, 0, 320, 200);
    RefreshScreen();
    FadeIn();
}

void InitApplication() {
    MakeLayout();
    LoadIconSets();
    LoadPreferences();
    ListDrives();
    LoadMenuTitles();
    InitTextRecords();
    SetCursor(0);
    RefreshScreen();
    InitObjectLists();
    // The object sets' counts and the scenery index before the start
    // screen: a story opened from there is checked against them.
    ReadSceneryFile();
    StartScreen();
    // Quit was chosen on the start screen: the remaining loading is skipped, and FablorMain passes
    // over its loop straight to QuitProgram.
    if (app().quit) return;
    FillRect(kToBufferB, 0, 0, 320, 200, 158);
    MarkDirtyRect(0, 0, 320, 200);
    SetCursor(2);
    RefreshScreen();
    FadeIn();
    LoadFonts();
    StopMusic();
    ClearUndo();
    DrawMenuBar();
    FadePalette();
    // Follows StopMusic, so the opening music is no longer playing when it is freed.
    if (!app().quiet) FreeOpeningMusic();
}

}  // namespace story
