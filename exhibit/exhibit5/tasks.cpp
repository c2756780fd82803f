// The tasks of module 5's views 2 to 4: the dials, holders and level marker
// of view 2; the machine, workbench, pair stand, display and small part of
// view 3; the object and the link spot of view 4.
#include <algorithm>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/exhibit5/module.h"
#include "platform/dos/clock.h"

namespace exhibit::five {

namespace {

// Positions are 16.16 fixed point, so 54 * kOne is 54 whole units with no fraction.
constexpr int32_t kOne = 1 << 16;

// A negative sequence means nothing is drawn; the stand sets -1 itself when it is hidden during a
// run.
bool visible() { return CurrentActor->sequence >= 0; }
// Whole seconds, so RunStart and RunLength are in seconds too, while the run's step counter
// advances once per behaviour step.
int32_t now() { return static_cast<int32_t>(dos::crt::time()); }

// A task done: one more done, and a character comes back (character A for
// the third).
void taskDone() {
    // The count goes up before it is read below: the third task makes it 3 and calls A, earlier
    // ones call B. The machine does not pass through here; its stand raises the count and its
    // display calls A.
    ++ms(kTasksDone);
    ViewTaskDone = 1;
    ZoneSendOn(kOwnSlot, ms(kTasksDone) == 3 ? kCallA : kCallB);
}

// ---- view 2: the dials ----

void dialInit() {
    ex() = Extra{};
    // Buttons 0 to 5 alternate between pictures 0 and 1.
    ShowStill(CurrentActor->user0 % 2);
}

// The dials answer only between the explanation and the solution, so a solved level cannot be
// moved by them.
bool dialsLive() { return has(kHolderBits, kHoldersTold) && !has(kHolderBits, kHoldersDone); }

// The pattern of this file: a message handler only notes a press or an order in ex(), and the
// behaviour takes it up on its next step. Sends are made in behaviours, after ClearZoneSends; one
// placed before that call would be at risk of being cleared.
void dialBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked && IsClickTarget();
    // Cleared even when the click belongs to another actor, so an old press cannot fire on a later
    // step.
    e.clicked = false;
    if (!clicked) return;
    static const int entries[6] = {kDialA, kDialA, kDialB, kDialB, kDialC, kDialC};
    // The direction is not the same in each pair: button 2 lowers dial B and button 3 raises it,
    // while for A and C the first button raises.
    static const int steps[6] = {1, -1, -1, 1, 1, -1};
    int i = std::clamp<int32_t>(CurrentActor->user0, 0, 5);
    int32_t& dial = ms(entries[i]);
    // A dial stops at its ends instead of wrapping: 3 + 1 stays 3. The marker is still told, but
    // its target comes out the same.
    dial = std::clamp<int32_t>(dial + steps[i], 0, 3);
    ZoneSendOn(kOwnSlot, kLevelMove);
}

void dialMessage() {
    // FreezeOrThaw has to come first. After the Frozen test it would not be called for a frozen
    // actor.
    if (FreezeOrThaw() || Frozen() || !dialsLive()) return;
    if (CurrentMessage->code == kMsgHover) HoverCursor(10);
    else if (CurrentMessage->code == kMsgButtons && LeftPress() && HitTestClick()) ex().clicked = true;
}

// ---- view 2: the holders ----

bool rightHolder() { return CurrentActor->user0 != 0; }
// "On" and "filled" are separate bits: filling sets both, later clicks toggle only "on", and
// nothing here clears "filled".
int32_t onBit() { return rightHolder() ? kRightOn : kLeftOn; }
int32_t otherOnBit() { return rightHolder() ? kLeftOn : kRightOn; }
int32_t filledBit() { return rightHolder() ? kRightFilled : kLeftFilled; }

// Both holders run this, so the view's hints and ViewTaskDone are set twice with the same values.
// The right holder is the left one's picture mirrored.
void holderInit() {
    ex() = Extra{};
    SetViewHints(20136);
    ViewTaskDone = has(kHolderBits, kHoldersDone) ? 1 : 0;
    Actor& a = *CurrentActor;
    MoveTo((rightHolder() ? 266 : 54) * kOne, 43 * kOne, a.z);
    ShowStill(has(kHolderBits, onBit()) ? 1 : 0);
    if (rightHolder()) a.blitFlags = kBlitMirrorX;
}

// The flags are saved around the picture change so that the right holder stays mirrored whatever
// ChangeStill does to them.
void holderShow(int rel) {
    uint16_t flags = CurrentActor->blitFlags;
    ChangeStill(rel);
    CurrentActor->blitFlags = flags;
}

// Runs once for each holder per step. HoldersReady and HoldersCount are shared by the two, while
// the click and the dropped item are each holder's own.
void holderBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked;
    bool fill = e.dropped != 0;
    e.clicked = false;
    e.dropped = 0;
    // Both holders count the frames after the second was filled.
    if (HoldersReady && ++HoldersCount >= 3) {
        ms(kCarriedItem) = -1;
        PlainArrow();
        HoldersReady = 0;
        ZoneSendOn(kOwnSlot, kLevelMove);
        ShowText(20114, 1);
    }
    // A holder can be filled once; a drop on a filled one changes nothing.
    if (fill && !has(kHolderBits, filledBit())) {
        setBits(kHolderBits, onBit() | filledBit());
        holderShow(1);
        // Filling the second holder does not move the level at once: the count above sends
        // kLevelMove some steps later.
        if (has(kHolderBits, otherOnBit())) HoldersReady = 1;
    } else if (clicked && has(kHolderBits, filledBit())) {
        // Switching one holder off is enough to send the marker back, but switching one on moves
        // it only if the other is on as well.
        if (has(kHolderBits, onBit())) {
            holderShow(0);
            clearBits(kHolderBits, onBit());
            ZoneSendOn(kOwnSlot, kLevelBack);
        } else {
            holderShow(1);
            setBits(kHolderBits, onBit());
            if (has(kHolderBits, otherOnBit())) ZoneSendOn(kOwnSlot, kLevelMove);
        }
    }
}

void holderMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Extra& e = ex();
    switch (CurrentMessage->code) {
    case kMsgHover:
        if (has(kHolderBits, filledBit())) HoverCursor(10);
        break;
    case kMsgButtons:
        if (LeftPress() && has(kHolderBits, filledBit()) && HitTestClick()) e.clicked = true;
        break;
    // An item can be dropped once the task is explained. Hovering and plain clicks need a filled
    // holder instead.
    case kMsgButtonsCarrying:
        if (has(kHolderBits, kHoldersTold) && DroppedHere(kHolderItem)) e.dropped = kHolderItem;
        break;
    default: break;
    }
}

// ---- view 2: the level marker ----

int markerTarget() { return LevelTarget(ms(kDialA), ms(kDialB), ms(kDialC)); }
int combination() { return DialCombination(ms(kDialA), ms(kDialB), ms(kDialC)); }

// The picture is chosen by kDialCombination, so that entry must be current before the call. State
// 0 is part of the stage and shows after a rebuild, hence the flag.
void markerAt(int y, uint16_t state) {
    Actor& a = *CurrentActor;
    MoveTo(130 * kOne, y * kOne, a.z);
    HoldAnim(state, ms(kDialCombination));
    if (state == 0) RebuildStage = true;
}

// Puts the marker straight at its resting height when the view is entered, without a walk. A
// solved level stands at 50 with both holders on, and 80 is the height it falls back to.
void markerInit() {
    Extra& e = ex();
    e = Extra{};
    ms(kDialCombination) = combination();
    bool done = has(kHolderBits, kHoldersDone);
    if (has(kHolderBits, kLeftOn | kRightOn)) {
        e.target = markerTarget();
        if (done) {
            markerAt(50, 0);
        } else {
            ms(kLevelY) = e.target;
            markerAt(e.target, 14);
        }
    } else {
        e.target = 80;
        ms(kLevelY) = 80;
        markerAt(80, done ? 0 : 14);
    }
}

