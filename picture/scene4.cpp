// Scene 4: twenty-six props, a row of twelve that light up one by one, a
// walker on a fifteen-point path, a chain of three props, a lid over a
// place, and two looks of another place. Every click needs 6,000 bytes of
// free far memory.
#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

constexpr int kScreen = 4;
// kWalkerIdle means hidden and away, unlike kResting, where the walker stands at point 0 and waits
// for a click.
enum Walker { kWalkerIdle = 0, kResting = 8, kComing = 9, kWalkingIn = 10, kGoing = 11, kWalkingOut = 12 };

void runner(AnimActor* a);
void starter(AnimActor* a);
void flicker(AnimActor* a);
void lid(AnimActor* a);
void walker(AnimActor* a);
void twoFrames(AnimActor* a);
void chainEnd(AnimActor* a);
void exitAnimation(AnimActor* a);
void rowProp(AnimActor* a);
void camera(AnimActor* a);

// The order must match the rows of g_props. kRowFirst is 9 and kRowLast 20, and the ten props
// between them have no names because code reaches them by index.
enum Prop {
    kRunner, kStarter, kFlicker, kLid, kWalkerProp, kPlace3Look, kTwoFrames, kChainEnd, kExit, kRowFirst,
    kRowLast = 20, kStatic21, kStatic22, kCamera, kLidOpen, kPlace3Other, kPropCount
};

// The walker's pair 129, 312 equals the last point of kPath, where it enters and leaves. The
// twelve row props share one handler, which finds its row from the actor.
SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2202, 0, 82, 283, runner, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2203, 0, 59, 283, starter, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2204, 0, 135, 130, flicker, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2205, 0, 83, 180, lid, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2207, 0, 129, 312, walker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2208, 0, 114, 24, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2209, 0, 44, 10, twoFrames, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2228, 0, 129, 253, chainEnd, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2229, 0, 91, 45, exitAnimation, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2210, 0, 68, 140, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2211, 0, 67, 152, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2212, 0, 66, 164, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2213, 0, 66, 180, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2214, 0, 64, 190, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2215, 0, 63, 204, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2216, 0, 77, 216, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2217, 0, 67, 228, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2218, 0, 72, 239, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2219, 0, 70, 252, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2220, 0, 68, 263, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2221, 0, 72, 278, rowProp, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2223, 0, 65, 303, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2224, 0, 50, 0, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2225, 0, 81, 78, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2226, 0, 85, 220, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2227, 0, 129, 24, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

// As in kPath below, the vertical value comes first, and the calls pass [1] before [0].
constexpr int16_t kChain[5][2] = {{120, 281}, {116, 291}, {116, 298}, {121, 304}, {136, 312}};
constexpr int16_t kPath[15][2] = {{139, 11},  {143, 40},  {145, 59},  {134, 81},  {135, 102},
                                  {127, 124}, {132, 148}, {124, 167}, {123, 185}, {128, 208},
                                  {121, 223}, {119, 240}, {129, 265}, {125, 289}, {129, 312}};

// prepare replaces all of this at the start of a visit, so whatever must outlast a visit is kept
// outside it.
struct State {
    // lidOpen changes when the lid's animation finishes, not at the click. justOpened tells
    // running() to swap in the still picture once.
    bool lidOpen = false, justOpened = false;
    int walker = kWalkerIdle, index = 0, walkTicks = 0;
    uint32_t walkerDeadline = 0;
    int chainIndex = 0;
    // deadline times the next step, or the whole run for the flickering and row props. second
    // holds the step time of the flickering ones.
    uint32_t deadline[kPropCount] = {}, second[kPropCount] = {};
    int counter[kPropCount] = {};
    PropMove move[kPropCount];
};
State g;
// Outside State because prepare would otherwise clear it.
bool g_placeSwitch = false;  // kept from one visit to the next
GuideDescriptor g_guide;
GuideToggle g_toggle;

