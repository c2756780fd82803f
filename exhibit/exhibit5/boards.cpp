// The two modal boards of module 5, each over the darkened view: the
// workbench of view 3, where two parts put into its slots make a pair, and
// the link board of view 4, where four links are joined to their places.
#include <array>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/transition.h"
#include "exhibit/exhibit5/module.h"

namespace exhibit {

using namespace five;

namespace {

// Each board runs its own loop: read the mouse, act on a press, redraw if something changed, wait
// for a tick. Escape or a press outside the board's area ends it. While a board is up its state
// sits in a local Bench or Links, but joined links are bits in the module state and so outlast the
// board. The darkened background has to be made before the first draw, because each draw starts by
// copying it to the stage, and restoreView frees it at the end.
const ScreenRect kScreen{0, 0, 320, 200};
// Differs from kNoBoard just while PairBuilder or LinkBoard is running; OpenBoard passes it on to
// other code.
int g_open = kNoBoard;

Handle stage() { return PageHandle(kSTG); }
// Fetched again at each use and tested by the callers: with no set loaded a board shows the bare
// background and no part can be hit.
Handle set1() { return LoadedSpriteSets[1]; }
bool pressed(const int16_t* mouse) { return (mouse[2] & 0x0100) != 0; }
// Takes the key as well as testing it: LastKey is cleared so that the same Escape is not seen
// again after the board closes. Other keys stay in LastKey.
bool escape() {
    if ((LastKey & 0xFF) != 27) return false;
    LastKey = 0;
    return true;
}
void playCue(int16_t priority, int16_t effect, int16_t param) {
    // Request and play go together here because the boards' loops make no other call that plays
    // requested cues.
    RequestSoundCue(priority, effect, param);
    PlaySoundCues();
}
// The shape offered since the last one applied becomes the cursor.
void applyOffer() {
    ApplyCursorShape();
    // The reset comes after the apply, so the next pass of the loop starts with no offers left
    // from this one.
    ResetCursorShape();
}

// The view as it is, darkened, as a board's background.
Handle darkenedView() {
    PalettePending = true;
    // The caller owns this picture and gives it back through restoreView.
    Handle back = CreatePicture(320, 200);
    Blit(back, stage(), kScreen, kScreen, 0, kBlitBright | 50);
    return back;
}

// The board's picture so far goes on the stage and is shown.
void showBoard(int transition) {
    DispEx(DisplayList().cmd(FULLPATCH).cmd(KEEPPATCH, {0}).cmd(SHOWPAGE, {transition}));
}

// Back to the view: the screen frame, the view and its line, the arrow, and
// the stage rebuilt under a transition at the next flip.
void restoreView(Handle back) {
    FreeBitmap(back);
    DrawScreenFrame();
    DrawView();
    DispEx(DisplayList().cmd(FULLPATCH).cmd(KEEPPATCH, {0}));
    PlainArrow();
    TransitionRequest = 5;
    RebuildStage = true;
}

// ---- the workbench ----

const ScreenRect kWorkArea{20, 30, 300, 190};
// Even parts belong in the upper slot and odd ones in the lower. Both slots end at x 120, short of
// the x 140 beyond which place() sends a part home.
const ScreenRect kUpperSlot{45, 20, 120, 100}, kLowerSlot{45, 100, 120, 190};
constexpr std::array<ScreenPoint, 6> kHome{{{150, 50}, {150, 120}, {200, 50}, {200, 120}, {250, 50}, {250, 120}}};
constexpr std::array<ScreenPoint, 6> kSlotPlace{{{58, 39}, {58, 123}, {60, 34}, {60, 123}, {63, 40}, {63, 123}}};

// Slots and hand hold a part number from 0 to 5, or -1 for empty. A part is in at most one of the
// three: take() clears its slot and put() clears the hand.
struct Bench {
    Handle back = 0;
    std::array<ScreenPoint, 6> at = kHome;
    int upper = -1, lower = -1, held = -1;

