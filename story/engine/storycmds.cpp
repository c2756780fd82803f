#include "story/engine/storycmds.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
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

constexpr const char* kUntitled = "UNTITLED.QVR";

// The drive and directory of a path ("C:\STORIES\"), and what follows.
std::string directoryOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
std::string nameOf(const std::string& path) { return path.substr(directoryOf(path).size()); }
std::string extensionOf(const std::string& path) {
    const std::string name = nameOf(path);
    const size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool takeCritical() {
    const bool set = CriticalErrorFlag();
    CriticalErrorFlag() = false;
    return set;
}

StoredText storedText(const TextRecord& r) {
    StoredText t;
    t.text = r.text;
    t.styles = r.styles;
    t.styles.resize(r.text.size(), 12);
    return t;
}

void placeText(const StoredText& t, TextRecord& r) {
    ResetTextRecord(r);
    r.text = t.text;
    r.styles = t.styles;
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
    if (r.textFile[0] == 0 || !WriteTextFile(ConfigDirectory() + r.textFile.data(), text)) {
        if (r.textFile[0]) dos::deleteFile(ConfigDirectory() + r.textFile.data());
        if (r.objects.records) FreeObjectList(r.objects);
        VmDisposeHandle(h);
        return 0;
    }
    WritePageRecord(h, r);
    return h;
}

void alertWithPath(const char* format, const std::string& a, const std::string& b) {
    char text[400];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    ShowAlert(text);
}

}  // namespace

std::string& StoryPath() {
    static std::string path;
    return path;
}

bool GatherStory(StoredStory& out) {
    StoryState& s = Story();
    out = StoredStory{};
    out.header = s.header;
    for (size_t k = 0; k < 3; ++k)
        if (s.titleText[k]) out.title[k] = storedText(*s.titleText[k]);
    out.titleFont = s.titleText[0] ? s.titleText[0]->font : 0;
    out.titleObjects = objectsOf(s.titleObjects);
    out.titleCapacity = s.titleObjects.capacity;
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
    if (takeCritical()) {
        RedrawScreen();
        return SaveResult::Kept;
    }
    const std::string dir = directoryOf(path);
    const std::string drive = dir.substr(0, std::min<size_t>(2, dir.size())), rest = dir.substr(drive.size());
    dos::crt::File* f = OpenFile(path, "wb");
    if (!f) {
        alertWithPath("Could not save your story. Make sure you have write access and space available at %s%s.", drive, rest);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    bool ok = false;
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
        dos::crt::fdiscard(f);
        return SaveResult::Kept;
    }
    if (!ok || dos::crt::fclose(f) != 0) {
        if (!ok) dos::crt::fdiscard(f);
        alertWithPath("Could not save your story. Make sure you have disk space available at %s%s.", drive, rest);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    if (extensionOf(path) != ".QJV") Story().storyModified = false;
    RedrawScreen();
    return SaveResult::Saved;
}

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
    StoryLimits limits = BoxLimits();
    for (size_t set = 0; set < limits.setEntries.size(); ++set)
        limits.setEntries[set] = std::min(Data().objectCounts[set], kMaxSetEntries);
    StoredStory stored;
    std::string problem = DecodeStory(bytes.data(), bytes.size(), limits, stored);
    if (!problem.empty()) {
        // The story left open is an empty one of no name.
        StoryPath() = ConfigDirectory() + kUntitled;
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        alertWithPath("Could not open the story %s. %s.", path, problem);
        RedrawScreen();
        return false;
    }
    const int made = PlaceStory(stored);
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
    StoryState& s = Story();
    s.storyOpen = true;
    s.storyModified = s.readingMode = false;
    s.header = StoryHeader{};
    s.pageCount = 0;
    s.pageTable.clear();
    s.currentPage = 0;
    s.shownPage = -1;
    s.editMode = kTitleMode;
    s.currentPageHeader = PageHeader{};
    for (TextRecord* t : s.titleText)
        if (t) ResetTextRecord(*t);
    CurrentTextColour() = 12;
    ClearUndo();
    StoryPath() = ConfigDirectory() + kUntitled;
    SetPort(&PageWindow().port);
}

