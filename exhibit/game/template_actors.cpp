// The module template's actors: the view manager, the guide, the companion,
// doors, information spots, walk areas, the walls, the mouse tracker, the
// item bag, the close-up and the puzzle opener. Behaviours act on what their
// messages marked in the frame before; zones carry an actor's signals to the
// others in the zone pass.
#include <algorithm>
#include <cstdlib>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/sound.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/game/puzzle.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"

namespace exhibit {

// Runs a module's screens as actors that influence each other through messages and shared
// ModuleState entries. A mouse action starts in the tracker's behaviour, goes out from its zone
// test as a hover or button message, and is marked by the receiver in its Extra record. The
// receiver's next behaviour turns the mark into drawing, movement or signals queued in g_sends,
// which its zone test then posts to others. Extra records are indexed by actor and queues by zone,
// so both are reset when a slot changes hands. InstallTemplate fills the routine tables, and
// StartTemplate resets this state at a module's start.
const ModuleData* Module = nullptr;
int16_t ViewBusy = 0, CompanionHintsOff = 0, ViewTaskDone = 0;
HintState Hints;
HintTexts CompanionHints;
uint16_t GuideBlit = 0, CompanionBlit = 0;
Box ViewRect{0, 0, 320, 200};

PuzzleBoardFn PuzzleOpener = PuzzleBoardByReference;

namespace {

// One pixel in 16.16. Messages and targets carry whole pixels, positions and velocities carry
// 16.16, so 160 pixels becomes 160 * 65536 = 0xA00000.
constexpr int32_t kOne = 1 << 16;

// What a template actor remembers besides the engine's fields.
struct Extra {
    // In whole pixels, unlike the 16.16 position they are compared with after ix().
    int32_t targetX = 0, targetY = 0;
    // For the guide this marks a request not yet aimed at. guideAim clears it, while the walk goes
    // on under state 12 with targetX and targetY still in use.
    bool hasTarget = false;
    // Counted differently by each owner: frames since a view change (view manager), frames of a
    // walk (guide), behaviours run (information spot).
    int frames = 0;
    // The state held before a freeze, put back by the thaw.
    uint16_t savedState = 0;
    int clicked = 0;      // a click marked by a message, acted on in the next behaviour
    int order = 0;        // an order from a message (view change, open, walk...)
    int32_t orderA = 0, orderB = 0;
    // Height of the press on a door, used as the height the guide walks to.
    int pressY = 0;
    bool dropped = false;
    // A one-bit memory per owner: first view drawn (view manager), first walk finished
    // (companion), introduction tried (spot), panel opened last frame (bag).
    bool flag = false;
    bool inArea = false;  // a walk area holds the character this frame
};
// Actor slots are reused, so the init routines here start by clearing their record. Without that a
// new actor would inherit the marks of the one before it.
std::array<Extra, kMaxActors> g_extra;
Extra& ex() { return g_extra[static_cast<size_t>(CurrentActorIndex)]; }

// A queue of at most eight signals, each with its message slot. ZoneSendOn drops what does not
// fit.
struct Sends {
    int count = 0;
    std::array<std::pair<int, Message>, 8> items{};
};
// Indexed by zone and not by actor, because a zone test knows its own zone while CurrentActor is
// the actor being tested.
std::array<Sends, kMaxZones> g_sends;

// The mouse tracker's reading of the frame.
struct Tracker {
    int16_t x = 160, y = 100;
    uint16_t bits = 0;
    // `report`: the button bits differ from the last frame. `hover`: the pointer moved less than
    // 100 pixels on both axes.
    bool report = false, hover = false;
    // `seen` starts unequal to `frame`, so the first zone test of a run already counts as the
    // start of a new frame.
    uint32_t frame = 0, seen = ~0u;
    bool frozen = false;
} g_tracker;

// The guide's velocity across this frame (a door it reaches needs the direction).
int32_t g_guideVx = 0;

// The view manager's place (the view picture is drawn there).
int32_t g_viewX = 0, g_viewY = 0;

// The shift rounds down, not towards zero: half a pixel left of 0 gives -1.
int32_t ix(int32_t v) { return v >> 16; }
int16_t s16(int v) { return static_cast<int16_t>(v); }

// Message words are unsigned. The cast brings back positions left of or above the screen, such as
// 0xFFE7 for -25.
int16_t msgX() { return static_cast<int16_t>(CurrentMessage->c); }
int16_t msgY() { return static_cast<int16_t>(CurrentMessage->d); }
uint16_t msgBits() { return CurrentMessage->e; }

// The right and bottom edges are outside: a box at 0 with width 320 holds 319 but not 320. An
// empty box holds no point.
bool pointIn(const Box& b, int x, int y) { return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height; }
// An actor without a zone gets an empty box, so hit tests against it fail without a check in the
// callers.
Box zoneOf(const Actor& a) {
    if (a.ownZone < 0) return Box{};
    const Zone& z = Zones[static_cast<size_t>(a.ownZone)];
    return Box{z.x, z.y, z.width, z.height};
}
Box wallOf(const Actor& a) {
    if (a.ownWall < 0) return Box{};
    const Wall& w = Walls[static_cast<size_t>(a.ownWall)];
    return Box{w.x, w.y, w.width, w.height};
}
bool messageInZone() { return pointIn(zoneOf(*CurrentActor), msgX(), msgY()); }

Handle set1() { return LoadedSpriteSets[1]; }

// A negative result means there is no picture to draw, which covers a missing module and a view
// outside the table.
int viewPicture(int view) {
    if (!Module || view < 0 || static_cast<size_t>(view) >= Module->viewPictures.size()) return -1;
    return Module->viewPictures[static_cast<size_t>(view)];
}

// ---- characters: standing, walking, pushes ----

void setDepth() {
    CurrentActor->z = (200 - ix(CurrentActor->y)) / 2;
    ResortActors = true;
}

void stopAxis(bool horizontal) {
    if (horizontal) CurrentActor->vx = 0;
    else CurrentActor->vy = 0;
}

// Movement messages the guide and the companion share, reached from the default case of both
// message routines. The companion handles 141 itself, so the push here serves the guide.
void characterCommon(uint16_t code) {
    Actor& a = *CurrentActor;
    const Message& m = *CurrentMessage;
    switch (code) {
    case kMsgPush:
        MoveBy(static_cast<int16_t>(m.c) * kOne, static_cast<int16_t>(m.d) * kOne, 0);
        // Just the pushed axis stops, so a character pushed up off a floor wall can go on walking
        // sideways.
        if (m.c) stopAxis(true);
        if (m.d) stopAxis(false);
        break;
    // Inside one walk area, the edges of the others it left do not hold it.
    case kMsgClearMarks: ex().inArea = true; break;
    case kMsgSetX:
        // The mark lasts until the character's next behaviour. This works when 151 is handled
        // before the 161 or 162 of the same frame; otherwise a neighbouring area would pull the
        // character back.
        if (ex().inArea) break;
        MoveTo(static_cast<int16_t>(m.c) * kOne, a.y, a.z);
        stopAxis(true);
        break;
    case kMsgSetY:
        if (ex().inArea) break;
        MoveTo(a.x, static_cast<int16_t>(m.c) * kOne, a.z);
        stopAxis(false);
        break;
    default: break;
    }
}

// ---- the view manager ----

void changeView(uint16_t message) {
    int previous = ModuleState[kMsPreviousView], current = ModuleState[kMsCurrentView];
    // 0 means no view has been shown yet, so there is nothing to clear.
    if (previous != 0) {
        ClearScene();
        // A zone freed with its actor takes its unsent signals with it: the
        // next actor given that zone starts with none.
        for (size_t z = 0; z < g_sends.size(); ++z)
            if (Zones[z].kind == 0) g_sends[z].count = 0;
        int picture = viewPicture(previous);
        if (set1() && picture >= 0) DiscardFrame(set1(), picture, 0);
    }
    // The frame goes first because the view is drawn over it.
    if (ModuleState[kMsRedrawFrame]) DrawScreenFrame();
    DrawView();
    TransitionRequest = static_cast<int16_t>(ViewTransition(message, previous, current));
    // A view outside the table or with a null entry is still drawn but gets no scene actors.
    if (Module && current > 0 && static_cast<size_t>(current) < Module->viewTable.size())
        if (const SceneRecord* scene = Module->viewTable[static_cast<size_t>(current)]) AddScene(scene);
    RebuildStage = true;
}

// Repaints without touching the scene's actors or asking for a transition.
void redrawView(bool frame) {
    if (frame && ModuleState[kMsRedrawFrame]) DrawScreenFrame();
    DrawView();
    RebuildStage = true;
}

void viewManagerInit() {
    g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{};
    g_viewX = ix(CurrentActor->x);
    g_viewY = ix(CurrentActor->y);
}

// Does at most one of three things: first drawing, view change, redraw. A change outranks a redraw
// because it draws the view anyway.
void viewManagerBehaviour() {
    Extra& e = ex();
    if (!e.flag) {
        e.flag = true;
        DrawScreenFrame();
        Hints = HintState{};
        changeView(0);
    } else if (e.order) {
        changeView(static_cast<uint16_t>(e.order));
        // The change switched the cursor off: it comes back on the new view's third frame.
        e.frames = 0;
    } else if (e.clicked) {
        // A redraw asked for by 16, 18 or 26.
        redrawView(e.clicked == kMsgThaw);
    }
    e.order = 0;
    e.clicked = 0;
    // The frame of the change counts as 1, the next as 2, and the one after switches the cursor
    // on. The counter then stays at 3, so this happens once per change.
    if (e.frames < 3 && ++e.frames == 3) DispEx(DisplayList().cmd(ENABLECURSOR));
    // From here on both entries name the view on screen. A later left or right message counts from
    // it, and of two changes in one frame the last one handled wins.
    ModuleState[kMsPreviousView] = ModuleState[kMsCurrentView];
    // DrawView raised this flag. Left up, it would make the message routine ignore the redraws 16,
    // 18 and 26.
    ViewBusy = 0;
}

// Writes the new view into ModuleState at once but leaves the drawing to the next behaviour.
void viewManagerMessage() {
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    int32_t previous = ModuleState[kMsPreviousView];
    switch (m.code) {
    case kMsgJump:
        ModuleState[kMsCurrentView] = static_cast<int16_t>(m.c);
        // Remembers where the jump came from: from view 5 to view 20, the return view becomes 5.
        // Message 14 jumps without changing that entry.
        ModuleState[kMsReturnView] = previous;
        break;
    case kMsgLeft: ModuleState[kMsCurrentView] = previous - 1; break;
    case kMsgRight: ModuleState[kMsCurrentView] = previous + 1; break;
    case kMsgJumpKeep: ModuleState[kMsCurrentView] = static_cast<int16_t>(m.c); break;
    case kMsgRedraw:
        // With a close-up open the close-up answers 16 itself, and redrawing the view here would
        // paint over it.
        if (!ViewBusy && !ModuleState[kMsCloseUpOpen]) e.clicked = kMsgRedraw;
        return;
    case kMsgRedrawShow:
    case kMsgThaw:
        if (!ViewBusy) e.clicked = m.code;
        return;
    default: return;
    }
    // Reached by the four view changes alone, since the other codes returned above. The cursor
    // stays off until the behaviour has counted three frames.
    DispEx(DisplayList().cmd(DISABLECURSOR));
    e.order = m.code;
}

// ---- the guide ----

// A sequence of the guide's (its base from the module state, which a state
// file brings back): -1, not drawn, when it lies outside a set's sequences.
int guideSequence(int offset) {
    // The sum is made in 64 bits so that an extreme base cannot overflow before the range is
    // tested.
    int64_t sequence = static_cast<int64_t>(ModuleState[kMsGuideBase]) + offset;
    return sequence >= 0 && sequence <= 0x7FFF ? static_cast<int>(sequence) : -1;
}

// Stands in the stored facing, or the opposite one with `otherWay`. It also drops a pending
// target, so a walk order has to come after this call, not before.
void guideStand(bool otherWay = false) {
    Actor& a = *CurrentActor;
    bool facing = (ModuleState[kMsGuideFacing] != 0) != otherWay;
    SetAnimAbs(2, guideSequence(facing ? 1 : 0), 0, 0, GuideBlit);
    a.vx = a.vy = 0;
    ex().hasTarget = false;
    setDepth();
}

// Records the target and nothing more; the next guideBehaviour aims at it. The last of several
// orders in one frame wins.
void guideWalkTo(int x, int y) {
    Extra& e = ex();
    e.targetX = x;
    e.targetY = y;
    e.hasTarget = true;
}

void guideInit() {
    g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{};
    // A boosted guide keeps the base stored when it was given the item. Otherwise a new guide
    // actor would fall back to the normal sprites.
    if (!ModuleState[kMsGuideBoosted]) ModuleState[kMsGuideBase] = CurrentActor->baseSequence;
    guideStand();
    guideWalkTo(179, 190);
}

// Turns a recorded target into velocity and sequence, once per order.
void guideAim() {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    e.hasTarget = false;
    // The boosted speeds come back with a state file: at most 64 pixels a frame.
    auto speed = [](int32_t v) { return std::clamp<int32_t>(v, -64 * kOne, 64 * kOne); };
    GuideSpeeds speeds{ModuleState[kMsGuideBoosted] != 0, speed(ModuleState[kMsGuideBoostedSpeedX]),
                       speed(ModuleState[kMsGuideBoostedSpeedY])};
    // The aim works on pixel differences: from (160, 190) to (179, 190) it gets dx 19 and dy 0.
    GuideAim aim = AimGuide(e.targetX - ix(a.x), e.targetY - ix(a.y), speeds);
    // Already there: arrival is reported without a walk, so whoever waits for 135 still gets it.
    if (aim.arrived) {
        MarkZoneAtRest();
        guideStand();
        ZoneSendPoint(kMsgArrived, ix(a.x), ix(a.y));
        return;
    }
    if (a.state != 12) {
        SetAnimAbs(12, guideSequence(aim.sequence), 0, 0x100, aim.blitFlags);
        ZoneSend(kMsgMoved, 0, 0, 1);
    } else {
        // A new target during a walk swaps direction and mirroring without restarting through
        // SetAnimAbs, and sends no second 136.
        a.sequence = static_cast<int16_t>(guideSequence(aim.sequence));
        a.blitFlags = aim.blitFlags;
    }
    a.vx = aim.vx;
    a.vy = aim.vy;
    e.frames = 0;
    MarkZoneMoving();
}

// Runs in a fixed order: empty the queue, aim, stop at the target, then publish the resulting
// velocity and next position for the doors and the companion.
void guideBehaviour() {
    // Comes before the frozen test, so a frozen guide does not repeat its last signals frame after
    // frame.
    ClearZoneSends();
    ex().inArea = false;
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    if (e.hasTarget) guideAim();
    if (a.state == 12) {
        int x = ix(a.x), y = ix(a.y);
        // An axis stops once it reaches or passes the target, without snapping back: from 160 to
        // 179 at 4 pixels a frame it stops at 180.
        if ((a.vx > 0 && x >= e.targetX) || (a.vx < 0 && x <= e.targetX)) a.vx = 0;
        if ((a.vy > 0 && y >= e.targetY) || (a.vy < 0 && y <= e.targetY)) a.vy = 0;
        setDepth();
        // Also true when walls have stopped both axes. The walk then ends where it stands, and 135
        // carries that place, not the target.
        if (a.vx == 0 && a.vy == 0) {
            MarkZoneAtRest();
            guideStand();
            ZoneSendPoint(kMsgArrived, x, y);
            RequestSoundCue(4, 32027, 1);
        } else if (++e.frames % 4 == 0) {
            RequestSoundCue(3, static_cast<int16_t>(e.frames % 8 ? 32026 : 32027), 1);
        }
    } else if (a.state == 2) {
        if (e.clicked && IsClickTarget()) ZoneSend(kMsgOpenBag);
    } else if (a.state == 7 && a.animSpeed == 0) {
        guideStand();
    }
    e.clicked = 0;
    // Taken after the stops above, so a guide that has just halted reports no direction to the
    // doors.
    g_guideVx = a.vx;
    ModuleState[kMsGuideMoving] = a.state == 12 ? 1 : 0;
    // Where the guide will be after one more step: 300 pixels at 4 a frame gives 304. The unsigned
    // sum wraps where a signed one would be undefined.
    ModuleState[kMsGuideNextX] = static_cast<int32_t>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(a.vx));
    ModuleState[kMsGuideNextY] = static_cast<int32_t>(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(a.vy));
}

void guideMessage() {
    // While frozen, everything except freeze and thaw is ignored.
    if (FreezeOrThaw() || Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    switch (m.code) {
    case kMsgLeft:
    case kMsgRight:
        // Shifts the guide by one screen width to match the new view: leaving right at 310, it
        // stands at -10 and walks in from the left.
        MoveBy((m.code == kMsgLeft ? 320 : -320) * kOne, 0, 0);
        guideWalkTo(179, 190);
        break;
    case kMsgJumpKeep:
        // A jump has no direction to come from, so the guide is simply there, standing.
        MoveTo(160 * kOne, 190 * kOne, a.z);
        guideStand();
        break;
    case kMsgHover:
        if (a.state == 2 && !ModuleState[kMsConversing]) HoverCursor(15);
        break;
    case kMsgButtons:
        if (!(msgBits() & kLeftPressed)) break;
        if (HitTestClick() && IsClickTarget() && !(msgBits() & kLeftDouble) && a.state == 2 &&
            !ModuleState[kMsConversing]) {
            // A single press on the standing guide. The behaviour turns it into message 31 for the
            // bag.
            e.clicked = 1;
        } else if (ModuleState[kCursorShape] == 1) {
            guideWalkTo(msgX(), msgY());
        }
        break;
    case kMsgButtonsCarrying:
        if (!(msgBits() & kLeftPressed) || !HitTestClick() || !IsClickTarget()) break;
        // With nothing carried and nothing wanted both entries could be -1 and match, so the
        // second test is needed. It also protects the index in the next line.
        if (ModuleState[kCarriedItem] == ModuleState[kMsGuideWantedItem] && ModuleState[kCarriedItem] >= 0) {
            // The item's number is also its ModuleState index. Clearing the entry uses the item
            // up.
            ModuleState[static_cast<size_t>(ModuleState[kCarriedItem])] = 0;
            ModuleState[kMsGuideBoosted] = 1;
            ModuleState[kMsGuideBase] = ModuleState[kMsGuideBoostedBase];
        }
        // The cursor lets go of the item whether or not it was the wanted one; an unwanted item
        // keeps its own entry.
        SetItemCursor(-1, 0, 0);
        ModuleState[kCarriedItem] = -1;
        // Comes after the base has changed, so the boosted sprites show at once.
        guideStand();
        break;
    case kMsgStand:
    case kMsgStandOther: guideStand(m.code == kMsgStandOther); break;
    case kMsgWalkTo: guideWalkTo(static_cast<int16_t>(m.c), static_cast<int16_t>(m.d)); break;
    case kMsgPlace:
        MoveTo(static_cast<int16_t>(m.c) * kOne, static_cast<int16_t>(m.d) * kOne, a.z);
        guideStand();
        break;
    default: characterCommon(m.code); break;
    }
}

// The guide's zone: its signals, and message 61 to a door it reaches.
void guideZoneTest() {
    PostZoneSends();
    // In a zone test this is the actor being tested, not the guide. The guide's own values
    // therefore come from ModuleState and g_guideVx.
    const Actor& a = *CurrentActor;
    if (a.kind != kKindDoor) return;
    int x = ix(ModuleState[kMsGuideNextX]), y = ix(ModuleState[kMsGuideNextY]);
    if (!pointIn(zoneOf(a), x, y)) return;
    int32_t vx = g_guideVx;
    // The direction travels as 1, 0 or 0xFFFF, which the door reads back as -1.
    PostCode(MessageSlot(kMsgDoorReached), kMsgDoorReached, static_cast<uint16_t>(vx > 0 ? 1 : vx < 0 ? -1 : 0));
}

// ---- the companion ----

int companionZoneWidth() { return std::max<int>(zoneOf(*CurrentActor).width, 1); }

void companionRest() {
    SetAnimAbs(2, 6, 0, 0, CompanionBlit);
    CurrentActor->vx = 0;
    setDepth();
}

// Walks sideways only. Within 8 pixels no walk starts: from x 100 a target of 108 is ignored and
// 109 is not.
void companionWalkTo(int x) {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    e.targetX = x;
    e.hasTarget = true;
    int dx = x - ix(a.x);
    if (std::abs(dx) <= 8) return;
    CompanionBlit = dx < 0 ? kBlitMirrorX : 0;
    a.vx = dx < 0 ? -4 * kOne : 4 * kOne;
    SetAnimAbs(3, 10, 1, 0x100, CompanionBlit);
    setDepth();
}

void companionInit() {
    g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{};
    companionRest();
    int w = companionZoneWidth();
    // Enters from the nearer side and stops three zone widths inside it: with width 40 at x 120 or
    // at x 199.
    companionWalkTo(ix(CurrentActor->x) <= 160 ? 3 * w : 319 - 3 * w);
}

// Follows the states rest 2, start 3, walk 12, stop 4 and talk 7. The animation is advanced first,
// then the marks of the messages are acted on.
void companionBehaviour() {
    ex().inArea = false;
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    int w = companionZoneWidth();
    switch (a.state) {
    case 3:  // the start animation, then the walk cycle
        // The flag is set at the first arrival, so the entrance walk starts without this sound.
        if (e.flag) RequestSoundCue(7, 32023, 1);
        if (a.animSpeed == 0) SetAnimAbs(12, 9, 0, 0x100, CompanionBlit);
        break;
    case 12:
        setDepth();
        // The window reaches 8 pixels to both sides while a step is 4, so the companion cannot
        // jump over it.
        if (std::abs(e.targetX - ix(a.x)) <= 8) {
            a.vx = 0;
            SetAnimAbs(4, 11, 1, 0x100, CompanionBlit);
            RequestSoundCue(7, 32024, 1);
            e.flag = true;
        }
        break;
    case 4:
        if ((a.animPos >> 8) == 4) RequestSoundCue(7, 32024, 1);
        if (a.animSpeed == 0) companionRest();
        break;
    case 7:
        if (a.animPos == 0) RequestSoundCue(8, 32021, 1);
        // The hint is chosen when the talk animation has ended. NextHint advances Hints, so the
        // next click can bring another one.
        if (a.animSpeed == 0) {
            auto present = [](uint16_t id) { return TextListPresent(id) != 0; };
            uint16_t hint = NextHint(Hints, ModuleState[kMsCurrentView], CompanionHints, CompanionHintsOff != 0,
                                     ViewTaskDone != 0, present);
            if (hint) AskText(hint, 1);
            companionRest();
        }
        break;
    default: break;
    }
    // A talk starts from rest alone; a click during a walk is dropped with the other marks below.
    if (a.state == 2 && e.clicked == 1 && IsClickTarget()) {
        SetAnimAbs(7, 8, 3, 0x100, CompanionBlit);
    } else if (a.state == 7 && e.clicked == 2) {
        // A double click during the talk forgets that the introduction was given, before the hint
        // is chosen at the end of the animation.
        Hints.seen[0] = 0;
    } else if (a.state != 7 && (e.order || (e.clicked == 3 && IsClickTarget()))) {
        int guide = ix(ModuleState[kMsGuideNextX]);
        // Comes when more than two widths away and stops beside the guide. With width 40 and the
        // guide at 200, from 50 it walks to 145, from 300 to 255.
        if (std::abs(guide - ix(a.x)) > 2 * w) companionWalkTo(guide < ix(a.x) ? guide + w + 15 : guide - (w + 15));
    }
    e.clicked = 0;
    e.order = 0;
}

void companionMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    Box zone = zoneOf(a);
    // The zone's upper half asks for a hint, the lower half calls the companion over. For a zone
    // at y 100 with height 80 the border is row 140.
    bool head = msgY() < zone.y + zone.height / 2;
    switch (m.code) {
    case kMsgLeft:
    case kMsgRight:
        // Waits off screen on the side the new view is entered from: right of the screen after a
        // move left, left of it after a move right.
        MoveTo((m.code == kMsgLeft ? 390 : -70) * kOne, a.y, a.z);
        companionWalkTo(ix(a.x) <= 160 ? 3 * companionZoneWidth() : 319 - 3 * companionZoneWidth());
        break;
    case kMsgJumpKeep:
        MoveTo(80 * kOne, 180 * kOne, a.z);
        companionRest();
        break;
    case kMsgHover:
        if (!messageInZone()) break;
        if (head) HoverCursor(ModuleState[kMsCompanionMute] ? 0 : 13);
        else HoverCursor(10);
        break;
    case kMsgButtons:
        if (!(msgBits() & kLeftPressed) || !messageInZone() || !HitTestClick() || !IsClickTarget()) break;
        if (!head) e.clicked = 3;
        else if (!ModuleState[kMsCompanionMute]) e.clicked = (msgBits() & kLeftDouble) && a.state == 7 ? 2 : 1;
        break;
    case kMsgWalkTo: companionWalkTo(static_cast<int16_t>(m.c)); break;
    case kMsgPlace:
        MoveTo(static_cast<int16_t>(m.c) * kOne, static_cast<int16_t>(m.d) * kOne, a.z);
        companionRest();
        break;
    case kMsgCome: e.order = 1; break;
    case kMsgCompanionStand: companionRest(); break;
    case kMsgPush:
        // Unlike the guide, the companion is not moved by a push. It stops, and if it was walking
        // it comes to rest.
        a.vx = 0;
        if (a.state == 12) companionRest();
        break;
    default: characterCommon(m.code); break;
    }
}

// ---- doors ----

void doorInit() { g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{}; }

bool doorRight() { return CurrentActor->user0 != 0; }

// A single press sends the guide to the edge, and the view changes later, when the guide arrives.
// A double press changes the view at once.
void doorBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    int right = doorRight();
    if (e.order == 1) ZoneSendPoint(kMsgWalkTo, right ? 320 : 0, e.pressY);
    if (!ModuleState[kMsDoorsOff] && (e.clicked || e.order == 2)) {
        // The order in the queue matters for the guide: the change shifts it, 134 then overrides
        // its place and drops its target, and 133 gives the new one.
        ZoneSend(right ? kMsgRight : kMsgLeft);
        if (e.order == 2) {
            // The guide appears just outside the edge opposite the door it used: -25 after a right
            // door, 345 after a left one.
            ZoneSendPoint(kMsgPlace, right ? -25 : 345, ix(ModuleState[kMsGuideNextY]));
            ZoneSendPoint(kMsgWalkTo, 160, 190);
        }
    }
    e.order = 0;
    e.clicked = 0;
}

void doorMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    bool off = ModuleState[kMsDoorsOff] != 0;
    switch (m.code) {
    case kMsgHover:
        if (!off && messageInZone()) OfferCursorShape(doorRight() ? 3 : 2, 296);
        break;
    case kMsgButtons: {
        int shape = ModuleState[kCursorShape];
        // The press counts under shapes 2 to 7, which include the door's own 2 and 3. If another
        // actor won the cursor, the press is not the door's.
        if (off || !messageInZone() || shape < 2 || shape > 7) break;
        // Tested first because a double press carries the pressed bit too.
        if (msgBits() & kLeftDouble) e.order = 2;
        else if (msgBits() & kLeftPressed) {
            e.order = 1;
            e.pressY = msgY();
        }
        break;
    }
    case kMsgDoorReached: {
        int16_t direction = static_cast<int16_t>(m.c);
        // The direction has to match the side. A guide walking in from the left edge moves right
        // and so does not set off the left door again.
        if ((doorRight() && direction > 0) || (!doorRight() && direction < 0)) e.clicked = 1;
        break;
    }
    default: break;
    }
}

// ---- information spots ----

void spotInit() {
    g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{};
    // A spot with a picture shows it.
    if (CurrentActor->baseSequence) HoldAnim(2, 0);
}

// A spot with user value 0 speaks for the view as a whole, another value for one text entry.
void spotBehaviour() {
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    ++e.frames;
    uint16_t text = 0;
    auto entry = [](int i) -> uint16_t {
        return Module && i >= 0 && static_cast<size_t>(i) < Module->viewTexts.size() ? Module->viewTexts[static_cast<size_t>(i)] : 0;
    };
    // On the second behaviour the view's spot shows entry 0, the introduction, once. The cursor
    // goes on first, ahead of the view manager's third frame.
    if (a.user0 == 0 && e.frames == 2 && !e.flag) {
        e.flag = true;
        if (TextListPresent(entry(0))) {
            DispEx(DisplayList().cmd(ENABLECURSOR));
            ShowTextList(entry(0));
        }
    }
    // A press an actor has claimed as click target belongs to that actor, not to the spot behind
    // it.
    if (e.clicked && !HasClickTarget()) {
        // The previous view is still the one on screen, even if a message has just set a new
        // current view.
        if (a.user0 == 0) text = entry(ModuleState[kMsPreviousView]);
        else text = entry(a.user0 + (Module && Module->exhibitTexts ? 4 : 0));
        DispEx(DisplayList().cmd(ENABLECURSOR));
        if (TextListPresent(text)) ShowTextList(text);
    }
    e.clicked = 0;
}

void spotMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    const Actor& a = *CurrentActor;
    Extra& e = ex();
    // Stops the offer of shape 14. The click needs that shape, so it is silenced too unless
    // another spot offers it.
    bool quiet = ModuleState[kMsInfoSpotsOff] && a.user0 == 0;
    switch (CurrentMessage->code) {
    case kMsgHover:
        if (!quiet && messageInZone()) OfferCursorShape(14, 295);
        break;
    case kMsgButtons:
        if ((msgBits() & kLeftPressed) && messageInZone() && ModuleState[kCursorShape] == 14) e.clicked = 1;
        break;
    case kMsgJump:
    case kMsgLeft:
    case kMsgRight:
    // A click waiting when the view changes is dropped, or the old view's text would open over the
    // new view.
    case kMsgJumpKeep: e.clicked = 0; break;
    default: break;
    }
}

// An information spot's zone posts 30 while its first flag bit is set.
void spotZoneTest() {
    if (Zones[static_cast<size_t>(CurrentZoneIndex)].user[0] & 1) PostCode(MessageSlot(kMsgSpotClicked), kMsgSpotClicked, 0);
}

// ---- walk areas ----

void walkAreaMessage(uint16_t shape, int32_t priority) {
    if (FreezeOrThaw() || Frozen()) return;
    if (CurrentMessage->code == kMsgHover && pointIn(wallOf(*CurrentActor), msgX(), msgY()))
        OfferCursorShape(shape, priority);
}
void walkAreaMessageRoutine() { walkAreaMessage(1, 298); }
void noWalkAreaMessageRoutine() { walkAreaMessage(0, 297); }