    void draw() {
        Blit(stage(), back, kScreen, kScreen, 0, kBlitCopy);
        DispEx(DisplayList().cmd(STGDESTIN));
        if (!set1()) return;
        DrawFrame(set1(), kBenchPicture, 0, 60, 90, 0);
        // Parts are drawn in rising order, so a higher number lies on top. The held part is left
        // out because the cursor shows it.
        for (int j = 0; j < 6; ++j)
            if (j != held) DrawFrame(set1(), kBenchParts, j, at[static_cast<size_t>(j)].x, at[static_cast<size_t>(j)].y, 0);
    }
    int partAt(ScreenPoint p) const {
        // Runs against the drawing order, so where parts overlap the press finds the one on top.
        for (int j = 5; j >= 0; --j) {
            ScreenPoint a = at[static_cast<size_t>(j)];
            if (j != held && set1() && FrameHit(set1(), kBenchParts, j, p.x - a.x, p.y - a.y, 0)) return j;
        }
        return -1;
    }
    void take(int j) {
        held = j;
        // A part lifted out of a slot frees it at once; if the board is closed while the part is
        // still held, it does not count towards a pair.
        if (upper == j) upper = -1;
        if (lower == j) lower = -1;
        SetItemCursor(1, kBenchParts, j);
    }
    void put(int j, ScreenPoint where) {
        at[static_cast<size_t>(j)] = where;
        held = -1;
        PlainArrow();
    }
    // A press while part j is held: into its slot, back home, or nothing.
    bool place(ScreenPoint p) {
        // With part 2 in hand and the upper slot empty, a press at (80, 60) sets upper to 2 and
        // moves the part to (60, 34). If that slot is taken, the same press reaches the last
        // branch, since 80 is not beyond 140, and the part stays in hand.
        int j = held;
        bool even = j % 2 == 0;
        if (even && upper < 0 && PointInRect(p, kUpperSlot)) {
            upper = j;
            put(j, kSlotPlace[static_cast<size_t>(j)]);
            if (j == 2) playCue(12, 32013, 1);
        } else if (!even && lower < 0 && PointInRect(p, kLowerSlot)) {
            lower = j;
            put(j, kSlotPlace[static_cast<size_t>(j)]);
            if (j == 3) playCue(12, 32013, 1);
        } else if (p.x > 140) {
            put(j, kHome[static_cast<size_t>(j)]);
        } else {
            return false;
        }
        return true;
    }
};

// ---- the link board ----

struct Link {
    // The held link's line starts at the anchor. A press in pickUp takes the link or puts it back,
    // and one in target joins it.
    ScreenPoint anchor;
    ScreenRect pickUp, target;
};
constexpr std::array<Link, 4> kLinks{{
    {{32, 65}, {27, 63, 38, 102}, {85, 105, 105, 125}},
    {{32, 116}, {27, 115, 38, 149}, {85, 54, 105, 74}},
    {{95, 64}, {92, 63, 103, 102}, {150, 105, 170, 125}},
    {{160, 63}, {154, 63, 166, 102}, {85, 105, 105, 125}},
}};
const ScreenRect kLinkBoard{15, 15, 300, 182};
constexpr uint16_t kLinePen = 0x1A1A;

// The four bits from link 0 upwards have to fill the mask 0xF0, which press() and LinkBoard test
// for completion.
int32_t linkBit(int i) { return kLinkConnected0 << i; }
bool connected(int i) { return has(kLinkBits, linkBit(i)); }

struct Links {
    Handle back = 0;
    bool viewOnly = false;
    int held = -1;