bool CloseStory(bool offerSave) {
    StoryState& s = Story();
    if (offerSave && s.storyModified && !s.readingMode) {
        for (;;) {
            const int answer = SaveChangesDialog();
            if (answer == 1) {
                RedrawScreen();
                return false;
            }
            if (answer != 3 || SaveStory() == SaveResult::Saved) break;
        }
    }
    FadePalette();
    ClearUndo();
    DeselectAllObjects();
    StopMusic();
    DeactivateText();
    for (ObjectList* l : {&s.titleObjects, &s.pageObjects, &s.objectClipboard, &s.undoObjects}) ClearObjectList(*l, kListCapacity);
    FreeTextRecord(TextClipboard());
    TextClipboard() = nullptr;
    DeleteAllPageTexts();
    for (VmHandle& h : s.pageTable) {
        FreePageRecord(h);
        h = 0;
    }
    s.pageTable.clear();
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

SaveResult SaveStory() {
    StoryState& s = Story();
    std::string path = StoryPath();
    if (nameOf(path) == kUntitled) {
        path = SaveAsDialog(path);
        if (path.empty()) return SaveResult::NotSaved;
        s.storyModified = true;
    }
    if (!s.storyModified) return SaveResult::Saved;
    if (!SavePage(s.shownPage)) {
        ShowAlert(kSavePageProblem);
        RedrawScreen();
        return SaveResult::NotSaved;
    }
    const SaveResult r = WriteStoryFile(path);
    if (r == SaveResult::Saved && extensionOf(path) != ".QJV") StoryPath() = path;
    return r;
}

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
    const std::string path = StoryPath();
    if (!dos::fileExists(path)) {
        ShowAlert(kNeverSaved);
        RedrawScreen();
        return;
    }
    CloseStory(false);
    FadePalette();
    ResetStory();
    StoryPath() = path;
    ReadStoryFile(path, false);
}

int SaveChangesDialog() {
    DialogPtr d = NewDialog(kSaveChangesDialog);
    RefreshScreen();
    const int hit = RunModalDialog(*d);
    DisposeDialog(d);
    return hit;
}

// --- the choosers --------------------------------------------------------------------------

std::vector<ChooserEntry> ListDirectory(const std::string& dir, const std::string& pattern) {
    std::vector<ChooserEntry> out;
    dos::FindData f;
    for (dos::Error e = dos::findFirst(dir + pattern, 0, f); e == dos::kOk; e = dos::findNext(f))
        out.push_back({f.name, false});
    bool dotdot = false;
    for (dos::Error e = dos::findFirst(dir + "*.*", dos::kAttrDirectory, f); e == dos::kOk; e = dos::findNext(f)) {
        if (!(f.attributes & dos::kAttrDirectory) || f.name == ".") continue;
        dotdot = dotdot || f.name == "..";
        out.push_back({f.name, true});
    }
    const bool root = dir.empty() || dir.back() == ':' || dir.find('\\') == dir.size() - 1;
    if (!root && !dotdot) out.push_back({"..", true});
    std::ranges::sort(out, [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; });
    return out;
}

