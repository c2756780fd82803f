// The Reef Rulers: RULE.LST, entering a score, the editor, the chooser and
// the drawing of a list.
#include "reef/rule.h"

#include <algorithm>
#include <cstring>

#include "platform/win16/controls.h"
#include "reef/bytes.h"
#include "reef/main.h"
#include "reef/reefinit.h"

namespace reef {

using namespace win16;

// Keeps high-score lists as one raw 600-byte block with the same layout in memory and on disk.
// LoadRulers or ReadRulers fills it, the entry functions read and change it in place, SaveRulers
// or Add_N_Save writes it back, and DisposeRulers drops it. The list functions share this one
// pointer, and those that reach an entry without testing it need a loaded block first. A finished
// game goes through AddRuler, which gets a name and leaves the merge with the file to Add_N_Save,
// while the editor changes only memory until OK.
std::unique_ptr<RulerBlock> listBuffer;

namespace {

// A list takes 200 bytes and an entry 20, so list 1, entry 2 starts at byte 240. Neither the block
// nor the indexes are tested here; both must be right beforehand.
uint8_t* Entry(int list, int entry) {
    return listBuffer->data() + static_cast<size_t>(list) * kRulerListSize + static_cast<size_t>(entry) * kRulerEntrySize;
}

bool ValidList(int list) { return list >= 0 && list < kRulerLists; }

// The file holds the lists of every copy of the program: one that others
// hold is retried for five seconds before the score is given up.
constexpr int kRetries = 10;
constexpr DWORD kRetryMs = 500;

}  // namespace

// A missing or unreadable file is no error: the lists stay empty and the result is still true. A
// block already held is replaced, along with changes not yet saved.
bool LoadRulers() {
    listBuffer = std::make_unique<RulerBlock>();
    listBuffer->fill(0);
    const HFILE h = _lopen(rule_list.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    if (h != HFILE_ERROR) {
        std::array<uint8_t, kRulerFileSize> bytes{};
        const UINT got = _lread(h, bytes.data(), static_cast<UINT>(bytes.size()));
        _lclose(h);
        // A failed read returns HFILE_ERROR as an unsigned number, which would otherwise pass for
        // a huge length.
        if (got != static_cast<UINT>(HFILE_ERROR)) ReadRulers({bytes.data(), got});
    }
    return true;
}

void DisposeRulers() { listBuffer.reset(); }

// Clearing comes first, so a file of 200 bytes fills list 0 and leaves the other two free. Bytes
// past 600 are ignored.
void ReadRulers(std::span<const uint8_t> bytes) {
    if (!listBuffer) listBuffer = std::make_unique<RulerBlock>();
    listBuffer->fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kRulerFileSize), listBuffer->begin());
}

