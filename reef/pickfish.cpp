// The creature dialogs: the fish area, the fish chooser and the field guide.
#include "reef/pickfish.h"

#include <algorithm>
#include <cstring>

#include "platform/win16/controls.h"
#include "reef/about.h"
#include "reef/animator.h"
#include "reef/game.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/reefinit.h"
#include "reef/status.h"

namespace reef {

using namespace win16;

// Runs the dialogs that show and explain creatures. PICKFISHDIAG and SHOWITEM hand their messages
// to FishAreaMessage first, then handle their own controls. InitFishStuff opens the text library,
// the drawing buffer and a timer; SetFishStuff fills in the texts for a list number and sets the
// creature going through StartFishArea; timer ticks then run DoFishPhase_2, which draws a step
// into the buffer and copies it to the dialog. EndFishStuff releases these on WM_DESTROY. The
// state sits in the single fishArea and hInfoInst, so two such dialogs cannot be open together.
HINSTANCE hInfoInst;
FishArea fishArea;

namespace {

constexpr UINT kFishTimer = 900;
constexpr int kAreaWidth = 310, kAreaHeight = 275;
constexpr BYTE kStillColour = 0xE2;
constexpr int kSciName = 1053, kLength = 1055, kActive = 1054, kDescription = 1051;
HFONT italicFont;

// The visible part: the area's rectangle comes from dialog units and varies with the dialog font,
// so it is capped at the buffer's size to keep copies inside the buffer.
int AreaWidth() { return std::min<int>(kAreaWidth, fishArea.rect.right - fishArea.rect.left); }
int AreaHeight() { return std::min<int>(kAreaHeight, fishArea.rect.bottom - fishArea.rect.top); }

std::string InfoString(int id) {
    char text[256] = "";
    // LoadLibrary reports failure as a value of 32 or less. Without the library, or without the
    // string, the result is an empty string.
    if (hInfoInst.value > 32) LoadString(hInfoInst, static_cast<UINT>(id), text, sizeof text);
    return text;
}

void FillArea(BYTE colour) {
    if (!fishArea.buffer) return;
    for (int y = 0; y < kAreaHeight; ++y) std::fill_n(fishArea.buffer->at(0, y), kAreaWidth, colour);
}

void DrawBack() {
    const IMAGE_LIST* back = fishArea.slowMover ? fishArea.stillBack : fishArea.swimBack;
    if (back) ImageToBuff(fishArea.buffer, back, 0, 0, 0, 0, 0, 0, 0, -1, false);
    else FillArea(kStillColour);
}

// Reads the phase table, giving 0 past its end. The first words are indices into the table itself:
// Word(0) is where the swimming cycle starts, Word(1) where it ends and the turn starts, Word(2)
// where the turn ends. fishArea.phases must not be null here.
int Word(int i) {
    const auto& p = *fishArea.phases;
    return i >= 0 && i < static_cast<int>(p.size()) ? p[static_cast<size_t>(i)] : 0;
}

// Draws the entry's picture and moves to the next entry.
void DrawPhase() {
    int frame = Word(fishArea.curPhase);
    // The top bit flips the creature's facing, and the flip lasts until the next marked entry:
    // 0x8005 turns it round and draws frame 5. A turn can thus end with the creature facing the
    // other way.
    if (frame & 0x8000) {
        fishArea.aniFlop = !fishArea.aniFlop;
        frame &= 0x7FFF;
    }
    if (fishArea.images && frame < fishArea.images->count())
        ImageToBuff(fishArea.buffer, fishArea.images, frame, 0, 0, 0, 0, fishArea.x, fishArea.y, 0, fishArea.aniFlop);
    // The index moves on even if the frame was missing and nothing was drawn. Bringing it back to
    // the start of a cycle is left to DoFishPhase_2.
    ++fishArea.curPhase;
}

void RepaintArea(HWND dialog) {
    HDC dc = GetDC(dialog);
    PaintFish_2(dc);
    ReleaseDC(dialog, dc);
}

}  // namespace

std::string CommonName(int n) { return InfoString(64 + n); }

// Takes a share in the kind's pictures, to be given back with LetFishGo. A failed load leaves the
// count as it was.
bool CatchFishImg(int kind) {
    if (!LoadAnimFrames(kind)) return false;
    ++Phases[static_cast<size_t>(kind)].need;
    return true;
}

// Gives back one share and unloads the pictures when none is left. A kind of -1, meaning no
// creature, is accepted and ignored, and kCreatedFish is left loaded.
void LetFishGo(int kind) {
    if (kind < 0 || kind >= kAnimKinds || kind == kCreatedFish) return;
    PhaseInfoRec& p = Phases[static_cast<size_t>(kind)];
    if (p.need > 0) --p.need;
    if (p.need == 0) UnloadAnimFrames(kind);
}

void InitFishStuff(HWND dialog, const RECT& areaUnits) {
    if (hInfoInst.value <= 32) hInfoInst = LoadLibrary("INFORES.DLL");
    fishArea = FishArea{};
    fishArea.buffer = CreateBuffer(kAreaWidth, kAreaHeight);
    fishArea.swimBack = LoadImages(hAnimImgInst, 3000, "IMAGE");
    fishArea.stillBack = LoadImages(hAnimImgInst, 3004, "IMAGE");
    fishArea.rect = areaUnits;
    MapDialogRect(dialog, &fishArea.rect);
    FillArea(kStillColour);
    // ChangeSong selects and rewinds but does not start, so PlayMusic has to follow. With music
    // off it does nothing.
    ChangeSong(0);
    PlayMusic();
    // With no callback the ticks reach the dialog as WM_TIMER, about ten a second, and
    // FishAreaMessage passes them to DoFishPhase_2.
    SetTimer(dialog, kFishTimer, 100, nullptr);
    LOGFONT lf{};
    HFONT dialogFont{static_cast<WORD>(SendMessage(dialog, WM_GETFONT, 0, 0))};
    // A dialog in the system font answers WM_GETFONT with 0; the scientific name then keeps its
    // upright font.
    if (dialogFont && GetObject(dialogFont, sizeof lf, &lf)) {
        lf.lfItalic = 1;
        italicFont = CreateFontIndirect(&lf);
        SendDlgItemMessage(dialog, kSciName, WM_SETFONT, italicFont.value, 0);
    }
}

void EndFishStuff(HWND dialog) {
    KillTimer(dialog, kFishTimer);
    // aniFish has to be read before fishArea is reset below, or the share taken by CatchFishImg
    // would never be given back.
    LetFishGo(fishArea.aniFish);
    DeleteBuffer(fishArea.buffer);
    DisposeImages(fishArea.swimBack);
    DisposeImages(fishArea.stillBack);
    fishArea = FishArea{};
    if (italicFont) DeleteObject(italicFont);
    italicFont = HFONT{};
    if (hInfoInst.value > 32) FreeLibrary(hInfoInst);
    hInfoInst = HINSTANCE{};
}

// Places a creature and draws its first step into the buffer; showing it is left to the caller.
// The phases and images are borrowed, so the caller must hold them through CatchFishImg first, and
// phases must not be null.
void StartFishArea(int kind, const std::vector<uint16_t>* phases, const IMAGE_LIST* images, int movement) {
    fishArea.aniFish = kind;
    fishArea.phases = phases;
    fishArea.images = images;
    fishArea.slowMover = movement == 2;
    fishArea.aniFlop = fishArea.aniTurn = false;
    fishArea.curPhase = Word(0);
    const int first = Word(fishArea.curPhase) & 0x7FFF;
    const int h = images && first < images->count() ? ImageHeight(images, first) : 0;
    const int areaLeft = fishArea.rect.left;
    // The start height is measured up from the bottom edge for movements 1 and 2. With 152 visible
    // rows and a picture 40 high, movement 1 gives y = 152 - 40 - 12 = 100 and movement 2 gives
    // 152 - 40 - 60 = 52. Others start at 30 from the top.
    if (movement == 1) fishArea.x = 9, fishArea.y = AreaHeight() - h - 12;
    else if (movement == 2) fishArea.x = areaLeft + 50, fishArea.y = AreaHeight() - h - 60;
    else fishArea.x = 9, fishArea.y = 30;
    DrawBack();
    DrawPhase();
}

// One step of the animation: restore the background, move or turn, draw, copy to the dialog. It
// does nothing while no creature is set, which leaves a still picture in the buffer alone, or
// while the game is in state 5.
void DoFishPhase_2(HWND dialog) {
    if (fishArea.aniFish < 0 || !fishArea.phases || !fishArea.buffer || mainWndState == 5) return;
    // Slow creatures step on every sixth tick, about every 600 ms. The tests run left to right, so
    // ticks counts for them alone.
    if (fishArea.slowMover && !fishArea.alwaysMove && ++fishArea.ticks % 6 != 0) return;
    DrawBack();
    const int frame = Word(fishArea.curPhase) & 0x7FFF;
    const int w = fishArea.images && frame < fishArea.images->count() ? ImageWidth(fishArea.images, frame) : 0;
    const int areaLeft = fishArea.leftTurn >= 0 ? fishArea.leftTurn : fishArea.rect.left;
    if (fishArea.aniTurn) {
        // With a table starting 3, 5, 7 the swimming entries are 3 and 4 and the turn entries 5
        // and 6. After entry 6 is drawn curPhase is 7, so the next tick ends the turn and goes
        // back to entry 3.
        if (fishArea.curPhase >= Word(2)) {
            fishArea.curPhase = Word(0);
            fishArea.aniTurn = false;
        }
    } else {
        if (!fishArea.slowMover || fishArea.alwaysMove) fishArea.x += fishArea.aniFlop ? -3 : 3;
        // The right margin equals the area's left offset. With 230 visible columns, a picture 60
        // wide and an offset of 4 the limit is 166: starting at 9 in steps of 3, the creature
        // turns at 168. Each edge is tested only when the creature faces it, so one that has just
        // turned there is not turned back on the next tick.
        const bool right = !fishArea.aniFlop && fishArea.x >= AreaWidth() - w - fishArea.rect.left;
        const bool left = fishArea.aniFlop && fishArea.x <= areaLeft;
        if ((right || left) && (!fishArea.slowMover || fishArea.alwaysMove)) {
            // A cycle starting at index 2 leaves no room for Word(2), so the table has no turn
            // entries and the picture is simply mirrored.
            if (Word(0) == 2) {
                fishArea.aniFlop = !fishArea.aniFlop;
            } else {
                fishArea.curPhase = Word(1);
                fishArea.aniTurn = true;
            }
        }
        // Skipped when a turn has just begun: curPhase then equals Word(1), and wrapping it would
        // drop the turn.
        if (!fishArea.aniTurn && fishArea.curPhase >= Word(1)) fishArea.curPhase = Word(0);
    }
    DrawPhase();
    RepaintArea(dialog);
}

// Copies the buffer without changing it, so WM_PAINT can call it at any time between steps. The
// palette is realized first so that the pixel indices find their colours.
void PaintFish_2(HDC dc) {
    if (!fishArea.buffer) return;
    if (hPal) {
        SelectPalette(dc, hPal, FALSE);
        RealizePalette(dc);
    }
    BuffToWind(dc, fishArea.buffer, 0, 0, {fishArea.rect.left, fishArea.rect.top}, AreaWidth(), AreaHeight());
}

void SetFishStuff(HWND dialog, int n) {
    // The texts lie in blocks indexed by the list number. For n = 5 these are strings 173, 277
    // (381 when metric) and 485, and text 505.
    SetDlgItemText(dialog, kSciName, InfoString(168 + n).c_str());
    SetDlgItemText(dialog, kLength, InfoString((metric ? 376 : 272) + n).c_str());
    SetDlgItemText(dialog, kActive, InfoString(480 + n).c_str());
    std::string text;
    if (hInfoInst.value <= 32 || !LoadText(hInfoInst, 500 + n, text)) text.clear();
    SetDlgItemText(dialog, kDescription, text.c_str());
    const int kind = ConvertAlphFishNum(n);
    // The creature already swimming here keeps its pictures.
    if (kind >= 0 && kind == fishArea.aniFish) return;
    // The old pictures are given back before the new ones load, so both need not be in memory at
    // once. aniFish is then cleared, so if the load fails the timer does not animate the released
    // pictures and they are not given back a second time.
    LetFishGo(fishArea.aniFish);
    fishArea.aniFish = -1;
    if (kind >= 0 && CatchFishImg(kind)) {
        const PhaseInfoRec& p = Phases[static_cast<size_t>(kind)];
        StartFishArea(kind, &p.phases, p.images, GetInfo(kind) ? GetInfo(kind)->movement : 0);
    } else {
        FillArea(kStillColour);
        if (kind < 0 && kind != kNoKind) {
            // Negative kinds have one still picture each: -1 is image 2100, -3 is 2102. It is
            // centred in the visible part, so a picture 100 wide in 230 columns goes to x = 65.
            IMAGE_LIST* still = LoadImages(hAnimImgInst, 2100 + (-kind - 1), "IMAGE");
            if (still && still->count() > 0)
                ImageToBuff(fishArea.buffer, still, 0, 0, 0, 0, 0, (AreaWidth() - ImageWidth(still, 0)) / 2,
                            (AreaHeight() - ImageHeight(still, 0)) / 2, 0, false);
            DisposeImages(still);
        }
    }
    RepaintArea(dialog);
}

// Returns whether the message was dealt with; result is then what the dialog procedure must
// return. WM_ACTIVATE yields FALSE so that the dialog manager still does its own work with it.
bool FishAreaMessage(HWND d, UINT m, WPARAM w, BOOL& result) {
    switch (m) {
    case WM_CTLCOLOR: result = WhiteDialogColour(w); return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        PaintFish_2(dc);
        EndPaint(d, &ps);
        result = TRUE;
        return true;
    }
    case WM_TIMER: DoFishPhase_2(d); result = TRUE; return true;
    case WM_ACTIVATE:
        if (LOWORD(w) == WA_INACTIVE) StopMusic();
        result = FALSE;
        return true;
    default: return false;
    }
}