namespace {

// A chooser's list: its entries, the first shown and the one selected.
struct ChooserList {
    int item = 8;
    std::vector<ChooserEntry> entries;
    int first = 0, selected = -1;
};

int rowsOf(DialogRecord& d, const ChooserList& l) {
    const Rect r = GetItemRect(d, l.item);
    return std::max(1, (r.bottom - r.top) / 10);
}

void fillLocal(const Rect& local, uint8_t colour) {
    Rect g;
    LocalToGlobalR(g, local);
    FillRectR(kToBufferB, g, colour);
    MarkDirtyR(g);
}

void drawList(DialogRecord& d, ChooserList& l) {
    const Rect r = GetItemRect(d, l.item);
    fillLocal(r, 7);
    const int rows = rowsOf(d, l);
    for (int row = 0; row < rows; ++row) {
        const int i = l.first + row;
        if (i >= static_cast<int>(l.entries.size())) break;
        const Rect line{static_cast<int16_t>(r.top + row * 10), r.left, static_cast<int16_t>(r.top + row * 10 + 10), r.right};
        if (i == l.selected) fillLocal(line, 158);
        const ChooserEntry& e = l.entries[static_cast<size_t>(i)];
        DrawTextIn((e.directory ? " \\" : " ") + e.name, line, i == l.selected ? 10 : 12, 0);
    }
    const bool scrolls = static_cast<int>(l.entries.size()) > rows;
    for (int n = 9; n <= 12; ++n)
        if (DialogItem* item = GetDialogItem(d, n)) SetItemState(*item, scrolls ? 0 : kItemDisabled, d);
    static const char* const kArrows[4] = {"^", "^^", "vv", "v"};
    for (int n = 9; n <= 12; ++n) DrawItemText(n, kArrows[n - 9], scrolls ? 12 : 8, 1, d);
}

void scrollList(int item, DialogRecord& d, ChooserList& l) {
    const int rows = rowsOf(d, l), most = std::max(0, static_cast<int>(l.entries.size()) - rows);
    const int step = item == 9 ? -1 : item == 10 ? -rows : item == 11 ? rows : 1;
    l.first = std::clamp(l.first + step, 0, most);
}

// The row of the list under the pointer, or -1.
int clickedEntry(DialogRecord& d, const ChooserList& l) {
    Point p;
    GetMouse(p);
    GlobalToLocal(p);
    const Rect r = GetItemRect(d, l.item);
    const int i = l.first + (p.v - r.top) / 10;
    return i >= 0 && i < static_cast<int>(l.entries.size()) ? i : -1;
}

void showDirectory(DialogRecord& d, const std::string& dir) {
    const Rect r = GetItemRect(d, 6);
    fillLocal(r, 15);
    std::string shown = dir;
    const int room = r.right - r.left;
    auto width = [](const std::string& s) { return TextWidth(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), 0); };
    // Leading directories give way to "...\" until the path fits.
    while (width(shown) > room) {
        const size_t from = shown.rfind("...\\") == 0 ? 4 : shown.find('\\') + 1;
        const size_t next = shown.find('\\', from);
        if (next == std::string::npos) break;
        shown = "...\\" + shown.substr(next + 1);
    }
    DrawTextIn(shown, r, 12, 0);
}

std::string parentOf(const std::string& dir) {
    const size_t cut = dir.find_last_of('\\', dir.size() >= 2 ? dir.size() - 2 : 0);
    return cut == std::string::npos ? dir : dir.substr(0, cut + 1);
}

bool atRoot(const std::string& dir) { return parentOf(dir) == dir || dir.size() <= 3; }

// One radio button per drive, two to a row under the "Drives" label
// (item 7), numbered from 20; the button of the path's drive is on.
constexpr int kFirstDrive = 20;

void addDriveButtons(DialogRecord& d, const std::string& dir) {
    const Rect label = GetItemRect(d, 7);
    const std::string& drives = Data().drives;
    for (size_t i = 0; i < drives.size() && i < 24; ++i) {
        DialogItem item;
        item.number = static_cast<int16_t>(kFirstDrive + i);
        item.kind = kRadioItem;
        item.text = std::string(1, drives[i]);
        const int row = static_cast<int>(i) / 2, column = static_cast<int>(i) % 2;
        item.rect = Rect{static_cast<int16_t>(label.bottom + 2 + row * 12), static_cast<int16_t>(label.left + column * 30),
                         static_cast<int16_t>(label.bottom + 13 + row * 12), static_cast<int16_t>(label.left + column * 30 + 28)};
        item.value = !dir.empty() && std::toupper(static_cast<unsigned char>(dir[0])) == drives[i];
        d.items.push_back(item);
        DrawItem(d.items.back(), d);
    }
}

// A drive button's directory: the drive's current one; empty when the
// drive cannot be read.
std::string driveDirectory(DialogRecord& d, int hit) {
    const size_t i = static_cast<size_t>(hit - kFirstDrive);
    const std::string& drives = Data().drives;
    if (i >= drives.size()) return {};
    const dos::Result<std::string> cwd = dos::currentDir(drives[i] - 'A' + 1);
    const bool ok = cwd.ok() && !CriticalErrorFlag();
    CriticalErrorFlag() = false;
    if (!ok) return {};
    for (size_t k = 0; k < drives.size() && k < 24; ++k) SetRadio(kFirstDrive + static_cast<int>(k), d, k == i);
    std::string dir = std::string(1, drives[i]) + ":\\" + *cwd;
    if (dir.back() != '\\') dir += '\\';
    return dir;
}

// A drive button: the chooser moves to its directory, or beeps.
bool changeDrive(DialogRecord& d, int hit, std::string& dir) {
    const std::string to = driveDirectory(d, hit);
    if (to.empty()) {
        Beep(3);
        return false;
    }
    dir = to;
    return true;
}

std::string startDirectory(const std::string& path) {
    const std::string dir = directoryOf(path);
    return dir.empty() ? ConfigDirectory() : dir;
}

}  // namespace