// Returns the index of the closing row when no prop owns the actor.
int indexOf(const AnimActor* a) {
    for (int i = 0; i < kPropCount; ++i)
        if (g_props[i].actor == a) return i;
    return kPropCount;
}

// Plays its frames once, the first for 5 ticks and the others for 10, and sets off the runner on
// the way.
void starter(AnimActor* a) {
    SceneObject& p = g_props[kStarter];
    if (p.state == 2) {
        g.deadline[kStarter] = Deadline(5);
        PlaySound(5);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kStarter])) {
        g.deadline[kStarter] = Deadline(10);
        SetActorFrame(a, a->currentFrame + 1);
        // The runner has been waiting in state 14 since the click; state 2 releases it when frame
        // 2 appears.
        if (a->currentFrame == 2) g_props[kRunner].state = 2;
        if (a->currentFrame == 0) {
            HideActor(a);
            PlaySound(5);
            p.state = 0;
        }
    }
}

// First moves to the head of kChain in state 4, then follows the remaining points in state 13 and
// hides after the fifth.
void runner(AnimActor* a) {
    SceneObject& p = g_props[kRunner];
    PropMove& m = g.move[kRunner];
    switch (p.state) {
    case 2:
        ShowActor(a);
        g.chainIndex = 0;
        m.start(a, kChain[0][1], kChain[0][0], 10);
        p.state = 4;
        break;
    case 4:
        if (m.step(a)) {
            PlaySound(4);
            p.state = 13;
            // clicked() loads this prop when there is enough memory. Without it the chain runs on
            // and just lacks its last part.
            if (g_props[kChainEnd].loaded) g_props[kChainEnd].state = 2;
        }
        break;
    case 13:
        // On the first call in this state the runner already stands on point 0, so the index goes
        // straight to 1.
        if (StandsAt(a, kChain[g.chainIndex][1], kChain[g.chainIndex][0])) {
            ++g.chainIndex;
            // Tested before the next start, since kChain has no entry 5.
            if (g.chainIndex >= 5) {
                HideActor(a);
                p.state = 0;
                break;
            }
            m.start(a, kChain[g.chainIndex][1], kChain[g.chainIndex][0], 3);
        }
        m.step(a);
        break;
    default: break;
    }
}

void chainEnd(AnimActor* a) {
    SceneObject& p = g_props[kChainEnd];
    if (p.state == 2) {
        g.deadline[kChainEnd] = Deadline(5);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kChainEnd])) {
        g.deadline[kChainEnd] = Deadline(5);
        SetActorFrame(a, a->currentFrame + 1);
        // The wrap to frame 0 shows that the frames have played through once.
        if (a->currentFrame == 0) {
            HideActor(a);
            p.state = 0;
        }
    }
}

// Flickers between frames 1 and 2 until the end deadline; true when done.
void flickerOf(AnimActor* a, int prop, int end, int step, int sound, bool soundOnOne) {
    SceneObject& p = g_props[prop];
    if (p.state == 2) {
        // deadline bounds the whole run here, and second paces the frame changes inside it.
        g.deadline[prop] = Deadline(static_cast<uint32_t>(end));
        g.second[prop] = Deadline(static_cast<uint32_t>(step));
        SetActorFrame(a, 0);
        ShowActor(a);
        if (!soundOnOne) PlaySound(sound);
        p.state = 4;
    } else if (p.state == 4) {
        if (Passed(g.deadline[prop])) {
            HideActor(a);
            p.state = 0;
        } else if (Passed(g.second[prop])) {
            g.second[prop] = Deadline(static_cast<uint32_t>(step));
            // Frame 0 shows until the first step; after that the draw gives 1 or 2. The old frame
            // is kept so that the sound marks a change to frame 1 and not a repeat of it.
            const int was = a->currentFrame, f = 1 + dos::crt::rand() % 2;
            SetActorFrame(a, f);
            if (soundOnOne && f == 1 && was != 1) PlaySound(sound);
        }
    }
}

