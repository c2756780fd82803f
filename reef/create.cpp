// The Create-A-Fish dialog and the created fish's pictures.
#include "reef/create.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win16/controls.h"
#include "reef/about.h"
#include "reef/animator.h"
#include "reef/bytes.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/pickfish.h"

namespace reef {

using namespace win16;

namespace {

// Runs the dialog in which the player spends a fixed budget on a fish's size, ability and three
// sliders, and loads and colours the pictures of the result. CREATE takes the messages: a changed
// control goes into the design variables, ReCalcTot derives the cost and the limits from them, and
// a new shape or size reloads the pictures through LoadCreated. OK completes the design in game
// and leaves the pictures loaded, while Cancel releases them. SetCAFImages rebuilds the pictures
// from game alone, without the dialog.
constexpr int kSpeedBar = 1036, kEnduranceBar = 1043, kAgilityBar = 1045;
constexpr int kSpeedValue = 1015, kEnduranceValue = 1016, kAgilityValue = 1017;
constexpr int kName = 1018, kRemaining = 1019, kSize = 1037, kAbility = 1038, kDay = 1039, kNight = 1041;
constexpr int kSliderMin = 1, kSliderMax = 11, kStep = 50;
const RECT kAreaUnits{52, 56, 152, 156};
const char* const kSizeNames[] = {"Small", "Medium", "Large"};
const char* const kAbilityNames[] = {"None", "Sonic Blast", "Electric Shock", "Squirt Ink", "Poisonous"};

std::vector<uint16_t> cafPhases;
IMAGE_LIST* cafImages = nullptr;
std::vector<std::vector<uint8_t>> colourTable;

// The dialog's design.
int speedPos = 1, endurancePos = 1, agilityPos = 1, sizeSel = 0, abilitySel = 0, shape = 3, curTot = 0;
// Exclusive limits for the list indices: with sizmax 2, entries 0 and 1 can be chosen and entry 2
// is refused.
int sizmax = 3, ablmax = 5;

// The shared pointers are cleared before the pictures go, so they never point at disposed images.
void ReleaseCreated() {
    createdPhases = nullptr;
    createdImages = nullptr;
    DisposeImages(cafImages);
    cafImages = nullptr;
    cafPhases.clear();
}

// Loads the pictures of a shape and size, coloured with `scheme`.
bool LoadCreated(int shapeNum, int size, int scheme) {
    // Releasing first means that a failure further down leaves nothing loaded, which is why
    // callers can test cafImages instead of the result.
    ReleaseCreated();
    std::vector<uint16_t> phases;
    if (!ReadPhaseList(ResourceBytes(hFAnimInst, 3100 + shapeNum), phases)) return false;
    // Seven shapes per size: size 2 with shape 3 is picture list 2200 + 14 + 3 = 2217.
    cafImages = LoadImages(hAnimImgInst, 2200 + size * 7 + shapeNum, "IMAGE");
    if (!cafImages || cafImages->count() == 0) {
        ReleaseCreated();
        return false;
    }
    cafPhases = std::move(phases);
    if (colourTable.empty()) colourTable = ColourTable();
    // Freshly loaded pictures are in scheme 0, so the recolouring starts from there whatever
    // scheme was shown before.
    if (scheme != 0) RecolourImages(*cafImages, colourTable, 0, scheme);
    createdPhases = &cafPhases;
    createdImages = cafImages;
    return true;
}

// The rectangle is in dialog units until MapDialogRect turns it into pixels. Painting and the
// mouse test both use it, so the two agree on where a button is.
RECT ColourButton(HWND d, int i) {
    RECT r{7, 55 + 14 * i, 42, 65 + 14 * i};
    MapDialogRect(d, &r);
    return r;
}

void PaintClrBtn(HWND d, int i, HDC dc) {
    if (hPal) SelectPalette(dc, hPal, FALSE);  // the schemes are palette indices
    const RECT r = ColourButton(d, i);
    const bool current = i == game.cafColor;
    // The other buttons get a frame in the window colour, which wipes out the black one left by an
    // earlier choice.
    HBRUSH frame = CreateSolidBrush(current ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOW));
    const RECT outer{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5};
    for (const RECT& side : {RECT{outer.left, outer.top, outer.right, outer.top + 3},
                             RECT{outer.left, outer.bottom - 3, outer.right, outer.bottom},
                             RECT{outer.left, outer.top, outer.left + 3, outer.bottom},
                             RECT{outer.right - 3, outer.top, outer.right, outer.bottom}})
        FillRect(dc, &side, frame);
    DeleteObject(frame);
    const size_t scheme = static_cast<size_t>(i);
    // The first colour of a scheme's row stands for the scheme; without a table the button falls
    // back to palette index 0.
    HBRUSH fill = CreateSolidBrush(PALETTEINDEX(scheme < colourTable.size() && !colourTable[scheme].empty()
                                                    ? colourTable[scheme][0]
                                                    : 0));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
}

void StartFishAnimation() {
    LoadCreated(shape, sizeSel, game.cafColor);
    if (cafImages) {
        StartFishArea(kCreatedFish, &cafPhases, cafImages, 0);
        fishArea.alwaysMove = true;
        fishArea.leftTurn = 9;
    } else {
        fishArea.aniFish = -1;
    }
}

// Must run after each change to the design: ScrollStep reads curTot, and the lists check
// selections against sizmax and ablmax.
int ReCalcTot(HWND d, int budget) {
    curTot = DesignCost(sizeSel, abilitySel, speedPos, endurancePos, agilityPos);
    const int sliders = (speedPos + endurancePos + agilityPos - 3) * kStep;
    sizmax = SizesWithin(sizeSel, abilitySel, sliders, budget);
    ablmax = AbilitiesWithin(sizeSel, abilitySel, sliders, budget);
    game.cafSpeed = static_cast<uint16_t>((speedPos - 1) * kStep);
    game.cafEndurance = static_cast<uint16_t>((endurancePos - 1) * kStep);
    game.cafAgility = static_cast<uint16_t>((agilityPos - 1) * kStep);
    SetDlgItemInt(d, kSpeedValue, game.cafSpeed, FALSE);
    SetDlgItemInt(d, kEnduranceValue, game.cafEndurance, FALSE);
    SetDlgItemInt(d, kAgilityValue, game.cafAgility, FALSE);
    SetDlgItemInt(d, kRemaining, static_cast<UINT>(budget - curTot), FALSE);
    // The limits may have moved, so both lists are redrawn to show which entries still fit.
    InvalidateRect(GetDlgItem(d, kSize), nullptr, FALSE);
    InvalidateRect(GetDlgItem(d, kAbility), nullptr, FALSE);
    return curTot;
}

void DrawItem_2(const DRAWITEMSTRUCT& di) {
    const bool sizes = di.CtlID == kSize;
    const int i = static_cast<int>(di.itemID);
    // Windows sends item -1 when an owner-drawn list has no item to draw; it would index far
    // outside the cost tables.
    if (di.itemID == static_cast<UINT>(-1) || i >= (sizes ? 3 : 5)) return;
    const std::string cost = std::to_string(sizes ? sizPnt[static_cast<size_t>(i)] : ablPnt[static_cast<size_t>(i)]);
    DrawOwnerItem(di, i >= (sizes ? sizmax : ablmax), sizes ? kSizeNames[i] : kAbilityNames[i], cost);
}

// Any id other than the first two yields the agility slider, so the caller has to check the id
// beforehand.
int& SliderOf(int id) { return id == kSpeedBar ? speedPos : id == kEnduranceBar ? endurancePos : agilityPos; }

}  // namespace

