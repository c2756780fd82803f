/*
 * Builds the screen for the open story's page and moves pages between the working copies and the
 * stored records. `currentPage` is the page wanted and `shownPage` the page last turned to;
 * TurnPage brings them together by SavePage, GoToPage and, last, setting `shownPage`. The show
 * functions set edit mode and palette state before DrawBackground, which picks its picture from
 * both, and draw into buffer B before RefreshScreen. A page's text lives in a file named in its
 * record, so whatever moves, copies or frees a record must mind that name. Page 0 is the title and
 * keeps its objects in `titleObjects` instead.
 */
#include "story/engine/pageview.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogitems.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/editmodes.h"
#include "story/engine/events.h"
#include "story/engine/fileutil.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/objects.h"
#include "story/engine/prefs.h"
#include "story/engine/scenery.h"
#include "story/engine/startscreen.h"
#include "story/engine/textedit.h"
#include "story/engine/tools.h"
#include "story/engine/undo.h"

namespace story {

namespace {

constexpr uint8_t kPageColour = 51;
constexpr uint8_t kLabelColour = 108;
constexpr uint8_t kNoStoryColour = 158;

bool soundOff() { return app().musicOff || app().quiet; }

// The page area of the screen: local rectangles moved down under the bar.
Rect onScreen(const Rect& local) {
    // A local top of 10 becomes 24 on the screen. Layout rectangles stay local: fills, frames and
    // dirty marks take the shifted one, while DrawTextIn is handed the local one.
    Rect g = local;
    OffsetRect(g, 0, 14);
    return g;
}

// The busy cursor while a screen is built; the previous one back after.
class BusyCursor {
public:
    // These guards nest: RedrawScreen holds one while ShowPage makes another. The inner one finds
    // cursor 2 already set and saves 2, so its destructor does nothing and the outermost guard
    // brings the old cursor back.
    BusyCursor() : saved_(GetCursor()) {
        if (saved_ != 2) SetCursor(2);
    }
    ~BusyCursor() {
        // When the program is ending neither the cursor nor the screen is touched any more.
        if (app().ending || GetCursor() == saved_) return;
        SetCursor(saved_);
        RefreshScreen();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    int saved_;
};

// The update rectangle saved and put back.
struct KeepClip {
    // ClipRectangle() gives access to the shared rectangle itself, so a copy is taken here and
    // written back on every way out of the scope.
    Rect saved = ClipRectangle();
    ~KeepClip() { ClipRectangle() = saved; }
};

// Grows the table on demand, new entries being 0 for "no record". `n` must not be negative, and
// the returned reference holds only until the table next grows.
VmHandle& slot(int n) {
    StoryState& s = Story();
    if (s.pageTable.size() <= static_cast<size_t>(n)) s.pageTable.resize(static_cast<size_t>(n) + 1, 0);
    return s.pageTable[static_cast<size_t>(n)];
}

std::string textPath(const std::array<char, 13>& field) { return ConfigDirectory() + field.data(); }

// Layout 1 is the text-only page; any other value gives the strip under a picture.
TextRecord* textOfLayout(int layout) { return layout == 1 ? Story().fullText : Story().stripText; }

// Puts a text-only page straight into typing when it is shown for editing. Reading mode and
// picture pages are left without active text.
void activateFullText() {
    StoryState& s = Story();
    if (s.currentPageHeader.layout == 1 && !s.readingMode && s.fullText) ActivateText(*s.fullText);
}

// The text record's characters and styles as a page text file holds them.
bool writeText(const std::string& path, const TextRecord& r) {
    dos::crt::File* f = OpenFile(path, "wb");
    if (!f) return false;
    const int drive = DriveOf(path);
    const int n = r.length();
    std::vector<uint8_t> styles(r.styles.begin(), r.styles.end());
    // The file needs one style byte per character, so a short style list is filled up with 12,
    // which is font 0 in the high four bits and colour 12 in the low four.
    styles.resize(r.text.size(), 12);
    // The length goes out low byte first: 300 characters give 0x2C, 0x01. An empty text is a file
    // of just these two bytes.
    const uint8_t count[2] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
    const bool ok = SafeWrite(count, 1, 2, f, drive) && (n == 0 || SafeWrite(r.text.data(), 1, static_cast<size_t>(n), f, drive)) &&
                    (n == 0 || SafeWrite(styles.data(), 1, static_cast<size_t>(n), f, drive));
    dos::crt::fclose(f);
    return ok;
}

// Reads a page text file into a record: never more than its box holds.
bool readText(const std::string& path, TextRecord& r) {
    dos::crt::File* f = OpenFile(path, "rb");
    if (!f) return false;
    // The record is cleared only once the file is open, so a failed open leaves its old contents
    // in place.
    ResetTextRecord(r);
    uint8_t count[2] = {0, 0};
    size_t n = 0;
    if (dos::crt::fread(count, 1, 2, f) == 2) n = size_t{count[0]} | size_t{count[1]} << 8;
    std::vector<uint8_t> text(n), styles(n);
    // From here `n` is what was really read, not what the count promised. If the count says 10 and
    // 6 characters follow, `n` becomes 6, no styles are left to read, and all 6 get style 12.
    n = dos::crt::fread(text.data(), 1, n, f);
    const size_t styled = dos::crt::fread(styles.data(), 1, n, f);
    dos::crt::fclose(f);
    std::fill(styles.begin() + static_cast<std::ptrdiff_t>(styled), styles.end(), uint8_t{12});
    // A capacity of 0 or less means no limit. The cut comes after both reads because the styles
    // start behind the file's full text; cutting `n` earlier would take characters for styles.
    const size_t most = r.capacity > 0 ? static_cast<size_t>(r.capacity) : n;
    n = std::min(n, most);
    r.text.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    r.styles.assign(styles.begin(), styles.begin() + static_cast<std::ptrdiff_t>(n));
    r.selStart = r.selEnd = 0;
    return true;
}

}  // namespace

namespace {
// Objects too large for memory are told of before the page is drawn (the
// drawing lowers their sizes).
void checkSizes() {
    StoryState& s = Story();
    if (CheckObjectSizes(s.pageObjects)) return;
    // The caller is building a screen under the busy cursor, so the arrow is shown for the alert
    // and cursor 2 set again afterwards. The background is drawn anew because the alert came after
    // it.
    SetCursor(0);
    AskStoryAlert(kObjectsTooLarge, false);
    s.storyModified = true;
    DrawBackground();
    SetCursor(2);
}
}  // namespace

TextRecord* PageText() { return textOfLayout(Story().currentPageHeader.layout); }

bool WriteTextFile(const std::string& path, const TextRecord& r) { return writeText(path, r); }
bool ReadTextFile(const std::string& path, TextRecord& r) { return readText(path, r); }

// --- turning -----------------------------------------------------------------------

void TurnPage() {
    StoryState& s = Story();
    // Nothing happens while the two numbers agree, so other code asks for a page just by changing
    // `currentPage`.
    if (!s.storyOpen || s.currentPage == s.shownPage) return;
    // Reading cannot make pages. With 5 pages the last is 4; asking for 5 beeps, falls back to 4
    // and, if 4 is already shown, ends here.
    if (s.readingMode && s.currentPage >= s.pageCount) {
        --s.currentPage;
        Beep(3);
        if (s.currentPage == s.shownPage) return;
    }
    // Saving must come before GoToPage, which overwrites the working copies. A `shownPage` of -1
    // means there is nothing to save, as at the start or after the shown page was removed.
    if (s.shownPage != -1 && !SavePage(s.shownPage)) {
        if (!AskStoryAlert(kTurnSaveQuestion, true)) {
            // Refusing to go on takes back the request; otherwise the next call would try the same
            // turn again.
            s.currentPage = s.shownPage;
            RedrawScreen();
            return;
        }
        RedrawScreen();
    }
    // The story's first page follows the program's loading: the arrow.
    if (s.shownPage == -1 && GetCursor() == 2) SetCursor(0);
    // GoToPage and the show functions still need the old `shownPage` to see which page is being
    // left, so it is changed only after they succeed.
    if (!GoToPage(s.currentPage)) {
        s.currentPage = s.shownPage;
        RedrawScreen();
        return;
    }
    if (MusicPlaying()) {
        // Showing the title or the last page may just have started its own music, so those two let
        // it play on. The page-turn sound is for turns made with no music playing.
        if (s.currentPage != 0 && s.currentPage != s.pageCount - 1) StopMusic();
    } else if (!soundOff()) {
        PlayPageTurn();
    }
    s.shownPage = s.currentPage;
}

// A number below `pageCount` is an existing page; anything else makes one. NewPage stores its
// record at `currentPage`, not at `n`, so the two must be equal when a page is to be made.
bool GoToPage(int n) {
    StoryState& s = Story();
    const bool fromTitle = s.shownPage == 0;
    if (n < s.pageCount) {
        ClearUndo();
        DeactivateText();
        if (n == 0) {
            // The title's objects are edited in the same working list as a page's; SavePage copies
            // them back to `titleObjects`.
            ClearObjectList(s.pageObjects, kListCapacity);
            CopyObjectList(s.titleObjects, s.pageObjects);
            ShowTitlePage();
        } else {
            LoadPage(n);
            ShowPage(fromTitle);
            activateFullText();
        }
        return true;
    }
    if (n == 0) {
        NewTitlePage();
    } else if (!NewPage()) {
        return false;
    }
    // The count rises only after the page was made, so a cancelled or failed NewPage leaves the
    // story's length as it was.
    ++s.pageCount;
    return true;
}

// False means that the text could not be written; header and objects have been stored by then. A
// page number without a record, such as a removed page, counts as success with nothing done.
bool SavePage(int n) {
    StoryState& s = Story();
    DeselectAllObjects();
    if (n > 0 && static_cast<size_t>(n) < s.pageTable.size() && s.pageTable[static_cast<size_t>(n)]) {
        DeactivateText();
        const VmHandle h = s.pageTable[static_cast<size_t>(n)];
        PageRecord r = ReadPageRecord(h);
        // The layout already in the record wins over the working header's, so saving never turns a
        // picture page into a text page or back.
        const int16_t layout = r.header.layout;
        r.header = s.currentPageHeader;
        r.header.layout = layout;
        // The old list is freed and a new one made for exactly the present number of objects. With
        // none left the record keeps the freed, empty list.
        FreeObjectList(r.objects);
        if (s.pageObjects.count > 0) {
            InitObjectList(r.objects, s.pageObjects.count);
            CopyObjectList(s.pageObjects, r.objects);
        }
        // The record has to be stored first: WritePageText reads it afresh from the handle and may
        // write it back with a new file name.
        WritePageRecord(h, r);
        return WritePageText(n);
    }
    if (n == 0 && s.editMode == kTitleMode) {
        ClearObjectList(s.titleObjects, kListCapacity);
        CopyObjectList(s.pageObjects, s.titleObjects);
    }
    return true;
}

void LoadPage(int n) {
    StoryState& s = Story();
    const PageRecord r = ReadPageRecord(slot(n));
    // The header goes first because ReadPageText chooses between strip and full text by the
    // working layout.
    s.currentPageHeader = r.header;
    ClearObjectList(s.pageObjects, kListCapacity);
    CopyObjectList(r.objects, s.pageObjects);
    ReadPageText(n);
    if (TextRecord* t = PageText(); t && t->length() > 0) {
        // Typing goes on at the end of the text in the font of its last character: a last style of
        // 0x2C gives font 2.
        t->selStart = t->selEnd = static_cast<int16_t>(t->length());
        t->font = static_cast<int16_t>(t->styles.empty() ? 0 : t->styles.back() >> 4);
    }
}

// --- screens -------------------------------------------------------------------------

void DrawBackground() {
    StoryState& s = Story();
    const int state = PaletteState();
    int n = kPageTools;
    switch (s.editMode) {
    case kPageMode:
        // The palette state chooses among the pictures of a mode. A state the mode has no picture
        // for falls back to the plain tools.
        n = state == kToolsColours ? kPageColours : state == kToolsSounds ? kPageSounds : kPageTools;
        break;
    case kObjectsMode: n = kObjectsScreen; break;
    case kTitleMode:
        n = state == kToolsColours ? kTitleColours : state == kToolsBorders ? kTitleBorders : kTitleTools;
        break;
    case kSceneryMode: n = kSceneryScreen; break;
    default: break;
    }
    LoadPicture(ProgramDirectory() + "qvr.pic", BufferB(), false, true, n);
    if (s.editMode == kPageMode || s.editMode == kTitleMode) {
        // The swatch marks the current choice on the palette just loaded, so it is drawn after
        // LoadPicture has filled buffer B.
        if (state == kToolsColours) {
            DrawSwatch(CurrentTextColour());
        } else if (state == kToolsSounds && s.editMode == kPageMode) {
            ResetSoundGroup();
            DrawSoundIcons();
            DrawSwatch(CurrentSoundEffect());
        } else if (state == kToolsBorders && s.editMode == kTitleMode) {
            DrawSwatch(s.header.titleBorder);
        }
    }
    MarkDirtyRect(0, 0, 320, 200);
    DrawMenuBar();
}

void DrawPageLabel(bool first) {
    const Layout& l = ScreenLayout();
    Rect area = l.pageLabelRect;
    // Two pixels are left on each side so that the erasing does not touch the label's edge.
    InsetRect(area, 2, 2);
    if (!first) FillRectR(kToBufferB, onScreen(area), kLabelColour);
    DrawTextIn("Page " + std::to_string(Story().currentPage), l.pageLabelRect, 12, 1);
    MarkDirtyR(onScreen(l.pageLabelRect));
}

void DrawTextArea() {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    TextRecord* t = PageText();
    Rect box = s.currentPageHeader.layout == 1 ? l.fullPageRect : l.textStripRect;
    // The text-only box is drawn one row taller than its layout rectangle.
    if (s.currentPageHeader.layout == 1) ++box.bottom;
    FillRectR(kToBufferB, onScreen(box), kPageColour);
    FrameRectIn(kToBufferB, onScreen(box), static_cast<uint8_t>(GetForeColor()));
    MarkDirtyR(onScreen(box));
    if (t) DrawText(*t);
}

void DrawPageContents() {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    const KeepClip keep;
    if (s.editMode == kTitleMode) {
        // The title ignores the clip it was called with and uses the whole page area; `keep` puts
        // the caller's clip back.
        ClipRectangle() = onScreen(l.fullPageRect);
        Rect page = l.fullPageRect;
        ++page.bottom;
        FillRectR(kToBufferB, onScreen(page), kPageColour);
        MarkDirtyR(onScreen(page));
        DrawTitleBorder(s.header.titleBorder);
        // Drawing order is stacking order: resting texts, then objects, then the text being
        // edited, which so stays visible above objects.
        for (TextRecord* t : s.titleText)
            if (t && t != ActiveText()) DrawText(*t);
        DrawObjects(s.pageObjects);
        if (TextRecord* a = ActiveText()) DrawText(*a);
    } else if (s.currentPageHeader.layout == 0) {
        // Rect is top, left, bottom, right, so this is the full 320 by 200 screen. It is narrowed
        // to the scene, while a smaller clip set by a caller stays and limits the redraw.
        if (ClipRectangle() == Rect{0, 0, 200, 320})
            ClipRectangle() = onScreen(l.sceneRect);
        DrawSky();
        DrawGround();
        DrawObjects(s.pageObjects);
    }
}

void ShowTitlePage() {
    StoryState& s = Story();
    const BusyCursor busy;
    const uint32_t fore = GetForeColor();
    const int before = s.shownPage;
    s.editMode = kTitleMode;
    // Colours and borders exist on the title page; tools, sounds or anything else become the
    // normal tools. This must precede LayOutTools and DrawBackground.
    if (PaletteState() != kToolsColours && PaletteState() != kToolsBorders) PaletteState() = kToolsNormal;
    LayOutTools();
    DrawBackground();
    checkSizes();
    DrawTextIn("Title Page", ScreenLayout().pageLabelRect, 12, 1);
    DrawPageContents();
    s.turningPage = false;
    // During a turn `shownPage` still holds the page being left, so the music starts on arrival. A
    // redraw of the title finds 0 here and does not start it over.
    if (s.readingMode && s.header.titleMusic != 0 && before != 0) {
        StopMusic();
        if (!soundOff()) PlayMoodMusic(s.header.titleMusic);
    }
    ForeColor(fore);
    if (Faded()) {
        RefreshScreen();
        FadeIn();
    } else {
        RefreshScreen();
    }
}

void ShowPage(bool first) {
    StoryState& s = Story();
    const BusyCursor busy;
    const uint32_t fore = GetForeColor();
    const int before = s.shownPage;
    s.editMode = kPageMode;
    // Borders belong to the title page, so that palette is the one that cannot be carried over to
    // a story page.
    if (PaletteState() == kToolsBorders) PaletteState() = kToolsNormal;
    LayOutTools();
    DrawBackground();
    checkSizes();
    DrawPageLabel(first);
    DrawTextArea();
    DrawPageContents();
    s.turningPage = false;
    // As with the title music, comparing with the page shown before keeps redraws from restarting
    // it. With 5 pages the ending music belongs to page 4.
    if (s.readingMode && s.currentPage == s.pageCount - 1 && before != s.currentPage && s.header.endingMusic != 0) {
        StopMusic();
        if (!soundOff()) PlayMoodMusic(s.header.endingMusic);
    }
    ForeColor(fore);
    if (Faded()) FadeIn();
    RefreshScreen();
}

// `editMode` must be kObjectsMode already, since the background follows it; EnterObjectsMode sees
// to that.
void ShowObjectsScreen() {
    const BusyCursor busy;
    DrawBackground();
    MarkSetButton(Picker().set);
    DrawPicker();
    DrawPageContents();
    RefreshScreen();
}

void ShowSceneryScreen() {
    const BusyCursor busy;
    DrawBackground();
    DrawSceneryChoices(false);
    DrawPageContents();
    RefreshScreen();
}

void PlayShownPageMusic() {
    const StoryState& s = Story();
    if (!s.readingMode || soundOff()) return;
    const int mood = s.editMode == kTitleMode                                     ? s.header.titleMusic
                     : s.editMode == kPageMode && s.shownPage == s.pageCount - 1 ? s.header.endingMusic
                                                                                   : 0;
    // Without music of its own the page leaves whatever is playing alone.
    if (mood == 0) return;
    StopMusic();
    PlayMoodMusic(mood);
}

void RedrawScreen() {
    StoryState& s = Story();
    if (!s.storyOpen) {
        FillRect(kToBufferB, 0, 0, 320, 200, kNoStoryColour);
        MarkDirtyRect(0, 0, 320, 200);
        RefreshScreen();
        return;
    }
    {
        // The inner block ends the busy cursor before the last RefreshScreen.
        const BusyCursor busy;
        switch (s.editMode) {
        // DrawBackground has just replaced the whole picture, label area included, so the label
        // needs no erasing.
        case kPageMode: ShowPage(true); break;
        case kObjectsMode: ShowObjectsScreen(); break;
        case kTitleMode: ShowTitlePage(); break;
        case kSceneryMode: ShowSceneryScreen(); break;
        default:
            FillRect(kToBufferB, 0, 0, 320, 200, kPageColour);
            MarkDirtyRect(0, 0, 320, 200);
            break;
        }
    }
    RefreshScreen();
}

void EnterObjectsMode() {
    StoryState& s = Story();
    // A text-only page has no scene to put objects in.
    if (s.currentPageHeader.layout == 1) {
        Beep(3);
        return;
    }
    Picker().namesPage = 0;
    Picker().cell = 0;
    DeactivateText();
    s.editMode = kObjectsMode;
    LayOutTools();
    ShowObjectsScreen();
}

void EnterSceneryMode() {
    StoryState& s = Story();
    if (s.currentPageHeader.layout == 1) {
        Beep(3);
        return;
    }
    DeactivateText();
    s.editMode = kSceneryMode;
    LayOutTools();
    ShowSceneryScreen();
}

// --- making and moving pages --------------------------------------------------------------

void NewTitlePage() {
    StoryState& s = Story();
    // While set, ReadPageText keeps quiet about missing text; ShowTitlePage clears it.
    s.turningPage = true;
    if (s.titleText[0]) s.titleText[0]->font = 1;
    for (int i = 1; i < 3; ++i)
        if (s.titleText[static_cast<size_t>(i)]) s.titleText[static_cast<size_t>(i)]->font = 0;
    PaletteState() = kToolsNormal;
    ClearObjectList(s.titleObjects, kListCapacity);
    ClearObjectList(s.pageObjects, kListCapacity);
    ShowTitlePage();
}

bool NewPage() {
    StoryState& s = Story();
    const std::string dir = ConfigDirectory();
    // Asked before anything is changed, so a refusal leaves the page as it was. The message shows
    // the first two characters of the directory, the drive such as "C:".
    if (!HasFreeSpace(2000, dir)) {
        char text[160];
        std::snprintf(text, sizeof text, "You do not have enough disk space available at %.2s to create a new page.", dir.c_str());
        AskStoryAlert(text, false);
        return false;
    }
    // The preference is 0 to ask, 1 for a picture page, 2 for text only. The stored layout is one
    // lower: preference 2 becomes layout 1.
    int layout = Prefs().newPageLayout;
    if (layout == 0) {
        const int answer = NewPageKindDialog();
        RedrawScreen();
        if (answer == 1 || answer == 4)
            layout = 1;
        else if (answer == 2 || answer == 5)
            layout = 2;
        else
            return false;
    }
    const bool fromTitle = s.shownPage == 0;
    s.currentPageHeader = PageHeader{};
    s.currentPageHeader.layout = static_cast<int16_t>(layout == 2 ? 1 : 0);
    // The new record has no text file yet, which ReadPageText treats as a failure. This flag lets
    // LoadPage empty the text without an alert.
    s.turningPage = true;
    const VmHandle h = NewPageRecord();
    if (!h) return false;
    slot(s.currentPage) = h;
    LoadPage(s.currentPage);
    ShowPage(fromTitle);
    activateFullText();
    s.storyModified = true;
    return true;
}

void InsertPage() {
    StoryState& s = Story();
    // Nothing can be put before the title page.
    if (s.currentPage < 1) return;
    if (!SavePage(s.currentPage)) {
        const bool ok = AskStoryAlert(kInsertSaveQuestion, true);
        RedrawScreen();
        if (!ok) return;
    }
    // The call is made for its side effect: the table then has at least `pageCount` + 1 entries,
    // so the insert position exists.
    slot(s.pageCount);
    s.pageTable.insert(s.pageTable.begin() + s.currentPage, VmHandle{0});
    // Drops the spare entry at the end. With 4 pages and `currentPage` 2, the table 0,A,B,C,0
    // becomes 0,A,0,B,C,0 and is cut to 0,A,0,B,C, one entry for each of the now 5 pages.
    s.pageTable.resize(std::max<size_t>(s.pageTable.size() - 1, static_cast<size_t>(s.pageCount) + 1));
    ++s.pageCount;
    if (!NewPage()) {
        // The entry is still empty, so this just closes the gap and takes the count back; no text
        // file is touched.
        RemovePage(s.currentPage);
        RedrawScreen();
        return;
    }
    // The new page is on the screen already, so TurnPage must see nothing left to do.
    s.shownPage = s.currentPage;
}

void RemovePage(int n) {
    StoryState& s = Story();
    if (n <= 0 || n >= s.pageCount) return;
    if (slot(n)) {
        // The file goes first, as its name is lost with the record.
        DeletePageText(n);
        FreePageRecord(slot(n));
    }
    s.pageTable.erase(s.pageTable.begin() + n);
    s.pageTable.push_back(0);
    --s.pageCount;
    // Keeps `currentPage` on the same page, or on the last one. Removing 2 while on 4 gives 3, the
    // same page; removing the last page 4 of 5 while on it also gives 3.
    if (n < s.currentPage || s.currentPage >= s.pageCount) --s.currentPage;
}

// Copies from the stored records, so unsaved objects of the shown page are not seen. If `to` is
// the shown page, the caller must run LoadPage afterwards, as PageCommand does.
void CopyPage(int from, int to) {
    StoryState& s = Story();
    if (from < 1 || to < 1 || from >= s.pageCount || to >= s.pageCount || from == to) return;
    DeactivateText();
    PageRecord a = ReadPageRecord(slot(from)), b = ReadPageRecord(slot(to));
    // Page `to` keeps its own `textFile`, so the two pages never share one; the objects get a list
    // of their own for the same reason.
    b.header = a.header;
    FreeObjectList(b.objects);
    if (a.objects.count > 0) {
        InitObjectList(b.objects, a.objects.count);
        CopyObjectList(a.objects, b.objects);
    }
    WritePageRecord(slot(to), b);
    // The text passes through the page text files, the shown page's kept.
    const int shown = s.currentPage;
    const PageHeader shownHeader = s.currentPageHeader;
    // The text records are borrowed for the copy, so the shown page's text is put in its file
    // first and read back at the end.
    WritePageText(shown);
    for (int layout : {0, 1})
        if (TextRecord* t = textOfLayout(layout)) ResetTextRecord(*t);
    // ReadPageText picks the text record by the working layout, so that is set to the source's for
    // the time of the copy.
    s.currentPageHeader.layout = a.header.layout;
    ReadPageText(from);
    s.currentPageHeader.layout = b.header.layout;
    WritePageText(to);
    for (int layout : {0, 1})
        if (TextRecord* t = textOfLayout(layout)) ResetTextRecord(*t);
    s.currentPageHeader = shownHeader;
    ReadPageText(shown);
}

void SwapPages(int n) {
    StoryState& s = Story();
    if (s.currentPage < 1 || n < 1 || n >= s.pageCount || n == s.currentPage) return;
    DeactivateText();
    if (!SavePage(s.currentPage)) {
        const bool ok = AskStoryAlert(kSwapSaveQuestion, true);
        RedrawScreen();
        if (!ok) return;
    }
    // Swapping the handles swaps everything, texts too, since each record carries its file's name.
    // No file is moved.
    std::swap(slot(n), slot(s.currentPage));
    LoadPage(s.currentPage);
    ShowPage(false);
    activateFullText();
}

// Frees memory only. The object list is separate from the handle and is reached through it, so it
// goes first; a text file must be deleted beforehand with DeletePageText.
void FreePageRecord(VmHandle h) {
    if (!h) return;
    PageRecord r = ReadPageRecord(h);
    if (r.objects.records) FreeObjectList(r.objects);
    FreeHandle(h);
}

// --- page text files ------------------------------------------------------------------------

void MakeTempName(std::array<char, 13>& field) {
    // A zero first character is the mark for "no file" tested throughout, and at most 12
    // characters are copied, so the 13th byte stays 0 and ends the name.
    field.fill(0);
    dos::Result<dos::crt::UniqueFile> file = dos::crt::createUniqueFile(ConfigDirectory(), "QVRTMP");
    if (!file) return;
    dos::closeFile(file->handle);
    // Cuts after the last backslash or colon, so a path with just a drive, "C:NAME", works too.
    const std::string name = file->path.substr(file->path.find_last_of("\\:") + 1);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 12), field.begin());
}

