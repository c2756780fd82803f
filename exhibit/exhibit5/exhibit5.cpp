// Module 5's data, its entry, its two characters and its first view (the
// gift and the puzzle object); the tasks of views 2 to 4 are in tasks.cpp,
// the workbench and the link board in boards.cpp.
#include "exhibit/exhibit5/exhibit5.h"

#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/exhibit5/module.h"

namespace exhibit {

// ExhibitFiveEntry sets up the module state, puzzles and sprite sets and starts the scene from
// records that scenes() builds once. The actors here work as init, behaviour and message routines:
// a message routine mostly notes a click in the actor's Extra, and the behaviour acts on it at its
// next run. Progress is kept as bits in ModuleState, from which the inits decide what a view shows
// when it is entered again. Actors prompt each other through zone messages, and the run ends with
// result 1 when both characters have met after the third task and one has walked off.
int16_t HoldersReady = 0, HoldersCount = 0, RunLength = 10;
int32_t RunStart = 0;
PuzzleRecord PuzzleA, PuzzleB;

namespace five {

namespace {

// One pixel in 16.16 fixed point, the unit of actor positions and speeds.
constexpr int32_t kOne = 1 << 16;
std::array<Extra, kMaxActors> g_extra;

}  // namespace

// Belongs to whichever actor CurrentActorIndex names, so it is valid just inside that actor's
// routines. The inits here overwrite it with a fresh Extra so that nothing is left from an earlier
// user of the slot.
Extra& ex() { return g_extra[static_cast<size_t>(CurrentActorIndex)]; }
void ResetExtras() { g_extra.fill(Extra{}); }

int32_t& ms(int entry) { return ModuleState[static_cast<size_t>(entry)]; }
// True when all the given bits are set, not when some are: asking for two flags fails if one is
// missing.
bool has(int entry, int32_t bits) { return (ms(entry) & bits) == bits; }
void setBits(int entry, int32_t bits) { ms(entry) |= bits; }
void clearBits(int entry, int32_t bits) { ms(entry) &= ~bits; }

bool LeftPress() {
    return (CurrentMessage->code == kMsgButtons || CurrentMessage->code == kMsgButtonsCarrying) &&
           (CurrentMessage->e & kLeftPressed);
}

bool MessageInZone() {
    const Actor& a = *CurrentActor;
    // An actor without a zone contains no point. The test below is half open: a zone at x 10 with
    // width 5 covers 10 to 14.
    if (a.ownZone < 0) return false;
    const Zone& z = Zones[static_cast<size_t>(a.ownZone)];
    // The casts restore the sign: 0xFFFB is read as -5, which matters for zones that begin left of
    // or above the screen.
    int x = static_cast<int16_t>(CurrentMessage->c), y = static_cast<int16_t>(CurrentMessage->d);
    return x >= z.x && x < z.x + z.width && y >= z.y && y < z.y + z.height;
}

bool DroppedHere(int entry) {
    // LeftPress also accepts a press with nothing carried, so the code is checked first to require
    // the carrying kind.
    return CurrentMessage->code == kMsgButtonsCarrying && LeftPress() && ms(kCarriedItem) == entry && HitTestClick();
}

void PlainArrow() { SetItemCursor(-1, 0, 0); }
void DisableMouse() { DispEx(DisplayList().cmd(DISABLECURSOR)); }
void EnableMouse() { DispEx(DisplayList().cmd(ENABLECURSOR)); }

void ShowStill(int rel) {
    HoldAnim(0, rel);
    // Has the whole stage rebuilt, whereas ChangeStill asks for a redraw through its zone.
    RebuildStage = true;
}

void ChangeStill(int rel) {
    HoldAnim(0, rel);
    ZoneSend(kMsgRedraw);
}

void HideStill() {
    // A sequence of -1 is what visible() takes as hidden. The state is left alone, so a behaviour
    // that must ignore a hidden actor has to test visible() too.
    CurrentActor->sequence = -1;
    ResortActors = true;
    ZoneSend(kMsgRedraw);
}

// Lays the hint texts out from one number: with first 20127 the view's hint is 20127, the general
// ones run from 20128 and the alternative is 20135.
void SetViewHints(uint16_t first) {
    CompanionHints.view = first;
    for (int i = 0; i < kGeneralHints; ++i) CompanionHints.general[static_cast<size_t>(i)] = static_cast<uint16_t>(first + 1 + i);
    CompanionHints.alt = static_cast<uint16_t>(first + 8);
}

namespace {

// ---- the two characters ----

bool isA() { return CurrentActor->kind == kCharacterA; }
// The view in which this character stands waiting to tell its task, or 1 when it waits in none. It
// outlasts the view, and characterInit uses it to put the character back.
int32_t& place() { return ms(isA() ? kCharacterAPlace : kCharacterBPlace); }
bool visible() { return CurrentActor->sequence >= 0; }

void setDepth() {
    // Characters lower on the screen get a smaller value: y 135 gives 32 and y 127 gives 36. The
    // actors need sorting again after it changes.
    CurrentActor->z = (200 - (CurrentActor->y >> 16)) / 2;
    ResortActors = true;
}

void placeAt(int x, int y) {
    // The old depth is passed along and then replaced, since setDepth needs the new y.
    MoveTo(x * kOne, y * kOne, CurrentActor->z);
    setDepth();
}

// The state given to a hidden character decides whether it can come back: calls are answered in
// state 2, while a hidden one in state 0 or 14 stays away.
void hideAs(uint16_t state) {
    Actor& a = *CurrentActor;
    a.state = state;
    a.sequence = -1;
    a.vx = 0;
    ResortActors = true;
}

void idle() { SetAnim(6, 0, 0, isA() ? 0x40 : 0x80, 0); }

void stand() {
    SetAnim(0, 1, 0, 0, 0);
    CurrentActor->vx = 0;
    RebuildStage = true;
}

// Starts state 13, moving right 8 pixels a frame until the animation ends and arrive() takes over.
// The mark tells a first visit, 0, from a return after a task, kReturnMark.
void walkIn(int x, int y, int mark) {
    placeAt(x, y);
    SetAnim(13, 2, 1, 0x100, 0);
    CurrentActor->vx = 8 * kOne;
    ex().steps = 0;
    ex().mark = mark;
}

void walkOut() {
    SetAnim(2, 2, 1, 0x100, kBlitMirrorX);
    // The mark is left as it is, because state 2 reads it at the end of the walk to tell a return
    // from a first visit.
    CurrentActor->vx = -8 * kOne;
    ex().steps = 0;
    ZoneSend(kMsgRedraw);
    if (ex().mark == kReturnMark) ZoneSend(kMsgStandOther);
    place() = 1;
}

void footstep() {
    int steps = ++ex().steps;
    // A sound on every fourth frame, two in turn: A plays 32029 at step 4, 32028 at step 8 and
    // 32029 again at step 12.
    if (steps % 8 == 0) RequestSoundCue(9, isA() ? 32028 : 32030, 1);
    else if (steps % 4 == 0) RequestSoundCue(9, isA() ? 32029 : 32031, 1);
}

// Views 2 to 4 for the character whose task the view holds: standing where
// it stopped before, away once it told the task, walking in once the first
// view's puzzle is done.
void ownViewStart(bool standing, int entry, int32_t told, int32_t done, int walkY) {
    // Standing is tested first, so a character still waiting to be clicked wins over the task
    // bits. Once it has told its task it is hidden in state 2, ready to be called back; once the
    // task is done it is hidden in state 0 and no longer answers.
    if (standing) {
        placeAt(70, 135);
        stand();
    } else if (has(entry, done)) {
        hideAs(0);
    } else if (has(entry, told)) {
        hideAs(2);
    } else if (has(kFirstViewBits, kPuzzleASolved)) {
        walkIn(0, walkY, 0);
    } else {
        hideAs(0);
    }
}

void characterInit() {
    ex() = Extra{};
    // A's own view is 3, B's are 2 and 4. In the other's view a character is hidden in state 2
    // while that task is open, so that it can be called in for the finale.
    int view = ms(kMsCurrentView);
    setDepth();
    if (view == 1) {
        place() = 1;
        idle();
    } else if (isA()) {
        if (view == 2) hideAs(has(kHolderBits, kHoldersDone) ? 14 : 2);
        else if (view == 4) hideAs(has(kLinkBits, kLinksDone) ? 14 : 2);
        else ownViewStart(place() == 3, kMachineBits, kMachineTold, kMachineDone, 135);
    } else {
        if (view == 3) hideAs(has(kMachineBits, kMachineDone) ? 0 : 2);
        else if (view == 2) ownViewStart(place() == 2, kHolderBits, kHoldersTold, kHoldersDone, 135);
        else ownViewStart(place() == 4, kLinkBits, kLinksTold, kLinksDone, 130);
    }
}

// View 1: what each says when clicked.
void talkInFirstView() {
    if (isA()) {
        if (has(kFirstViewBits, kATalked)) {
            ShowText(has(kFirstViewBits, kPuzzleASolved) ? 20112 : 20106, 1);
        } else {
            ShowText(20105, 1);
            // The bit makes the gift appear when the view is entered again; the message shows it
            // now, in the view already running.
            setBits(kFirstViewBits, kATalked | kGiftOut);
            ZoneSendOn(kOwnSlot, kShowGift);
        }
    } else {
        if (has(kFirstViewBits, kBTalked)) {
            ShowText(has(kFirstViewBits, kPuzzleASolved) ? 20111 : 20108, 1);
        } else {
            ShowText(20107, 1);
            setBits(kFirstViewBits, kBTalked | kPuzzleObjectOut);
            ZoneSendOn(kOwnSlot, kShowPuzzleObject);
        }
    }
    idle();
    ZoneSend(kMsgStandOther);
}

void arrive() {
    RequestSoundCue(9, isA() ? 32029 : 32031, 1);
    stand();
    // Compared here, as in comment() and tellTask(), with the view now on show, although
    // characterInit reads kMsCurrentView for that.
    int previous = ms(kMsPreviousView);
    // Noted so that a player who leaves and returns finds the character standing. A character
    // called into the other's view keeps 1.
    if (isA() && previous == 3) place() = 3;
    if (!isA() && (previous == 2 || previous == 4)) place() = previous;
    if (ms(kTasksDone) != 3) return;
    // After the third task the first to arrive sets kFinaleWait and calls the other. The second
    // finds it set and sends kFinaleMet, which clears it and so lets both go on to comment().
    if (ms(kFinaleWait)) {
        ZoneSendOn(kOwnSlot, kFinaleMet);
        if (!isA()) DisableMouse();
    } else {
        ms(kFinaleWait) = 1;
        ZoneSendOn(kOwnSlot, isA() ? kCallB : kCallA);
    }
}

// Back in its own view after a task: a question, then a remark (the closing
// text after the third task); in another view it says nothing.
void comment() {
    int view = ms(kMsPreviousView);
    bool last = ms(kTasksDone) >= 3;
    auto askThenSay = [&](uint16_t question, uint16_t remark) {
        // The mouse was switched off when the character was called in, and the question needs it.
        // After the closing text it goes off again for the walk out.
        EnableMouse();
        ms(kMsDoorsOff) = 0;
        AskText(question, 1);
        ShowText(last ? 20117 : remark, 1);
        if (last) DisableMouse();
    };
    if (isA() && view == 3) {
        askThenSay(20121, 20122);
    } else if (!isA() && view == 2) {
        askThenSay(20115, 20116);
    } else if (!isA() && view == 4) {
        EnableMouse();
        ShowText(last ? 20117 : 20124, 1);
        if (last) DisableMouse();
    }
    // Reached in any view, so a character with nothing to say here still leaves.
    walkOut();
}

void tellTask() {
    int view = ms(kMsPreviousView);
    if (isA()) {
        ShowText(20118, 1);
        setBits(kMachineBits, kMachineTold);
    } else if (view == 2) {
        ShowText(20113, 1);
        setBits(kHolderBits, kHoldersTold);
    } else if (view == 4) {
        ShowText(20123, 1);
        setBits(kLinkBits, kLinksTold);
    }
    // The told bit is set by now, so on the next visit ownViewStart hides the character instead of
    // walking it in again.
    walkOut();
}

void characterBehaviour() {
    // Messages of the previous run are dropped before this one queues its own.
    ClearZoneSends();
    if (Frozen()) return;
    Actor& a = *CurrentActor;
    Extra& e = ex();
    bool clicked = e.clicked && IsClickTarget();
    // Cleared whether or not the state uses it, so a click during a walk is not acted on later.
    e.clicked = false;
    switch (a.state) {
    case 6:
        RequestSoundCue(9, 32015, 1);
        if (clicked) {
            LoopAnim(7, isA() && !has(kFirstViewBits, kGiftOut) ? 4 : 1);
            ZoneSend(kMsgStand);
        }
        break;
    case 7: talkInFirstView(); break;
    case 14:
        // B's answer to the solved puzzle. The test keeps out characters that characterInit hid in
        // state 14.
        if (!isA() && visible()) {
            // Undoes the switching off done when the puzzle object heard that it was solved.
            EnableMouse();
            ShowText(20110, 1);
            idle();
        }
        break;
    case 13:
        footstep();
        if (a.animSpeed == 0) arrive();
        break;
    case 0:
        // With the return mark set, clicks are ignored and the comment waits until the finale's
        // meeting is over. With no finale under way kFinaleWait is 0 and the comment follows the
        // arrival.
        if (e.mark == kReturnMark) {
            if (a.animSpeed == 0 && visible() && ms(kFinaleWait) == 0) comment();
        } else if (clicked && visible()) {
            tellTask();
        }
        break;
    case 2:
        // State 2 serves both for walking out and for being hidden until called; a hidden
        // character has nothing to do here.
        if (!visible()) break;
        footstep();
        if (a.animSpeed != 0) break;
        hideAs(2);
        if (e.mark != kReturnMark) break;
        e.mark = 0;
        // Leaving state 2 means a character that has come back once no longer answers calls in
        // this view.
        a.state = 0;
        // After the third task, whichever character finishes its walk out first ends the module
        // with result 1.
        if (ms(kTasksDone) == 3) {
            ModuleResult = 1;
            QuitRequested = 1;
        }
        break;
    default: break;
    }
}

void characterMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Actor& a = *CurrentActor;
    switch (CurrentMessage->code) {
    case kMsgHover: HoverCursor(8); break;
    case kMsgButtons:
        if (LeftPress() && HitTestClick()) ex().clicked = true;
        break;
    case kPuzzleADone:
        if (!isA() && a.state == 6) LoopAnim(14, 1);
        break;
    case kCallB:
    case kCallA:
        // Each character answers its own call and just in state 2, so one that is standing or
        // walking in is not started again.
        if (a.state != 2 || CurrentMessage->code != (isA() ? kCallA : kCallB)) break;
        if (isA()) walkIn(8, 133, kReturnMark);
        else walkIn(0, 135, kReturnMark);
        DisableMouse();
        break;
    case kFinaleMet: ms(kFinaleWait) = 0; break;
    default: break;
    }
}

// ---- view 1: the gift and the puzzle object ----

void giftInit() {
    ex() = Extra{};
    CompanionHints.intro = 20126;
    SetViewHints(20127);
    // View 1 needs both halves, puzzle solved and gift taken. giftBehaviour and
    // puzzleObjectBehaviour repeat the test from their side, so the order in which the player does
    // them does not matter.
    ViewTaskDone = has(kFirstViewBits, kPuzzleASolved) && has(kGiftBits, 1) ? 1 : 0;
    if (has(kFirstViewBits, kGiftOut) && !has(kGiftBits, 1)) ShowStill(0);
}

void giftBehaviour() {
    ClearZoneSends();
    if (Frozen()) return;
    Extra& e = ex();
    bool clicked = e.clicked && IsClickTarget();
    e.clicked = false;
    if (!clicked || CurrentActor->state != 0 || !visible()) return;
    HideStill();
    // Taking the gift puts three items in consecutive state entries.
    for (int i = 0; i < 3; ++i) ms(kGiftItemFirst + i) = 1;
    setBits(kGiftBits, 1);
    if (has(kFirstViewBits, kPuzzleASolved)) ViewTaskDone = 1;
}

void giftMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    switch (CurrentMessage->code) {
    case kShowGift: ShowStill(0); break;
    case kMsgHover: HoverCursor(9); break;
    case kMsgButtons:
        if (LeftPress() && HitTestClick()) ex().clicked = true;
        break;
    default: break;
    }
}

void puzzleObjectInit() {
    ex() = Extra{};
    if (has(kFirstViewBits, kPuzzleObjectOut) && !has(kFirstViewBits, kPuzzleASolved)) ShowStill(0);
}

void puzzleObjectBehaviour() {
    ClearZoneSends();
    Actor& a = *CurrentActor;
    Extra& e = ex();
    // State 1 is this object's own frozen state, set in its message routine. A solved puzzle noted
    // in e.later therefore waits until the thaw.
    if (a.state == 1) return;
    bool clicked = e.clicked && IsClickTarget();
    e.clicked = false;
    if (e.later) {
        e.later = false;
        setBits(kFirstViewBits, kPuzzleASolved);
        if (has(kGiftBits, 1)) ViewTaskDone = 1;
        // The puzzle's pieces are locked before B is told, through kPuzzleADone, to comment on it.
        PuzzleA.movable = 0;
        HideStill();
        ZoneSendOn(kOwnSlot, kPuzzleADone);
    } else if (clicked && visible()) {
        ShowText(20109, 1);
        ZoneSend(kMsgOpenPuzzle, 0, 0);
    }
}

void puzzleObjectMessage() {
    Actor& a = *CurrentActor;
    Extra& e = ex();
    switch (CurrentMessage->code) {
    case kMsgFreeze:
        // A second freeze must not overwrite the saved state and sequence with the frozen ones, or
        // the thaw would leave the object hidden in state 1.
        if (a.state == 1) break;
        e.savedState = a.state;
        e.savedSequence = a.sequence;
        a.state = 1;
        a.sequence = -1;
        ResortActors = true;
        break;
    case kMsgThaw:
        if (a.state != 1) break;
        a.state = e.savedState;
        a.sequence = e.savedSequence;
        ResortActors = true;
        break;
    case kMsgPuzzleSolved:
        if (CurrentMessage->a != 0) break;
        // Stays off until B has reacted in its state 14, which switches the mouse on again.
        DisableMouse();
        e.later = true;
        break;
    case kShowPuzzleObject:
        if (a.state != 1) ShowStill(0);
        break;
    case kMsgHover:
        if (a.state != 1) HoverCursor(12);
        break;
    case kMsgButtons:
        if (a.state != 1 && LeftPress() && HitTestClick()) e.clicked = true;
        break;
    default: break;
    }
}

// ---- the scenes ----

constexpr uint8_t kCharacterFlagsB = kZoneSignals | 0x20;

// Shorthand for the module's own actors; user0 tells apart records of one kind, such as the dial
// buttons 0 to 5 and the holders 0 and 1.
SceneRecord own(uint8_t kind, uint8_t zoneKind, uint16_t mask, int x, int y, uint16_t base, Box zone, int32_t user0 = 0) {
    return ActorRecord(kind, mask, x, y, 0, kZoneSignals, 1, base, user0, zoneKind, zone);
}

SceneRecord characterA() {
    return ActorRecord(kCharacterA, 0x004A, 206, 133, 0x80, kCharacterFlagsB, 1, 10, 0, 7, Box{165, 52, 72, 94});
}
SceneRecord characterB() {
    return ActorRecord(kCharacterB, 0x004A, 116, 127, 0x80, kCharacterFlagsB, 1, 15, 0, 8, Box{98, 51, 71, 88});
}
SceneRecord puzzleOpener(int x, int y) {
    return ActorRecord(kFiveKinds.puzzle, 0x0002, x, y, 0, kZoneSignals, 1, 0, 0, kFiveKinds.puzzleZone,
                       Box{static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1});
}

// Owns the record lists to which data.viewTable holds bare pointers, so a view's list must not
// grow once its pointer has been taken. Views count from 1 and entry 0 stays empty.
struct FiveScenes {
    std::vector<SceneRecord> residents;
    std::array<std::vector<SceneRecord>, 5> views;
    ModuleData data;
    RoutineTables tables;
};

FiveScenes& scenes() {
    static FiveScenes s;
    static bool built = false;
    // Built on the first call and then kept for the life of the program, so the pointers handed to
    // the engine stay valid and a second entry does not append the records again.
    if (built) return s;
    built = true;
    constexpr uint8_t kWalkerA = 0x80 | kPersistentActor, kWalkerB = 0x80 | 0x40 | 0x20 | 0x04;
    const TemplateKinds& k = kFiveKinds;
    s.residents = {
        ActorRecord(kKindGuide, 0xF00B, 10, 190, kWalkerA, kWalkerB, 0, 0, 0, 1, Box{-5, 130, 30, 60}),
        ActorRecord(kKindCompanion, 0xF00B, -70, 180, kWalkerA, kWalkerB, 0, 6, 0, 2, Box{-82, 132, 24, 48}),
        AreaRecord(k.walkArea, k.walkWall, 0, 167, 320, 34, true),
        ActorRecord(k.tracker, 0, 160, 100, kPersistentActor, 0x80, 0, 0, 0, k.trackerZone, Box{160, 100, 1, 1}),
        ActorRecord(kKindInfoSpot, 0x000B, 1, 133, kPersistentActor, kZoneSignals, 0, 17, 0, 4, Box{0, 132, 25, 15}),
        ActorRecord(kKindViewManager, 0x0001, 24, 12, kPersistentActor, 0x40, 1, 0, 0, 0, Box{}),
        ActorRecord(k.bag, 0x000C, 80, 60, kPersistentActor, 0x40, 1, kItemSequence, 0, 0, Box{}),
        EndRecord(),
    };
    s.views[1] = {
        DoorRecord(true), characterA(), characterB(),
        own(kPuzzleObject, 9, 0x004A, 65, 118, 20, Box{51, 116, 49, 35}),
        puzzleOpener(98, 24),
        own(kGift, 12, 0x004A, 218, 127, 25, Box{218, 128, 25, 12}),
        EndRecord(),
    };
    s.views[2] = {DoorRecord(false), DoorRecord(true), characterA(), characterB(),
                  own(kLevelMarker, 16, 0x0042, 130, 80, 42, Box{33, -5, 123, 72})};
    // The buttons come in pairs 10 pixels apart in height; the row number becomes the button's
    // user0.
    static const int dials[6][2] = {{214, 38}, {214, 48}, {214, 93}, {214, 103}, {100, 73}, {100, 83}};
    for (int i = 0; i < 6; ++i)
        s.views[2].push_back(own(kDialButton, 5, 0x000A, dials[i][0], dials[i][1], 7,
                                 Box{static_cast<int16_t>(dials[i][0]), static_cast<int16_t>(dials[i][1]), 10, 10}, i));
    s.views[2].push_back(own(kHolder, 10, 0x000A, 41, 49, 21, Box{-16, 50, 80, 55}, 0));
    s.views[2].push_back(own(kHolder, 10, 0x000A, 248, 47, 21, Box{191, 48, 80, 55}, 1));
    // The lists are passed on as pointers without a length, so the end record has to be the last
    // one added.
    s.views[2].push_back(EndRecord());
    s.views[3] = {
        DoorRecord(false), DoorRecord(true), characterA(), characterB(),
        puzzleOpener(58, 75),
        own(kMachine, 11, 0x000A, 220, 66, 23, Box{220, 65, 53, 31}),
        own(kWorkbench, 19, 0x000A, 97, 45, 0, Box{97, 45, 42, 33}),
        own(kPairStand, 13, 0x0042, 208, 61, 29, Box{204, 61, 10, 35}),
        own(kDisplay, 14, 0x0003, 123, 66, 34, Box{70, 49, 34, 30}),
        own(kSmallPart, 15, 0x000A, 132, 84, 38, Box{132, 84, 22, 21}),
        EndRecord(),
    };
    s.views[4] = {
        DoorRecord(false), characterA(), characterB(),
        own(kLinkSpot, 20, 0x000A, 150, 42, 0, Box{150, 42, 103, 68}),
        own(kObject, 6, 0x000A, 74, 89, 9, Box{66, 87, 31, 16}),
        EndRecord(),
    };

    ModuleData& d = s.data;
    d.kinds = k;
    d.viewTable.assign(5, nullptr);
    for (size_t v = 1; v <= 4; ++v) d.viewTable[v] = s.views[v].data();
    d.viewPictures = {0, 0, 1, 2, 3};
    d.viewTexts = {20100, 20101, 20102, 20103, 20104};
    d.bagFirstIndex = kFiveItems;
    d.exhibitTexts = true;

    RoutineTables& t = s.tables;
    InstallTemplate(t, k);
    t.kind(kCharacterA, characterInit, characterBehaviour, characterMessage);
    t.kind(kCharacterB, characterInit, characterBehaviour, characterMessage);
    t.kind(kGift, giftInit, giftBehaviour, giftMessage);
    t.kind(kPuzzleObject, puzzleObjectInit, puzzleObjectBehaviour, puzzleObjectMessage);
    InstallTasks(t);
    // The module's own zone kinds lie between 5 and 20. The two the template uses in that range
    // are left as InstallTemplate set them.
    for (uint8_t zone = 5; zone <= 20; ++zone)
        if (zone != k.trackerZone && zone != k.puzzleZone) t.zoneTest[zone] = PostZoneSends;
    return s;
}

PuzzleRecord startPuzzle(int16_t pieces, int count, bool grouping, bool homeMode,
                         const std::array<ScreenPoint, 10>& start) {
    PuzzleRecord r;
    r.set = 1;
    r.pieces = pieces;
    r.count = static_cast<int16_t>(count);
    // Just the first count offsets are copied: puzzle B has 9 pieces, and its tenth pair in the
    // table is a filler.
    for (int i = 0; i < count; ++i) r.offsets[static_cast<size_t>(i)] = start[static_cast<size_t>(i)];
    r.board = ScreenRect{10, 5, 310, 190};
    r.movable = 1;
    r.grouping = grouping ? 1 : 0;
    r.background = homeMode ? 1 : 0;
    r.homeMode = homeMode ? 1 : 0;
    r.hints = 4;
    return r;
}

}  // namespace
}  // namespace five