// The three sliders start at 1, hence the 3 taken off. Size 1, ability 2 and sliders 3, 2, 1 cost
// 400 + 400 + 3 * 50 = 950.
int DesignCost(int size, int ability, int speed, int endurance, int agility) {
    return sizPnt[static_cast<size_t>(size)] + ablPnt[static_cast<size_t>(ability)] + (speed + endurance + agility - 3) * kStep;
}

// Counts up from the current size; the costs rise with the index, so smaller sizes fit whenever
// the current one does. With ability 4, no slider cost and a budget of 1500, sizes 0 and 1 come to
// 900 and 1200, size 2 to 1600, and the result is 2.
int SizesWithin(int size, int ability, int sliders, int budget) {
    int n = size;
    while (n < 3 && sizPnt[static_cast<size_t>(n)] + ablPnt[static_cast<size_t>(ability)] + sliders <= budget) ++n;
    return n;
}

// The same search over abilities. Size 2 with 100 spent on sliders reaches exactly 1500 at ability
// 3, which still fits, and 1700 at ability 4, so the result is 4.
int AbilitiesWithin(int size, int ability, int sliders, int budget) {
    int n = ability;
    while (n < 5 && sizPnt[static_cast<size_t>(size)] + ablPnt[static_cast<size_t>(n)] + sliders <= budget) ++n;
    return n;
}