// ---- walls ----

bool character() { return CurrentActor->kind == kKindGuide || CurrentActor->kind == kKindCompanion; }

void bodyWallTest() {
    if (!character() || !WallHitDepth()) return;
    // The hit offsets are 16.16 and are sent as whole pixels; characterCommon multiplies them
    // back.
    PostCode2(MessageSlot(kMsgPush), kMsgPush, static_cast<uint16_t>(ix(HitDX)), static_cast<uint16_t>(ix(HitDY)));
}

// Pushes a character vertically out of a wall through the nearer edge, judged by the body's
// middle.
void floorWallTest() {
    if (!character()) return;
    const Actor& a = *CurrentActor;
    Box body = wallOf(a);
    // Without a wall of its own the character counts as the single pixel it stands on.
    if (body.width == 0) body = Box{s16(ix(a.x)), s16(ix(a.y)), 1, 1};
    const Wall& w = *CurrentWall;
    if (!(body.x + body.width > w.x && body.x < w.x + w.width && body.y + body.height > w.y && body.y < w.y + w.height))
        return;
    int middle = body.y + body.height / 2;
    // Wall at y 100 with height 40, body at 90 with height 20: the middle 100 lies above 120, so
    // dy is 100 - 110 = -10. The body then ends at the edge and no longer overlaps.
    int dy = middle < w.y + w.height / 2 ? w.y - (body.y + body.height) : w.y + w.height - body.y;
    PostCode2(MessageSlot(kMsgPush), kMsgPush, 0, static_cast<uint16_t>(dy));
}