// Draws a whole list item, background included. Grey wins over the highlighted text colour, so a
// barred item stays grey while selected. The right-hand text is optional.
void DrawOwnerItem(const DRAWITEMSTRUCT& di, bool grey, const std::string& name, const std::string& right) {
    const bool selected = di.itemState & ODS_SELECTED;
    HBRUSH b = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(di.hDC, &di.rcItem, b);
    DeleteObject(b);
    SetBkMode(di.hDC, TRANSPARENT);
    SetTextColor(di.hDC, GetSysColor(grey ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOut(di.hDC, di.rcItem.left + 2, di.rcItem.top, name.c_str(), static_cast<int>(name.size()));
    if (right.empty()) return;
    RECT r = di.rcItem;
    r.right -= 2;
    DrawText(di.hDC, right.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE);
}

// --- The fish chooser ------------------------------------------------------------------

namespace {

constexpr int kChooser = 1048;
// In dialog units, for both creature dialogs. With base units of 8 by 16 it becomes 4, 146, 234,
// 298, an area of 230 by 152 pixels.
const RECT kAreaUnits{2, 73, 117, 149};
std::vector<int> chooserList;
int chooserCurrent = 0;  // the combo item of the fish to play

// The list entry (1-based) shown by combo item `item`.
int EntryOfItem(int item) {
    // In a challenge the combo shows the four drawn entries, and the clamp keeps the index within
    // them. Otherwise item 0 is simply entry 1.
    if (game.gamType == kChallenge) return game.fishList[static_cast<size_t>(std::clamp(item, 0, 3))];
    return item + 1;
}

int ListNumberOf(int entry) {
    // Entries count from 1 and the vector from 0. An entry outside the list gives 0.
    return entry >= 1 && entry <= static_cast<int>(chooserList.size()) ? chooserList[static_cast<size_t>(entry - 1)] : 0;
}

void DrawChooserItem(const DRAWITEMSTRUCT& di) {
    // An item number of -1 means that the combo is empty and there is nothing to draw.
    if (di.itemID == static_cast<UINT>(-1)) return;
    const bool grey = game.gamType != kPractice && static_cast<int>(di.itemID) != chooserCurrent;
    DrawOwnerItem(di, grey, CommonName(ListNumberOf(EntryOfItem(static_cast<int>(di.itemID)))));
}

void ChooserResult(HWND d, bool ok) {
    int entry = 1;
    if (game.gamType == kPractice) entry = static_cast<int>(SendDlgItemMessage(d, kChooser, CB_GETCURSEL, 0, 0)) + 1;
    else entry = EntryOfItem(chooserCurrent);
    const int kind = ConvertAlphFishNum(ListNumberOf(entry));
    // The dialog stays open, so the player can choose another.
    if (kind < 0) return;  // a creature that does not live on the reef cannot be played
    currentFish = kind;
    EndDialog(d, ok ? kind : -1);
}

}  // namespace

BOOL PICKFISHDIAG(HWND d, UINT m, WPARAM w, LPARAM l) {
    if (BOOL result; FishAreaMessage(d, m, w, result)) return result;
    switch (m) {
    case WM_INITDIALOG: {
        CenterDialog(d);
        static const char* const kCaptions[] = {"Pick a Fish", "Challenge Fish List", "Tournament Fish List"};
        if (game.gamType >= 0 && game.gamType <= 2) SetWindowText(d, kCaptions[game.gamType]);
        chooserList = CreatureList(game.gamType == kPractice ? 127 : 137);
        const int count = static_cast<int>(chooserList.size());
        int items = count;
        chooserCurrent = 0;
        if (game.gamType == kChallenge) {
            // The four fish are drawn when curFish is 0, at the start of a challenge; later
            // openings keep the draw and move on to the next of them.
            if (game.curFish == 0) game.fishList = ChallengeDraw(count);
            items = count ? 4 : 0;
            chooserCurrent = std::clamp<int>(game.curFish, 0, 3);
        } else if (game.gamType == kTournament) {
            if (game.curFish == 0) game.fishList[0] = static_cast<int16_t>(count);
            // The inner max keeps the upper bound from falling below 0 when the list is empty,
            // which clamp does not allow.
            chooserCurrent = std::clamp<int>(game.curFish, 0, std::max(0, count - 1));
        }
        // The item's index is passed in place of a text pointer, so the combo must be owner-drawn
        // without strings; DrawChooserItem looks up the names.
        for (int i = 0; i < items; ++i) SendDlgItemMessage(d, kChooser, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
        InitFishStuff(d, kAreaUnits);
        SendDlgItemMessage(d, kChooser, CB_SETCURSEL, static_cast<WPARAM>(chooserCurrent), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first creature has to be shown by hand,
        // after InitFishStuff has made the buffer and opened the library.
        if (items) SetFishStuff(d, ListNumberOf(EntryOfItem(chooserCurrent)));
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawChooserItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
    case WM_COMMAND:
        if (w == kChooser && HIWORD(l) == CBN_SELCHANGE) {
            const int sel = static_cast<int>(SendDlgItemMessage(d, kChooser, CB_GETCURSEL, 0, 0));
            // Practice lets the player browse. In the other games the selection is put back to the
            // current fish, and as CB_SETCURSEL does not notify, this cannot loop.
            if (game.gamType == kPractice) SetFishStuff(d, ListNumberOf(sel + 1));
            else if (sel != chooserCurrent) SendDlgItemMessage(d, kChooser, CB_SETCURSEL, static_cast<WPARAM>(chooserCurrent), 0);
        } else if (w == kChooser && HIWORD(l) == CBN_DBLCLK && game.gamType == kPractice) {
            ChooserResult(d, true);
        } else if (w == IDOK) {
            ChooserResult(d, true);
        } else if (w == IDCANCEL && GetDlgItem(d, IDCANCEL)) {
            // Esc sends IDCANCEL even to a dialog without such a button; the GetDlgItem test
            // ignores it there.
            ChooserResult(d, false);
        }
        return TRUE;
    case WM_DESTROY: EndFishStuff(d); return FALSE;
    default: return FALSE;
    }
}

// --- The field guide -------------------------------------------------------------------

BOOL LOGCONTENTS(HWND d, UINT m, WPARAM w, LPARAM) {
    constexpr int kFish = 1044, kCorals = 1045, kOther = 1046, kIndex = 3, kGlossary = 1043;
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        // CheckRadioButton clears the whole range of ids from first to last, so the three buttons
        // must keep consecutive numbers.
        CheckRadioButton(d, kFish, kOther, kFish);
        return TRUE;
    case WM_COMMAND:
        switch (w) {
        case kFish:
        case kCorals:
        case kOther: CheckRadioButton(d, kFish, kOther, static_cast<int>(w)); return TRUE;
        case IDOK:
            // The dialog's result tells the choice: 128, 130 or 131 by radio button, with 131 as
            // the fallback, 124 for the index button and -1 for Cancel.
            EndDialog(d, IsDlgButtonChecked(d, kCorals) ? 128 : IsDlgButtonChecked(d, kOther) ? 130 : 131);
            return TRUE;
        case kIndex: EndDialog(d, 124); return TRUE;
        case IDCANCEL: EndDialog(d, -1); return TRUE;
        case kGlossary: DialogBox(hInst, MAKEINTRESOURCE(144), d, GLOSSARY); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

namespace {
constexpr int kItems = 1045;
std::vector<int> guideList;
}  // namespace

BOOL SHOWITEM(HWND d, UINT m, WPARAM w, LPARAM l) {
    if (BOOL result; FishAreaMessage(d, m, w, result)) return result;
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        InitFishStuff(d, kAreaUnits);
        // The list number arrives as the dialog's creation parameter. Selections index guideList
        // directly, so the combo must keep its items in the order they were added.
        guideList = CreatureList(static_cast<int>(l));
        for (int n : guideList)
            SendDlgItemMessage(d, kItems, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CommonName(n).c_str()));
        SendDlgItemMessage(d, kItems, CB_SETCURSEL, 0, 0);
        if (!guideList.empty()) SetFishStuff(d, guideList[0]);
        return TRUE;
    case WM_COMMAND:
        if (w == kItems && HIWORD(l) == CBN_SELCHANGE) {
            const int sel = static_cast<int>(SendDlgItemMessage(d, kItems, CB_GETCURSEL, 0, 0));
            // CB_GETCURSEL gives -1 when nothing is selected, hence the lower bound.
            if (sel >= 0 && sel < static_cast<int>(guideList.size())) SetFishStuff(d, guideList[static_cast<size_t>(sel)]);
        } else if (w == IDOK) {
            EndDialog(d, 0);
        } else if (w == IDCANCEL) {
            EndDialog(d, -1);
        }
        return TRUE;
    case WM_DESTROY: EndFishStuff(d); return FALSE;
    default: return FALSE;
    }
}

namespace {
constexpr int kGlossText = 1000, kGlossBack = 1014, kGlossNext = 1015, kGlossDone = 1016, kGlossHeading = 1030;
// Pages 0 to 4 are texts 700 to 704; page 5, the last, is the picture.
constexpr int kGlossPages = 5;
int glossPage = 0;
bool glossLoaded = false;  // the glossary loaded INFORES itself

RECT PictureBox(HWND d) {
    RECT r{1, 10, 221, 130};
    MapDialogRect(d, &r);
    return r;
}

void PaintGlossary(HWND d, HDC dc) {
    const RECT box = PictureBox(d);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &box, white);
    // Text pages need just the white box, since their text is in a control. The picture is loaded
    // afresh for each paint and freed below.
    if (glossPage < kGlossPages) return;
    IMAGE_LIST* parts = LoadImages(hImgInst, 1001, "IMAGE");
    OFFSCREENBUFFER* b = CreateBuffer(400, 200);
    if (parts && b && parts->count() > 0) {
        for (int y = 0; y < 200; ++y) std::fill_n(b->at(0, y), 400, 255);
        ImageToBuff(b, parts, 0, 0, 0, 0, 0, 0, 0, -1, false);
        const int w = std::min(400, ImageWidth(parts, 0)), h = std::min(200, ImageHeight(parts, 0));
        if (hPal) {
            SelectPalette(dc, hPal, FALSE);
            RealizePalette(dc);
        }
        BuffToWind(dc, b, 0, 0,
                   {box.left + (box.right - box.left - w) / 2, box.top + (box.bottom - box.top - h) / 2}, w, h);
    }
    DeleteBuffer(b);
    DisposeImages(parts);
}

// Switches the controls to glossPage and marks the box for repainting, which brings PaintGlossary
// in through WM_PAINT. On the picture page Next is disabled and cannot hold the focus, so Done
// gets it.
void ShowGlossPage(HWND d) {
    const bool picture = glossPage >= kGlossPages;
    std::string text;
    if (!picture && (hInfoInst.value <= 32 || !LoadText(hInfoInst, 700 + glossPage, text))) text.clear();
    SetDlgItemText(d, kGlossText, text.c_str());
    ShowWindow(GetDlgItem(d, kGlossText), picture ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(d, kGlossHeading), picture ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(d, kGlossBack), glossPage > 0);
    EnableWindow(GetDlgItem(d, kGlossNext), !picture);
    SetFocus(GetDlgItem(d, picture ? kGlossDone : kGlossNext));
    RECT box = PictureBox(d);
    InvalidateRect(d, &box, TRUE);
}
}  // namespace

int GlossaryPage() { return glossPage; }

BOOL GLOSSARY(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        // If the library is already open it is borrowed, and WM_DESTROY leaves it to its owner.
        glossLoaded = hInfoInst.value <= 32;
        if (glossLoaded) hInfoInst = LoadLibrary("INFORES.DLL");
        glossPage = 0;
        ShowGlossPage(d);
        // FALSE keeps the focus that ShowGlossPage has set; TRUE would let the dialog manager move
        // it.
        return FALSE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        PaintGlossary(d, dc);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (w == kGlossNext && glossPage < kGlossPages) {
            ++glossPage;
            ShowGlossPage(d);
        } else if (w == kGlossBack && glossPage > 0) {
            --glossPage;
            ShowGlossPage(d);
        } else if (w == kGlossDone || w == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    case WM_DESTROY:
        if (glossLoaded && hInfoInst.value > 32) FreeLibrary(hInfoInst);
        // Reset even when the load failed, so that no error value stays behind in the shared
        // handle.
        if (glossLoaded) hInfoInst = HINSTANCE{};
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace reef