// An existing file is overwritten in place; one is created only when that open fails. Success
// needs all 600 bytes written and a close without error.
bool SaveRulers() {
    if (!listBuffer) return false;
    OFSTRUCT of;
    HFILE h = OpenFile(rule_list.c_str(), &of, OF_WRITE | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) h = OpenFile(rule_list.c_str(), &of, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return false;
    const bool ok = _lwrite(h, listBuffer->data(), kRulerFileSize) == kRulerFileSize;
    return _lclose(h) == 0 && ok;
}

std::string RulerName(int list, int entry) {
    const uint8_t* e = Entry(list, entry);
    // A name ends at its NUL, and at 15 characters whatever the file holds.
    const auto* end = static_cast<const uint8_t*>(std::memchr(e, 0, kRulerNameLength));
    return std::string(reinterpret_cast<const char*>(e), end ? static_cast<size_t>(end - e) : kRulerNameLength);
}

uint32_t RulerScore(int list, int entry) { return getLe32(Entry(list, entry) + 16); }

// Clearing the whole entry first ends a short name with a NUL and leaves nothing of the old one.
// The score sits little-endian at byte 16. An empty name would mark the entry as free, whatever
// its score.
void SetRuler(int list, int entry, const std::string& name, uint32_t score) {
    uint8_t* e = Entry(list, entry);
    std::fill_n(e, kRulerEntrySize, 0);
    std::memcpy(e, name.data(), std::min<size_t>(name.size(), kRulerNameLength));
    putLe32(e + 16, score);
}

// A free entry or a tie is enough. This is the same test Check_N_Add makes, so a yes here means a
// place there as long as the lists stay the same in between.
bool CheckScore(uint32_t score, int list) {
    if (!listBuffer || !ValidList(list)) return false;
    for (int i = 0; i < kRulersPerList; ++i)
        if (RulerName(list, i).empty() || RulerScore(list, i) <= score) return true;
    return false;
}

// Takes the first entry that is free or not above the score, which keeps a descending list
// descending. A tie goes above the older score: with 900, 700, 500 and a new 700, the new one gets
// index 1 and the old 700 moves to 2.
bool Check_N_Add(uint32_t score, int list, const std::string& name) {
    if (!listBuffer || !ValidList(list)) return false;
    for (int i = 0; i < kRulersPerList; ++i) {
        if (!RulerName(list, i).empty() && RulerScore(list, i) > score) continue;
        uint8_t* first = Entry(list, i);
        // Moves 9 - i entries down by one, so the tenth drops out and the next list is not
        // touched. For i = 9 nothing moves. The ranges overlap, hence memmove.
        std::memmove(first + kRulerEntrySize, first, static_cast<size_t>(kRulersPerList - 1 - i) * kRulerEntrySize);
        SetRuler(list, i, name, score);
        return true;
    }
    return false;
}

// Reads, merges and writes through one handle that denies writing to others, so scores entered by
// another copy are kept. The score is tested again after the read, and if it no longer earns a
// place the file is left as it was.
void Add_N_Save(uint32_t score, int list, const std::string& name) {
    OFSTRUCT of;
    HFILE h = HFILE_ERROR;
    // A new file is made only when none is there, under its lock, and takes
    // the lists already read; when another copy made it first, it is opened
    // and read like any existing file.
    bool created = false;
    if (OpenFile(rule_list.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
        h = CreateNewFile(rule_list.c_str(), OF_SHARE_DENY_WRITE);
        created = h != HFILE_ERROR;
    }
    if (h == HFILE_ERROR) {
        // The limit is tested after the open, which makes eleven tries with ten waits of 500 ms
        // between them.
        for (int tries = 0;; ++tries) {
            h = OpenFile(rule_list.c_str(), &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
            if (h != HFILE_ERROR || tries == kRetries) break;
            waitMs(kRetryMs);
        }
        if (h == HFILE_ERROR) return;
    }
    // Another copy may have entered scores since this one read the file, even
    // into the one this copy made, between its making and its lock.
    std::array<uint8_t, kRulerFileSize> bytes{};
    const UINT got = _lread(h, bytes.data(), static_cast<UINT>(bytes.size()));
    // A file just made holds 0 bytes, and reading that would wipe the lists in memory that are to
    // go into it. An empty file that was already there does clear them.
    if (got != static_cast<UINT>(HFILE_ERROR) && (got > 0 || !created)) ReadRulers({bytes.data(), got});
    // The read moved the file position; without going back, the block would land behind the old
    // one.
    _llseek(h, 0, 0);
    if (Check_N_Add(score, list, name)) _lwrite(h, listBuffer->data(), kRulerFileSize);
    _lclose(h);
}

void ClearAllRulers() {
    if (listBuffer) listBuffer->fill(0);
}

// Closes the gap so that used entries stay together at the front, which FillEditList counts on.
// Only memory changes; the file follows with SaveRulers.
void DeleteRuler(int list, int entry) {
    if (!listBuffer || !ValidList(list) || entry < 0 || entry >= kRulersPerList) return;
    uint8_t* e = Entry(list, entry);
    std::memmove(e, e + kRulerEntrySize, static_cast<size_t>(kRulersPerList - 1 - entry) * kRulerEntrySize);
    std::fill_n(Entry(list, kRulersPerList - 1), kRulerEntrySize, 0);
}

// Finds the smallest e, up to 10, for which scale x e x e reaches the score, and returns 10 - e.
// With scale 500, a score of 4500 stops at e = 3 and gives rank 7; scores up to 500 give 9, and
// those above 40500 give 0.
int GetRank(uint32_t score, uint32_t scale) {
    // Past e = 10 every rank is 0; the square never grows beyond 100 x scale.
    int e = 1;
    while (e < 10 && uint64_t{scale} * static_cast<uint64_t>(e * e) < score) ++e;
    return std::max(0, 10 - e);
}

uint32_t RankScale(int list) {
    static constexpr uint32_t kScales[kRulerLists] = {500, 2000, 5000};
    return ValidList(list) ? kScales[list] : kScales[0];
}

// Loads the lists afresh and drops them at the end, so a caller must not be holding a block of its
// own across the call. The text colour and background mode are put back because the device context
// is the caller's.
void PrintRuler(HDC dc, int list, const RECT& r) {
    if (!ValidList(list) || !LoadRulers()) return;
    static const char* const kListNames[kRulerLists] = {"Challenge", "Tournament", "Create-A-Fish"};
    const COLORREF oldColor = SetTextColor(dc, PALETTEINDEX(0xE2));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const std::string title = std::string(kListNames[list]) + " Reef Rulers";
    RECT box = r;
    DrawText(dc, title.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    SIZE digits{};
    // Seven digits measured in the current font set the width of the score column, in which scores
    // are aligned to the right.
    GetTextExtentPoint(dc, "9999999", 7, &digits);
    bool any = false;
    for (int i = 0; i < kRulersPerList; ++i) {
        const std::string name = RulerName(list, i);
        const int y = r.top + 40 + i * line;
        TextOut(dc, r.left, y, name.c_str(), static_cast<int>(name.size()));
        if (name.empty()) continue;
        any = true;
        const std::string score = std::to_string(RulerScore(list, i));
        RECT scoreBox{r.left + 225, y, r.left + 225 + digits.cx, y + line};
        DrawText(dc, score.c_str(), -1, &scoreBox, DT_RIGHT | DT_SINGLELINE);
        char rank[64] = "";
        // Ranks 0 to 9 map to strings 1391 to 1400.
        LoadString(hInst, static_cast<UINT>(1391 + GetRank(RulerScore(list, i), RankScale(list))), rank, sizeof rank);
        TextOut(dc, r.left + 350, y, rank, static_cast<int>(std::strlen(rank)));
    }
    if (!any) {
        RECT lower{r.left, (r.top + r.bottom) / 2, r.right, r.bottom};
        DrawText(dc, "There are currently no Reef Rulers.", -1, &lower, DT_CENTER | DT_WORDBREAK);
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    DisposeRulers();
}

// --- Entering a score -----------------------------------------------------------

namespace {
std::string enteredName;
}

// The number of the pressed button becomes the dialog's result; AddRuler takes 1029 as leaving the
// score out.
BOOL SAVEORCONTINUE(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        CenterDialog(d);
        return TRUE;
    }
    if (m == WM_COMMAND && (w == 1028 || w == 1029)) {
        EndDialog(d, static_cast<int>(w));
        return TRUE;
    }
    return m == WM_COMMAND;  // no Cancel: every other command is ignored
}

BOOL REALLYADDRULER(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        SendDlgItemMessage(d, 1010, EM_LIMITTEXT, kRulerNameLength, 0);
        SetFocus(GetDlgItem(d, 1010));
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its own default control.
        return FALSE;
    case WM_COMMAND:
        if (w == IDOK) {
            char name[kRulerNameLength + 1] = "";
            GetDlgItemText(d, 1010, name, sizeof name);
            enteredName = name[0] ? name : "Unknown Fish";
            EndDialog(d, 1);
        } else if (w == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Returns 0 when the score earns no place or the player declines it in the first dialog, and 1
// once the name dialog has been shown, even if that was cancelled. The block stays loaded through
// the dialogs because Add_N_Save may put it into a new file.
int AddRuler(HINSTANCE instance, HWND window, int list, uint32_t score, int reason) {
    LoadRulers();
    if (!CheckScore(score, list)) {
        DisposeRulers();
        return 0;
    }
    if (game.gamType == 2 && reason != 3 && reason != 4 &&
        DialogBox(instance, MAKEINTRESOURCE(111), window, SAVEORCONTINUE) == 1029) {
        DisposeRulers();
        return 0;
    }
    if (DialogBox(instance, MAKEINTRESOURCE(109), window, REALLYADDRULER) == 1) Add_N_Save(score, list, enteredName);
    DisposeRulers();
    return 1;
}

// --- The editor and the chooser ---------------------------------------------------

namespace {

// Tournament has the lowest radio button number and Challenge the highest, so the CheckRadioButton
// ranges run from Tournament to Challenge.
constexpr int kEditChallenge = 1005, kEditTournament = 1003, kEditCreate = 1004, kEditList = 1006;
constexpr int kClearAll = 1008, kDelete = 1009;
int editList = 0;

// Stops at the first free entry, so a row's index equals its entry's index, provided the list box
// does not sort. The delete button relies on that match and is disabled for an empty list.
void FillEditList(HWND d, int select) {
    SendDlgItemMessage(d, kEditList, LB_RESETCONTENT, 0, 0);
    int count = 0;
    for (int i = 0; i < kRulersPerList; ++i) {
        const std::string name = RulerName(editList, i);
        if (name.empty()) break;
        SendDlgItemMessage(d, kEditList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ++count;
    }
    if (count) SendDlgItemMessage(d, kEditList, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(select, 0, count - 1)), 0);
    EnableWindow(GetDlgItem(d, kDelete), count > 0);
}

}  // namespace

// Works on the block in memory: OK writes it to the file, Cancel drops it with every deletion made
// since the dialog opened.
BOOL EDITRULER(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        LoadRulers();
        editList = 0;
        CheckRadioButton(d, kEditTournament, kEditChallenge, kEditChallenge);
        FillEditList(d, 0);
        return TRUE;
    case WM_COMMAND:
        switch (w) {
        case kEditChallenge:
        case kEditTournament:
        case kEditCreate:
            editList = w == kEditChallenge ? 0 : w == kEditTournament ? 1 : 2;
            CheckRadioButton(d, kEditTournament, kEditChallenge, static_cast<int>(w));
            FillEditList(d, 0);
            return TRUE;
        case kDelete: {
            const int at = static_cast<int>(SendDlgItemMessage(d, kEditList, LB_GETCURSEL, 0, 0));
            // With no row selected, LB_GETCURSEL gives -1.
            if (at < 0) return TRUE;
            DeleteRuler(editList, at);
            // Selects the row above the deleted one; after deleting row 0 the -1 is clamped back
            // to 0.
            FillEditList(d, at - 1);
            return TRUE;
        }
        case kClearAll:
            ClearAllRulers();
            FillEditList(d, 0);
            return TRUE;
        case IDOK:
            SaveRulers();
            DisposeRulers();
            EndDialog(d, 1);
            return TRUE;
        case IDCANCEL:
            DisposeRulers();
            EndDialog(d, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Ends with 0, 1 or 2 for the three buttons and with -1 for Cancel, so cancelling cannot be taken
// for a list number.
BOOL PICKRULER(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        CenterDialog(d);
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    switch (w) {
    case 1013: EndDialog(d, 0); return TRUE;
    case 1014: EndDialog(d, 1); return TRUE;
    case 1015: EndDialog(d, 2); return TRUE;
    case IDCANCEL: EndDialog(d, -1); return TRUE;
    default: return FALSE;
    }
}

}  // namespace reef
