// The paused reef's information: the background's spots, the balloons and
// the activity texts.
#include "reef/statinfo.h"

#include <algorithm>
#include <cstring>

#include "reef/animator.h"
#include "reef/bytes.h"
#include "reef/image.h"
#include "reef/main.h"
#include "reef/reefmgr.h"
#include "reef/status.h"
#include "reef/swim.h"

namespace reef {

using namespace win16;

// Answers a click on the reef with a balloon that names what lies under the pointer. InstallInfo
// loads one screen's background spots into infoSpots; CheckBackLocs and CheckFishLocs turn a point
// into a spot or a fish slot, and InfoClick builds the text from it. ShowBubble places and draws
// the balloon and records its rectangles, which StopClick later needs to have the area repainted.
// The two must alternate, as they switch mainWndState between 4 and 3 and hide and show the
// cursor.
HINSTANCE hPntInst;
InfoSpots infoSpots;
RECT balloonRect{0, 0, 0, 0}, iconRect{0, 0, 0, 0};

namespace {

// The right and bottom edges are outside, so rectangles that touch never both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The activity strings, by the status that shows them (the background-target
// bit left out), and whether the target's name follows.
struct Activity {
    uint32_t status;
    int text;  // string 1200 + text
    bool target;
};
// ActivityText compares the whole status with these values, so a status with a further bit set
// matches no row and gives an empty text.
constexpr Activity kActivities[] = {
    {kFleeing, 0, true},        {kPursuing, 1, true},       {kAttacking, 2, true},    {kEatWhole, 3, true},
    {kBite, 3, true},           {kBeingCleaned, 4, true},   {kLookForCleaner, 5, false}, {kMoveToClean, 6, false},
    {kHiding, 9, false},        {kGoHide, 10, false},       {kDead, 11, false},       {kCleaning, 12, true},
    {kGoElsewhere, 13, false},  {kSchooling, 14, false},    {kLured, 15, true},
};
constexpr int kYourFish = 22, kLuring = 7, kUsingSpecial = 8;

// The created fish in slot 0 carries its own name, read no further than its array even without a
// NUL. Other names are strings from 1101 on, by kind.
std::string NameOf(int slot) {
    if (slot == 0 && game.gamType == 3) return std::string(game.cafName.data(), strnlen(game.cafName.data(), game.cafName.size()));
    return LoadStr(1101 + fish[static_cast<size_t>(slot)].kind);
}

}  // namespace

// The groups data is a count followed by count + 1 boundaries into the rectangles. With a count of
// 2 and boundaries 0, 3, 5, spot 0 owns rectangles 0 to 2 and spot 1 owns 3 and 4. Boundaries that
// run backwards or past the last rectangle empty the whole result, so later lookups can index
// without tests.
bool ReadInfoSpots(std::span<const uint8_t> rects, std::span<const uint8_t> groups, std::span<const uint8_t> kinds,
                   InfoSpots& out) {
    out = InfoSpots{};
    if (groups.size() < 2) return false;
    const int count = getLe16(groups.data());
    if (count > kMaxSpots || groups.size() < static_cast<size_t>(2 + 2 * (count + 1)) ||
        kinds.size() < static_cast<size_t>(2 * count))
        return false;
    const size_t nrects = rects.size() / 8;
    for (size_t i = 0; i < nrects; ++i) {
        const uint8_t* p = rects.data() + 8 * i;
        out.rects.push_back({getLeInt(p), getLeInt(p + 2), getLeInt(p + 4), getLeInt(p + 6)});
    }
    for (int i = 0; i <= count; ++i) out.groups.push_back(getLe16(groups.data() + 2 + 2 * i));
    for (int i = 0; i < count; ++i) {
        const int from = out.groups[static_cast<size_t>(i)], to = out.groups[static_cast<size_t>(i) + 1];
        if (from > to || to > static_cast<int>(nrects)) {
            out = InfoSpots{};
            return false;
        }
        RECT u{0, 0, 0, 0};
        for (int r = from; r < to; ++r) {
            const RECT& x = out.rects[static_cast<size_t>(r)];
            // The first rectangle replaces the zero one; a union with that would stretch the box
            // to the origin.
            u = r == from ? x : RECT{std::min(u.left, x.left), std::min(u.top, x.top), std::max(u.right, x.right),
                                     std::max(u.bottom, x.bottom)};
        }
        out.grouprects.push_back(u);
        out.kinds.push_back(getLe16(kinds.data() + 2 * i));
    }
    return true;
}

// Each screen has three resources, and for screens 0 to 8 their numbers do not overlap: kinds 600
// to 608, rectangles 609 to 617, groups 618 to 626. Handles up to 32 are LoadLibrary errors, so a
// failed load is tried again on the next call.
void InstallInfo(int screen) {
    if (hPntInst.value <= 32) hPntInst = LoadLibrary("PNTRES.DLL");
    if (!ReadInfoSpots(ResourceBytes(hPntInst, 609 + screen), ResourceBytes(hPntInst, 618 + screen),
                       ResourceBytes(hPntInst, 600 + screen), infoSpots))
        infoSpots = InfoSpots{};
}

void ReleaseReefInfo() { infoSpots = InfoSpots{}; }

// The box around a spot only rules it out quickly. A point in a gap between its rectangles goes on
// to the next spot, and where spots overlap the lower index wins.
int CheckBackLocs(POINT p) {
    for (size_t s = 0; s < infoSpots.kinds.size(); ++s) {
        if (!Inside(infoSpots.grouprects[s], p)) continue;
        for (int r = infoSpots.groups[s]; r < infoSpots.groups[s + 1]; ++r)
            if (Inside(infoSpots.rects[static_cast<size_t>(r)], p)) return static_cast<int>(s);
    }
    return -1;
}

int GetKind(int spot) {
    return spot >= 0 && spot < static_cast<int>(infoSpots.kinds.size()) ? infoSpots.kinds[static_cast<size_t>(spot)] : -1;
}

// Walks the objects from last to first, so the later one wins where several overlap. Five pixels
// are added on each side to make small fish easier to hit. The result is a slot number, or -1.
int CheckFishLocs(POINT p) {
    if (!hGroup) return -1;
    for (Object* o = hGroup->lastobject; o; o = o->prevobject) {
        if (!o->reefdata || o->killflag || o->shapetype == kDeathCloud || !o->nw.visible) continue;
        const RECT r{o->nw.rect.left - 5, o->nw.rect.top - 5, o->nw.rect.right + 5, o->nw.rect.bottom + 5};
        if (Inside(r, p)) return o->whichfish;
    }
    return -1;
}

// The kind is itself the string number in PNTRES.DLL; up to 18 the word "Coral" is added.
std::string MakeInfoString(int spot) {
    const int kind = GetKind(spot);
    if (kind < 0) return {};
    char text[128] = "";
    if (hPntInst.value > 32) LoadString(hPntInst, static_cast<UINT>(kind), text, sizeof text);
    std::string name = text;
    if (kind <= 18) name += " Coral";
    return name;
}

std::string ActivityText(int slot) {
    if (slot == 0) return LoadStr(1200 + kYourFish);
    const FISH_DATA& f = fish[static_cast<size_t>(slot)];
    // The background-target bit can accompany an activity and would spoil the exact comparisons
    // below.
    const uint32_t status = f.status & ~kAtSpot;
    std::string text;
    bool withTarget = false;
    if (status == kSpecial) {
        text = LoadStr(1200 + (f.kind == kLureFish ? kLuring : kUsingSpecial)) + " ";
    } else {
        for (const Activity& a : kActivities)
            if (a.status == status) {
                text = LoadStr(1200 + a.text) + " ";
                withTarget = a.target;
            }
    }
    // The slot test keeps out kNone. For kGoElsewhere the target may be a screen number, which is
    // why its row asks for no name.
    if (withTarget && f.target < kNumSlots) {
        const int kind = fish[f.target].kind;
        // "Eating a" of plants and plankton reads "Eating some Algae".
        if (kind >= kAlgae && kind <= kCoral && text.size() >= 3) text = text.substr(0, text.size() - 3) + " some ";
        text += NameOf(f.target);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void MakeFishStringer(int slot, std::string& name, std::string& activity) {
    name = NameOf(slot);
    activity = ActivityText(slot);
}

// Puts the balloon above and to the right of the point, shifts it left at the right edge and hangs
// it below when there is no room above. For the point (100, 50) and text of 80 x 40, away from the
// right edge, the top would be 46 - 50 = -4, so the balloon becomes 102, 50, 202, 100 with icon
// 144 at the point itself.
BalloonPlace PlaceBalloon(POINT p, int textWidth, int textHeight) {
    BalloonPlace b;
    int left = p.x + 2, bottom = p.y - 4;
    if (bottom > kPlayHeight) {
        // Keeps the 4-pixel distance between point and balloon: 316 - 4 = 312.
        p.y = 316;
        bottom = 312;
    }
    const int width = textWidth + 20, height = textHeight + 10;
    b.icon = 143;
    POINT offset{0, 8};
    if (left + width > kClientWidth) {
        // An overhang of up to 14 pixels is only shifted away; a larger one also changes the icon
        // and moves it 8 pixels left.
        if (left + width - kClientWidth > 14) {
            b.icon = 145;
            offset = {8, 8};
        }
        left = kClientWidth - 1 - width;
    }
    int top = bottom - height;
    if (top < 0) {
        top = p.y;
        bottom = top + height;
        b.icon = 144;
        offset.y = 0;
    }
    b.balloon = {left, top, left + width, bottom};
    b.iconAt = {static_cast<int16_t>(p.x - offset.x), static_cast<int16_t>(p.y - offset.y)};
    return b;
}

void ShowBubble(HWND window, POINT p, const std::string& line1, const std::string* line2) {
    HDC dc = GetDC(window);
    // The font must be selected before measuring, so that the balloon fits the text drawn with it
    // below.
    HGDIOBJ oldFont = SelectObject(dc, hDiagFont);
    SIZE a{}, b{};
    GetTextExtentPoint(dc, line1.c_str(), static_cast<int>(line1.size()), &a);
    if (line2) GetTextExtentPoint(dc, line2->c_str(), static_cast<int>(line2->size()), &b);
    const BalloonPlace place = PlaceBalloon(p, std::max(a.cx, b.cx), a.cy + (line2 ? b.cy : 0));
    balloonRect = place.balloon;
    iconRect = {place.iconAt.x, place.iconAt.y, p.x + 16, p.y + 16};
    if (HICON icon = LoadIcon(hInst, MAKEINTRESOURCE(place.icon))) DrawIcon(dc, place.iconAt.x, place.iconAt.y, icon);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Drawn after the icon, so the balloon covers it where they overlap.
    RoundRect(dc, balloonRect.left, balloonRect.top, balloonRect.right, balloonRect.bottom, 16, 16);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    const std::string text = line2 ? line1 + "\n" + *line2 : line1;
    RECT inner{balloonRect.left + 4, balloonRect.top + 4, balloonRect.right - 4, balloonRect.bottom - 4};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, text.c_str(), -1, &inner, DT_CENTER);
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    mainWndState = 4;
    // ShowCursor counts its calls, so each balloon needs exactly one StopClick to bring the cursor
    // back.
    ShowCursor(FALSE);
}

// A negative slot means no fish was hit, and the background is searched instead; if that finds
// nothing, no balloon appears and the state stays as it is. An activity shorter than three
// characters is left out.
void InfoClick(POINT p, int slot) {
    std::string line1, line2;
    if (slot < 0) {
        const int spot = CheckBackLocs(p);
        if (spot < 0) return;
        line1 = MakeInfoString(spot);
    } else {
        MakeFishStringer(slot, line1, line2);
    }
    ShowBubble(hWndMain, p, line1, line2.size() >= 3 ? &line2 : nullptr);
}

void SpongeBalloon(POINT p) { ShowBubble(hWndMain, p, "Sponge", nullptr); }

void StopClick(HWND window) {
    mainWndState = 3;
    // Uses the rectangles ShowBubble stored, without erasing the background first.
    InvalidateRect(window, &balloonRect, FALSE);
    InvalidateRect(window, &iconRect, FALSE);
    ShowCursor(TRUE);
}

// Takes the balloon down once the pointer leaves the play area, in screen coordinates. It does not
// test whether a balloon is up, so it should run only while one is; otherwise StopClick would
// raise the cursor count once too often.
void CheckInfoClick() {
    POINT p{};
    GetCursorPos(&p);
    RECT w{};
    GetWindowRect(hWndMain, &w);
    const int clientTop = w.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYMENU);
    if (p.x < w.left || p.x >= w.right || p.y < clientTop || p.y > clientTop + kPlayHeight) StopClick(hWndMain);
}

}  // namespace reef