std::string OpenStoryDialog(const std::string& path, bool forPrinting) {
    DialogPtr d = NewDialog(kOpenDialog);
    std::string dir = startDirectory(path);
    const char* heading = forPrinting ? "OPEN A STORY TO PRINT" : ReadingMode() ? "OPEN A STORY TO READ" : "OPEN A STORY TO FINISH";
    DrawTextIn(heading, GetItemRect(*d, 5), 12, 1);
    addDriveButtons(*d, dir);
    ChooserList l;
    auto relist = [&] {
        l.entries = ListDirectory(dir, "*.QVR");
        l.first = 0;
        l.selected = -1;
        for (size_t i = 0; i < l.entries.size() && l.selected < 0; ++i)
            if (!l.entries[i].directory) l.selected = static_cast<int>(i);
        showDirectory(*d, dir);
    };
    relist();
    std::string answer;
    for (bool done = false; !done;) {
        drawList(*d, l);
        RefreshScreen();
        const int hit = RunModalDialog(*d);
        int open = -1;
        switch (hit) {
            case 2:
                if (l.entries.empty() || l.selected < 0) Beep(3);
                open = l.selected;
                break;
            case 3:
                if (atRoot(dir)) {
                    Beep(3);
                } else {
                    dir = parentOf(dir);
                    relist();
                }
                break;
            case 4:
                done = true;
                break;
            case 8: {
                const int i = clickedEntry(*d, l);
                if (i >= 0 && i == l.selected) open = i;
                if (i >= 0) l.selected = i;
                break;
            }
            case 9: case 10: case 11: case 12:
                scrollList(hit, *d, l);
                break;
            default:
                if (hit >= kFirstDrive && changeDrive(*d, hit, dir)) relist();
                break;
        }
        if (open >= 0) {
            const ChooserEntry& e = l.entries[static_cast<size_t>(open)];
            if (!e.directory) {
                answer = dir + e.name;
                done = true;
            } else {
                dir = e.name == ".." ? parentOf(dir) : dir + e.name + "\\";
                relist();
            }
        }
    }
    DisposeDialog(d);
    return answer;
}

std::string SaveAsDialog(const std::string& path) {
    DialogPtr d = NewDialog(kSaveAsDialog);
    std::string dir = startDirectory(path);
    std::string name = nameOf(path);
    if (name.empty()) name = kUntitled;
    std::string extension = ".QVR";
    if (d->edit) {
        SetEditText(*d->edit, name.substr(0, name.find('.')));
        SelectAllEditText(*d->edit);
        ActivateEditText(*d->edit);
    }
    addDriveButtons(*d, dir);
    ChooserList l;
    l.item = 15;
    auto relist = [&] {
        l.entries = ListDirectory(dir, "*" + extension);
        l.first = 0;
        l.selected = -1;
        showDirectory(*d, dir);
    };
    relist();
    std::string answer;
    for (bool done = false; !done;) {
        drawList(*d, l);
        RefreshScreen();
        const int hit = RunModalDialog(*d);
        switch (hit) {
            case 1: {
                const std::string typed = d->edit ? EditTextString(*d->edit) : "";
                if (IsValidFileName(typed)) {
                    std::string upper = typed;
                    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    answer = dir + upper + extension;
                    done = true;
                } else {
                    Beep(3);
                }
                break;
            }
            case 2:
                done = true;
                break;
            case 9: case 10: case 11: case 12:
                scrollList(hit, *d, l);
                break;
            case 13:
            case 14:
                ClickItem(hit, *d);
                SetRadio(hit == 13 ? 14 : 13, *d, false);
                extension = hit == 13 ? ".QVR" : ".QJV";
                relist();
                break;
            default:
                if (hit >= kFirstDrive && changeDrive(*d, hit, dir)) relist();
                break;
            case 15: {
                const int i = clickedEntry(*d, l);
                if (i < 0) break;
                const ChooserEntry& e = l.entries[static_cast<size_t>(i)];
                if (e.directory) {
                    dir = e.name == ".." ? parentOf(dir) : dir + e.name + "\\";
                    relist();
                } else {
                    l.selected = i;
                    if (d->edit) {
                        SetEditText(*d->edit, e.name.substr(0, e.name.find('.')));
                        ActivateEditText(*d->edit);
                    }
                }
                break;
            }
        }
    }
    DisposeDialog(d);
    return answer;
}

}  // namespace story