bool WritePageText(int n) {
    StoryState& s = Story();
    if (n < 1 || !slot(n)) return false;
    PageRecord r = ReadPageRecord(slot(n));
    if (r.textFile[0] == 0) {
        MakeTempName(r.textFile);
        // The new name is stored before the text is written; otherwise the file could not be found
        // again.
        WritePageRecord(slot(n), r);
        if (r.textFile[0] == 0) return false;
    }
    const TextRecord* t = textOfLayout(r.header.layout == 1 || (n == s.shownPage && s.currentPageHeader.layout == 1) ? 1 : 0);
    // The shown or current page's text is where the working header says, which may differ from the
    // stored layout while CopyPage is at work.
    if (n == s.shownPage || n == s.currentPage) t = PageText();
    return t && writeText(textPath(r.textFile), *t);
}

bool ReadPageText(int n) {
    StoryState& s = Story();
    if (n < 1 || !slot(n)) return false;
    const PageRecord r = ReadPageRecord(slot(n));
    TextRecord* t = PageText();
    if (!t) return false;
    // The text is emptied on failure so that the previous page's words do not appear on this one.
    if (r.textFile[0] == 0 || !readText(textPath(r.textFile), *t)) {
        ResetTextRecord(*t);
        if (!s.turningPage) AskStoryAlert("Problem recalling text for page " + std::to_string(n) + ".", false);
        return false;
    }
    if (ActiveText() == t) DrawText(*t);
    return true;
}