    void draw(ScreenPoint mouse) {
        Blit(stage(), back, kScreen, kScreen, 0, kBlitCopy);
        DispEx(DisplayList().cmd(STGDESTIN));
        if (set1()) {
            DrawFrame(set1(), kLinkBoardPicture, 0, 0, 0, 0);
            // The region is a handle of our own and must be freed after the outline is drawn; a
            // null one is skipped.
            if (Handle region = FrameRegion(set1(), kLinkBoardPicture, 0, 0, 0)) {
                OutlineRegion(stage(), region, 1, 0x0F0F);
                HandleFree(region);
            }
            for (int i = 0; i < 4; ++i) {
                // A joined link shows in view-only mode too, a loose one does not. The held link
                // is left out because the line to the mouse stands for it.
                if (connected(i)) DrawFrame(set1(), kLinksConnected, i, 0, 0, 0);
                else if (!viewOnly && i != held) DrawFrame(set1(), kLinksLoose, i, 0, 0, 0);
            }
        }
        if (held >= 0) {
            ScreenPoint a = kLinks[static_cast<size_t>(held)].anchor;
            DispEx(DisplayList().cmd(PENCOLOR, {kLinePen}).cmd(MOVETO, {a.x, a.y}).cmd(LINETO, {mouse.x, mouse.y}));
        }
    }
    void offerCursor(ScreenPoint p) const {
        if (held >= 0) {
            bool onTarget = PointInRect(p, kLinks[static_cast<size_t>(held)].target);
            OfferCursorShape(onTarget ? 5 : 0, onTarget ? 50 : 100);
        } else {
            OfferCursorShape(PointInRect(p, kLinkBoard) ? 0 : 16, PointInRect(p, kLinkBoard) ? 100 : 0);
            // Over a loose link's pick-up area shape 9 is offered in addition to shape 0;
            // applyOffer below settles on one after all offers are in.
            if (!viewOnly)
                for (int i = 0; i < 4; ++i)
                    if (!connected(i) && PointInRect(p, kLinks[static_cast<size_t>(i)].pickUp)) OfferCursorShape(9, 50);
        }
        applyOffer();
    }
    // A press inside the board (not view only).
    void press(ScreenPoint p) {
        // With a link in hand, a press on neither its pick-up area nor its target changes nothing
        // and the link stays held.
        if (held >= 0) {
            const Link& l = kLinks[static_cast<size_t>(held)];
            if (PointInRect(p, l.pickUp)) {
                held = -1;
            } else if (PointInRect(p, l.target)) {
                setBits(kLinkBits, linkBit(held));
                // Joined links cannot be picked up again, so the mask fills just once, for example
                // when 0xB0 gains 0x40, and the cue sounds with the last link.
                if ((ms(kLinkBits) & 0xF0) == 0xF0) playCue(9, 32011, 1);
                held = -1;
            }
            // Without this return, the press that puts a link back would pick it up again below.
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (!connected(i) && PointInRect(p, kLinks[static_cast<size_t>(i)].pickUp)) {
                held = i;
                return;
            }
    }
};

}  // namespace

int OpenBoard() { return g_open; }

// Returns the pair's number from PairFromSlots, or -1 when the slots hold no matching pair at
// closing time.
int PairBuilder() {
    g_open = kBenchOpen;
    Bench b;
    b.back = darkenedView();
    b.draw();
    showBoard(0);
    for (;;) {
        int16_t mouse[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if (escape()) break;
        ScreenPoint p{mouse[0], mouse[1]};
        // While a part is held it is the cursor itself, so no other shape may be offered.
        if (b.held < 0) {
            OfferCursorShape(PointInRect(p, kWorkArea) ? 0 : 16, 0);
            applyOffer();
        }
        if (pressed(mouse)) {
            if (!PointInRect(p, kWorkArea)) break;
            bool changed = false;
            if (b.held < 0) {
                int j = b.partAt(p);
                if (j >= 0) {
                    b.take(j);
                    changed = true;
                }
            } else {
                changed = b.place(p);
            }
            if (changed) {
                b.draw();
                showBoard(0);
            }
        }
        WaitForTick();
    }
    int result = PairFromSlots(b.upper, b.lower);
    restoreView(b.back);
    g_open = kNoBoard;
    return result;
}

// Returns 1 if all four links are joined at closing time, also when that happened on an earlier
// opening, otherwise 0. In view-only mode presses inside the board do nothing.
int LinkBoard(int viewOnly) {
    g_open = kLinksOpen;
    Links l;
    l.viewOnly = viewOnly != 0;
    l.back = darkenedView();
    ScreenPoint last{-1, -1};
    l.draw(last);
    showBoard(0);
    for (;;) {
        int16_t mouse[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if (escape()) break;
        ScreenPoint p{mouse[0], mouse[1]};
        l.offerCursor(p);
        // The line follows the mouse, so a held link needs a redraw at each movement and not just
        // after a press.
        bool redraw = l.held >= 0 && (p.x != last.x || p.y != last.y);
        if (pressed(mouse)) {
            if (!PointInRect(p, kLinkBoard)) break;
            if (!l.viewOnly) {
                int before = l.held;
                int32_t bits = ms(kLinkBits);
                l.press(p);
                redraw = redraw || l.held != before || ms(kLinkBits) != bits;
            }
        }
        if (redraw) {
            l.draw(p);
            showBoard(0);
        }
        last = p;
        WaitForTick();
    }
    int result = (ms(kLinkBits) & 0xF0) == 0xF0 ? 1 : 0;
    restoreView(l.back);
    g_open = kNoBoard;
    return result;
}

}  // namespace exhibit