// The height falls by 10 for each dial in its right position: 2, 0 and 2 give 50. With A and C at
// 0 and B at 2 it is 80, the level the entry starts with.
int LevelTarget(int dialA, int dialB, int dialC) {
    return 80 - (dialA == 2 ? 10 : 0) - (dialB == 0 ? 10 : 0) - (dialC == 2 ? 10 : 0);
}

// Packs the dials as base-4 digits in the order A, C, B, so settings from 0 to 3 do not collide: A
// 2, B 0 and C 2 give 40.
int DialCombination(int dialA, int dialB, int dialC) { return 16 * dialA + 4 * dialC + dialB; }

// Upper part 2 with lower part 3 gives 60; the pairs 0 and 1, 2 and 3, 4 and 5 give 59 to 61. The
// workbench lets just even parts into the upper slot, which this test relies on.
int PairFromSlots(int upper, int lower) {
    if (upper < 0 || lower < 0 || lower != upper + 1) return -1;
    return upper / 2 + 59;
}

int ExhibitFiveItemHook(PanelEntry* entries, int index, int, int, int doubleClick) {
    using five::ms;
    // Goes on just for a single click on item 13 with the link tool in hand; all else returns 1
    // with nothing changed.
    if (doubleClick || ms(kCarriedItem) == -1 || entries[index].item != 13 || ms(kCarriedItem) != kLinkToolItem) return 1;
    // The object in the bag is exchanged for four link pieces, and the bag is marked to be opened
    // again.
    for (int i = 0; i < 4; ++i) ms(kLinkPieceFirst + i) = 1;
    ms(kLinkObjectItem) = 0;
    ms(kReopenBag) = 1;
    five::setBits(kLinkBits, kLinkPiecesMade);
    five::PlainArrow();
    // Item 7 was used up on the object: nothing is carried with the arrow.
    ms(kCarriedItem) = -1;
    // Puts the Escape character in the low byte as if the key had been pressed, and keeps the high
    // byte.
    LastKey = static_cast<uint16_t>((LastKey & 0xFF00) | 27);
    return 0;
}