// Holds a walking character inside an area it is about to leave. One that was outside already is
// let through, so it can walk in from off screen.
void walkWallTest() {
    const Actor& a = *CurrentActor;
    if (a.state != 12) return;
    const Wall& w = *CurrentWall;
    Box area{w.x, w.y, w.width, w.height};
    // The position one step back tells leaving from never having been inside.
    int x = ix(a.x), y = ix(a.y), bx = ix(a.x - a.vx), by = ix(a.y - a.vy);
    if (pointIn(area, x, y)) {
        PostCode(MessageSlot(kMsgClearMarks), kMsgClearMarks, 0);
        return;
    }
    if (!pointIn(area, bx, by)) return;
    // Area from 40 with width 200, x 242 after a step of 4: the step began at 238, inside, so x is
    // set to 239. Leaving over a corner posts both axes.
    if (x < area.x || x >= area.x + area.width)
        PostCode(MessageSlot(kMsgSetX), kMsgSetX, static_cast<uint16_t>(std::clamp<int>(x, area.x, area.x + area.width - 1)));
    if (y < area.y || y >= area.y + area.height)
        PostCode(MessageSlot(kMsgSetY), kMsgSetY, static_cast<uint16_t>(std::clamp<int>(y, area.y, area.y + area.height - 1)));
}

// ---- the mouse tracker ----

void trackerInit() {
    // Reading, cursor and actor all start at (160, 100), so the first movement is measured from
    // where the cursor really is.
    g_tracker = Tracker{};
    DispEx(DisplayList().cmd(MOVECURSOR, {160, 100}));
    MoveTo(160 * kOne, 100 * kOne, CurrentActor->z);
}

void trackerBehaviour() {
    Actor& a = *CurrentActor;
    // The mouse is still read while frozen; trackerZoneTest is what holds the messages back.
    g_tracker.frozen = a.state == 1;
    ++g_tracker.frame;
    int16_t mouse[3] = {g_tracker.x, g_tracker.y, 0};
    DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
    // Measured before the new position is stored. A jump of 100 pixels or more, such as from 10 to
    // 150, skips the hover message for that frame.
    g_tracker.hover = std::abs(mouse[0] - g_tracker.x) < 100 && std::abs(mouse[1] - g_tracker.y) < 100;
    g_tracker.x = mouse[0];
    g_tracker.y = mouse[1];
    // The zone follows the pointer, so the zone pass tests actors where the mouse is.
    if (a.ownZone >= 0) {
        Zones[static_cast<size_t>(a.ownZone)].x = mouse[0];
        Zones[static_cast<size_t>(a.ownZone)].y = mouse[1];
    }
    a.x = mouse[0] * kOne;
    a.y = mouse[1] * kOne;
    uint16_t bits = TrackButtons(g_tracker.bits, static_cast<uint16_t>(mouse[2]));
    // A press is reported twice, as 3 when it starts and as 2 when just the held bit is left.
    // Receivers therefore test the pressed bit.
    g_tracker.report = bits != g_tracker.bits;
    g_tracker.bits = bits;
    // Alt+M and Alt+S switch the music and the effects.
    uint16_t scan = static_cast<uint16_t>(LastKey >> 8);
    if ((LastKey & 0xFF) == 0 && (scan == 0x32 || scan == 0x1F) && (ShiftState() & 0x0A08)) {
        if (scan == 0x32) {
            MusicOn = MusicOn ? 0 : 1;
            if (MusicOn) MusicSwitchOn();
            else MusicSwitchOff();
            SetConfigFlag('m', MusicOn != 0);
        } else {
            EffectsOn = EffectsOn ? 0 : 1;
            if (EffectsOn) EffectsSwitchOn();
            else EffectsSwitchOff();
            SetConfigFlag('w', EffectsOn != 0);
        }
        // The key is used up here, so the switch does not flip back on the next frame.
        LastKey = 0;
    }
}