// Two values tied for the lead give 4, 5 or 6, a single leader gives 0, 1 or 2, and three equal
// values give 3. For example 5, 5, 2 gives 5 and 5, 2, 2 gives 1. Only the comparison matters, so
// 0, 0, 0 and 1, 1, 1 choose the same shape.
int ChooseFishShape(int s, int e, int a) {
    if (a == e && e > s) return 4;
    if (s == e && e > a) return 5;
    if (a == s && s > e) return 6;
    if (s > e && s > a) return 1;
    if (a > s && a > e) return 0;
    if (e > s && e > a) return 2;
    return 3;
}

std::vector<uint16_t> PrototypeTable() {
    const std::vector<uint8_t> b = ResourceBytes(hInst, 146);
    // A short resource yields an empty table, which PrototypeOf answers with -1 for every design.
    if (b.size() < 96) return {};
    std::vector<uint16_t> t(48);
    for (size_t i = 0; i < t.size(); ++i) t[i] = getLe16(b.data() + 2 * i);
    return t;
}

int PrototypeOf(const std::vector<uint16_t>& table, int shapeNum, int size, bool poisonous, int dayNight) {
    // Each half of the table, day then night, has eight rows of three sizes; poisonous moves one
    // row down, so shape 6 reaches row 7. Shape 2, size 1, poisonous at night is (2 + 1) * 3 + 1 +
    // 24 = 34.
    const int index = (shapeNum + (poisonous ? 1 : 0)) * 3 + size + (dayNight == 2 ? 24 : 0);
    if (index < 0 || index >= static_cast<int>(table.size())) return -1;
    const int kind = table[static_cast<size_t>(index)];
    return kind < kNumKinds ? kind : -1;
}

std::vector<std::vector<uint8_t>> ColourTable() {
    IMAGE_LIST* list = LoadImages(hImgInst, 1003, "IMAGE");
    std::vector<std::vector<uint8_t>> rows;
    if (list && list->count() > 0 && list->image(0).height >= 5) {
        const IMAGE& m = list->image(0);
        // Keeps the column count within the picture's width, so the copy below cannot run past the
        // row.
        const int columns = std::clamp<int>(m.rect.right, 0, m.width);
        for (int r = 0; r < 5; ++r) {
            const uint8_t* p = list->row(0, r) + 4;
            rows.emplace_back(p, p + columns);
        }
    }
    DisposeImages(list);
    return rows;
}

void RecolourImages(IMAGE_LIST& images, const std::vector<std::vector<uint8_t>>& colours, int from, int to) {
    // An unknown scheme, or an empty colour table, leaves the pictures as they are.
    if (from == to || from < 0 || to < 0 || static_cast<size_t>(std::max(from, to)) >= colours.size()) return;
    const auto& a = colours[static_cast<size_t>(from)];
    const auto& b = colours[static_cast<size_t>(to)];
    // -1 marks colours that stay. Each pixel is looked up once, so with 5 to 7 and 7 to 9 in the
    // map a 5 ends as 7, not 9.
    std::array<int, 256> map;
    map.fill(-1);
    // Runs from the last column to the first, so that when a colour occurs twice in the old scheme
    // its first column decides.
    for (size_t c = a.size(); c-- > 0;)
        if (c < b.size()) map[a[c]] = b[c];
    for (int i = 0; i < images.count(); ++i) {
        const IMAGE& m = images.image(i);
        for (int y = 0; y < m.height; ++y) {
            uint8_t* p = images.row(i, y) + 4;
            for (int x = 0; x < m.width; ++x)
                if (map[p[x]] >= 0) p[x] = static_cast<uint8_t>(map[p[x]]);
        }
    }
}