void DeletePageText(int n) {
    StoryState& s = Story();
    // Looks into the table directly rather than through `slot`, so asking about a page beyond it
    // does not make it grow.
    if (!s.storyOpen || n < 1 || static_cast<size_t>(n) >= s.pageTable.size() || !s.pageTable[static_cast<size_t>(n)]) return;
    PageRecord r = ReadPageRecord(s.pageTable[static_cast<size_t>(n)]);
    if (r.textFile[0] == 0) return;
    dos::deleteFile(textPath(r.textFile));
    // With the name cleared, a later WritePageText makes a new file.
    r.textFile.fill(0);
    WritePageRecord(s.pageTable[static_cast<size_t>(n)], r);
}

void DeleteAllPageTexts() {
    for (int n = 1; n < Story().pageCount; ++n) DeletePageText(n);
}

// --- the Page menu ----------------------------------------------------------------------------

void PageMenuState() {
    StoryState& s = Story();
    const auto set = [](int item, bool on) {
        if (on)
            EnableItem(kPageMenu, item);
        else
            DisableItem(kPageMenu, item);
    };
    if (!s.storyOpen) {
        // Item 0 stands for the menu as a whole.
        DisableItem(kPageMenu, 0);
        return;
    }
    if (s.readingMode) {
        DisableItem(kPageMenu, 0);
        if (s.pageCount >= 2) {
            EnableItem(kPageMenu, 15);
            // The title stays usable for the one item.
            EnableItem(kPageMenu, 0);
            // Reading leaves item 15, going to a page by number, and that needs a page besides the
            // title.
            for (int i : {1, 2, 4, 6, 8, 9, 11, 12, 13, 14, 17}) DisableItem(kPageMenu, i);
        }
        return;
    }
    EnableItem(kPageMenu, 0);
    for (int i : {8, 9, 17}) EnableItem(kPageMenu, i);
    const bool picturePage = s.editMode == kTitleMode || s.currentPageHeader.layout == 0;
    if (picturePage) {
        const int kind = SelectionKind();
        for (int i : {1, 2, 6}) set(i, kind == 1);
        set(4, kind != 0);
    }
    CheckItem(kPageMenu, 8, Prefs().colourRegion == 0);
    CheckItem(kPageMenu, 9, Prefs().colourRegion == 1);
    set(15, s.pageCount >= 2);
    if (s.editMode != kPageMode) {
        // Removing, inserting, copying and swapping work on a story page in its normal view. The
        // last two need 3 pages: the title and two others.
        for (int i : {11, 12, 13, 14}) DisableItem(kPageMenu, i);
    } else {
        set(11, true);
        set(12, true);
        set(13, s.pageCount >= 3);
        set(14, s.pageCount >= 3);
    }
}

