/*
 * Moves a whole story between the live state, a StoredStory in memory and a file, and lets the
 * user choose the path. Saving goes from SavePage through GatherStory and EncodeStory to the file;
 * opening goes from DecodeStory through PlaceStory back to page records and temporary text files.
 * CloseStory frees what the live story holds and ResetStory sets up an empty one, so they run in
 * that order before another story is read. StoryPath is shared by the save and revert commands.
 * Both file dialogs are built on Chooser, which keeps the directory, its list and the drive
 * buttons in step.
 */
#include "story/engine/storycmds.h"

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
#include "story/engine/editmodes.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/export.h"
#include "story/engine/fileutil.h"
#include "story/engine/menubar.h"
#include "story/engine/music.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/textedit.h"
#include "story/engine/undo.h"

namespace story {

namespace {

// SaveStory takes a path with this file name as a story not yet named and asks for a name.
constexpr const char* kUntitled = "UNTITLED.QVR";

// The drive and directory of a path ("C:\STORIES\"), and what follows.
std::string directoryOf(const std::string& path) {
    // Cutting after a colon too makes "C:TALE.QVR" give "C:"; a bare file name gives an empty
    // string.
    const size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
std::string nameOf(const std::string& path) { return path.substr(directoryOf(path).size()); }
// Searches the name alone, so a dot in a directory does not count. The result includes its dot and
// keeps its case, and is empty when there is no dot.
std::string extensionOf(const std::string& path) {
    const std::string name = nameOf(path);
    const size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Reads the flag and clears it, so one error is reported to one caller only.
bool takeCritical() {
    const bool set = CriticalErrorFlag();
    CriticalErrorFlag() = false;
    return set;
}

// Gives every character exactly one style: missing styles become 12 and surplus ones are dropped.
// The font is not carried over; GatherStory takes it from the first title text.
StoredText storedText(const TextRecord& r) {
    StoredText t;
    t.text.assign(r.text.begin(), r.text.end());
    t.styles.assign(r.styles.begin(), r.styles.end());
    t.styles.resize(r.text.size(), 12);
    return t;
}

// The record is reset first, so nothing of its former text remains, and the selection is put at
// the start. The font is left to the caller.
void placeText(const StoredText& t, TextRecord& r) {
    ResetTextRecord(r);
    r.text.assign(t.text.begin(), t.text.end());
    r.styles.assign(t.styles.begin(), t.styles.end());
    r.selStart = r.selEnd = 0;
}

std::vector<ObjectRecord> objectsOf(const ObjectList& list) {
    std::vector<ObjectRecord> out;
    for (int i = 0; i < list.count; ++i) out.push_back(GetObject(list, i));
    return out;
}

// A page record and its text file from a stored page; 0 when memory or the
// disk ran out.
VmHandle placePage(const StoredPage& page) {
    const VmHandle h = VmNewHandle(PageRecord::kBytes, 0);
    if (!h) return 0;
    PageRecord r;
    r.header = page.header;
    // A page without objects gets no list memory at all; otherwise the list is made to fit its
    // objects exactly, and its capacity is set before the first is appended.
    if (!page.objects.empty()) {
        r.objects.records = VmNewHandle(static_cast<uint32_t>(page.objects.size() * ObjectRecord::kBytes), 0);
        if (!r.objects.records) {
            VmDisposeHandle(h);
            return 0;
        }
        r.objects.capacity = static_cast<uint16_t>(page.objects.size());
        for (const ObjectRecord& o : page.objects) AppendObject(r.objects, o);
    }
    MakeTempName(r.textFile);
    TextRecord text;
    placeText(page.text, text);
    // An empty name means that no temporary file could be named. Either failure undoes everything
    // made so far, the text file, the object list and the page handle, so the caller has nothing
    // to free.
    if (r.textFile[0] == 0 || !WriteTextFile(ConfigDirectory() + r.textFile.data(), text)) {
        if (r.textFile[0]) dos::deleteFile(ConfigDirectory() + r.textFile.data());
        if (r.objects.records) FreeObjectList(r.objects);
        VmDisposeHandle(h);
        return 0;
    }
    // Written last, when the record already holds its object list and the name of its text file.
    WritePageRecord(h, r);
    return h;
}

// The format must hold two %s, filled by a and then b. The message is cut at 399 characters.
void alertWithPath(const char* format, const std::string& a, const std::string& b) {
    char text[400];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    ShowAlert(text);
}

}  // namespace

// One string for the whole run of the program, returned by reference so that callers assign to it
// directly.
std::string& StoryPath() {
    static std::string path;
    return path;
}

// Reads pages from their records and text files, not from the screen, so SavePage must have stored
// the shown page first. It returns false when a text file cannot be read, and out is then only
// partly filled.
bool GatherStory(StoredStory& out) {
    StoryState& s = Story();
    out = StoredStory{};
    out.header = s.header;
    for (size_t k = 0; k < 3; ++k)
        if (s.titleText[k]) out.title[k] = storedText(*s.titleText[k]);
    out.titleFont = s.titleText[0] ? s.titleText[0]->font : 0;
    out.titleObjects = objectsOf(s.titleObjects);
    out.titleCapacity = s.titleObjects.capacity;
    // Slot 0 of the table holds no page, so numbering starts at 1. The second test keeps the index
    // inside the table if the count is larger.
    for (int n = 1; n < s.pageCount && static_cast<size_t>(n) < s.pageTable.size(); ++n) {
        const PageRecord r = ReadPageRecord(s.pageTable[static_cast<size_t>(n)]);
        StoredPage page;
        page.header = r.header;
        page.objects = objectsOf(r.objects);
        page.capacity = static_cast<uint16_t>(page.objects.size());
        if (r.textFile[0]) {
            TextRecord text;
            if (!ReadTextFile(ConfigDirectory() + r.textFile.data(), text)) return false;
            page.text = storedText(text);
        }
        out.pages.push_back(std::move(page));
    }
    return true;
}

// Fills the live story and returns its page count with slot 0 included: three pages placed give 4.
// The old page handles must have been freed already, because the table is overwritten without
// freeing them.
int PlaceStory(const StoredStory& story) {
    StoryState& s = Story();
    s.header = story.header;
    for (size_t k = 0; k < 3; ++k)
        if (s.titleText[k]) placeText(story.title[k], *s.titleText[k]);
    if (s.titleText[0]) s.titleText[0]->font = story.titleFont;
    ClearObjectList(s.titleObjects, kListCapacity);
    for (const ObjectRecord& o : story.titleObjects) AppendObject(s.titleObjects, o);
    s.pageTable.assign(1, 0);
    for (const StoredPage& page : story.pages) {
        const VmHandle h = placePage(page);
        // Stopping at the first page that does not fit keeps the loaded pages an unbroken run from
        // page 1, each under its stored number.
        if (!h) break;
        s.pageTable.push_back(h);
    }
    s.pageCount = static_cast<uint16_t>(s.pageTable.size());
    return s.pageCount;
}

// --- writing and reading ---------------------------------------------------------------

SaveResult WriteStoryFile(const std::string& path) {
    if (dos::fileExists(path)) {
        const int answer = ShowAlert(kOverwriteQuestion, true);
        RedrawScreen();
        // Not overwriting is not a save: the story stays as it was.
        if (answer == 1) return SaveResult::Kept;
    }
    // An error flag standing here ends the save before the file is opened, and taking it keeps it
    // from affecting later disk work.
    if (takeCritical()) {
        RedrawScreen();
        return SaveResult::Kept;
    }
    const std::string dir = directoryOf(path);
    // "C:\TALES\" is split into "C:" and "\TALES\", which the messages print one after the other.
    // The min covers a path without a directory.
    const std::string drive = dir.substr(0, std::min<size_t>(2, dir.size())), rest = dir.substr(drive.size());
    dos::crt::File* f = OpenFile(path, "wb");
    if (!f) {
        alertWithPath("Could not save your story. Make sure you have write access and space available at %s%s.", drive, rest);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    bool ok = false;
    // The extension decides the format: .QJV goes to the reader's writer, anything else is encoded
    // completely in memory and then written in one call.
    if (extensionOf(path) == ".QJV") {
        ok = WriteReaderStory(f, path);
    } else {
        StoredStory stored;
        if (GatherStory(stored)) {
            const std::vector<uint8_t> bytes = EncodeStory(stored);
            ok = SafeWrite(bytes.data(), 1, bytes.size(), f, DriveOf(path));
        }
    }
    // A failed write throws the new file away: a story saved before stays.
    if (!ok && ExportCancelled()) {
        // Cancelling was the user's own choice, so no alert is shown and the result is Kept, not
        // NotSaved.
        dos::crt::fdiscard(f);
        return SaveResult::Kept;
    }
    // fclose is tried only after a good write, and its failure counts as a failed save because
    // buffered data may be written only then. The file is discarded only if it was not closed, so
    // f is not used after fclose.
    if (!ok || dos::crt::fclose(f) != 0) {
        if (!ok) dos::crt::fdiscard(f);
        alertWithPath("Could not save your story. Make sure you have disk space available at %s%s.", drive, rest);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    // A .QJV file does not count as saving the story itself, so the changes stay marked and
    // closing still offers to save them.
    if (extensionOf(path) != ".QJV") Story().storyModified = false;
    RedrawScreen();
    return SaveResult::Saved;
}

// Expects the former story to be closed and ResetStory to have run. True means that a story is in
// place, even if only its first pages fitted.
bool ReadStoryFile(const std::string& path, bool fatalOpen) {
    dos::crt::File* f = fatalOpen ? OpenDataFile(path) : OpenFile(path, "rb");
    if (!f) {
        alertWithPath("Could not open the story %s. %s.", path, dos::crt::strerror(dos::crt::errnoValue()));
        RedrawScreen();
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = dos::crt::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    dos::crt::fclose(f);
    // For each set, the limit given to the decoder is the number of objects in the loaded data or
    // kMaxSetEntries, whichever is smaller.
    StoryLimits limits = BoxLimits();
    for (size_t set = 0; set < limits.setEntries.size(); ++set)
        limits.setEntries[set] = std::min(Data().objectCounts[set], kMaxSetEntries);
    StoredStory stored;
    std::string problem = DecodeStory(bytes.data(), bytes.size(), limits, stored);
    if (!problem.empty()) {
        // The story left open is an empty one of no name.
        StoryPath() = ConfigDirectory() + kUntitled;
        // The reason becomes a sentence of its own in the message, so its first letter is raised.
        // The string is known not to be empty here.
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        alertWithPath("Could not open the story %s. %s.", path, problem);
        RedrawScreen();
        return false;
    }
    const int made = PlaceStory(stored);
    // Too little memory or disk space is reported but is not a failure: the pages that were placed
    // stay open.
    if (made < stored.pageCount()) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "There are %d pages in this story, but there is only enough memory or disk space to load pages up to page %d.",
                      stored.pageCount(), made);
        ShowAlert(text);
    }
    return true;
}

// --- the commands ----------------------------------------------------------------------

void ResetStory() {
    // Only forgets the page handles by clearing the table, so CloseStory must have freed them
    // before.
    StoryState& s = Story();
    s.storyOpen = true;
    s.storyModified = s.readingMode = false;
    s.header = StoryHeader{};
    s.pageCount = 0;
    s.pageTable.clear();
    s.currentPage = 0;
    // -1 stands for no page on the screen, which differs from 0, the value of currentPage for a
    // new story.
    s.shownPage = -1;
    s.editMode = kTitleMode;
    s.currentPageHeader = PageHeader{};
    for (TextRecord* t : s.titleText)
        if (t) ResetTextRecord(*t);
    CurrentTextColour() = 12;
    ClearUndo();
    // With this name the first SaveStory asks where to save.
    StoryPath() = ConfigDirectory() + kUntitled;
    SetPort(&PageWindow().port);
}

// Returns false only when the user cancels at the save question; nothing has been touched by then.
// In reading mode, or without changes, the question is not asked.
bool CloseStory(bool offerSave) {
    StoryState& s = Story();
    if (offerSave && s.storyModified && !s.readingMode) {
        for (;;) {
            const int answer = SaveChangesDialog();
            if (answer == 1) {
                RedrawScreen();
                return false;
            }
            // Answer 3 saves, and the question comes back unless the story was really saved, so a
            // failed or declined save does not lose the changes. Any other answer but 1 closes
            // without saving.
            if (answer != 3 || SaveStory() == SaveResult::Saved) break;
        }
    }
    FadePalette();
    // Undo, selection, music and active text are ended first, while the lists and text records
    // they may work on are still filled.
    ClearUndo();
    DeselectAllObjects();
    StopMusic();
    DeactivateText();
    for (ObjectList* l : {&s.titleObjects, &s.pageObjects, &s.objectClipboard, &s.undoObjects}) ClearObjectList(*l, kListCapacity);
    FreeTextRecord(TextClipboard());
    // The record has just been freed, so the shared pointer must not keep its address.
    TextClipboard() = nullptr;
    // The page records hold the names of the text files, so the files are deleted before the
    // records are freed.
    DeleteAllPageTexts();
    for (VmHandle& h : s.pageTable) {
        FreePageRecord(h);
        h = 0;
    }
    s.pageTable.clear();
    // These records are emptied but not freed, as the next story uses them again.
    for (TextRecord* t : {s.titleText[0], s.titleText[1], s.titleText[2], s.stripText, s.fullText})
        if (t) ResetTextRecord(*t);
    s.storyOpen = false;
    s.pageCount = 0;
    s.shownPage = -1;
    s.currentPage = 0;
    DrawMenuBar();
    FillRect(kToBufferB, 0, 0, 320, 200, 51);
    MarkDirtyRect(0, 0, 320, 200);
    RefreshScreen();
    return true;
}

// Saves under the story's own path and asks for one if it is still untitled. Cancelling that
// dialog gives NotSaved, which makes CloseStory ask its question again.
SaveResult SaveStory() {
    StoryState& s = Story();
    std::string path = StoryPath();
    if (nameOf(path) == kUntitled) {
        path = SaveAsDialog(path);
        if (path.empty()) return SaveResult::NotSaved;
        // A newly named story must reach the disk even if it has no changes; without this the next
        // test would return Saved with no file written.
        s.storyModified = true;
    }
    if (!s.storyModified) return SaveResult::Saved;
    // Puts the page being edited into its record and text file, where GatherStory looks for it.
    if (!SavePage(s.shownPage)) {
        ShowAlert(kSavePageProblem);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    const SaveResult r = WriteStoryFile(path);
    // The new path is taken over only after a successful write. An exported .QJV never becomes the
    // story's path, so the next save goes to the editable file again.
    if (r == SaveResult::Saved && extensionOf(path) != ".QJV") StoryPath() = path;
    return r;
}

// Writes even when nothing has changed, unlike SaveStory. The same rules decide whether the chosen
// path becomes the story's own.
void SaveStoryAs() {
    const std::string path = SaveAsDialog(StoryPath());
    if (path.empty()) return;
    if (!SavePage(Story().shownPage)) {
        ShowAlert(kSavePageProblem);
        RedrawScreen();
        return;
    }
    if (WriteStoryFile(path) == SaveResult::Saved && extensionOf(path) != ".QJV") StoryPath() = path;
}

void RevertStory() {
    if (!StoryOpen()) return;
    if (ShowAlert(kRevertQuestion, true) == 1) {
        RedrawScreen();
        return;
    }
    // A copy, because ResetStory sets StoryPath to the untitled name; the copy is put back before
    // the file is read.
    const std::string path = StoryPath();
    if (!dos::fileExists(path)) {
        ShowAlert(kNeverSaved);
        RedrawScreen();
        return;
    }
    // No offer to save, since the user has just agreed to lose the changes.
    CloseStory(false);
    FadePalette();
    ResetStory();
    StoryPath() = path;
    ReadStoryFile(path, false);
}

// Returns the item that was hit; CloseStory takes 1 as cancel and 3 as save.
int SaveChangesDialog() {
    DialogPtr d = NewDialog(kSaveChangesDialog);
    RefreshScreen();
    const int hit = RunModalDialog(*d);
    DisposeDialog(d);
    return hit;
}

// --- the choosers --------------------------------------------------------------------------

std::vector<ChooserEntry> ListDirectory(const std::string& dir, const std::string& pattern) {
    // Two searches: files that match the pattern, then directories of any name, so that the user
    // can move about whatever kind of file is listed.
    std::vector<ChooserEntry> out;
    dos::FindData f;
    for (dos::Error e = dos::findFirst(dir + pattern, 0, f); e == dos::kOk; e = dos::findNext(f))
        out.push_back({f.name, false});
    bool dotdot = false;
    for (dos::Error e = dos::findFirst(dir + "*.*", dos::kAttrDirectory, f); e == dos::kOk; e = dos::findNext(f)) {
        // A DOS search with the directory attribute returns ordinary files as well, so each result
        // is tested again.
        if (!(f.attributes & dos::kAttrDirectory) || f.name == ".") continue;
        dotdot = dotdot || f.name == "..";
        out.push_back({f.name, true});
    }
    // In "C:\" the first backslash is also the last character, which marks a root; in "C:\TALES\"
    // it is not. Below a root, ".." is added if the search did not give one.
    const bool root = dir.empty() || dir.back() == ':' || dir.find('\\') == dir.size() - 1;
    if (!root && !dotdot) out.push_back({"..", true});
    // Files and directories are sorted together by name.
    std::ranges::sort(out, [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; });
    return out;
}

namespace {

constexpr int kListRow = 10;
// One radio button per drive, eight to a row from the "Drives" label
// (item 7) on, numbered from 20; each row past the first makes the dialog
// 12 pixels taller, its buttons moving down below the rows.
constexpr int kFirstDrive = 20, kMaxDrives = 24, kDrivesPerRow = 8, kDriveRow = 12, kDriveColumn = 23;
constexpr int kBelowDrives = 142;

int textWidth(const std::string& s) {
    return TextWidth(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), 0);
}

// The fill works in screen coordinates, so the dialog's rectangle is converted first. Marking it
// dirty lets the next RefreshScreen show it.
void fillLocal(const Rect& local, uint8_t colour) {
    Rect g;
    LocalToGlobalR(g, local);
    FillRectR(kToBufferB, g, colour);
    MarkDirtyR(g);
}

// Expects a closing backslash and starts looking before it: "C:\TALES\OLD\" gives "C:\TALES\". A
// root such as "C:\" has no earlier backslash and comes back unchanged.
std::string parentOf(const std::string& dir) {
    const size_t cut = dir.find_last_of('\\', dir.size() >= 2 ? dir.size() - 2 : 0);
    return cut == std::string::npos ? dir : dir.substr(0, cut + 1);
}

bool atRoot(const std::string& dir) { return parentOf(dir) == dir || dir.size() <= 3; }

// A path without a directory starts the chooser in the configuration directory.
std::string startDirectory(const std::string& path) {
    const std::string dir = directoryOf(path);
    return dir.empty() ? ConfigDirectory() : dir;
}

// The limit of 24 drives makes three rows at most, with item numbers 20 to 43.
int driveCount() { return std::min(static_cast<int>(Data().drives.size()), kMaxDrives); }

// What the choosers share: the dialog with its drive buttons, the
// directory shown and its list (entries, the first shown, the selected
// one), the path's line and the scroll arrows.
class Chooser {
public:
    // opened_ is copied from dir, which works because dir is declared first and so is initialized
    // first.
    Chooser(uint16_t id, const std::string& path, int listItem, const std::string& heading)
        : dir(startDirectory(path)), item_(listItem), opened_(dir) {
        // Rounded up: 10 drives need (10 + 7) / 8 = 2 rows and 12 more pixels of height. No drives
        // still count as one row, so the height is never reduced.
        const int rows = (std::max(driveCount(), 1) + kDrivesPerRow - 1) / kDrivesPerRow;
        d_ = NewDialog(id, (rows - 1) * kDriveRow, kBelowDrives);
        if (!heading.empty())
            if (DialogItem* h = GetDialogItem(*d_, 5)) {
                h->text = heading;
                DrawItem(*h, *d_);
            }
        addDriveButtons();
    }
    ~Chooser() {
        if (!app().ending) DisposeDialog(d_);
    }
    DialogRecord& dialog() { return *d_; }

    // Lists the directory with the pattern; the first file is selected
    // when asked.
    void relist(bool selectFirstFile) {
        list(selectFirstFile);
        if (!recovered()) return;
        // A cancelled error takes the chooser back to where it opened.
        dir = opened_;
        markDrive();
        list(selectFirstFile);
        // The result is ignored on purpose: a second cancelled error is cleared and drawn over but
        // not tried again, so this cannot go round for ever.
        recovered();
    }

    // Draws the path, the list and the scroll arrows, then refreshes.
    void draw(const std::string& name) {
        showPath(name);
        drawList();
        RefreshScreen();
    }

    // The path: its directory in colour 12, shortened from the left by
    // "...\" in place of leading directories until the whole fits, then the
    // file's name in colour 5.
    void showPath(const std::string& name) {
        const Rect r = GetItemRect(*d_, 6);
        fillLocal(r, 15);
        std::string shown = dir;
        // "C:\TALES\OLD\" becomes "...\OLD\" and then "...\". When no directory is left to drop
        // the loop ends, even if the line is still too wide.
        while (textWidth(shown + name) > r.right - r.left) {
            const size_t from = shown.rfind("...\\") == 0 ? 4 : shown.find('\\') + 1;
            const size_t next = shown.find('\\', from);
            if (next == std::string::npos) break;
            shown = "...\\" + shown.substr(next + 1);
        }
        DrawTextIn(shown, r, 12, 0);
        Rect rest = r;
        // The name starts where the directory ends, but never beyond the right edge.
        rest.left = static_cast<int16_t>(std::min<int>(r.right, r.left + textWidth(shown)));
        DrawTextIn(name, rest, 5, 0);
    }

    // Items 9 and 12 move by one line, 10 and 11 by one page. With 25 entries and 10 rows the
    // furthest start is 15, so a page down from 10 stops there.
    void scroll(int item) {
        const int most = std::max(0, static_cast<int>(entries.size()) - rows());
        const int step = item == 9 ? -1 : item == 10 ? -rows() : item == 11 ? rows() : 1;
        first = std::clamp(first + step, 0, most);
    }

    // The entry under the pointer, or -1.
    int clickedEntry() {
        Point p;
        GetMouse(p);
        GlobalToLocal(p);
        const Rect r = GetItemRect(*d_, item_);
        // With first at 5, a pointer 23 pixels below the top is in row 2 and gives entry 7. Empty
        // rows after the last entry give -1.
        const int i = first + (p.v - r.top) / kListRow;
        return i >= 0 && i < static_cast<int>(entries.size()) ? i : -1;
    }

    // A drive button: the chooser moves to that drive's current directory
    // and lists it; a drive that cannot be read beeps.
    bool changeDrive(int hit, bool selectFirstFile) {
        // An item below 20 turns into a huge unsigned number, so the one test below rejects it as
        // well as items past the last drive.
        const size_t i = static_cast<size_t>(hit - kFirstDrive);
        if (i >= static_cast<size_t>(driveCount())) return false;
        const char letter = Data().drives[i];
        const dos::Result<std::string> cwd = dos::currentDir(letter - 'A' + 1);
        // A cancelled disk error leads back to the directory the chooser opened with, just as in
        // relist.
        if (recovered()) {
            dir = opened_;
            markDrive();
            list(selectFirstFile);
            recovered();
            return false;
        }
        if (!cwd.ok()) {
            Beep(3);
            return false;
        }
        // The current directory comes without drive or leading backslash: "TALES" on C gives
        // "C:\TALES\". At a root it is empty and the backslash is already there, hence the test.
        dir = std::string(1, letter) + ":\\" + *cwd;
        if (dir.back() != '\\') dir += '\\';
        markDrive();
        relist(selectFirstFile);
        return true;
    }

    // Into a directory of the list, or up for "..".
    void enter(const ChooserEntry& e, bool selectFirstFile) {
        // dir must keep its closing backslash, since file names are appended to it directly. The
        // entry is read before relist replaces the list it may belong to.
        dir = e.name == ".." ? parentOf(dir) : dir + e.name + "\\";
        relist(selectFirstFile);
    }

    std::string dir, pattern = "*.QVR";
    std::vector<ChooserEntry> entries;
    // first is the entry in the top row, selected an index into entries or -1 for none.
    int first = 0, selected = -1;

private:
    int rows() {
        const Rect r = GetItemRect(*d_, item_);
        // At least one row, so that a page step always moves the list.
        return std::max(1, (r.bottom - r.top) / kListRow);
    }

    // Every listing starts at the top with nothing selected. If a file is asked for but there are
    // only directories, selected stays -1.
    void list(bool selectFirstFile) {
        entries = ListDirectory(dir, pattern);
        first = 0;
        selected = -1;
        for (size_t i = 0; selectFirstFile && i < entries.size() && selected < 0; ++i)
            if (!entries[i].directory) selected = static_cast<int>(i);
    }

    // After a disk error inside the chooser (the Try Again box took the
    // screen's dialog id) the chooser is drawn again as it is; true when
    // the error was cancelled.
    bool recovered() {
        // While the chooser's own id is still current, no other box has come up and there is
        // nothing to repair.
        if (CurrentDialogId() == d_->id) return false;
        const bool cancelled = takeCritical();
        // The edit field is made again from its item: it keeps what was typed.
        if (d_->edit)
            for (DialogItem& i : d_->items)
                if (i.kind == kEditTextItem) i.text = EditTextString(*d_->edit);
        // Noted before ReselectDialog makes the field again, so that a field being typed in is
        // active afterwards too.
        const bool active = d_->edit && d_->edit->active;
        ReselectDialog(*d_);
        if (d_->edit && active) ActivateEditText(*d_->edit);
        return cancelled;
    }

    void addDriveButtons() {
        const Rect label = GetItemRect(*d_, 7);
        const std::string& drives = Data().drives;
        for (int i = 0; i < driveCount(); ++i) {
            DialogItem b;
            b.number = static_cast<int16_t>(kFirstDrive + i);
            b.kind = kRadioItem;
            b.text = std::string(1, drives[static_cast<size_t>(i)]);
            // The tenth drive, i = 9, lands in the second row and second column: 12 pixels below
            // the label's top and 23 to the right of the first button.
            const int top = label.top + (i / kDrivesPerRow) * kDriveRow, left = label.right + 2 + (i % kDrivesPerRow) * kDriveColumn;
            b.rect = Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + 11),
                          static_cast<int16_t>(left + kDriveColumn - 2)};
            b.value = !dir.empty() && std::toupper(static_cast<unsigned char>(dir[0])) == drives[static_cast<size_t>(i)];
            d_->items.push_back(b);
            // Draws the stored item, not the local copy it was made from.
            DrawItem(d_->items.back(), *d_);
        }
    }

    // The button of the directory's drive on, the others off.
    void markDrive() {
        // Without a directory the letter is 0, which matches no drive, and all buttons go off.
        const char letter = dir.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));
        for (int i = 0; i < driveCount(); ++i)
            SetRadio(kFirstDrive + i, *d_, Data().drives[static_cast<size_t>(i)] == letter);
    }