// Runs 90 ticks with a draw every 10 and one sound at the start.
void flicker(AnimActor* a) { flickerOf(a, kFlicker, 90, 10, 6, false); }
// Runs 60 ticks with a draw every 5 and a sound on each change to frame 1.
void twoFrames(AnimActor* a) { flickerOf(a, kTwoFrames, 60, 5, 9, true); }

// One handler serves both directions, and g.lidOpen, still holding the old position, selects
// which. Opening counts up from frame 0, closing counts down from the last frame.
void lid(AnimActor* a) {
    SceneObject& p = g_props[kLid];
    uint32_t& d = g.deadline[kLid];
    if (p.state == 2) {
        d = Deadline(5);
        SetActorFrame(a, g.lidOpen ? a->lastFrame : 0);
        ShowActor(a);
        PlaySound(g.lidOpen ? 7 : 8);
        p.state = 4;
    } else if (p.state == 4 && Passed(d)) {
        if (!g.lidOpen) {
            // Opening: a frame on every tick once the first 5 have passed.
            SetActorFrame(a, a->currentFrame + 1);
            // Going past the last frame wraps to 0, which would show the lid shut, so the last
            // frame is put back before the opening is recorded.
            if (a->currentFrame == 0) {
                SetActorFrame(a, a->lastFrame);
                p.state = 0;
                g.lidOpen = true;
                g.justOpened = true;
                // The place becomes active when the lid is fully open, not at the click.
                EnablePlace(2, true);
            }
        } else {
            d = Deadline(5);
            SetActorFrame(a, a->currentFrame - 1);
            // One below frame 0 wraps to the last frame. With a lastFrame of 3, closing shows 3,
            // 2, 1, 0; the next step gives 3 again, which is replaced by 0.
            if (a->currentFrame == a->lastFrame) {
                SetActorFrame(a, 0);
                p.state = 0;
                g.lidOpen = false;
                EnablePlace(2, false);
            }
        }
    }
}

// The path is used in both directions: coming in runs from point 14 down to 0, going out from 0 up
// to 14.
void walker(AnimActor* a) {
    PropMove& m = g.move[kWalkerProp];
    auto alternate = [&](int first) {
        // The frame swaps on every third call, while the move advances on each walking call.
        // Frames 2 and 3 serve the way in, 0 and 1 the way out.
        if (++g.walkTicks % 3 == 0) SetActorFrame(a, a->currentFrame == first ? first + 1 : first);
    };
    switch (g.walker) {
    case kComing:
        SetActorFrame(a, 2);
        ShowActor(a);
        // The walker enters from point 14, so 13 is the first target.
        g.index = 13;
        m.start(a, kPath[13][1], kPath[13][0], 3);
        g.walker = kWalkingIn;
        break;
    case kWalkingIn:
        if (StandsAt(a, kPath[g.index][1], kPath[g.index][0])) {
            if (g.index > 0) {
                --g.index;
                m.start(a, kPath[g.index][1], kPath[g.index][0], 5);
            } else {
                g.walkerDeadline = Deadline(5);
                g.walker = kResting;
                break;
            }
        }
        alternate(2);
        m.step(a);
        break;
    case kResting:
        if (Passed(g.walkerDeadline)) {
            g.walkerDeadline = Deadline(10);
            SetActorFrame(a, 2 + dos::crt::rand() % 2);
        }
        break;
    case kGoing:
        SetActorFrame(a, 0);
        // It rests on point 0, so the way out begins with point 1.
        g.index = 1;
        m.start(a, kPath[1][1], kPath[1][0], 3);
        g.walker = kWalkingOut;
        break;
    case kWalkingOut:
        // Index 15 means that point 14 has been reached. Testing it first keeps kPath[15] from
        // being read, and the walker hides on the last point, ready to come in from there again.
        if (g.index == 15) {
            HideActor(a);
            g.walker = kWalkerIdle;
            break;
        }
        if (StandsAt(a, kPath[g.index][1], kPath[g.index][0])) {
            ++g.index;
            if (g.index < 15) m.start(a, kPath[g.index][1], kPath[g.index][0], 5);
        }
        alternate(0);
        m.step(a);
        break;
    default: break;
    }
}