void PageCommand(int item) {
    StoryState& s = Story();
    switch (item) {
    case 1:
    case 2:
        // The selection is tested again here, not just in PageMenuState, so a call without
        // selected objects does nothing.
        if (SelectionKind() != 1) break;
        RecordUndo(kUndoOrder);
        SaveObjectsForUndo();
        if (item == 1)
            BringToFront();
        else
            SendToBack();
        break;
    case 4: {
        const int kind = SelectionKind();
        if (kind == 0) break;
        RecordUndo(kUndoColour);
        if (kind == 1) {
            SaveObjectsForUndo();
            RestoreObjectColours();
        } else if (TextRecord* t = ActiveText()) {
            SaveTextForUndo();
            // Colour 12 is the same one that texts without styles get.
            SetRangeColour(*t, 12);
        }
        break;
    }
    case 6:
        // The objects are saved before FullSizeObjects can change them; if it reports no change,
        // the undo is cleared.
        SaveObjectsForUndo();
        if (FullSizeObjects())
            RecordUndo(kUndoSize);
        else
            ClearUndo();
        break;
    case 8: Prefs().colourRegion = 0; break;
    case 9: Prefs().colourRegion = 1; break;
    case 11:
        if (!AskStoryAlert(kRemovePageQuestion, true)) {
            RedrawScreen();
            break;
        }
        RedrawScreen();
        {
            const int removed = s.currentPage;
            RemovePage(removed);
            // The next page may now have the removed page's number. Without -1, TurnPage would see
            // no difference, or save the removed page's contents over another page.
            if (s.shownPage == removed) s.shownPage = -1;
        }
        s.storyModified = true;
        break;
    case 12:
        if (!AskStoryAlert(kInsertPageQuestion, true)) {
            RedrawScreen();
            break;
        }
        RedrawScreen();
        InsertPage();
        s.storyModified = true;
        break;
    case 13:
    case 14: {
        const int n = PageNumberDialog(static_cast<uint16_t>(item == 13 ? 132 : 133));
        RedrawScreen();
        ClearUndo();
        if (n < 1 || n == s.currentPage) break;
        if (item == 13) {
            CopyPage(n, s.currentPage);
            // CopyPage changed the stored page, so the working copies are loaded again before
            // drawing.
            LoadPage(s.currentPage);
            ShowPage(false);
            activateFullText();
        } else {
            SwapPages(n);
        }
        s.storyModified = true;
        break;
    }
    case 15: {
        const int n = PageNumberDialog(134);
        RedrawScreen();
        ClearUndo();
        // Just makes the request; TurnPage does the saving and turning. 0 is allowed and leads to
        // the title, -1 is no choice.
        if (n != -1 && n != s.currentPage) s.currentPage = static_cast<int16_t>(n);
        break;
    }
    case 17: {
        // MusicDialog works on the header itself, so the old values are taken beforehand and
        // become the undo if it returns true.
        const int16_t title = s.header.titleMusic, ending = s.header.endingMusic;
        if (MusicDialog()) {
            Undo().oldTitleMusic = title;
            Undo().oldEndingMusic = ending;
            RecordUndo(kUndoMusic);
        }
        break;
    }
    default: break;
    }
}

}  // namespace story