// Clamps the wanted position, then backs off until the added cost fits. From 4 with a total of
// 1400 and a budget of 1500, a page right asks for 7 (1550) and gets 6 (1500). Moves to the left
// are never held back, and codes not listed, such as thumb tracking, keep the old position.
int ScrollStep(int code, int thumb, int old, int total, int budget) {
    int pos = old;
    switch (code) {
    case SB_LINELEFT: pos = old - 1; break;
    case SB_LINERIGHT: pos = old + 1; break;
    case SB_PAGELEFT: pos = old - 3; break;
    case SB_PAGERIGHT: pos = old + 3; break;
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = kSliderMin; break;
    case SB_BOTTOM: pos = kSliderMax; break;
    default: break;
    }
    pos = std::clamp(pos, kSliderMin, kSliderMax);
    while (pos > old && (pos - old) * kStep + total > budget) --pos;
    return pos;
}

BOOL CREATE(HWND d, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_INITDIALOG: {
        CenterDialog(d);
        InitFishStuff(d, kAreaUnits);
        colourTable = ColourTable();
        speedPos = endurancePos = agilityPos = 1;
        sizeSel = abilitySel = 0;
        shape = ChooseFishShape(0, 0, 0);
        game.cafColor = 0;
        // The items carry just a number; DrawItem_2 finds name and cost by the item's index.
        for (int i = 0; i < 3; ++i) SendDlgItemMessage(d, kSize, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
        for (int i = 0; i < 5; ++i) SendDlgItemMessage(d, kAbility, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
        SendDlgItemMessage(d, kSize, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(d, kAbility, CB_SETCURSEL, 0, 0);
        CheckRadioButton(d, kDay, kNight, kDay);
        for (int id : {kSpeedBar, kEnduranceBar, kAgilityBar}) {
            SetScrollRange(GetDlgItem(d, id), SB_CTL, kSliderMin, kSliderMax, FALSE);
            SetScrollPos(GetDlgItem(d, id), SB_CTL, kSliderMin, TRUE);
        }
        ReCalcTot(d, kBudget);
        // 19 characters and the closing zero fill the 20-byte buffer that OK reads the name into.
        SendDlgItemMessage(d, kName, EM_LIMITTEXT, 19, 0);
        SetDlgItemText(d, kName, "My Fish");
        SetFocus(GetDlgItem(d, kName));
        ChangeSong(2);
        PlayMusic();
        StartFishAnimation();
        // FALSE tells the dialog manager to keep the focus set above on the name.
        return FALSE;
    }
    case WM_CTLCOLOR: return WhiteDialogColour(w);
    case WM_DRAWITEM: DrawItem_2(*reinterpret_cast<const DRAWITEMSTRUCT*>(l)); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        PaintFish_2(dc);
        for (int i = 0; i < 5; ++i) PaintClrBtn(d, i, dc);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_TIMER:
    case WM_ACTIVATE: {
        BOOL result = FALSE;
        FishAreaMessage(d, m, w, result);
        return result;
    }
    case WM_LBUTTONDOWN: {
        const POINT p{static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))), static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)))};
        for (int i = 0; i < 5; ++i) {
            const RECT r = ColourButton(d, i);
            if (i == game.cafColor || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
            // The pictures are recoloured in place, so game.cafColor must still name the old
            // scheme here and change only afterwards.
            if (cafImages) RecolourImages(*cafImages, colourTable, game.cafColor, i);
            game.cafColor = static_cast<uint16_t>(i);
            HDC dc = GetDC(d);
            for (int b = 0; b < 5; ++b) PaintClrBtn(d, b, dc);
            ReleaseDC(d, dc);
            break;
        }
        return TRUE;
    }
    case WM_HSCROLL: {
        // In Win16 the bar's handle is the high word of lParam and the thumb position the low
        // word; the scroll code is in wParam.
        HWND bar{static_cast<WORD>(HIWORD(static_cast<uintptr_t>(l)))};
        const int id = GetDlgCtrlID(bar);
        if (id != kSpeedBar && id != kEnduranceBar && id != kAgilityBar) return FALSE;
        int& pos = SliderOf(id);
        const int next = ScrollStep(static_cast<int>(w), LOWORD(static_cast<uintptr_t>(l)), pos, curTot, kBudget);
        // An unchanged position skips the reload of the pictures, which would restart the
        // animation.
        if (next != pos) {
            pos = next;
            SetScrollPos(bar, SB_CTL, pos, TRUE);
            ReCalcTot(d, kBudget);
            shape = ChooseFishShape(speedPos, endurancePos, agilityPos);
            StartFishAnimation();
        }
        return TRUE;
    }
    case WM_COMMAND:
        if ((w == kSize || w == kAbility) && HIWORD(static_cast<uintptr_t>(l)) == CBN_SELCHANGE) {
            const int sel = static_cast<int>(SendDlgItemMessage(d, static_cast<int>(w), CB_GETCURSEL, 0, 0));
            int& stored = w == kSize ? sizeSel : abilitySel;
            // A choice beyond the budget is undone by selecting the stored entry again.
            // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back here.
            if (sel < 0 || sel >= (w == kSize ? sizmax : ablmax)) {
                SendDlgItemMessage(d, static_cast<int>(w), CB_SETCURSEL, static_cast<WPARAM>(stored), 0);
                return TRUE;
            }
            stored = sel;
            ReCalcTot(d, kBudget);
            // The ability has no part in choosing the pictures, so only a new size reloads them.
            if (w == kSize) {
                shape = ChooseFishShape(speedPos, endurancePos, agilityPos);
                StartFishAnimation();
            }
            return TRUE;
        }
        if (w == kDay || w == kNight) {
            CheckRadioButton(d, kDay, kNight, static_cast<int>(w));
            return TRUE;
        }
        if (w == IDOK) {
            char name[20] = "";
            GetDlgItemText(d, kName, name, sizeof name);
            std::string chosen = name[0] ? name : "Unknown Fish";
            game.cafName.fill(0);
            std::memcpy(game.cafName.data(), chosen.data(), std::min<size_t>(chosen.size(), 19));
            // 2 for night is the value PrototypeOf tests for to pick the second half of its table.
            game.cafDayNight = IsDlgButtonChecked(d, kNight) ? 2 : 1;
            game.cafKind = static_cast<uint16_t>(shape);
            game.cafSizeind = static_cast<uint16_t>(sizeSel);
            game.cafSpecialind = static_cast<uint16_t>(abilitySel);
            // Poisonous has the same id as None, 0, so only cafSpecialind tells the two apart.
            game.cafSpecialid = ablId[static_cast<size_t>(abilitySel)];
            const int proto = PrototypeOf(PrototypeTable(), shape, sizeSel, abilitySel == kPoisonous, game.cafDayNight);
            // Returning before EndDialog keeps the dialog open for another design; the fields
            // already written are overwritten at the next OK.
            if (proto < 0 || !cafImages) {
                MessageBeep(0);  // this design has no fish to play
                return TRUE;
            }
            game.cafModelfish = static_cast<uint16_t>(proto);
            EndDialog(d, 1);
        } else if (w == IDCANCEL) {
            ReleaseCreated();
            EndDialog(d, 0);
        }
        return TRUE;
    case WM_DESTROY:
        // The area shows the created fish from the dialog's own pictures.
        fishArea.aniFish = -1;
        EndFishStuff(d);
        return FALSE;
    default: return FALSE;
    }
}

void SetCAFImages() {
    // Clamping the saved shape and size keeps the resource numbers within 3100-3106 and 2200-2220.
    LoadCreated(std::clamp<int>(game.cafKind, 0, 6), std::clamp<int>(game.cafSizeind, 0, 2), game.cafColor);
}

void PracticeCatchandRelease() {
    // The kind's frames are unloaded while the pictures and phases still exist.
    UnloadAnimFrames(kCreatedFish);
    ReleaseCreated();
}

}  // namespace reef