void ExhibitFiveEntry() {
    using five::ms;
    five::FiveScenes& s = five::scenes();
    ResetActors();
    StartTemplate(s.data);
    five::ResetExtras();
    // These entries are written after StartTemplate and before StartScene, as the actors' inits
    // read them.
    ms(kMsCurrentView) = 1;
    ms(kMsRedrawFrame) = 1;
    ms(kCarriedItem) = -1;
    ms(kItemNamesId) = 20125;
    ms(kDialB) = 2;
    ms(kLevelY) = 80;
    ms(kCharacterBPlace) = 1;
    ms(kCharacterAPlace) = 1;
    for (int i = 0; i < 6; ++i) ms(kFiveItems + i) = 1;
    // Set again although they start with these values, so that entering the module a second time
    // begins afresh.
    HoldersReady = HoldersCount = 0;
    RunLength = 10;
    RunStart = 0;
    PuzzleA = five::startPuzzle(five::kPuzzleAPieces, 10, true, false,
                                {{{161, 123}, {-122, 98}, {126, -27}, {-12, 1}, {-95, 67}, {-72, -8}, {152, -44}, {34, 10},
                                  {77, -30}, {-144, -95}}});
    PuzzleB = five::startPuzzle(five::kPuzzleBPieces, 9, false, true,
                                {{{-45, 91}, {-183, 67}, {169, 25}, {61, 45}, {-87, 16}, {28, -73}, {-138, -32}, {193, -30},
                                  {-13, -64}, {0, 0}}});
    // The order gives the puzzles their numbers: A is 0, the number the puzzle object in view 1
    // opens.
    ModulePuzzles = {&PuzzleA, &PuzzleB};
    ViewRect = Box{24, 12, 272, 128};
    LoadedSpriteSets[0] = LoadSpriteSet(0, false);
    // Slot 1 holds the module's own pictures, from which the workbench and the link board draw.
    LoadedSpriteSets[1] = LoadSpriteSet(20000, false);
    StartScene(s.residents.data(), s.tables.tables());
    ItemPanelHook = ExhibitFiveItemHook;
}

}  // namespace exhibit