// State 14 is at rest, 6 is walking and 13 is the solved stop. kMsDoorsOff is 1 while walking and
// 0 at rest; state 13 leaves it as the walk set it.
void markerBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    if (a.state == 14) {
        ms(kMsDoorsOff) = 0;
        return;
    }
    if (a.state != 6) return;
    ms(kMsDoorsOff) = 1;
    int32_t& y = ms(kLevelY);
    // The actor and kLevelY move together by one unit a step, so going from 80 to 50 takes 30
    // steps, and the arrival is handled on the step after. Changing one without the other would
    // leave the picture at the wrong height.
    if (y != e.target) {
        int step = y < e.target ? 1 : -1;
        y += step;
        MoveBy(0, step * kOne, 0);
        return;
    }
    // At its height the marker stops playing and stands on its first picture.
    if (y == 50 && !has(kHolderBits, kHoldersDone)) {
        setBits(kHolderBits, kHoldersDone);
        DisableMouse();
        HoldAnim(13, ms(kDialCombination));
        taskDone();
    } else {
        HoldAnim(14, ms(kDialCombination));
    }
}

void markerMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    if (CurrentMessage->code == kLevelMove) {
        // The target is fixed when the message arrives. Another dial press during the walk sends a
        // new message, which redirects the marker from where it is.
        e.target = markerTarget();
        ms(kDialCombination) = combination();
        if (ms(kHolderBits) & (kLeftOn | kRightOn)) PlayAnim(6, ms(kDialCombination), 40);
        else HoldAnim(14, ms(kDialCombination));
    } else if (CurrentMessage->code == kLevelBack) {
        e.target = 80;
        // Only the state is changed, so the marker walks back to 80 with the picture and
        // combination it already has.
        a.state = 6;
    }
}

// ---- view 3: the machine ----

void machineInit() {
    ex() = Extra{};
    ShowStill(has(kMachineBits, kAssembled) ? 1 : 0);
}

void machineBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked && IsClickTarget();
    e.clicked = false;
    // The solved puzzle was noted by the message handler; the bit and the new picture follow here,
    // before the click is looked at.
    if (e.later) {
        e.later = false;
        setBits(kMachineBits, kAssembled);
        ChangeStill(1);
    }
    // The machine receives the dropped pair but the stand shows it, so the machine passes the news
    // on to the stand.
    if (e.order == kPairIn) {
        e.order = 0;
        ZoneSendOn(kOwnSlot, kPairIn);
    }
    if (!clicked) return;
    if (!has(kMachineBits, kAssembled)) {
        if (!has(kMachineBits, kMachineTextShown)) {
            ShowText(20119, 1);
            setBits(kMachineBits, kMachineTextShown);
        }
        // The text comes only with the first click, but each click on the unassembled machine
        // opens the puzzle.
        ZoneSend(kMsgOpenPuzzle, 1, 0);
    } else if (has(kMachineBits, kPairInStand)) {
        ms(kCarriedItem) = -1;
        PlainArrow();
        ZoneSendOn(kOwnSlot, kRunStart);
    }
}

void machineMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    bool live = has(kMachineBits, kMachineTold) && !has(kMachineBits, kAssembled);
    switch (m.code) {
    case kMsgHover:
        if (live) HoverCursor(12);
        break;
    case kMsgButtons:
        if (live && LeftPress() && HitTestClick()) e.clicked = true;
        break;
    case kMsgButtonsCarrying: {
        int32_t item = ms(kCarriedItem);
        // Below kFiveItems the hand holds none of the module's items; an empty hand is -1.
        if (!LeftPress() || item < kFiveItems || !HitTestClick()) break;
        bool assembled = has(kMachineBits, kAssembled);
        if (item == kSmallPartItem && assembled) {
            setBits(kMachineBits, kSmallPartIn);
            ms(kCarriedItem) = -1;
            ms(kSmallPartItem) = 0;
            PlainArrow();
            RequestSoundCue(9, 32012, 2);
        } else if (item == kStarterItem && has(kMachineBits, kPairInStand | kSmallPartIn)) {
            e.clicked = true;
            RequestSoundCue(9, 32018, 1);
            // The mouse stays off during the run; the stand turns it on again when the time is up.
            DisableMouse();
        } else if (item >= kPairFirst && item < kPairFirst + 3 && assembled) {
            setBits(kMachineBits, kPairInStand);
            ms(item) = 0;
            e.order = kPairIn;
        }
        break;
    }
    case kMsgPuzzleSolved:
        // 1 is the puzzle number sent with kMsgOpenPuzzle, so other puzzles are ignored.
        if (m.a == 1) e.later = true;
        break;
    default: break;
    }
}