    void drawList() {
        const Rect r = GetItemRect(*d_, item_);
        fillLocal(r, 7);
        for (int row = 0; row < rows(); ++row) {
            const int i = first + row;
            if (i >= static_cast<int>(entries.size())) break;
            const Rect line{static_cast<int16_t>(r.top + row * kListRow), r.left, static_cast<int16_t>(r.top + (row + 1) * kListRow),
                            r.right};
            if (i == selected) fillLocal(line, 158);
            const ChooserEntry& e = entries[static_cast<size_t>(i)];
            DrawTextIn((e.directory ? " \\" : " ") + e.name, line, i == selected ? 10 : 12, 0);
        }
        // Counts all entries, not just those from first on, so the arrows stay enabled at the end
        // of a long list.
        const bool scrolls = static_cast<int>(entries.size()) > rows();
        for (int n = 9; n <= 12; ++n)
            if (DialogItem* item = GetDialogItem(*d_, n)) drawArrows(*item, scrolls);
    }

    // A scroll item: a button while the list scrolls, else bare; one
    // arrow for a line, two for a page.
    void drawArrows(DialogItem& item, bool enabled) {
        DrawArrowButton(item, *d_, item.number <= 10, item.number == 10 || item.number == 11 ? 2 : 1, enabled);
    }

