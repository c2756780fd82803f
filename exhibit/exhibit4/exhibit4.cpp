/*
 * Runs the four views of one exhibit hall as a set of actors that share lamps, circuits and puzzle
 * parts. Message routines mostly note what happened in the actor's Part record; the behaviour
 * routine then acts on those notes and clears them. Zone tests carry impulses, beam strengths and
 * holds between actors, while power, light, blocking and finished tasks live as bits in
 * ModuleState. Actors placed for the whole hall shift sideways when the view changes, so their
 * positions are screen positions relative to the shown view. ExhibitFourEntry must reset this
 * state before it starts the scene, because the init routines write into it.
 */
#include "exhibit/exhibit4/exhibit4.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/startup.h"
#include "exhibit/game/template.h"

namespace exhibit {

namespace {

using hall::kOne;
using hall::kViewWidth;

// The hall's own kinds beside the template's.
enum : uint8_t {
    // Each value is also the index under which hallScenes registers the kind's init, behaviour and
    // message routines, so a scene record and its routines are tied together by this number alone.
    kLamp = 6, kSwitch = 7, kGauge = 8, kBeam = 9, kImpulse = 10, kPartA = 11, kRope = 12, kPartB = 13, kPartC = 14,
    kBucket = 15, kWheel = 16, kSelector = 17, kHiddenPart = 18, kPickup = 19, kBlocker = 23, kVehicle = 24,
    kFirstVisit = 25, kHintSetter = 26, kWatcher = 27,
};
// These index the zone test table. The first two only pass on what ZoneSend queued; the other four
// have a test of their own that works out what to post to the actor in the zone.
enum : uint8_t { kSignalZone = 5, kLampZone = 6, kImpulseZone = 7, kBeamZone = 8, kRopeZone = 9, kPartCZone = 10 };
constexpr uint8_t kBlockerWall = 5;
constexpr TemplateKinds kHallKinds{20, 21, 22, 0, 0, 0, 19, 0, 0, 4};

// The hall's messages and the slots they travel on.
enum : uint16_t { kMsgLightOn = 16, kMsgLightOff = 17, kMsgLampOut = 71, kMsgImpulse = 72, kMsgBeam = 73, kMsgHold = 74 };
// kSlotHold serves two senders: the rope's zone test posts a place to part A, and part C's posts
// to part B, which takes it as a contact and ignores the place.
enum : int { kSlotLight = 0, kSlotImpulse = 6, kSlotBeam = 7, kSlotHold = 8, kSlotLampOut = 9 };

// Sequences of the hall's sprite set.
enum : int {
    // Some gaps are in use through an offset: 10 is the running impulse source, 12 part A rolling,
    // 15 part B at its goal and 18 the carried bucket. A new sequence must not be given one of
    // those numbers.
    kSeqLamp = 4, kSeqSwitch = 6, kSeqGauge = 7, kSeqBeam = 8, kSeqImpulse = 9, kSeqPartA = 11, kSeqRope = 13,
    kSeqPartB = 14, kSeqPartC = 16, kSeqBucket = 17, kSeqWheel = 19, kSeqSelectorA = 20, kSeqSelectorB = 21,
    kSeqHiddenPart = 22, kSeqPickup = 23, kSeqVehicle = 24, kSeqItems = 27, kSeqTools = 40,
};

// Views count from 1, so the tables indexed by view have kViews + 1 entries and leave entry 0
// without a scene.
constexpr int kViews = 4;
const Box kViewRect{24, 12, 272, 128};

// The lamps: view, circuit, place and the rectangle they light (in the view).
struct LampDef {
    // Place and light are relative to the lamp's own view. A negative x in the light reaches into
    // the view on the left, and resident() moves both by the same distance.
    int view, circuit, x, y;
    Box light;
};
// The circuit is the bit number in the power, lit and blocked words. There is one lamp per
// circuit, 0 to 4, so a lit bit has a single writer.
const LampDef kLamps[5] = {
    {1, 0, 60, 14, {24, 12, 272, 128}},    // view 1 whole
    {3, 1, 70, 14, {-120, 12, 280, 128}},  // the right of view 2 and the left of view 3
    {3, 2, 220, 14, {160, 12, 136, 128}},
    {4, 3, 60, 14, {24, 12, 150, 128}},
    {4, 4, 240, 14, {174, 12, 122, 128}},
};
// Circuits 0 and 3 drive the impulse sources and 1, 2 and 4 the beams. A circuit feeds one sort of
// device besides its lamp, and the vehicle shares circuit 3 with the source in view 4.
const int kImpulseDefs[2][3] = {{1, 0, 94}, {4, 3, 163}};           // view, circuit, x
const int kBeamDefs[3][3] = {{3, 1, 75}, {3, 2, 235}, {4, 4, 200}};  // view, circuit, x
constexpr int kBeamWidth = 19, kBeamHeight = 119;
const Box kRopeZoneRect{110, 16, 200, 114};  // view 1; the anchor is its top-left corner
constexpr int kVehicleCircuit = 3;

// Returns a reference, so callers also assign through it. The index is not checked here and must
// be a valid entry of ModuleState.
int32_t& ms(int i) { return ModuleState[static_cast<size_t>(i)]; }
bool bit(int entry, int b) { return (ms(entry) >> b) & 1; }
void setBit(int entry, int b, bool on) {
    if (on) ms(entry) |= 1 << b;
    else ms(entry) &= ~(1 << b);
}
// Whole pixels of a 16.16 coordinate. The shift rounds down rather than toward zero: half a pixel
// left of the edge gives -1, not 0, which the view crossing tests rely on.
int ix(int32_t v) { return v >> 16; }
int shownView() { return ms(kMsCurrentView); }

// What a hall actor remembers besides the engine's fields.
struct Part {
    // phase is the step of the owner's own state machine, and its numbers mean something different
    // for each kind. frames counts frames within such a step.
    int view = 0, circuit = 0, phase = 0, frames = 0, wait = 0;
    // shows is what the lamp displays now, as against the power bit it follows. latched keeps a
    // lamp dark until power differs from latchedPower.
    bool shows = false, latched = false, latchedPower = false;
    // Events noted by the message routine for the next run of the behaviour, which clears them.
    // contact and letGo are shared: for part B contact is the touch of part C, for the vehicle it
    // is the guide's arrival; letGo ends carrying the rope or riding.
    bool clicked = false, dropped = false, tie = false, held = false, contact = false, letGo = false, beamHit = false;
    bool visible = false, pushed = false;
    int32_t dropItem = -1;
    int dropX = 0, dropY = 0, holdX = 0, holdY = 0, pointX = 0, pointY = 0;
    // push sums the impulses that came in since the last step and goes back to 0 after it. All
    // three are in the same fixed-point units as positions.
    int32_t push = 0, vx = 0, vy = 0;
    // count is reused: the beam's growing strength, the height part B starts to rise from, or the
    // frame picked on a selector.
    int gauge = 0, count = 0;
    // One bit for each remark already made, numbered separately for each actor.
    uint32_t remarks = 0;
    int lastX = 0, lastY = 0;
    int32_t lift = 0;
    // Above 0 the bucket is drawn mirrored; it starts at -1, unmirrored.
    int facing = -1;
    hall::WheelMotion wheel;
    std::vector<ScreenRect> boxes;
    bool carrying = false;
};
// Indexed by actor index, so an index may be reused by another actor after a change of scene.
// residentInit therefore clears the entry before anything reads it.
std::array<Part, kMaxActors> g_parts;
Part& part() { return g_parts[static_cast<size_t>(CurrentActorIndex)]; }

// Maps a zone index to the actor that owns it, -1 for none. Zone tests need it because there
// CurrentActor is the actor being tested against the zone, not the zone's owner.
std::array<int, kMaxZones> g_zoneOwner;

// Actor indices of single residents, -1 until their init routines have run. g_completion is the
// watcher's running count.
int g_partA = -1, g_partB = -1, g_rope = -1, g_completion = 0;
// Once tied, the rope stays tied until the hall is entered again.
bool g_ropeTied = false;
int g_ropeLength = 0;

// The pointer lies inside Actors, so callers get the owner's index back by subtracting
// Actors.data(). The result is null for a zone that no resident registered.
const Actor* zoneOwner() {
    int owner = g_zoneOwner[static_cast<size_t>(CurrentZoneIndex)];
    return owner >= 0 ? &Actors[static_cast<size_t>(owner)] : nullptr;
}

// An actor without a zone gives an empty box, which overlap() rejects, so callers can compare
// boxes without asking first. wallBox follows the same rule.
Box zoneBox(const Actor& a) {
    if (a.ownZone < 0) return Box{};
    const Zone& z = Zones[static_cast<size_t>(a.ownZone)];
    return Box{z.x, z.y, z.width, z.height};
}
Box wallBox(const Actor& a) {
    if (a.ownWall < 0) return Box{};
    const Wall& w = Walls[static_cast<size_t>(a.ownWall)];
    return Box{w.x, w.y, w.width, w.height};
}
// A lamp's light going on or off: its rectangle and its depth.
void sendLight(bool on) {
    // The lamp's own zone is the lit rectangle. It travels as width and height in a and b, x and y
    // in c and d, and depth in e; lightMessage unpacks it in that order.
    Box light = zoneBox(*CurrentActor);
    ZoneSendOn(kSlotLight, on ? kMsgLightOn : kMsgLightOff, light.width, light.height, static_cast<uint16_t>(light.x),
               static_cast<uint16_t>(light.y), static_cast<uint16_t>(CurrentActor->z));
}
bool inBox(const Box& b, int x, int y) { return PointInBox(ScreenPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, b); }
// The size checks matter because an empty box stands for a missing zone or wall and must not count
// as touching anything.
bool overlap(const Box& a, const Box& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && BoxesOverlap(a, b);
}
Box shifted(Box b, int dx) {
    b.x = static_cast<int16_t>(b.x + dx);
    return b;
}
// Screen pixels from a view's own place to where it lies while `shownView` is shown.
int viewOffset(int view) { return (view - shownView()) * kViewWidth; }

const Message& msg() { return *CurrentMessage; }
// Message fields are unsigned, while a place left of or above the screen is negative. The cast
// back restores the sign: 0xFFF6 becomes -10.
int16_t msgX() { return static_cast<int16_t>(msg().c); }
int16_t msgY() { return static_cast<int16_t>(msg().d); }
// True for the press itself, with or without an item in hand; callers that care which of the two
// it was check the message code as well.
bool leftPress() { return (msg().code == kMsgButtons || msg().code == kMsgButtonsCarrying) && (msg().e & kLeftPressed); }

// A remark shown the first time its event happens.
void remarkOnce(int which, uint16_t text) {
    // The bits are kept in the actor's Part, so a remark stays made for as long as that actor
    // lives. which must be below 32.
    Part& p = part();
    if (p.remarks & (1u << which)) return;
    p.remarks |= 1u << which;
    ShowText(text, 1);
}

// Clears both the cursor and the carried entry. They have to change together, since later presses
// are judged by kCarriedItem alone.
void putBackItem() {
    SetItemCursor(-1, 0, 0);
    ms(kCarriedItem) = -1;
}

// Shown or not drawn, keeping a running animation.
void showSequence(bool on, int sequence, uint16_t state = 2, uint16_t blit = 0) {
    Actor& a = *CurrentActor;
    if (!on) {
        if (a.sequence != -1) SetAnimAbs(0, -1, 0, 0, 0);
        return;
    }
    // Setting the animation again would restart it from its first frame, so that is done only on a
    // change. The mirror flag is set apart from this, which lets an actor turn round without a
    // restart.
    if (a.sequence != sequence || a.state != state) SetAnimAbs(state, sequence, 0, 0, blit);
    a.blitFlags = blit;
}
void loopSequence(int sequence, uint16_t state = 2) {
    Actor& a = *CurrentActor;
    // The speed is tested too, because showSequence may have left the same sequence standing
    // still.
    if (a.sequence != sequence || a.animSpeed == 0) SetAnimAbs(state, sequence, 0, 0x100, 0);
}
// The animation position holds the frame in its upper byte, so frame 3 is 0x300 and any fraction
// is dropped.
void showFrame(int frame) { CurrentActor->animPos = static_cast<int16_t>(frame << 8); }

// Whether a lit lamp lights a box of the screen.
bool litAt(const Box& box) {
    // Lamps send a message only when they change. A part that appears or moves under a lamp
    // already burning has to ask here instead. The light is moved from its own view to where that
    // view lies on the screen.
    for (const LampDef& l : kLamps)
        if (bit(kLitBits, l.circuit) && overlap(shifted(l.light, viewOffset(l.view)), box)) return true;
    return false;
}

// ---- what every resident of the hall does: it keeps its place in the hall ----

bool hallShift() {
    // Going one view left moves the hall one view width right, and the reverse. This keeps actor
    // positions in step with viewOffset(), whose result changes by the same width. The true result
    // tells the caller that the message is dealt with.
    if (msg().code == kMsgLeft) MoveBy(kViewWidth * kOne, 0, 0);
    else if (msg().code == kMsgRight) MoveBy(-kViewWidth * kOne, 0, 0);
    else return false;
    return true;
}

// Parts seen only in light: a lamp's message whose rectangle meets them.
bool lightMessage() {
    // A lamp reaches parts at its own depth or less: lamps stand at 100 and part A at 60, so part
    // A is lit. A light message that misses the part still returns true, as no other case wants
    // it.
    uint16_t code = msg().code;
    if (code != kMsgLightOn && code != kMsgLightOff) return false;
    Box light{msgX(), msgY(), static_cast<int16_t>(msg().a), static_cast<int16_t>(msg().b)};
    if (overlap(light, zoneBox(*CurrentActor)) && static_cast<int16_t>(msg().e) >= CurrentActor->z)
        part().visible = code == kMsgLightOn;
    return true;
}

// Must run first in an init routine, since it wipes the Part. user0 packs view and circuit: 0x0403
// gives view 4, circuit 3. Actors that store a plain view number there, such as the hint setter,
// read user0 themselves.
void residentInit() {
    Part& p = g_parts[static_cast<size_t>(CurrentActorIndex)] = Part{};
    p.view = CurrentActor->user0 >> 8;
    p.circuit = CurrentActor->user0 & 0xFF;
    if (CurrentActor->ownZone >= 0) g_zoneOwner[static_cast<size_t>(CurrentActor->ownZone)] = CurrentActorIndex;
}

// ---- lamps and switches ----

void lampInit() {
    residentInit();
    HoldAnim(2, 0);
}

// Brings the lamp in line with its circuit's power bit and announces each change once. The lit bit
// set here, not the power bit, is what impulse sources and litAt go by.
void lampBehaviour() {
    // Drops what was queued in the last frame, so a light message goes out for one frame rather
    // than being repeated.
    ClearZoneSends();
    Part& p = part();
    bool power = bit(kPowerBits, p.circuit);
    // A lamp put out by message stays dark while power is unchanged. With power on at that moment,
    // the switch must go off before the lamp answers to it again.
    if (p.latched && power != p.latchedPower) p.latched = false;
    // Clearing wait here means that a switch flipped and flipped back within the delay leaves no
    // half-counted change behind.
    if (p.latched || power == p.shows) {
        p.wait = 0;
        return;
    }
    // It follows the switch one frame late.
    if (p.wait == 0) {
        p.wait = 1;
        return;
    }
    p.wait = 0;
    p.shows = power;
    setBit(kLitBits, p.circuit, power);
    if (power) {
        LoopAnim(6, 1);
        MarkZoneMoving();
    } else {
        HoldAnim(2, 0);
        MarkZoneAtRest();
    }
    sendLight(power);
}

void lampMessage() {
    if (hallShift()) return;
    Part& p = part();
    // c names the circuit, so the other lamps ignore the message.
    if (msg().code != kMsgLampOut || static_cast<int16_t>(msg().c) != p.circuit) return;
    setBit(kLitBits, p.circuit, false);
    HoldAnim(2, 0);
    p.shows = false;
    p.latched = true;
    // Remembers the power as it is now; the behaviour compares against it to find the next use of
    // the switch.
    p.latchedPower = bit(kPowerBits, p.circuit);
    sendLight(false);
}

void switchInit() {
    residentInit();
    HoldAnim(2, 0);
}

void switchBehaviour() {
    ClearZoneSends();
    Part& p = part();
    Actor& a = *CurrentActor;
    bool on = bit(kPowerBits, p.circuit);
    // The click was noted by the message routine, but takes effect only if IsClickTarget agrees
    // now.
    if (p.clicked && IsClickTarget()) {
        Box z = zoneBox(a);
        // The upper half turns on and the lower half off. For the switch at y 60 with height 28
        // the border is 74: a press at 73 is upper, one at 74 lower. Pressing the half already in
        // force changes nothing.
        bool upper = p.dropY < z.y + z.height / 2;
        if (upper && !on) setBit(kPowerBits, p.circuit, true);
        else if (!upper && on) setBit(kPowerBits, p.circuit, false);
        ZoneSend(kMsgRedraw);
    }
    p.clicked = false;
    // The frame is read back from the power bit each time, so a switch created anew on a change of
    // view shows the right position at once.
    showFrame(bit(kPowerBits, p.circuit) ? 1 : 0);
}

void switchMessage() {
    Part& p = part();
    if (msg().code == kMsgHover) HoverCursor(10);
    else if (msg().code == kMsgButtons && leftPress() && HitTestClick()) {
        p.clicked = true;
        p.dropY = msgY();
    }
}

// ---- gauges, impulse sources and beams ----

void gaugeBehaviour() {
    Part& p = part();
    if (CurrentActor->sequence < 0) HoldAnim(2, 0);
    // Frame 3 is the rest position. A sum of 2 shows frame 5, while -5 is held at frame 0 and 9 at
    // frame 7.
    showFrame(std::clamp(3 + p.gauge, 0, 7));
    // The sum starts afresh each frame, so the needle falls back to rest as soon as no impulse
    // arrives.
    p.gauge = 0;
    if (p.clicked && IsClickTarget()) ShowText(p.view == 1 ? 19111 : 19112, 0);
    p.clicked = false;
}

void gaugeMessage() {
    Part& p = part();
    switch (msg().code) {
    // Adds rather than replaces, so two sources that reach the gauge in one frame combine, or
    // cancel out when their signs differ.
    case kMsgImpulse: p.gauge += static_cast<int16_t>(msg().c); break;
    case kMsgHover: HoverCursor(14); break;
    case kMsgButtons:
        if (leftPress() && HitTestClick()) p.clicked = true;
        break;
    default: break;
    }
}

// Needs the lamp really lit, so a source starts with its lamp, one frame after the switch, and
// stays idle while its circuit is blocked.
bool impulseActive(int circuit) { return bit(kLitBits, circuit) && !bit(kBlockedBits, circuit); }

void impulseBehaviour() {
    if (impulseActive(part().circuit)) loopSequence(kSeqImpulse + 1);
    else showSequence(true, kSeqImpulse);
}

void impulseZoneTest() {
    const Actor* owner = zoneOwner();
    if (!owner || !impulseActive(g_parts[static_cast<size_t>(owner - Actors.data())].circuit)) return;
    int circuit = g_parts[static_cast<size_t>(owner - Actors.data())].circuit;
    // The strength depends on where the actor in the zone stands. Its x is a screen position,
    // hence the shown view is passed along with it.
    int strength = hall::ImpulseStrength(circuit, shownView(), ix(CurrentActor->x));
    PostCode(kSlotImpulse, kMsgImpulse, static_cast<uint16_t>(strength));
}

void beamBehaviour() {
    Part& p = part();
    if (bit(kLitBits, p.circuit) && bit(kPowerBits, p.circuit)) {
        // A beam gains 2 a frame, or 1 while its circuit is blocked: after 10 frames it stands at
        // 20 or 10. The cap is the largest value that survives the receiver's cast to int16_t.
        p.count = std::min(p.count + (bit(kBlockedBits, p.circuit) ? 1 : 2), 0x7FFF);
        loopSequence(kSeqBeam);
    } else {
        // Losing light or power starts the beam from nothing again; a count of 0 also stops
        // beamZoneTest from posting.
        p.count = 0;
        showSequence(false, kSeqBeam);
    }
}

void beamZoneTest() {
    const Actor* owner = zoneOwner();
    if (!owner) return;
    int count = g_parts[static_cast<size_t>(owner - Actors.data())].count;
    // The boxes are compared again here, so the actor's own zone must meet the beam's with a real
    // area.
    if (count > 0 && overlap(zoneBox(*CurrentActor), zoneBox(*owner)))
        PostCode(kSlotBeam, kMsgBeam, static_cast<uint16_t>(count));
}

// ---- part A and the rope ----

bool partARests() { return part().phase == 1 && part().vx == 0 && part().vy == 0; }

void partAInit() {
    residentInit();
    g_partA = CurrentActorIndex;
}

// Phase 0 waits for item 5, phase 1 is the ball in motion or at rest. In phase 1 each run takes
// the position left by the last frame, applies this frame's impulses through StepBall, and then
// updates the task bit, the remarks and the animation.
void partABehaviour() {
    Part& p = part();
    Actor& a = *CurrentActor;
    if (p.dropped && p.phase == 0) {
        // Item 5 takes its place and starts its run.
        putBackItem();
        ms(kCarryItem5) = 0;
        MoveTo(p.dropX * kOne, p.dropY * kOne, a.z);
        p.phase = 1;
        // Asked after the move, since the ball has just come to this place and a lamp that is
        // already on sends nothing new.
        p.visible = litAt(zoneBox(a));
        p.lastX = p.dropX;
        p.lastY = p.dropY;
        remarkOnce(0, 19117);
    }
    p.dropped = false;
    if (p.tie) {
        g_ropeTied = true;
        ShowText(19119, 1);
    }
    p.tie = false;
    if (p.phase == 0) {
        showSequence(false, kSeqPartA);
        return;
    }
    // Where the last frame's roll and the rope took it.
    int startX = ix(a.x), startY = ix(a.y);
    // held is copied before it is cleared, because task bit 0 is decided further down. That bit is
    // on only in a frame where the rope held the ball and it had moved or still has sideways
    // speed, so it can go off again.
    bool held = p.held, moved = startX != p.lastX || startY != p.lastY;
    p.held = false;
    p.lastX = startX;
    p.lastY = startY;
    hall::BallMotion ball{a.x, a.y, p.vx, p.vy};
    // The beam's turn is started only on a resting ball; a rolling one shows its loop.
    if (p.beamHit && partARests()) PlayAnim(2, 1, 1);
    p.beamHit = false;
    hall::StepBall(ball, p.pushed, p.push);
    // A pushed or tied ball must not be settled to rest. The distance passed is how far the shown
    // view lies right of view 1: nothing in view 1, three view widths in view 4.
    if (!p.pushed && !g_ropeTied) hall::SettleBall(ball, (shownView() - 1) * kViewWidth);
    // Cleared only after both steps have read them; a push counts for a single frame.
    p.pushed = false;
    p.push = 0;
    p.vx = ball.vx;
    p.vy = ball.vy;
    MoveTo(ball.x, ball.y, a.z);
    bool running = p.vx != 0 || p.vy != 0;
    // Its last state: running on the rope.
    setBit(kTaskBits, 0, held && (moved || p.vx != 0));
    // Remarks on its first crossing into view 1's edge and its first rise.
    int x = ix(a.x), y = ix(a.y);
    // The two comparisons differ only when the ball passed the view's right edge in this step, in
    // either direction.
    if (shownView() == 1 && ((startX < kViewWidth) != (x < kViewWidth))) remarkOnce(1, 19118);
    // Bit value 4 is remark number 2, tested by hand because two texts hang on it. The second is
    // left out when all four task bits are already set.
    if (y < 70 && !(p.remarks & 4)) {
        p.remarks |= 4;
        AskText(19120, 1);
        if ((ms(kTaskBits) & 15) != 15) ShowText(19121, 1);
    }
    if (!p.visible) showSequence(false, kSeqPartA);
    else if (running) loopSequence(kSeqPartA + 1);
    else if (a.animSpeed == 0 || a.loops == 0) showSequence(true, kSeqPartA);  // a beam's turn plays out
}

void partAMessage() {
    if (hallShift() || lightMessage()) return;
    Part& p = part();
    Actor& a = *CurrentActor;
    switch (msg().code) {
    case kMsgHover:
        if (p.visible && partARests()) HoverCursor(9);
        break;
    case kMsgButtonsCarrying: {
        if (!leftPress()) break;
        int x = msgX(), y = msgY(), carried = ms(kCarriedItem);
        // The drop place is judged in part A's own view, which must be the one shown. x has to lie
        // within 80 to 240, and y between the top of the view and just above the floor.
        int localX = x - viewOffset(p.view);
        if (carried == kCarryItem5 && p.phase == 0 && viewOffset(p.view) == 0 && localX >= 80 && localX <= 240 &&
            y >= kViewRect.y && y < hall::kPartAFloor) {
            p.dropped = true;
            p.dropX = x;
            p.dropY = y;
        } else if (carried == kCarryRope && p.phase != 0 && inBox(wallBox(a), x, y)) {
            p.tie = true;
        }
        break;
    }
    case kMsgImpulse:
        // A push of no strength is none.
        if (static_cast<int16_t>(msg().c) == 0) break;
        p.pushed = true;
        // Pushes add up, so sources pulling opposite ways weaken each other before the ball is
        // stepped.
        p.push += static_cast<int16_t>(msg().c) * hall::kPartAPush * kOne;
        break;
    case kMsgBeam: p.beamHit = true; break;
    case kMsgHold:
        // The place comes from ropeZoneTest, already on the rope's circle. Falling speed is
        // dropped and sideways speed kept, which is what lets the ball go on swinging.
        MoveTo(static_cast<int16_t>(msg().c) * kOne, static_cast<int16_t>(msg().d) * kOne, a.z);
        p.vy = 0;
        p.held = true;
        break;
    default: break;
    }
}

// The zone is 200 by 114, so its far corner is about 230 pixels from the anchor in the top-left
// corner. Changing kRopeZoneRect changes the rope's length with it.
void ropeInit() {
    residentInit();
    g_rope = CurrentActorIndex;
    Box z = zoneBox(*CurrentActor);
    // The rope reaches as far as its zone's far corner.
    g_ropeLength = hall::RopeLength(z.width, z.height);
    HoldAnim(2, 0);
}

void ropeLine(int x, int y) {
    const Actor& a = *CurrentActor;
    // The line may end outside the view, so it is clipped to the view rectangle; the window is
    // reset at the end so that later drawing is not clipped as well.
    Box clip = kViewRect;
    DispEx(DisplayList()
               .cmdPtr(SETWINDOW, {}, &clip)
               .cmd(MEMDESTIN)
               .cmd(USEPIXEL)
               .cmd(PENCOLOR, {0x1A1A})
               .cmd(MOVETO, {ix(a.x), ix(a.y)})
               .cmd(LINETO, {x, y})
               .cmd(RESETWINDOW));
}

// Handles picking up and letting go of the rope's end, then draws the rope. The line is drawn anew
// on each run: to the mouse while carried, or to the ball once tied, if the rope's view is shown.
void ropeBehaviour() {
    Part& p = part();
    Actor& a = *CurrentActor;
    if (p.letGo && p.carrying) {
        p.carrying = false;
        // Widens the cursor's limit to the whole screen again; without this the mouse would stay
        // shut in the rope's zone.
        Box screen{0, 0, 320, 200};
        DispEx(DisplayList().cmdPtr(CURSORLIMIT, {}, &screen));
        putBackItem();
        ms(kMsDoorsOff) = 0;
    } else if (p.clicked && IsClickTarget() && !p.carrying && ms(kCarriedItem) == -1) {
        // Its end on the mouse, which stays within the rope's reach.
        p.carrying = true;
        Box z = zoneBox(a);
        DispEx(DisplayList().cmdPtr(CURSORLIMIT, {}, &z));
        SetItemCursor(1, kSeqTools, 9);
        ms(kCarriedItem) = kCarryRope;
        ms(kMsDoorsOff) = 1;
        // Until the first mouse message arrives the loose end lies on the anchor, so no line is
        // drawn to an old point.
        p.pointX = ix(a.x);
        p.pointY = ix(a.y);
    }
    p.letGo = p.clicked = false;
    if (p.carrying) {
        ropeLine(p.pointX, p.pointY);
    } else if (g_ropeTied && g_partA >= 0 && viewOffset(p.view) == 0) {
        // The rope meets the ball 8 pixels above the actor's position, the same point ropeZoneTest
        // measures from.
        const Actor& ball = Actors[static_cast<size_t>(g_partA)];
        ropeLine(ix(ball.x), ix(ball.y) - 8);
    }
}

void ropeMessage() {
    if (hallShift()) return;
    Part& p = part();
    switch (msg().code) {
    case kMsgHover:
        p.pointX = msgX();
        p.pointY = msgY();
        if (!p.carrying) HoverCursor(10);
        break;
    case kMsgButtons:
        if (leftPress() && HitTestClick()) p.clicked = true;
        break;
    case kMsgButtonsCarrying:
        p.pointX = msgX();
        p.pointY = msgY();
        // Either button ends the carrying. A left press on part A is also noted there as tying, so
        // one press both ties the rope and frees the cursor.
        if (p.carrying && (msg().e & (kLeftPressed | kRightPressed))) p.letGo = true;
        break;
    default: break;
    }
}

// The rope's zone keeps a tied part A on its circle.
void ropeZoneTest() {
    if (!g_ropeTied || CurrentActorIndex != g_partA) return;
    const Actor* rope = zoneOwner();
    if (!rope) return;
    // Measures at the tie point, 8 pixels above the ball's position, and adds the 8 back when
    // posting. Nothing is posted unless RopeHold reports that the rope has to hold.
    int x = ix(CurrentActor->x), y = ix(CurrentActor->y) - 8;
    if (!hall::RopeHold(ix(rope->x), ix(rope->y), g_ropeLength, x, y)) return;
    PostCode2(kSlotHold, kMsgHold, static_cast<uint16_t>(x), static_cast<uint16_t>(y + 8));
}

// ---- part B and part C ----

int hallViewOf(const Actor& a) {
    // Division that rounds down also for negative x. x of -1 gives one view to the left of the
    // shown one, and so does exactly minus one view width; one pixel further gives two.
    int x = ix(a.x);
    return shownView() + (x >= 0 ? x / kViewWidth : -((kViewWidth - 1 - x) / kViewWidth));
}

void partBInit() {
    residentInit();
    g_partB = CurrentActorIndex;
    part().visible = litAt(zoneBox(*CurrentActor));
}

// Phases run one way: 0 waits for item 8, 1 rises, 2 is driven by impulses, 3 has reached part C
// and no longer drives.
void partBBehaviour() {
    Part& p = part();
    Actor& a = *CurrentActor;
    if (p.dropped && p.phase == 0) {
        ms(kCarryItem8) = 0;
        putBackItem();
        RequestSoundCue(9, 32009, 1);
        p.phase = 1;
        p.frames = 0;
        // Keeps the starting height; the rise is computed from it rather than from the current y,
        // which would bend the motion.
        p.count = ix(a.y);
        remarkOnce(0, 19123);
    }
    p.dropped = false;
    if (p.phase == 1) {
        // It rises to its height in ten frames.
        ++p.frames;
        // Multiplying before dividing keeps the steps even, and in the last frame the fraction is
        // exactly one, so part B ends on its height without a rounding error.
        int y = p.count + (hall::kPartBFloat - p.count) * p.frames / hall::kPartBRiseFrames;
        MoveTo(a.x, y * kOne, a.z);
        if (p.frames >= hall::kPartBRiseFrames) p.phase = 2;
    } else if (p.phase == 2) {
        if (p.contact) {
            p.phase = 3;
            // Unlike the other three tasks this one is never taken back, since phase 3 has no way
            // out.
            setBit(kTaskBits, 1, true);
            AskText(19128, 1);
            if ((ms(kTaskBits) & 15) != 15) ShowText(19129, 1);
        } else {
            int32_t before = p.vx;
            p.vx = hall::DriveSpeed(p.vx, p.pushed, p.push);
            MoveBy(p.vx, 0, 0);
            if (p.vx != 0) remarkOnce(1, 19124);
            // Only a direct change of sign counts as a reversal; slowing to a stop and then
            // starting the other way does not.
            if ((before < 0 && p.vx > 0) || (before > 0 && p.vx < 0)) remarkOnce(4, 19127);
            int view = hallViewOf(a);
            if (view == 3) remarkOnce(2, 19125);
            if (view == 2) remarkOnce(3, 19126);
        }
    }
    p.pushed = p.contact = false;
    p.push = 0;
    if (!p.visible) showSequence(false, kSeqPartB);
    else showSequence(true, p.phase == 3 ? kSeqPartB + 1 : kSeqPartB, p.phase == 3 ? 3 : 2);
}

void partBMessage() {
    if (hallShift() || lightMessage()) return;
    Part& p = part();
    switch (msg().code) {
    case kMsgButtonsCarrying:
        if (leftPress() && ms(kCarriedItem) == kCarryItem8 && p.phase == 0 && inBox(wallBox(*CurrentActor), msgX(), msgY()))
            p.dropped = true;
        break;
    case kMsgImpulse:
        // A zero strength must not set pushed, or DriveSpeed would be told of a push where there
        // is none.
        if (static_cast<int16_t>(msg().c) == 0) break;
        p.pushed = true;
        p.push += static_cast<int16_t>(msg().c) * hall::kPartBPush * kOne;
        break;
    case kMsgHold: p.contact = true; break;
    default: break;
    }
}

void partCInit() {
    residentInit();
    part().visible = litAt(zoneBox(*CurrentActor));
}

// Once fitted, part C is no longer drawn, but its zone stays in place: phase 1 is what
// partCZoneTest waits for before it stops part B.
void partCBehaviour() {
    Part& p = part();
    if (p.dropped && p.phase == 0 && IsClickTarget()) {
        // Item 10 fitted: part C goes out of sight and works.
        ms(kCarryItem10) = 0;
        putBackItem();
        p.phase = 1;
    }
    p.dropped = false;
    showSequence(p.visible && p.phase == 0, kSeqPartC);
}

void partCMessage() {
    if (hallShift() || lightMessage()) return;
    if (msg().code == kMsgButtonsCarrying && leftPress() && ms(kCarriedItem) == kCarryItem10 && HitTestClick())
        part().dropped = true;
}

void partCZoneTest() {
    const Actor* owner = zoneOwner();
    // Three conditions: the zone has an owner, the actor inside is part B, and part C has been
    // fitted. Before that part B passes through freely.
    if (!owner || CurrentActorIndex != g_partB || g_parts[static_cast<size_t>(owner - Actors.data())].phase != 1) return;
    Box c = zoneBox(*owner);
    if (!overlap(zoneBox(*CurrentActor), c)) return;
    PostCode2(kSlotHold, kMsgHold, static_cast<uint16_t>(c.x + c.width / 2), static_cast<uint16_t>(c.y + c.height / 2));
}

// ---- the bucket ----

enum { kBucketRests = 0, kBucketCarried = 1, kBucketHangs = 2 };

void bucketInit() {
    residentInit();
    HoldAnim(2, 0);
}

// The bucket goes from resting to carried to hanging, and back to resting when it sinks to the
// floor. A drop outside the allowed range changes nothing, so it stays in hand.
void bucketBehaviour() {
    Part& p = part();
    Actor& a = *CurrentActor;
    if (p.phase == kBucketRests && p.clicked && IsClickTarget() && ms(kCarriedItem) == -1) {
        p.phase = kBucketCarried;
        SetItemCursor(1, a.baseSequence + 1, 0);
        ms(kCarriedItem) = kCarryBucket;
        remarkOnce(0, 19132);
    } else if (p.phase == kBucketCarried && p.dropped) {
        // The range belongs to the bucket's own view, so the press is converted first; a drop made
        // in another view falls outside the left and right limits.
        int localX = p.dropX - viewOffset(p.view);
        if (localX >= hall::kBucketLeft && localX <= hall::kBucketRight && p.dropY >= hall::kBucketLine - 40 &&
            p.dropY <= hall::kBucketLine) {
            putBackItem();
            MoveTo(p.dropX * kOne, p.dropY * kOne, a.z);
            p.phase = kBucketHangs;
            p.lift = 0;
            remarkOnce(1, 19133);
        }
    } else if (p.phase == kBucketCarried && ms(kCarriedItem) != kCarryBucket) {
        p.phase = kBucketRests;  // put back
    }
    p.clicked = p.dropped = false;
    if (p.phase == kBucketHangs) {
        int offset = viewOffset(p.view);
        // StepBucket works in the view's own coordinates. The offset is taken off before the step
        // and put back on after it, so the bucket behaves alike whichever view is shown.
        hall::BucketMotion m{a.x - offset * kOne, a.y, p.lift, p.facing};
        bool up = hall::StepBucket(m);
        p.lift = m.lift;
        p.facing = m.facing;
        if (ix(m.y) <= hall::kBucketCeiling) remarkOnce(3, 19135);
        if (up) {
            MoveTo(m.x + offset * kOne, m.y, a.z);
            // The mask 6 is circuits 1 and 2: both lamps must be lit and both circuits unblocked.
            // The bit is worked out afresh while the bucket hangs, so switching either lamp off
            // takes the task back.
            bool done = (ms(kLitBits) & 6) == 6 && (ms(kBlockedBits) & 6) == 0;
            setBit(kTaskBits, 2, done);
            if (done) remarkOnce(4, 19137);
        } else {
            // Down: it stands on the floor where it came down.
            MoveTo(m.x + offset * kOne, hall::kBucketFloor * kOne, a.z);
            p.phase = kBucketRests;
            setBit(kTaskBits, 2, false);
            RequestSoundCue(9, 32017, 1);
            if (shownView() == p.view) {
                // Which remark fits depends on circuit 4, the one that feeds the beam in the
                // bucket's view. Nothing is said when that view is not shown.
                if (bit(kLitBits, 4)) remarkOnce(5, 19136);
                else remarkOnce(6, 19130);
            }
        }
    }
    showSequence(p.phase != kBucketCarried, a.baseSequence, 2, p.facing > 0 ? kBlitMirrorX : 0);
}

void bucketMessage() {
    if (hallShift()) return;
    Part& p = part();
    switch (msg().code) {
    case kMsgHover:
        if (p.phase == kBucketRests) HoverCursor(9);
        break;
    case kMsgButtons:
        if (leftPress() && p.phase == kBucketRests && HitTestClick()) p.clicked = true;
        break;
    case kMsgButtonsCarrying:
        if (leftPress() && p.phase == kBucketCarried && ms(kCarriedItem) == kCarryBucket) {
            p.dropped = true;
            p.dropX = msgX();
            p.dropY = msgY();
        }
        break;
    case kMsgBeam:
        if (p.phase == kBucketHangs) {
            // Keeps the larger value, so a weaker beam in the same frame cannot lower the lift of
            // a stronger one.
            p.lift = std::max(p.lift, hall::BucketLift(static_cast<int16_t>(msg().c)));
            remarkOnce(2, 19134);
        }
        break;
    default: break;
    }
}

// ---- the wheel and its selectors ----

void wheelInit() {
    residentInit();
    HoldAnim(2, 0);
}

void wheelBehaviour() {
    Part& p = part();
    Actor& a = *CurrentActor;
    int offset = viewOffset(p.view);
    // Only x is reloaded, because a change of view moves the actor behind the motion's back.
    // Direction and turn carry on in p.wheel from frame to frame.
    p.wheel.x = a.x - offset * kOne;
    hall::StepWheel(p.wheel, ms(kSelectorA), ms(kSelectorB));
    MoveTo(p.wheel.x + offset * kOne, a.y, a.z);
    bool docked = hall::WheelAtDock(p.wheel);
    // Set from the present position each frame, so the task counts as done only while the wheel
    // stands at its dock.
    setBit(kTaskBits, 3, docked);
    if (docked) remarkOnce(0, 19140);
    a.blitFlags = p.wheel.direction > 0 ? kBlitMirrorX : 0;
    // Four quarters make one picture: 0 to 3 show frame 0, and 4 to 7 show frame 1.
    showFrame(p.wheel.quarter / 4);
}

void selectorInit() {
    residentInit();
    Part& p = part();
    const Actor& a = *CurrentActor;
    HoldAnim(2, 0);
    // The boxes of all its frames, once.
    Handle set = LoadedSpriteSets[1];
    // With no sprite set the list stays empty, and the selector then ignores the mouse.
    // ExhibitFourEntry loads set 1 before starting the scene for this reason.
    int n = set ? FrameCount(set, a.baseSequence) : 0;
    for (int k = 0; k < n; ++k) {
        ScreenRect box{};
        FrameBounds(set, a.baseSequence, k, ix(a.x), ix(a.y), box);
        p.boxes.push_back(box);
    }
}

int selectorEntry() { return part().circuit ? kSelectorB : kSelectorA; }

void selectorBehaviour() {
    Part& p = part();
    if (p.clicked) ms(selectorEntry()) = p.count;
    p.clicked = false;
    // The upper limit is at least 0, so an empty box list still gives clamp a valid range and
    // frame 0.
    showFrame(std::clamp<int>(ms(selectorEntry()), 0, std::max<int>(static_cast<int>(p.boxes.size()) - 1, 0)));
}

void selectorMessage() {
    Part& p = part();
    ScreenPoint at{msgX(), msgY()};
    int over = -1;
    // No early exit, so where boxes overlap the last frame's box wins.
    for (size_t k = 0; k < p.boxes.size(); ++k)
        if (PointInRect(at, p.boxes[k])) over = static_cast<int>(k);
    if (over < 0) return;
    if (msg().code == kMsgHover) OfferCursorShape(10, 295);
    else if (msg().code == kMsgButtons && leftPress() && over != ms(selectorEntry())) {
        p.clicked = true;
        p.count = over;
    }
}

// ---- the hidden parts and the pick-up part of views 3 and 2 ----

bool hiddenPresent() { return !bit(kFoundBits, part().circuit); }

void hiddenInit() {
    residentInit();
    part().visible = litAt(zoneBox(*CurrentActor));
}

void hiddenBehaviour() {
    Part& p = part();
    if (p.clicked && IsClickTarget() && hiddenPresent()) {
        // Taking the part opens its circuit: with 30 blocked at the start, circuit 1 leaves 28.
        // The beam then grows twice as fast, and the bucket's task can be completed once circuit 2
        // is open too. The found bit keeps the part away when the view is built again.
        setBit(kBlockedBits, p.circuit, false);
        setBit(kFoundBits, p.circuit, true);
    }
    p.clicked = false;
    showSequence(hiddenPresent() && p.visible, kSeqHiddenPart);
}

void hiddenMessage() {
    if (lightMessage()) return;
    Part& p = part();
    switch (msg().code) {
    // A beam shows the part as well as a lamp does, and it stays visible until a light goes off
    // over it.
    case kMsgBeam: p.visible = true; break;
    case kMsgHover:
        if (hiddenPresent() && p.visible) HoverCursor(9);
        break;
    case kMsgButtons:
        if (leftPress() && HitTestClick()) p.clicked = true;
        break;
    default: break;
    }
}

void pickupBehaviour() {
    Part& p = part();
    if (p.clicked && IsClickTarget() && ms(kPickupState) == 1) {
        // State 1 means it is still lying here, 2 that it was taken. It is kept in ModuleState
        // because this actor is created anew with its view.
        ms(kPickupState) = 2;
        ms(kCarryItem8) = 1;
        showSequence(false, kSeqPickup);
        ShowText(19122, 1);
    }
    p.clicked = false;
    showSequence(ms(kPickupState) == 1, kSeqPickup);
}

void pickupMessage() {
    if (ms(kPickupState) != 1) return;
    if (msg().code == kMsgHover) HoverCursor(9);
    else if (msg().code == kMsgButtons && leftPress() && HitTestClick()) part().clicked = true;
}

// ---- blockers ----

void blockerMessage() {
    if (hallShift()) return;
    if (msg().code == kMsgHover && inBox(wallBox(*CurrentActor), msgX(), msgY())) OfferCursorShape(0, 297);
}

// ---- the exit vehicle ----

enum { kVehicleWaits, kVehicleCalls, kVehicleBoarded, kVehicleCounts, kVehicleLeaves, kVehicleStops };

// Undoes what boarding set and makes the guide stand again; used when it walks off and when the
// vehicle stops.
void guideGetsOff() {
    ms(kMsGuideBoosted) = 0;
    ms(kMsGuideBase) = 0;
    ms(kMsDoorsOff) = 0;
    ZoneSend(kMsgStand);
}

void vehicleInit() {
    residentInit();
    HoldAnim(2, 0);
}

// The normal path is waits, calls, boarded, counts, leaves. Moving away while aboard or counting
// leads back to waiting, and cutting the power during the count leads through stops.
void vehicleBehaviour() {
    ClearZoneSends();
    Part& p = part();
    Actor& a = *CurrentActor;
    bool power = bit(kPowerBits, p.circuit);
    switch (p.phase) {
    case kVehicleWaits:
        if (p.dropped && IsClickTarget()) {
            putBackItem();
            ms(kMsGuideFacing) = 1;
            // Sends the guide to a point 60 pixels below the vehicle's position; the arrival test
            // in vehicleMessage measures against the same 60 and must change with it.
            ZoneSendPoint(kMsgWalkTo, ix(a.x), ix(a.y) + 60);
            p.phase = kVehicleCalls;
        }
        break;
    case kVehicleCalls:
        if (p.contact) {
            // The guide climbs in.
            ms(kMsGuideFacing) = 0;
            ms(kMsGuideBoosted) = 1;
            ms(kMsGuideBase) = ms(kMsGuideBoostedBase) = 20;
            ZoneSend(kMsgStand);
            RequestSoundCue(9, 32016, 1);
            p.phase = kVehicleBoarded;
        }
        break;
    case kVehicleBoarded:
        // Checked before the power, so a guide who steps off in the same frame is not counted
        // down.
        if (p.letGo) {
            guideGetsOff();
            p.phase = kVehicleWaits;
        } else if (power) {
            ShowText(19114, 1);
            ms(kMsDoorsOff) = 1;
            p.frames = 0;
            p.phase = kVehicleCounts;
        }
        break;
    case kVehicleCounts:
        if (p.letGo) {
            guideGetsOff();
            p.phase = kVehicleWaits;
        } else if (!power) {
            PlayAnim(2, 2, 1);
            p.phase = kVehicleStops;
        } else if (++p.frames >= 24) {
            PlayAnim(2, 1, 1);
            p.frames = 0;
            p.phase = kVehicleLeaves;
        } else if (p.frames % 4 == 0) {
            RequestSoundCue(9, 32016, 1);
        }
        break;
    case kVehicleLeaves:
        // A speed other than 0 means that the leaving animation still plays. Once it ends, ten
        // more frames pass before the text and the quit request.
        if (a.animSpeed != 0) {
            RequestSoundCue(10, 32032, 1);
        } else if (++p.frames >= 10) {
            ShowText(19115, 1);
            QuitRequested = 1;
        }
        break;
    case kVehicleStops:
        if (a.animSpeed == 0) {
            HoldAnim(2, 0);
            guideGetsOff();
            ShowText(19116, 1);
            // This is where circuit 3 gets unblocked. After power returns and its lamp is lit, the
            // impulse source in view 4 can run, so stopping the vehicle is a step of the puzzle
            // and not just a way back.
            setBit(kBlockedBits, p.circuit, false);
            p.phase = kVehicleWaits;
        }
        break;
    default: break;
    }
    // Cleared in all phases, so an event that came at the wrong time cannot take effect later.
    p.dropped = p.contact = p.letGo = false;
}

void vehicleMessage() {
    Part& p = part();
    const Actor& a = *CurrentActor;
    switch (msg().code) {
    case kMsgButtonsCarrying:
        if (leftPress() && p.phase == kVehicleWaits && ms(kCarriedItem) == kHallItems + 4 && HitTestClick())
            p.dropped = true;
        break;
    case kMsgArrived:
        // Accepts an arrival up to 16 pixels to either side and 12 above or below the called
        // point, because a walk need not end exactly on it.
        if (p.phase == kVehicleCalls && std::abs(msgX() - ix(a.x)) <= 16 && std::abs(msgY() - ix(a.y) - 60) <= 12)
            p.contact = true;
        break;
    case kMsgMoved:
        if (p.phase == kVehicleBoarded || p.phase == kVehicleCounts) p.letGo = true;
        break;
    default: break;
    }
}

// ---- first visits, hints and the completion watcher ----

void firstVisitBehaviour() {
    Part& p = part();
    int view = CurrentActor->user0;
    // Acts in the fourth frame alone, and only if the view's bit is not yet set. The bit lives in
    // ModuleState, as this actor starts over each time the view is built.
    if (++p.frames != 4 || bit(kVisitedBits, view - 1)) return;
    setBit(kVisitedBits, view - 1, true);
    if (ms(kCarriedItem) == -1) SetItemCursor(-1, 0, 0);
    ShowText(view == 1 ? 19113 : 19138, 1);
}

void hintSetterInit() {
    residentInit();
    int view = CurrentActor->user0;
    CompanionHints.intro = 19143;
    // Each view has a block of nine texts: view 1 starts at 19144 and view 2 at 19153. The first
    // is the view's own hint, the general ones follow, and the ninth, 19161 for view 2, is the
    // alternative.
    auto first = static_cast<uint16_t>(19144 + 9 * (view - 1));
    CompanionHints.view = first;
    for (int i = 0; i < kGeneralHints; ++i) CompanionHints.general[static_cast<size_t>(i)] = static_cast<uint16_t>(first + 1 + i);
    CompanionHints.alt = static_cast<uint16_t>(first + 8);
}

void hintSetterBehaviour() {
    // The view manager leaves the pointer off after a change of view: it
    // comes back once the new view is up.
    if (part().frames++ == 0) DispEx(DisplayList().cmd(ENABLECURSOR));
    int view = CurrentActor->user0;
    // Task bits are numbered by view from 0: part A is view 1's task, part B view 2's, the bucket
    // view 3's and the wheel view 4's.
    ViewTaskDone = static_cast<int16_t>(bit(kTaskBits, view - 1));
    CompanionHintsOff = (ms(kTaskBits) & 15) == 15 ? 1 : 0;
}

// Keeps counting through g_completion and ends the hall once the count reaches kCompletionFrames.
// ModuleResult is set here and not by the vehicle, which sets the two ways out apart.
void watcherBehaviour() {
    g_completion = CompletionCount(g_completion, ms(kTaskBits));
    if (g_completion < kCompletionFrames) return;
    DispEx(DisplayList().cmd(ENABLECURSOR));
    ShowText(19141, 1);
    ModuleResult = 1;
    QuitRequested = 1;
}

// ---- the scene scripts ----

constexpr uint8_t kDrawAll = 0x10;
// Bits for the record's flagsB. The parts that move use the follows bits so that their zone or
// wall goes along with them.
constexpr uint8_t kZone = 0x80, kZonePass = 0x40, kZoneFollows = 0x20, kWall = 0x08, kWallFollows = 0x02, kWallPass = 0x04;

Box box(int x, int y, int w, int h) {
    return Box{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h)};
}

SceneRecord withWall(SceneRecord r, uint8_t wallKind, Box wall) {
    r.wallKind = wallKind;
    r.wallX = wall.x;
    r.wallY = wall.y;
    r.wallW = wall.width;
    r.wallH = wall.height;
    return r;
}

// A resident of `view`, placed where that view lies from view 1; its first
// user value holds its view and its circuit.
SceneRecord resident(uint8_t kind, uint16_t mask, int view, int circuit, int x, int y, int z, uint8_t flagsB, uint16_t base,
                     uint8_t zoneKind, Box zone, uint8_t wallKind = 0, Box wall = {}) {
    // Coordinates are written as seen in the resident's own view and moved right by one width for
    // each view before it. Actor, zone and wall must shift by the same amount or they would come
    // apart.
    int dx = (view - 1) * kViewWidth;
    SceneRecord r = ActorRecord(kind, mask, x + dx, y, kPersistentActor, flagsB, 1, base, view << 8 | circuit, zoneKind,
                                shifted(zone, dx));
    r.z = z;
    return withWall(r, wallKind, shifted(wall, dx));
}

SceneRecord spot(int index, int x, int y) {
    return ActorRecord(kKindInfoSpot, 0x000B, x, y, kDrawAll, kZoneSignals, 0, 17, index, kKindInfoSpot, box(x, y, 16, 16));
}

// A per-view actor of the hall's own kinds, with a zone of its own.
SceneRecord own(uint8_t kind, uint16_t mask, int circuit, int x, int y, uint16_t base, Box zone, int z = 40) {
    // circuit goes into user0 unchanged. The gauges use this to pass a view as well: 2 << 8 gives
    // view 2 and circuit 0 in residentInit.
    SceneRecord r = ActorRecord(kind, mask, x, y, 0, kZoneSignals, 1, base, circuit, kSignalZone, zone);
    r.z = z;
    return r;
}
SceneRecord quiet(uint8_t kind, int user0, uint8_t flagsA = 0) { return ActorRecord(kind, 0, 0, 0, flagsA, 0, 0, 0, user0, 0, {}); }

struct HallScenes {
    std::vector<SceneRecord> residents;
    std::array<std::vector<SceneRecord>, kViews + 1> views;
    ModuleData data;
    RoutineTables tables;
};

// Builds the scenes and tables on the first call and returns the same object afterwards. The view
// table points into the vectors, so they must not grow or be replaced once it is filled.
HallScenes& hallScenes() {
    static HallScenes* built = nullptr;
    static HallScenes hall;
    if (built) return hall;
    built = &hall;
    constexpr uint8_t kCharacterA = 0x80 | kPersistentActor | kDrawAll;
    constexpr uint8_t kCharacterB = kZone | kZonePass | kZoneFollows | kWallPass;
    constexpr uint16_t kHallMask = 0x03C9;  // views, mouse, impulses, beams, holds, lamps going out
    constexpr uint8_t kFollows = kZone | kZonePass | kZoneFollows;
    std::vector<SceneRecord>& r = hall.residents;
    r = {
        ActorRecord(kKindGuide, 0xF00B, 10, 190, kCharacterA, kCharacterB, 0, 0, 0, kKindGuide, box(-5, 130, 30, 60)),
        ActorRecord(kKindCompanion, 0xF00B, -70, 180, kCharacterA, kCharacterB, 0, 6, 0, kKindCompanion, box(-82, 132, 24, 48)),
        AreaRecord(kHallKinds.walkArea, kHallKinds.walkWall, 0, 160, 320, 39, true),
        ActorRecord(kHallKinds.tracker, 0, 160, 100, kPersistentActor, kZone, 0, 0, 0, kHallKinds.trackerZone, box(160, 100, 1, 1)),
        ActorRecord(kKindInfoSpot, 0x000B, 1, 133, kPersistentActor | kDrawAll, kZoneSignals, 0, 17, 0, kKindInfoSpot,
                    box(1, 133, 16, 16)),
        ActorRecord(kKindViewManager, 0x0001, 24, 12, kPersistentActor, kZonePass, 1, 0, 0, 0, {}),
        ActorRecord(kHallKinds.bag, 0x000C, 236, 18, kPersistentActor, kZonePass, 1, kSeqItems, 0, 0, {}),
    };
    for (const LampDef& l : kLamps)
        r.push_back(resident(kLamp, 0x0201, l.view, l.circuit, l.x, l.y, 100, kFollows, kSeqLamp, kLampZone, l.light));
    // resident() adds the view's shift back, so both zones run from -4 to 5 view widths when view
    // 1 is shown. With view 4 shown they run from -7 to 2, which still covers all four views, so
    // an impulse reaches the whole hall.
    for (const auto& d : kImpulseDefs)
        r.push_back(resident(kImpulse, 0x0001, d[0], d[1], d[2], 100, 110, kZone | kZonePass, kSeqImpulse, kImpulseZone,
                             box(-4 * kViewWidth - (d[0] - 1) * kViewWidth, 0, 9 * kViewWidth, 200)));
    r.push_back(resident(kBlocker, 0x0009, 1, 0, 0, 150, 0, kZonePass | kWall | kWallFollows, 0, 0, {}, kBlockerWall,
                         box(0, 150, 12, 50)));
    r.push_back(resident(kBlocker, 0x0009, 4, 0, 220, 150, 0, kZonePass | kWall | kWallFollows, 0, 0, {}, kBlockerWall,
                         box(220, 150, 100, 12)));
    const Box rope = kRopeZoneRect;
    r.push_back(resident(kRope, 0x0009, 1, 0, rope.x, rope.y, 90, kFollows, kSeqRope, kRopeZone, rope));
    r.push_back(resident(kPartA, kHallMask, 4, 0, 160, hall::kPartAFloor, 60, kFollows | kWall | kWallFollows, kSeqPartA,
                         kSignalZone, box(152, 110, 16, 16), 0, box(152, 110, 16, 16)));
    r.push_back(resident(kPartB, kHallMask, 4, 0, 120, 126, 60, kFollows | kWall | kWallFollows, kSeqPartB, kSignalZone,
                         box(110, 110, 20, 16), 0, box(110, 110, 20, 16)));
    r.push_back(resident(kBucket, 0x0089, 4, 0, 270, hall::kBucketFloor, 55, kFollows, kSeqBucket, kSignalZone,
                         box(260, 108, 20, 18)));
    r.push_back(resident(kWheel, 0x0001, 4, 0, 150, 126, 58, kFollows, kSeqWheel, kSignalZone, box(138, 102, 24, 24)));
    r.push_back(resident(kPartC, kHallMask, 2, 0, 280, 100, 60, kFollows, kSeqPartC, kPartCZone, box(272, 80, 48, 40)));
    for (const auto& d : kBeamDefs)
        r.push_back(resident(kBeam, 0x0001, d[0], d[1], d[2], 12, 120, kFollows, kSeqBeam, kBeamZone,
                             box(d[2], 12, kBeamWidth, kBeamHeight)));
    // Persistent, as completion has to be counted whichever view is shown.
    r.push_back(quiet(kWatcher, 0, kPersistentActor));
    r.push_back(EndRecord());

    hall.views[1] = {
        DoorRecord(true),
        own(kSwitch, 0x0008, 0, 30, 60, kSeqSwitch, box(30, 60, 14, 28)),
        own(kGauge, 0x0048, 1 << 8, 250, 20, kSeqGauge, box(250, 20, 28, 20)),
        spot(1, 270, 112),
        quiet(kFirstVisit, 1),
        quiet(kHintSetter, 1),
        EndRecord(),
    };
    hall.views[2] = {
        DoorRecord(false),
        DoorRecord(true),
        own(kGauge, 0x0048, 2 << 8, 250, 20, kSeqGauge, box(250, 20, 28, 20)),
        spot(2, 30, 112),
        own(kPickup, 0x0008, 0, 120, 104, kSeqPickup, box(120, 104, 20, 20)),
        quiet(kHintSetter, 2),
        EndRecord(),
    };
    hall.views[3] = {
        DoorRecord(false),
        DoorRecord(true),
        own(kSwitch, 0x0008, 1, 30, 60, kSeqSwitch, box(30, 60, 14, 28)),
        own(kSwitch, 0x0008, 2, 276, 60, kSeqSwitch, box(276, 60, 14, 28)),
        own(kGauge, 0x0048, 3 << 8, 140, 20, kSeqGauge, box(140, 20, 28, 20)),
        spot(3, 120, 112),
        spot(3, 180, 112),
        own(kHiddenPart, 0x0089, 1, 78, 104, kSeqHiddenPart, box(78, 104, 14, 14), 50),
        own(kHiddenPart, 0x0089, 2, 238, 104, kSeqHiddenPart, box(238, 104, 14, 14), 50),
        quiet(kHintSetter, 3),
        EndRecord(),
    };
    hall.views[4] = {
        DoorRecord(false),
        AreaRecord(kHallKinds.walkArea, kHallKinds.walkWall, 0, 160, 160, 39, false),
        AreaRecord(kHallKinds.walkArea, kHallKinds.walkWall, 160, 160, 160, 39, false),
        own(kSwitch, 0x0008, 3, 100, 36, kSeqSwitch, box(100, 36, 14, 28)),
        own(kSwitch, 0x0008, 4, 276, 60, kSeqSwitch, box(276, 60, 14, 28)),
        own(kGauge, 0x0048, 4 << 8, 150, 16, kSeqGauge, box(150, 16, 28, 20)),
        own(kSelector, 0x0008, 0, 30, 36, kSeqSelectorA, box(30, 36, 56, 14)),
        own(kSelector, 0x0008, 1, 30, 54, kSeqSelectorB, box(30, 54, 56, 14)),
        own(kVehicle, 0x1008, kVehicleCircuit, 180, 118, kSeqVehicle, box(160, 92, 40, 26)),
        quiet(kFirstVisit, 4),
        quiet(kHintSetter, 4),
        EndRecord(),
    };

    ModuleData& d = hall.data;
    d.kinds = kHallKinds;
    // Sized so that a view number is its own index; entry 0 stays null.
    d.viewTable.assign(kViews + 1, nullptr);
    for (int v = 1; v <= kViews; ++v) d.viewTable[static_cast<size_t>(v)] = hall.views[static_cast<size_t>(v)].data();
    d.viewPictures = {0, 0, 1, 2, 3};
    d.viewTexts = {19100, 19101, 19102, 19103, 19104, 19105, 19106, 19107};
    d.bagFirstIndex = kHallItems;
    d.exhibitTexts = true;

    RoutineTables& t = hall.tables;
    // Has to come before the hall's own entries: the blocker's wall test further down is copied
    // from slot 1, which must be filled by then.
    InstallTemplate(t, kHallKinds);
    // Sets all three slots of a kind together; nullptr leaves the kind without that routine.
    auto kind = [&](uint8_t k, Routine init, Routine behaviour, Routine message) {
        t.actorInit[k] = init;
        t.actorBehaviour[k] = behaviour;
        t.actorMessage[k] = message;
    };
    kind(kLamp, lampInit, lampBehaviour, lampMessage);
    kind(kSwitch, switchInit, switchBehaviour, switchMessage);
    kind(kGauge, residentInit, gaugeBehaviour, gaugeMessage);
    kind(kImpulse, residentInit, impulseBehaviour, [] { hallShift(); });
    kind(kBeam, residentInit, beamBehaviour, [] { hallShift(); });
    kind(kPartA, partAInit, partABehaviour, partAMessage);
    kind(kRope, ropeInit, ropeBehaviour, ropeMessage);
    kind(kPartB, partBInit, partBBehaviour, partBMessage);
    kind(kPartC, partCInit, partCBehaviour, partCMessage);
    kind(kBucket, bucketInit, bucketBehaviour, bucketMessage);
    kind(kWheel, wheelInit, wheelBehaviour, [] { hallShift(); });
    kind(kSelector, selectorInit, selectorBehaviour, selectorMessage);
    kind(kHiddenPart, hiddenInit, hiddenBehaviour, hiddenMessage);
    kind(kPickup, residentInit, pickupBehaviour, pickupMessage);
    kind(kBlocker, residentInit, nullptr, blockerMessage);
    kind(kVehicle, vehicleInit, vehicleBehaviour, vehicleMessage);
    kind(kFirstVisit, residentInit, firstVisitBehaviour, nullptr);
    kind(kHintSetter, hintSetterInit, hintSetterBehaviour, nullptr);
    kind(kWatcher, residentInit, watcherBehaviour, nullptr);
    for (uint8_t z : {kSignalZone, kLampZone}) t.zoneTest[z] = PostZoneSends;
    t.zoneTest[kImpulseZone] = impulseZoneTest;
    t.zoneTest[kBeamZone] = beamZoneTest;
    t.zoneTest[kRopeZone] = ropeZoneTest;
    t.zoneTest[kPartCZone] = partCZoneTest;
    // Blockers push characters out as the body walls do.
    t.wallTest[kBlockerWall] = t.wallTest[1];
    return hall;
}

}  // namespace