// ---- view 3: the workbench ----

bool benchLive() { return has(kMachineBits, kMachineTold) && !has(kMachineBits, kMachineDone); }

void benchInit() {
    ex() = Extra{};
    SetViewHints(20145);
    ViewTaskDone = has(kMachineBits, kMachineDone) ? 1 : 0;
}

void benchBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    // The bench acts only on a click that no actor has claimed.
    bool clicked = e.clicked && !HasClickTarget();
    e.clicked = false;
    if (!clicked) return;
    // The hand is emptied before the bench opens, so leaving without a pair (-1) leaves it empty.
    ms(kCarriedItem) = -1;
    PlainArrow();
    int pair = PairBuilder();
    if (pair < 0) return;
    SetItemCursor(1, kItemSequence, pair - kFiveItems);
    ms(kCarriedItem) = pair;
    // The old pair is removed before the new one is given. In the other order, building the same
    // pair again would take away the pair just made. 0 means no pair was built before.
    if (ms(kPairItem)) ms(ms(kPairItem)) = 0;
    ms(kPairItem) = pair;
    ms(pair) = 1;
    ZoneSendOn(kOwnSlot, kPairBuilt);
}

void benchMessage() {
    if (FreezeOrThaw() || Frozen() || !benchLive() || !MessageInZone()) return;
    if (CurrentMessage->code == kMsgHover) OfferCursorShape(12, 297);
    else if (CurrentMessage->code == kMsgButtons && LeftPress()) ex().clicked = true;
}

// ---- view 3: the pair stand ----

enum { kStandShow = 1, kStandRun, kStandHide };

// Pairs 59, 60 and 61 give pictures 0, 1 and 2; with no pair built the entry is 0 and the clamp
// gives picture 0.
int pairLook() { return std::clamp<int32_t>(ms(kPairItem) - kPairFirst, 0, 2); }

void standInit() {
    ex() = Extra{};
    if (has(kMachineBits, kPairInStand)) ShowStill(pairLook());
}

// One step of the run. Steps drive the changes of speed, seconds decide the end. With the right
// pair the speed climbs to 0x100, falls from step 60 on and is back at 0x40 at step 70.
void standRunStep() {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    if (now() - RunStart >= RunLength) {
        RequestSoundCue(11, 32019, 1);
        EnableMouse();
        ZoneSend(kMsgStandOther);
        // Success goes straight to the resting picture. Failure passes through state 14, where the
        // next step shows a text and then the resting picture.
        HoldAnim(has(kMachineBits, kMachineDone) ? 0 : 14, pairLook());
        RebuildStage = true;
        return;
    }
    int old = e.steps;
    if (old > 70) return;
    e.steps = old + 1;
    if (e.steps == 70) {
        a.animSpeed = 0x40;
        return;
    }
    // `old` is the count before this step, so case 9 is the tenth step. The display is sent the
    // same speeds in decimal: 0x80 is 128, 0xB0 is 176.
    switch (old) {
    case 9:
        a.animSpeed = 0x80;
        ZoneSendOn(kDisplaySlot, kRunSpeed, 128);
        break;
    case 14:
        a.animSpeed = 0xB0;
        ZoneSendOn(kDisplaySlot, kRunSpeed, 176);
        break;
    case 19:
        a.animSpeed = 0x100;
        if (ms(kPairItem) != kRightPair) {
            ZoneSendOn(kDisplaySlot, kRunFailed);
            // Jumps past the slowing steps 59 and 64, so a wrong pair keeps full speed until the
            // time is up. RunLength counts from RunStart, not from this step.
            e.steps = 70;
            RunLength = 5;
        } else {
            ZoneSendOn(kDisplaySlot, kRunSpeed, 256);
            // A repeated run with the right pair must not count as another task. No character is
            // called here; the display does that when its own animation ends.
            if (!has(kMachineBits, kMachineDone)) {
                setBits(kMachineBits, kMachineDone);
                ++ms(kTasksDone);
            }
            ViewTaskDone = 1;
            RunLength = 10;
        }
        break;
    case 59: a.animSpeed = 0xB0; break;
    case 64: a.animSpeed = 0x80; break;
    default: break;
    }
}

void standBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    int order = e.order;
    e.order = 0;
    switch (a.state) {
    case 0:
        if (order == kStandShow) {
            ChangeStill(pairLook());
            PlainArrow();
            ms(kCarriedItem) = -1;
        } else if (order == kStandHide) {
            HideStill();
        } else if (order == kStandRun) {
            ZoneSend(kMsgRedraw);
            ZoneSend(kMsgStand);
            // Pair 59 has its own running sequence, the other two share one.
            SetAnim(6, ms(kPairItem) == kPairFirst ? 3 : 4, 0, 0x40, 0);
            e.steps = 0;
            RunStart = now();
            RequestSoundCue(10, 32020, 50);
        }
        break;
    case 6:
        // The run goes on to its end whatever is typed.
        if ((LastKey & 0xFF) == 27) LastKey = 0;
        // A run that is hidden goes on unseen: the step below still counts and still turns the
        // mouse back on at the end.
        if (order == kStandHide) {
            a.sequence = -1;
            ResortActors = true;
        }
        standRunStep();
        break;
    case 14:
        ShowText(20120, 1);
        ChangeStill(pairLook());
        break;
    default: break;
    }
}

void standMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    switch (CurrentMessage->code) {
    case kPairIn: ex().order = kStandShow; break;
    case kRunStart: ex().order = kStandRun; break;
    case kPairBuilt: ex().order = kStandHide; break;
    default: break;
    }
}

// ---- view 3: the display ----

enum { kDisplayRest = 1, kDisplayStep1, kDisplayStep2, kDisplayFinish };

void displayInit() {
    ex() = Extra{};
    ShowStill(0);
}

// Shows the speed steps as still pictures and plays an animation at full speed. When that stops
// (animSpeed 0), the display returns to rest and calls character A, once for the whole module.
void displayBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    int order = e.order;
    e.order = 0;
    if (a.state == 6) {
        if ((LastKey & 0xFF) == 27) LastKey = 0;
        if (a.animSpeed != 0) return;
        ShowStill(0);
        ZoneSend(kMsgRedraw);
        if (!has(kMachineBits, kDisplaySignalled)) {
            ZoneSendOn(kOwnSlot, kCallA);
            setBits(kMachineBits, kDisplaySignalled);
        }
        return;
    }
    switch (order) {
    case kDisplayStep1: ChangeStill(1); break;
    case kDisplayStep2: ChangeStill(2); break;
    case kDisplayRest: ChangeStill(0); break;
    case kDisplayFinish:
        PlayAnim(6, 3, 30);
        ZoneSend(kMsgRedraw);
        break;
    default: break;
    }
}

void displayMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Extra& e = ex();
    // kRunSpeed has the same number as kLevelMove, so the slot it is sent on matters. An unknown
    // speed leaves a waiting order as it is.
    if (CurrentMessage->code == kRunSpeed) {
        int32_t v = CurrentMessage->a;
        e.order = v == 128 ? kDisplayStep1 : v == 176 ? kDisplayStep2 : v == 256 ? kDisplayFinish : e.order;
    } else if (CurrentMessage->code == kRunFailed) {
        e.order = kDisplayRest;
    }
}

// ---- view 3: the small part; view 4: the object ----

// A thing to take, shown until taken; it stops the effect a view change left.
void takeableInit(int entry, int32_t takenBit) {
    ex() = Extra{};
    StopSoundCue();
    if (!has(entry, takenBit)) ShowStill(0);
}

void smallPartInit() { takeableInit(kMachineBits, kSmallPartTaken); }
void objectInit() { takeableInit(kLinkBits, kObjectTaken); }

void take(bool clicked, int item, int entry, int32_t takenBit) {
    // A taken thing is no longer visible, so a second click gives nothing. The bit set below keeps
    // it from being shown again when the view is next entered.
    if (!clicked || !visible()) return;
    HideStill();
    ms(item) = 1;
    setBits(entry, takenBit);
}

void smallPartBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked;
    e.clicked = false;
    take(clicked, kSmallPartItem, kMachineBits, kSmallPartTaken);
}

void objectBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked && IsClickTarget();
    e.clicked = false;
    take(clicked, kLinkObjectItem, kLinkBits, kObjectTaken);
}