    DialogPtr d_;
    int item_;
    std::string opened_;
};

}  // namespace

// Returns the full path of the chosen file, or an empty string when cancelled. Each pass draws the
// chooser, waits for one item and acts on it; opening a directory only changes the list.
std::string OpenStoryDialog(const std::string& path, bool forPrinting) {
    const char* heading = forPrinting ? "OPEN A STORY TO PRINT" : ReadingMode() ? "OPEN A STORY TO READ" : "OPEN A STORY TO FINISH";
    Chooser c(kOpenDialog, path, 8, heading);
    c.relist(true);
    std::string answer;
    for (bool done = false; !done;) {
        // Only a file's name is shown after the path; a selected directory adds nothing.
        const bool file = c.selected >= 0 && !c.entries[static_cast<size_t>(c.selected)].directory;
        c.draw(file ? c.entries[static_cast<size_t>(c.selected)].name : "");
        const int hit = RunModalDialog(c.dialog());
        int open = -1;
        switch (hit) {
            case 2:
                if (c.entries.empty() || c.selected < 0) Beep(3);
                open = c.selected;
                break;
            case 3:
                if (atRoot(c.dir)) {
                    Beep(3);
                } else {
                    c.dir = parentOf(c.dir);
                    c.relist(true);
                }
                break;
            case 4:
                done = true;
                break;
            case 8: {
                const int i = c.clickedEntry();
                // A click on the entry already selected opens it, any other only selects. The
                // comparison has to come before selected is changed.
                if (i >= 0 && i == c.selected) open = i;
                if (i >= 0) c.selected = i;
                break;
            }
            case 9: case 10: case 11: case 12:
                c.scroll(hit);
                break;
            default:
                if (hit >= kFirstDrive) c.changeDrive(hit, true);
                break;
        }
        if (open >= 0) {
            // A copy, because entering a directory replaces the whole list.
            const ChooserEntry e = c.entries[static_cast<size_t>(open)];
            if (!e.directory) {
                answer = c.dir + e.name;
                done = true;
            } else {
                c.enter(e, true);
            }
        }
    }
    return answer;
}