int ExhibitFourItemHook(PanelEntry* entries, int index, int set, int sequence, int doubleClick) {
    // Returning 1 leaves other items to the panel, while 0 reports that the hook has put the item
    // on the cursor itself.
    if (entries[index].item != 6) return 1;
    // Item 6 is taken by one of its two ends.
    SetItemCursor(set, sequence, doubleClick ? 8 : 7);
    // A double click takes the end that part B accepts, kCarryItem8; a single click takes the
    // other one.
    ms(kCarriedItem) = doubleClick ? kCarryItem8 : kCarryItem7;
    return 0;
}

// The order matters: engine and template are reset first, then this hall's state and sprite sets,
// and the scene starts last because its init routines read and fill them.
void ExhibitFourEntry() {
    HallScenes& hall = hallScenes();
    ItemPanelHook = ExhibitFourItemHook;
    ResetActors();
    StartTemplate(hall.data);
    g_parts.fill(Part{});
    // The value -1 means no owner. A zero left here would make actor 0 the owner of zones that
    // nobody registered.
    g_zoneOwner.fill(-1);
    g_partA = g_partB = g_rope = -1;
    g_completion = 0;
    g_ropeTied = false;
    ms(kMsCurrentView) = 1;
    ms(kMsNoViewLine) = 1;
    ms(kMsRedrawFrame) = 0;
    ms(kCarriedItem) = -1;
    ms(kItemPanelFixed) = 0;
    ms(kItemNamesId) = 19142;
    // Items 0 to 4 are carried from the start, and so are 5, 6 and 10,
    // which nothing in the hall gives.
    for (int item : {0, 1, 2, 3, 4, 5, 6, 10}) ms(kHallItems + item) = 1;
    // 9 is bits 0 and 3, so the lamps of circuits 0 and 3 come on by themselves shortly after the
    // start.
    ms(kPowerBits) = 9;
    // 30 is bits 1 to 4. Circuit 0 alone starts open, so the source in view 1 is the first that
    // can work.
    ms(kBlockedBits) = 30;
    ms(kPickupState) = 1;
    ViewRect = kViewRect;
    PlayArea = kViewRect;
    LoadedSpriteSets[0] = LoadSpriteSet(0, false);
    LoadedSpriteSets[1] = LoadSpriteSet(19000, false);
    StartScene(hall.residents.data(), hall.tables.tables());
}

}  // namespace exhibit