void trackerZoneTest() {
    // This routine runs once per tested actor. The first call of a frame clears last frame's click
    // target and cursor before the new messages let actors claim them.
    if (g_tracker.seen != g_tracker.frame) {
        g_tracker.seen = g_tracker.frame;
        ResetClickTarget();
        ResetCursorShape();
    }
    if (g_tracker.frozen) return;
    uint16_t x = static_cast<uint16_t>(g_tracker.x), y = static_cast<uint16_t>(g_tracker.y);
    if (g_tracker.hover) PostCode2(MessageSlot(kMsgHover), kMsgHover, x, y);
    if (g_tracker.report) {
        // A carried item changes the code, so actors that handle 42 alone do not react to clicks
        // made with an item.
        uint16_t code = ModuleState[kCarriedItem] != -1 ? kMsgButtonsCarrying : kMsgButtons;
        PostCopy(MessageSlot(code), Message{code, 0, 0, x, y, g_tracker.bits});
    }
}

// ---- the item bag ----

void bagInit() { g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{}; }

// While the pointer rests on the top row an order arrives frame after frame; the flag then lets
// every second one through.
void bagBehaviour() {
    Extra& e = ex();
    // Never in two frames in a row; the order is spent every frame.
    bool open = e.order && !e.flag;
    e.flag = open;
    e.order = 0;
    if (!open) return;
    const Actor& a = *CurrentActor;
    ItemPanel(a.spriteSet, a.baseSequence, Module ? Module->bagFirstIndex : 32, ModuleState[kItemPanelFixed], 0);
}

void bagMessage() {
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    int first = Module ? Module->bagFirstIndex : 32;
    if (m.code == kMsgOpenBag) e.order = 1;
    else if (m.code == kMsgHover && msgY() == 0 && ModuleState[kPanelBlocked] == 0) e.order = 1;
    else if (m.code == kMsgButtonsCarrying && (msgBits() & kRightPressed) && ModuleState[kCarriedItem] >= first) {
        SetItemCursor(-1, 0, 0);
        ModuleState[kCarriedItem] = -1;
    }
}

// ---- the close-up (hub) ----

Handle g_closeUpClip = 0;

void closeUpInit() { g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{}; }

void closeUpOpen() {
    Actor& a = *CurrentActor;
    // An index beyond the loaded sets gives 0. The close-up still opens, without a picture, and
    // the region then covers the whole screen.
    Handle set = a.spriteSet < LoadedSpriteSets.size() ? LoadedSpriteSets[a.spriteSet] : 0;
    int sequence = ex().orderA, x = ix(a.x), y = ix(a.y);
    SetAnimAbs(8, -1, 0, 0, 0);
    // The view darkened behind the picture; the view itself is kept in the backdrop.
    ScreenRect all{0, 0, 320, 200};
    // The plain copy has to come before the darkened one, since closeUpShut restores the view from
    // it.
    Blit(PageHandle(kBUF), PageHandle(kSTG), all, all, 0, kBlitCopy);
    Blit(PageHandle(kSTG), PageHandle(kBUF), all, all, 0, kBlitBright | 50);
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(STGDESTIN));
    if (set) DrawFrame(set, sequence, 0, x, y, 0x2100);
    DispEx(DisplayList().cmd(FULLPATCH).cmd(MEMDESTIN).cmd(KEEPPATCH, {0}));
    // These entries describe the picture on show; closeUpRedraw takes its sequence from them.
    ModuleState[kMsCloseUpSet] = a.spriteSet;
    ModuleState[kMsCloseUpSequence] = sequence;
    ModuleState[kMsCloseUpFrame] = 0;
    ModuleState[kMsCloseUpX] = x;
    ModuleState[kMsCloseUpY] = y;
    // Actors are drawn only outside the picture while it is shown.
    Handle picture = set ? FrameRegion(set, sequence, 0, x, y) : 0;
    g_closeUpClip = RectRegion(0, 0, 320, 200);
    if (picture) {
        CombineRgn(g_closeUpClip, g_closeUpClip, picture, kRgnDiff);
        HandleFree(picture);
    }
    // The region is copied into the window, not handed over, so it stays available for hit tests
    // and redraws.
    CombineRgn(WindowRegion(), g_closeUpClip, g_closeUpClip, kRgnCopy);
    KeepClip = true;
    TransitionRequest = 1;
    ModuleState[kMsCloseUpOpen] = 1;
    // The close-up's own actors sit one entry after its user value: 30 adds the scene at entry 31.
    int entry = a.user0 + 1;
    if (Module && entry > 0 && static_cast<size_t>(entry) < Module->viewTable.size() && Module->viewTable[static_cast<size_t>(entry)])
        AddScene(Module->viewTable[static_cast<size_t>(entry)]);
    // The close-up's message routine does not handle 25, so it stays awake while the others
    // freeze.
    ZoneSend(kMsgFreeze);
    // State 6 means open for the behaviour and the message routine. It is set last, after
    // SetAnimAbs has set another state.
    a.state = 6;
}

void closeUpRedraw() {
    const Actor& a = *CurrentActor;
    Handle set = a.spriteSet < LoadedSpriteSets.size() ? LoadedSpriteSets[a.spriteSet] : 0;
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(STGDESTIN));
    if (set) DrawFrame(set, ModuleState[kMsCloseUpSequence], 0, ix(a.x), ix(a.y), 0x2100);
    DispEx(DisplayList().cmd(FULLPATCH).cmd(MEMDESTIN));
    // RESETWINDOW above comes first, so the region that keeps actors off the picture has to be put
    // back.
    if (g_closeUpClip) CombineRgn(WindowRegion(), g_closeUpClip, g_closeUpClip, kRgnCopy);
}

// Undoes closeUpOpen: removes the added actors, restores the plain view, gives up the region and
// wakes the others.
void closeUpShut() {
    Actor& a = *CurrentActor;
    ClearMarkedActors();
    ScreenRect all{0, 0, 320, 200};
    Blit(PageHandle(kSTG), PageHandle(kBUF), all, all, 0, kBlitCopy);
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(FULLPATCH).cmd(MEMDESTIN));
    if (g_closeUpClip) {
        HandleFree(g_closeUpClip);
        // Set to 0 so that StartTemplate does not free the region a second time.
        g_closeUpClip = 0;
    }
    KeepClip = false;
    RebuildStage = true;
    TransitionRequest = 7;
    ModuleState[kMsCloseUpOpen] = 0;
    ZoneSend(kMsgStandOther);
    // Besides waking the actors, 26 makes the view manager repaint the frame and the view.
    ZoneSend(kMsgThaw);
    a.state = 2;
}