// Returns directory, upper case name and extension together, or an empty string when cancelled.
// The kind always starts as .QVR, whatever extension the path has.
std::string SaveAsDialog(const std::string& path) {
    Chooser c(kSaveAsDialog, path, 15, "");
    DialogRecord& d = c.dialog();
    std::string name = nameOf(path);
    if (name.empty()) name = kUntitled;
    std::string base = name.substr(0, name.find('.')), extension = ".QVR";
    if (d.edit) {
        SetEditText(*d.edit, base);
        SelectAllEditText(*d.edit);
        ActivateEditText(*d.edit);
    }
    // The path line shows the name as it would be saved: what the name
    // field holds, upper case, with the chosen kind's extension; as it is
    // typed, too.
    const auto chosenName = [&] {
        std::string typed = d.edit ? EditTextString(*d.edit) : base;
        for (char& ch : typed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // An empty field shows no name at all, not a bare extension.
        return typed.empty() ? typed : typed + extension;
    };
    // Called while typing. It refers to local variables of this function and must not be used
    // after the function returns.
    d.typed = [&] { c.showPath(chosenName()); };
    c.relist(false);
    std::string answer;
    for (bool done = false; !done;) {
        c.draw(chosenName());
        const int hit = RunModalDialog(d);
        switch (hit) {
            case 1:
                // The typed name is tested without the extension, which is added only afterwards.
                if (IsValidFileName(d.edit ? EditTextString(*d.edit) : "")) {
                    answer = c.dir + chosenName();
                    done = true;
                } else {
                    Beep(3);
                }
                break;
            case 2:
                done = true;
                break;
            case 9: case 10: case 11: case 12:
                c.scroll(hit);
                break;
            case 13:
            case 14:
                ClickItem(hit, d);
                // The two kinds exclude each other, so the other button is switched off by hand.
                // The pattern then follows the extension, and the list shows the files of the
                // chosen kind.
                SetRadio(hit == 13 ? 14 : 13, d, false);
                extension = hit == 13 ? ".QVR" : ".QJV";
                c.pattern = "*" + extension;
                c.relist(false);
                break;
            case 15: {
                const int i = c.clickedEntry();
                if (i < 0) break;
                const ChooserEntry e = c.entries[static_cast<size_t>(i)];
                if (e.directory) {
                    c.enter(e, false);
                } else {
                    c.selected = i;
                    // Clicking a file only borrows its name for the field; saving still needs item
                    // 1. The part from the first dot is dropped because chosenName adds the chosen
                    // extension.
                    base = e.name.substr(0, e.name.find('.'));
                    if (d.edit) {
                        SetEditText(*d.edit, base);
                        ActivateEditText(*d.edit);
                    }
                }
                break;
            }
            default:
                if (hit >= kFirstDrive) c.changeDrive(hit, false);
                break;
        }
    }
    return answer;
}

}  // namespace story