void rowProp(AnimActor* a) {
    const int i = indexOf(a);
    SceneObject& p = g_props[i];
    if (p.state == 2) {
        g.deadline[i] = Deadline(180);
        ShowActor(a);
        PlaySound(3);
        // Each lit prop goes out after 180 ticks, or at once when a replay runs. Being idle again,
        // it can then be unloaded by running().
        p.state = 4;
    } else if (p.state == 4 && (Passed(g.deadline[i]) || ReplayRunning())) {
        HideActor(a);
        PlaySound(3);
        p.state = 0;
    }
}

void exitAnimation(AnimActor* a) {
    SceneObject& p = g_props[kExit];
    if (p.state == 2) {
        g.deadline[kExit] = Deadline(10);
        SetActorFrame(a, 0);
        ShowActor(a);
        g.counter[kExit] = 0;
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kExit])) {
        g.deadline[kExit] = Deadline(10);
        SetActorFrame(a, a->currentFrame + 1);
        // A wrap to frame 0 completes one round, and the third ends the animation. With four
        // frames that is 12 changes of 10 ticks, or 120 ticks.
        if (a->currentFrame == 0 && ++g.counter[kExit] == 3) {
            HideActor(a);
            p.state = 0;
        }
    }
}

void camera(AnimActor* a) {
    SceneObject& p = g_props[kCamera];
    if (p.state == 2) {
        g.deadline[kCamera] = Deadline(5);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kCamera])) {
        // The flash comes while the camera is still shown; it is hidden and idle before the
        // snapshot is taken.
        PlaySound(10);
        Flash(5);
        HideActor(a);
        p.state = 0;
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

// The actor is unlinked first so that it is not in the list twice. Position 0 is the front, and
// larger numbers lie further back.
void toFront(AnimActor* a, int position = 0) {
    UnlinkActor(MainList(), a);
    InsertActor(MainList(), a, position);
}

// Returns whether a run was really started, so a caller can skip its own follow-up when the prop
// was busy.
bool start(int prop) {
    SceneObject& p = g_props[prop];
    if (p.state != 0) return false;
    LoadSceneObject(p);
    p.state = 2;
    return true;
}

void exit() {
    DrawArea(kSceneRect);
    LoadSceneObject(g_props[kExit]);
    toFront(g_props[kExit].actor);
    // The handler begins on its next call, and leaving() waits until this state is 0 again.
    g_props[kExit].state = 2;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    // Measured once, before anything is loaded. The limits below all compare against this value,
    // not against what remains after a load.
    const uint32_t free = FarHeapFree();
    if (free < 6000) return;
    switch (id) {
    case 0:
        if (free >= 5121) start(kTwoFrames);
        break;
    case 1:
        // The switch is turned before it is read. Starting from false, the first click makes it
        // true and takes the else branch: kPlace3Look appears and place 3 is disabled. The second
        // click reverses this.
        g_placeSwitch = !g_placeSwitch;
        if (!g_placeSwitch) {
            PlaySound(12);
            HideActor(g_props[kPlace3Look].actor);
            ShowActor(g_props[kPlace3Other].actor);
            EnablePlace(3, true);
        } else {
            PlaySound(11);
            HideActor(g_props[kPlace3Other].actor);
            ShowActor(g_props[kPlace3Look].actor);
            EnablePlace(3, false);
        }
        DrawArea(UnionRect(g_props[kPlace3Look].actor->rect, g_props[kPlace3Other].actor->rect));
        break;
    case 2: start(kCamera); break;
    case 3:
        // One spot calls the walker in and sends it away. Clicks while it walks match neither
        // state and are dropped.
        if (g.walker == kWalkerIdle) {
            toFront(g_props[kWalkerProp].actor);
            g.walker = kComing;
        } else if (g.walker == kResting) {
            g.walker = kGoing;
        }
        break;
    case 4:
        if (free >= 8201) start(kFlicker);
        break;
    case 6:
        // A click while the lid moves is ignored, so lid() can rely on g.lidOpen staying the same
        // for a whole run.
        if (g_props[kLid].state != 0) break;
        // An open lid is shown by a separate still picture. The animated prop must take its place
        // before it can play the closing frames.
        if (g.lidOpen) {
            PlaySound(8);
            HideActor(g_props[kLidOpen].actor);
            ShowActor(g_props[kLid].actor);
        }
        g_props[kLid].state = 2;
        DrawArea(UnionRect(g_props[kLid].actor->rect, g_props[kLidOpen].actor->rect));
        break;
    case 7:
        if (g_props[kStarter].state != 0 || g_props[kChainEnd].state != 0 || free < 16541) break;
        LoadSceneObject(g_props[kStarter]);
        LoadSceneObject(g_props[kRunner]);
        toFront(g_props[kRunner].actor, 21);
        // The last part of the chain is optional and is loaded when more than 44,000 bytes were
        // free.
        if (free > 44000) {
            LoadSceneObject(g_props[kChainEnd]);
            g_props[kChainEnd].state = 14;
        }
        g_props[kStarter].state = 2;
        // No case handles state 14, so the runner waits in it. Being other than 0, it also marks
        // the prop as not idle until the starter releases it.
        g_props[kRunner].state = 14;
        break;
    case 20: StartSceneColourRun(); break;
    default:
        // Spots 8 to 19 map to props 9 to 20: id 8 gives kRowFirst, id 19 gives kRowLast. A prop
        // that is already lit makes start() return false and keeps its remaining time.
        if (id >= 8 && id <= 19 && start(kRowFirst + id - 8)) ShowActor(g_props[kRowFirst + id - 8].actor);
        break;
    }
}

void running() {
    for (int i = kRowFirst; i <= kRowLast; ++i)
        if (g_props[i].loaded && g_props[i].state == 0) UnloadSceneObject(g_props[i]);
    // Finishes what lid() began: once the opening ends, the animated prop gives way to the still
    // picture. Clearing the flag makes the swap happen once per opening.
    if (g.justOpened && g_props[kLid].loaded) {
        HideActor(g_props[kLid].actor);
        ShowActor(g_props[kLidOpen].actor);
        DrawArea(UnionRect(g_props[kLid].actor->rect, g_props[kLidOpen].actor->rect));
        g.justOpened = false;
    }
    // The lid is not in the list because clicked() reads its actor's rectangle at any time.
    UnloadIdle(g_props, {kRunner, kChainEnd, kStarter, kFlicker, kTwoFrames, kCamera});
}

void leaving() {
    // Nothing is unloaded or finished while the exit animation still runs.
    if (g_props[kExit].state != 0) return;
    UnloadSceneObject(g_props[kExit]);
    FinishSceneExit(20);
}

// kLidOpen starts hidden to agree with the fresh State, in which lidOpen is false, and the walker
// starts hidden because it is idle.
const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .guide = &g_guide,
    .toggle = &g_toggle,
    .guideV = 10,
    .guideH = 40,
    .hiddenAtStart = {kLidOpen, kWalkerProp},
    .prepare = [] { g = State{}; },
    // The lever goes to the back, behind the props at the right edge.
    .paneled =
        [] {
            // There may be no lever, hence the test. The position is far larger than the number of
            // props, so it means the end of the list.
            if (AnimActor* lever = LeverActor()) toFront(lever, 1 << 15);
        },
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

void Scene4Entry() { EnterScene(kScene); }

SceneObject* Scene4Props() { return g_props; }

// Also clears the two values that prepare leaves alone, the place switch and the guide's toggle.
void ResetScene4() {
    ForgetProps(g_props);
    g = State{};
    g_placeSwitch = false;
    g_toggle = GuideToggle{};
}

}  // namespace picture