void closeUpBehaviour() {
    ClearZoneSends();
    Extra& e = ex();
    if (e.order == 1 && CurrentActor->state != 6) closeUpOpen();
    else if (CurrentActor->state == 6 && (e.order == 2 || (LastKey & 0xFF) == 27)) {
        if ((LastKey & 0xFF) == 27) LastKey = 0;
        closeUpShut();
    } else if (e.clicked && CurrentActor->state == 6) {
        closeUpRedraw();
    }
    e.order = 0;
    e.clicked = 0;
}

void closeUpMessage() {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    bool open = a.state == 6;
    switch (m.code) {
    case kMsgOpenCloseUp:
        // A module can hold several close-ups; the one whose user value equals the message's first
        // word opens, with the second word as its sequence.
        if (!open && static_cast<int16_t>(m.c) == a.user0) {
            e.order = 1;
            e.orderA = static_cast<int16_t>(m.d);
        }
        break;
    case kMsgRedraw:
        if (open) e.clicked = 1;
        break;
    case kMsgHover:
        if (open) {
            // The region leaves the picture out, so a point not in it lies on the picture. There
            // the shape is 0; outside it is 16, where a press closes.
            bool inside = g_closeUpClip && !RegionContains(g_closeUpClip, msgX(), msgY());
            OfferCursorShape(inside ? 0 : 16, 299);
        }
        break;
    case kMsgButtons:
        if (open && (msgBits() & kLeftPressed) && ModuleState[kCursorShape] == 16 && g_closeUpClip &&
            RegionContains(g_closeUpClip, msgX(), msgY()))
            e.order = 2;
        break;
    default: break;
    }
}

// ---- the puzzle opener ----

void puzzleInit() { g_extra[static_cast<size_t>(CurrentActorIndex)] = Extra{}; }

// Takes two behaviours: the first queues the freeze, the zone pass between them delivers it, and
// the second runs the board while the others stand still.
void puzzleBehaviour() {
    ClearZoneSends();
    Extra& e = ex();
    if (e.order == 2) {
        // The frame after the others froze.
        int result = PuzzleOpener ? PuzzleOpener(e.orderA, e.orderB) : 0;
        ZoneSend(kMsgStandOther);
        ZoneSend(kMsgThaw);
        // A solved puzzle is announced with its record number, so the receiver can tell which one
        // it was.
        if (result == 1) ZoneSend(kMsgPuzzleSolved, e.orderA);
        RebuildStage = true;
        TransitionRequest = 5;
        e.order = 0;
    } else if (e.order == 1) {
        ZoneSend(kMsgFreeze);
        e.order = 2;
    }
}

void puzzleMessage() {
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    if (m.code != kMsgOpenPuzzle) return;
    e.order = 1;
    e.orderA = m.a;
    e.orderB = m.b;
}

}  // namespace

// Gives -1 for a code without a slot, which ZoneSendOn then drops. Codes 131 to 140 share slot 12,
// so a new movement code in that range needs no entry.
int MessageSlot(uint16_t code) {
    switch (code) {
    case 11: case 12: case 13: case 14: case 16: case 18: return 0;
    case 21: case 23: case 24: case 25: case 26: case 30: return 1;
    case 31: return 2;
    case 41: case 42: case 43: return 3;
    case 61: return 5;
    case 141: return 13;
    case 151: return 14;
    case 161: case 162: return 15;
    default: return code >= 131 && code <= 140 ? 12 : -1;
    }
}

// Keeps the held bits alone from the last frame, so pressed, released and double last one call. A
// left click runs 0, 3 (pressed and held), 2 (held), 4 (released), 0.
uint16_t TrackButtons(uint16_t bits, uint16_t mouse) {
    uint16_t b = bits & (kLeftHeld | kRightHeld);
    if (mouse & 0x0101) {
        // A double click counts as a new press even if the button was already held.
        if (mouse & 0x1000) b |= kLeftPressed | kLeftHeld | kLeftDouble;
        else if (!(b & kLeftHeld)) b |= kLeftPressed | kLeftHeld;
    } else if (b & kLeftHeld) {
        b = static_cast<uint16_t>((b & ~kLeftHeld) | kLeftReleased);
    }
    if (mouse & 0x0202) {
        if (!(b & kRightHeld)) b |= kRightPressed | kRightHeld;
    } else if (b & kRightHeld) {
        b = static_cast<uint16_t>((b & ~kRightHeld) | kRightReleased);
    }
    return b;
}

void ZoneSend(uint16_t code, int32_t a, int32_t b, uint16_t c, uint16_t d, uint16_t e) {
    ZoneSendOn(MessageSlot(code), code, a, b, c, d, e);
}

// Drops the signal without notice when the actor has no zone, the slot is outside 0 to 15 or the
// queue is full. Call it from the owner's behaviour: in a zone test CurrentActor is the tested
// actor.
void ZoneSendOn(int slot, uint16_t code, int32_t a, int32_t b, uint16_t c, uint16_t d, uint16_t e) {
    if (!CurrentActor || CurrentActor->ownZone < 0) return;
    Sends& s = g_sends[static_cast<size_t>(CurrentActor->ownZone)];
    if (slot < 0 || slot > 15 || s.count >= static_cast<int>(s.items.size())) return;
    s.items[static_cast<size_t>(s.count++)] = {slot, Message{code, a, b, c, d, e}};
}