// The thing is visible from the start but can be taken only after the view's task has been
// explained, which is what liveBit stands for.
void takeableMessage(int entry, int32_t liveBit) {
    if (FreezeOrThaw() || Frozen() || !has(entry, liveBit)) return;
    if (CurrentMessage->code == kMsgHover) HoverCursor(9);
    else if (CurrentMessage->code == kMsgButtons && LeftPress() && HitTestClick()) ex().clicked = true;
}
void smallPartMessage() { takeableMessage(kMachineBits, kMachineTold); }
void objectMessage() { takeableMessage(kLinkBits, kLinksTold); }

// ---- view 4: the link spot ----

enum { kLook = 1, kPlay };

void linkSpotInit() {
    ex() = Extra{};
    SetViewHints(20154);
    ViewTaskDone = has(kLinkBits, kLinksDone) ? 1 : 0;
}

void linkSpotBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    int order = e.order;
    e.order = 0;
    if (CurrentActor->state != 0) return;
    // The bag that made the pieces closed in this frame or the last: it may
    // not open in two frames in a row, so the order waits a frame.
    if (ms(kReopenBag) == 1) {
        // 1 becomes 2 on this step; the next one clears it and sends kMsgOpenBag.
        ms(kReopenBag) = 2;
    } else if (ms(kReopenBag)) {
        ms(kReopenBag) = 0;
        ZoneSend(kMsgOpenBag);
    }
    // The order was already cleared above, so one that meets a click target is dropped, not
    // postponed.
    if (!order || HasClickTarget()) return;
    if (order == kLook) {
        LinkBoard(1);
        return;
    }
    // A board left unfinished changes nothing here, and a later click can open it again.
    if (LinkBoard(0) != 1) return;
    setBits(kLinkBits, kLinksDone);
    taskDone();
    DisableMouse();
}

void linkSpotMessage() {
    if (FreezeOrThaw() || Frozen() || !MessageInZone()) return;
    Extra& e = ex();
    const Message& m = *CurrentMessage;
    bool told = has(kLinkBits, kLinksTold);
    bool chose = false;
    if (m.code == kMsgHover) {
        if (told && !has(kLinkBits, kLinksDone)) OfferCursorShape(12, 297);
    } else if (m.code == kMsgButtons && LeftPress() && told) {
        chose = true;
    } else if (m.code == kMsgButtonsCarrying && LeftPress() && ms(kCarriedItem) >= kLinkPieceFirst &&
               ms(kCarriedItem) < kLinkPieceFirst + 4) {
        ms(kCarriedItem) = -1;
        chose = true;
    }
    if (!chose) return;
    // Without the pieces, or after the task is done, the board opens for viewing only.
    if (!has(kLinkBits, kLinkPiecesMade) || has(kLinkBits, kLinksDone)) {
        e.order = kLook;
    } else {
        e.order = kPlay;
        // The four pieces leave the player's items as soon as play is ordered. Later visits depend
        // on kLinkPiecesMade, not on these entries, so the board can still be played.
        for (int i = 0; i < 4; ++i) ms(kLinkPieceFirst + i) = 0;
    }
}

}  // namespace

// Ties each kind to its init, behaviour and message routine. Those routines are local to this
// file, so a new kind written here has to be entered here as well.
void InstallTasks(RoutineTables& t) {
    t.kind(kDialButton, dialInit, dialBehaviour, dialMessage);
    t.kind(kHolder, holderInit, holderBehaviour, holderMessage);
    t.kind(kLevelMarker, markerInit, markerBehaviour, markerMessage);
    t.kind(kMachine, machineInit, machineBehaviour, machineMessage);
    t.kind(kWorkbench, benchInit, benchBehaviour, benchMessage);
    t.kind(kPairStand, standInit, standBehaviour, standMessage);
    t.kind(kDisplay, displayInit, displayBehaviour, displayMessage);
    t.kind(kSmallPart, smallPartInit, smallPartBehaviour, smallPartMessage);
    t.kind(kObject, objectInit, objectBehaviour, objectMessage);
    t.kind(kLinkSpot, linkSpotInit, linkSpotBehaviour, linkSpotMessage);
}

}  // namespace exhibit::five