void ZoneSendPoint(uint16_t code, int x, int y) {
    ZoneSend(code, 0, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void ClearZoneSends() {
    if (CurrentActor && CurrentActor->ownZone >= 0) g_sends[static_cast<size_t>(CurrentActor->ownZone)].count = 0;
}

// Leaves the queue as it is, because the same signals go to the next actor tested in this frame
// too.
void PostZoneSends() {
    const Sends& s = g_sends[static_cast<size_t>(CurrentZoneIndex)];
    for (int i = 0; i < s.count; ++i) PostCopy(s.items[static_cast<size_t>(i)].first, s.items[static_cast<size_t>(i)].second);
}

bool Frozen() { return CurrentActor->state == 1; }

bool FreezeOrThaw() {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    if (CurrentMessage->code == kMsgFreeze) {
        // A second freeze must not save state 1 as the state to return to, or the thaw would leave
        // the actor frozen.
        if (a.state != 1) {
            e.savedState = a.state;
            a.state = 1;
        }
        return true;
    }
    if (CurrentMessage->code == kMsgThaw) {
        // An actor that is not frozen keeps its state, yet the message still counts as handled.
        if (a.state == 1) a.state = e.savedState;
        return true;
    }
    return false;
}

void InstallTemplate(RoutineTables& t, const TemplateKinds& k) {
    auto actor = [&](uint8_t kind, Routine init, Routine behaviour, Routine message) {
        // Kind 0 stands for a role the module lacks. Installing it would fill entry 0 and let
        // later roles overwrite it.
        if (kind) t.kind(kind, init, behaviour, message);
    };
    actor(kKindViewManager, viewManagerInit, viewManagerBehaviour, viewManagerMessage);
    actor(kKindGuide, guideInit, guideBehaviour, guideMessage);
    actor(kKindCompanion, companionInit, companionBehaviour, companionMessage);
    actor(kKindDoor, doorInit, doorBehaviour, doorMessage);
    actor(kKindInfoSpot, spotInit, spotBehaviour, spotMessage);
    actor(k.bag, bagInit, bagBehaviour, bagMessage);
    actor(k.tracker, trackerInit, trackerBehaviour, nullptr);
    actor(k.walkArea, nullptr, nullptr, walkAreaMessageRoutine);
    actor(k.noWalkArea, nullptr, nullptr, noWalkAreaMessageRoutine);
    actor(k.closeUp, closeUpInit, closeUpBehaviour, closeUpMessage);
    actor(k.puzzle, puzzleInit, puzzleBehaviour, puzzleMessage);
    t.zoneTest[1] = guideZoneTest;
    t.zoneTest[2] = PostZoneSends;
    t.zoneTest[3] = PostZoneSends;
    t.zoneTest[4] = spotZoneTest;
    if (k.trackerZone) t.zoneTest[k.trackerZone] = trackerZoneTest;
    if (k.closeUpZone) t.zoneTest[k.closeUpZone] = PostZoneSends;
    if (k.puzzleZone) t.zoneTest[k.puzzleZone] = PostZoneSends;
    t.wallTest[1] = bodyWallTest;
    t.wallTest[2] = floorWallTest;
    if (k.walkWall) t.wallTest[k.walkWall] = walkWallTest;
}

SceneRecord ActorRecord(uint8_t kind, uint16_t mask, int x, int y, uint8_t flagsA, uint8_t flagsB, uint16_t set,
                        uint16_t base, int32_t user0, uint8_t zoneKind, Box zone) {
    SceneRecord r;
    r.actorKind = kind;
    r.zoneKind = zoneKind;
    r.messageMask = mask;
    r.x = x * kOne;
    r.y = y * kOne;
    // flagsA fills the low byte and flagsB the high one: 0x08 with 0xC0 gives 0xC008.
    r.flags = static_cast<uint16_t>(flagsA | flagsB << 8);
    r.zoneX = zone.x;
    r.zoneY = zone.y;
    r.zoneW = zone.width;
    r.zoneH = zone.height;
    r.spriteSet = set;
    r.baseSequence = base;
    r.user0 = user0;
    return r;
}

SceneRecord AreaRecord(uint8_t kind, uint8_t wallKind, int x, int y, int w, int h, bool persistent) {
    SceneRecord r;
    r.actorKind = kind;
    r.wallKind = wallKind;
    // Bits 1 and 3, matching the slots MessageSlot gives freeze and thaw and the mouse messages. A
    // door's 0x002A adds bit 5, the slot of 61.
    r.messageMask = 0x000A;
    r.flags = static_cast<uint16_t>((persistent ? kPersistentActor : 0) | (0x40 | 0x08) << 8);
    r.wallX = s16(x);
    r.wallY = s16(y);
    r.wallW = s16(w);
    r.wallH = s16(h);
    return r;
}

SceneRecord DoorRecord(bool right) {
    // The whole edge strip above the frame's bottom: the guide walks through
    // it on the floor, the pointer finds it anywhere along the edge.
    Box zone{s16(right ? 296 : 0), 12, 24, 188};
    return ActorRecord(kKindDoor, 0x002A, right ? 308 : 12, 190, 0, kZoneSignals, 0, right ? 16 : 15, right ? 1 : 0,
                       kKindDoor, zone);
}

SceneRecord EndRecord() {
    SceneRecord r;
    // Kind 0xFF marks the end of a scene's records, which AddScene gets as a bare pointer without
    // a count.
    r.actorKind = 0xFF;
    return r;
}

void StartTemplate(const ModuleData& module) {
    // Keeps a pointer, so the module's data has to outlive the run.
    Module = &module;
    ViewBusy = 0;
    CompanionHintsOff = ViewTaskDone = 0;
    Hints = HintState{};
    CompanionHints = HintTexts{};
    GuideBlit = CompanionBlit = 0;
    g_extra.fill(Extra{});
    g_sends.fill(Sends{});
    g_tracker = Tracker{};
    g_guideVx = 0;
    KeepClip = false;
    // A module left with its close-up open still owns the region, so it is freed before the handle
    // is cleared.
    if (g_closeUpClip) HandleFree(g_closeUpClip);
    g_closeUpClip = 0;
}

// Draws through a window the size of ViewRect, then opens the window again and patches just the
// view's area.
void DrawView() {
    Box view = ViewRect;
    DispEx(DisplayList().cmdPtr(SETWINDOW, {}, &view).cmd(STGDESTIN));
    int picture = viewPicture(ModuleState[kMsCurrentView]);
    if (set1() && picture >= 0) DrawFrame(set1(), picture, 0, g_viewX, g_viewY, 0x2100);
    int bottom = view.y + view.height;
    // The line lies on the row below the view: for y 0 and height 150, row 150.
    if (!ModuleState[kMsNoViewLine])
        DispEx(DisplayList().cmd(PENCOLOR, {0x0101}).cmd(MOVETO, {view.x, bottom}).cmd(LINETO, {view.x + view.width, bottom}));
    // One row taller than the view, so the line is copied with it.
    Box patch{view.x, view.y, view.width, static_cast<int16_t>(view.height + 1)};
    DispEx(DisplayList()
               .cmd(RESETWINDOW)
               .cmd(MEMDESTIN)
               .cmdPtr(PARTPATCH, {}, &patch)
               .cmd(KEEPPATCH, {0}));
    ViewBusy = 1;
}

void DrawScreenFrame() {
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(STGDESTIN));
    if (Handle set = LoadedSpriteSets[0]) {
        DrawFrame(set, 13, 0, 0, 0, 0x0100);
        // The frame picture is seldom needed, so it is dropped as soon as it is drawn.
        DiscardFrame(set, 13, 0);
    }
    DispEx(DisplayList().cmd(MEMDESTIN));
}

// Shows the items one dialog after another, not as one list.
void ShowTextList(uint16_t id) {
    Handle list = LoadItemList(id);
    if (!list) return;
    const Item* items = LockItemList(list);
    std::vector<Item> copy(items, items + ItemCount(items));
    for (const Item& item : copy) {
        // A one-item list, closed by a blank item.
        Item one[2] = {item, Item{}};
        AskInlineDialog(one, 0);
    }
    UnlockItemList(list);
    FreeItemList(list);
}

// Returns the id itself when the list has items, so the result serves as a yes or as the list to
// show. Id 0, a list that does not load and an empty one all give 0.
uint16_t TextListPresent(uint16_t id) {
    if (id == 0) return 0;
    Handle list = LoadItemList(id);
    if (!list) return 0;
    const Item* items = LockItemList(list);
    bool any = ItemCount(items) > 0;
    UnlockItemList(list);
    FreeItemList(list);
    return any ? id : 0;
}

}  // namespace exhibit
