// Scene 7: twenty-three props, a palette that cycles while the scene is
// shown, two fliers that start by themselves, and an exit that waits for
// every prop, clears the scene and plays its animation there.
#include <algorithm>

#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Runs a scene whose props start by click or, for the two fliers, by timers in running(). Starting
// loads a prop and sets state 2; its handler plays it, hides it and sets state 0, after which
// UnloadIdle may take it. The exit works differently from scenes 5 and 6: leaving() first waits
// until allIdle() holds, then clearForExit() takes the scene apart, builds a new display list and
// plays the exit prop in it, and only when that is idle again is the scene handed over.
constexpr int kScreen = 7;
// The exit's two steps: waiting for every prop, then its animation.
enum ExitStep { kExitRequested = 1, kExitPlaying = 3 };

void exitAnimation(AnimActor* a);
void jumper(AnimActor* a);
void chatterer(AnimActor* a);
void flierRight(AnimActor* a);
void flierLeft(AnimActor* a);
void slowPlayer(AnimActor* a);
void camera(AnimActor* a);

// Rows 12 to 18 have no name of their own, which is why kStatic19 is set by hand. The names after
// it follow as 20, 21 and 22, and kPropCount comes to 23; inserting a row before 19 means changing
// that number.
enum Prop {
    kExit, kSwitched1, kSwitched2, kJumper, kChatter4, kChatter5, kChatter6, kChatter7, kChatter8, kFlierRight,
    kFlierLeft, kStatic11, kStatic19 = 19, kCamera, kExitCompanion, kSlowPlayer, kPropCount
};

// The closing row with -1 ends the table for callers of Scene7Props, who get no length.
SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2505, 0, 11, 16, exitAnimation, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2507, 0, 10, 285, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2508, 0, 47, 195, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2502, 0, 137, 160, jumper, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2503, 0, 77, 169, chatterer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2504, 0, 140, 26, chatterer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2509, 0, 117, 85, chatterer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2510, 0, 85, 244, chatterer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2511, 0, 106, 104, chatterer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2512, 0, 79, 135, flierRight, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2513, 0, 79, 305, flierLeft, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2514, 0, 166, 17, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2515, 0, 152, 54, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2516, 0, 131, 104, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2517, 0, 132, 191, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2518, 0, 168, 111, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2519, 0, 168, 164, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2520, 0, 153, 186, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2521, 0, 159, 240, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2524, 0, 76, 312, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2522, 0, 51, 61, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2523, 0, 11, 18, nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2506, 0, 31, 243, slowPlayer, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

constexpr CycleEntry kCycle[4] = {{12, 14, 14, 35}, {13, 21, 21, 40}, {14, 33, 33, 50}, {15, 54, 54, 63}};

struct State {
    int exitStep = kExitRequested;
    // Ticks at which each flier is next due. A zero would be due straight away, so prepare() fills
    // both in.
    uint32_t rightStart = 0, leftStart = 0;
    uint32_t deadline[kPropCount] = {}, second[kPropCount] = {};
    int counter[kPropCount] = {};
    PropMove move[kPropCount];
};
State g;
GuideDescriptor g_guide;
GuideToggle g_toggle;
// Working copy for the palette job, filled from kCycle on every start. It must outlive started(),
// since the job goes on while the scene is shown.
CycleEntry g_cycle[4];

int indexOf(const AnimActor* a) {
    for (int i = 0; i < kPropCount; ++i)
        if (g_props[i].actor == a) return i;
    return kPropCount;
}

// One handler for props 4 to 8; the row index picks the timer, the counter and the sound. State 7
// keeps frame 0 in view for one more call, so the prop does not vanish on a talking frame.
void chatterer(AnimActor* a) {
    const int i = indexOf(a);
    SceneObject& p = g_props[i];
    if (p.state == 2) {
        g.deadline[i] = Deadline(60);
        g.counter[i] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4) {
        if (Passed(g.deadline[i])) {
            SetActorFrame(a, 0);
            p.state = 7;
        } else if (--g.counter[i] <= 0) {
            g.counter[i] = 3;
            SetActorFrame(a, 1 + dos::crt::rand() % 2);
            // The sounds lie in the order of the props: prop 4 plays 7 + 4 - 4 = 7, and prop 8
            // plays 11.
            PlaySound(7 + i - kChatter4);
        }
    } else if (p.state == 7) {
        HideActor(a);
        p.state = 0;
    }
}

// Goes up in state 6 and comes down in state 7, with its table position as both start and landing
// point.
void jumper(AnimActor* a) {
    SceneObject& p = g_props[kJumper];
    PropMove& m = g.move[kJumper];
    switch (p.state) {
    case 2:
        g.deadline[kJumper] = Deadline(30);
        g.second[kJumper] = Deadline(3);
        SetActorFrame(a, 0);
        ShowActor(a);
        // Aims 40 above the row's position, so from v = 137 to 97, in 10 steps.
        m.start(a, p.h, p.v - 40, 10);
        p.state = 6;
        break;
    case 6:
        if (Passed(g.deadline[kJumper])) {
            SetActorFrame(a, 0);
            // Sets a new course from wherever the actor is when the 30 ticks end, back to its
            // row's position in 5 steps.
            m.start(a, p.h, p.v, 5);
            // Clears the count so that the sound on the way down comes on the fifth call, not at a
            // point left over from before.
            g.counter[kJumper] = 0;
            p.state = 7;
        } else {
            if (Passed(g.second[kJumper])) {
                g.second[kJumper] = Deadline(3);
                SetActorFrame(a, a->currentFrame + 1);
                PlaySound(13);
            }
            m.step(a);
        }
        break;
    case 7:
        if (StandsAt(a, p.h, p.v)) {
            HideActor(a);
            p.state = 0;
            break;
        }
        if (++g.counter[kJumper] % 5 == 0) PlaySound(13);
        SetActorFrame(a, a->currentFrame + 1);
        m.step(a);
        break;
    default: break;
    }
}

// Shared by both fliers. The actor stands still for 3 ticks, then flies to toH at a height drawn
// from 74 to 83, and is hidden on arrival. With firstFrame it changes to frame 1 as it sets off.
void fly(AnimActor* a, int prop, int toH, int steps, bool firstFrame) {
    SceneObject& p = g_props[prop];
    PropMove& m = g.move[prop];
    switch (p.state) {
    case 2:
        g.deadline[prop] = Deadline(3);
        ShowActor(a);
        p.state = 3;
        break;
    case 3:
        if (!Passed(g.deadline[prop])) break;
        if (firstFrame) SetActorFrame(a, 1);
        m.start(a, toH, 74 + dos::crt::rand() % 10, steps);
        p.state = 4;
        break;
    case 4:
        if (m.step(a)) {
            HideActor(a);
            p.state = 0;
        }
        break;
    default: break;
    }
}

// Crosses from h = 135 to 311 in 10 steps, while the left one goes from 305 to 135 in 5 and so
// covers about twice as much at each step.
void flierRight(AnimActor* a) { fly(a, kFlierRight, 311, 10, true); }
void flierLeft(AnimActor* a) { fly(a, kFlierLeft, 135, 5, false); }

void slowPlayer(AnimActor* a) {
    SceneObject& p = g_props[kSlowPlayer];
    if (p.state == 2) {
        g.deadline[kSlowPlayer] = Deadline(20);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kSlowPlayer])) {
        g.deadline[kSlowPlayer] = Deadline(20);
        SetActorFrame(a, a->currentFrame + 1);
        // Counts on SetActorFrame going back to frame 0 after the last one. That makes the end of
        // the animation independent of the number of frames.
        if (a->currentFrame == 0) {
            HideActor(a);
            p.state = 0;
        }
    }
}

// Moves first, then plays its frames, one step or frame every 5 ticks and each with sound 15. It
// does not show the actor itself, because clearForExit() has done so.
void exitAnimation(AnimActor* a) {
    SceneObject& p = g_props[kExit];
    uint32_t& d = g.deadline[kExit];
    switch (p.state) {
    case 2:
        g.move[kExit].start(a, 16, 7, 3);
        d = Deadline(5);
        PlaySound(15);
        p.state = 4;
        break;
    case 4:
        if (StandsAt(a, 16, 7)) {
            d = Deadline(5);
            p.state = 5;
        } else if (Passed(d)) {
            d = Deadline(5);
            PlaySound(15);
            // Stepping only when the timer is due stretches the 3 steps over some 15 ticks; the
            // other props in this scene step on every call.
            g.move[kExit].step(a);
        }
        break;
    case 5:
        if (!Passed(d)) break;
        d = Deadline(5);
        PlaySound(15);
        SetActorFrame(a, a->currentFrame + 1);
        // Back at frame 0 after a full round. State 0 is what leaving() waits for.
        if (a->currentFrame == 0) {
            HideActor(a);
            p.state = 0;
        }
        break;
    default: break;
    }
}

void camera(AnimActor* a) {
    SceneObject& p = g_props[kCamera];
    if (p.state == 2) {
        g.deadline[kCamera] = Deadline(5);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kCamera])) {
        PlaySound(12);
        Flash(5);
        HideActor(a);
        // The camera is hidden and idle before the snapshot reads the table.
        p.state = 0;
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

// Does nothing when exactly `moreThan` bytes are free or the prop is still running. The place in
// the display list is changed between loading and state 2, so the handler begins with the actor
// already where it belongs.
void start(int prop, uint32_t moreThan) {
    SceneObject& p = g_props[prop];
    if (FarHeapFree() <= moreThan || p.state != 0) return;
    LoadSceneObject(p);
    if (prop == kChatter6) {
        UnlinkActor(MainList(), p.actor);
        InsertActor(MainList(), p.actor, 0);
    } else if (prop == kJumper && g_props[kStatic11].actor) {
        // Just behind prop 11.
        UnlinkActor(MainList(), p.actor);
        // Links the jumper in by hand: from 11, B the list becomes 11, jumper, B. The old at->next
        // is read twice before it is overwritten, so that assignment has to stay last. If prop 11
        // was the end of the list, the list's last pointer must move to the jumper.
        AnimActor* at = g_props[kStatic11].actor;
        p.actor->prev = at;
        p.actor->next = at->next;
        if (at->next) at->next->prev = p.actor;
        else MainList().last = p.actor;
        at->next = p.actor;
    }
    p.state = 2;
}

// Reads the actor's own visible flag, so there is no second record to keep in step, unlike the
// hidden flag in scene 6.
void toggle(int prop, int hideSound, int showSound) {
    AnimActor* a = g_props[prop].actor;
    if (a->visible) {
        PlaySound(hideSound);
        HideActor(a);
    } else {
        PlaySound(showSound);
        ShowActor(a);
    }
    RedrawActor(a);
}

// The exit waits for every prop to be idle (leaving).
void exit() {
    // A part may have no actor, so each is checked. The body is redrawn after all three are
    // hidden, so none of them shows in the new drawing.
    for (AnimActor* part : {g_guide.eye1Actor, g_guide.eye2Actor, g_guide.body})
        if (part) HideActor(part);
    if (g_guide.body) RedrawActor(g_guide.body);
    HideGuide();
    g.exitStep = kExitRequested;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    switch (id) {
    case 0: start(kChatter5, 10000); break;
    case 2:
        // Holds prop 8 back while prop 6 is running. The reverse is not checked: prop 6 can start
        // while prop 8 is still going.
        if (g_props[kChatter6].state == 0) start(kChatter8, 10000);
        break;
    case 3: start(kChatter4, 20000); break;
    case 4: start(kChatter6, 30000); break;
    case 5: start(kJumper, 5000); break;
    case 7: start(kChatter7, 25000); break;
    case 8: toggle(kSwitched2, 3, 4); break;
    case 9: toggle(kSwitched1, 5, 6); break;
    case 10:
        // The same limit as start() with 15000, written out here because the camera also has to
        // move to place 0 in the list.
        if (FarHeapFree() >= 15001 && g_props[kCamera].state == 0) {
            LoadSceneObject(g_props[kCamera]);
            UnlinkActor(MainList(), g_props[kCamera].actor);
            InsertActor(MainList(), g_props[kCamera].actor, 0);
            g_props[kCamera].state = 2;
        }
        break;
    case 11:
    case 12: start(kSlowPlayer, 15000); break;
    default: break;
    }
}

// Takes no account of free memory, unlike start(). A flier still in the air is left alone.
void startFlier(int prop) {
    SceneObject& p = g_props[prop];
    if (p.state != 0) return;
    LoadSceneObject(p);
    p.state = 2;
}

// Counts the exit prop too, whose state stays 0 until clearForExit() starts it.
bool allIdle() {
    for (int i = 0; i < kPropCount; ++i)
        if (g_props[i].state != 0) return false;
    return true;
}

void running() {
    UnloadIdle(g_props, {kJumper, kChatter4, kChatter5, kChatter6, kChatter7, kChatter8, kFlierRight, kFlierLeft,
                         kCamera, kSlowPlayer});
    if (Passed(g.rightStart)) {
        // The next start is 300 to 499 ticks away. It is set even if the flier is still under way,
        // in which case this turn is dropped and not made up later.
        g.rightStart = Deadline(300 + static_cast<uint32_t>(dos::crt::rand() % 200));
        startFlier(kFlierRight);
    }
    if (Passed(g.leftStart)) {
        g.leftStart = Deadline(300 + static_cast<uint32_t>(dos::crt::rand() % 200));
        startFlier(kFlierLeft);
    }
}

// Once every prop is idle the scene clears down to its background and
// plays the exit there.
void clearForExit() {
    ClearPanel();
    // All props go while the old display list still exists, because their actors are linked in it.
    for (int i = 0; i < kPropCount; ++i) UnloadSceneObject(g_props[i]);
    ReleaseMiniGame();
    RemoveAllHotSpots();
    FreeGuide();
    DrawArea(kSceneRect);
    FreeDisplayList(MainList());
    // The new list starts empty, so the background has to be set again, and the exit props are
    // loaded only now so that they are linked into this list and not the freed one.
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    LoadSceneObject(g_props[kExit]);
    ShowActor(g_props[kExit].actor);
    PlaySound(15);
    LoadSceneObject(g_props[kExitCompanion]);
    ShowActor(g_props[kExitCompanion].actor);
    DrawArea(kSceneRect);
    PlaySound(14);
    // Set last, when the picture is complete: state 2 lets the handler begin, and the new exitStep
    // keeps leaving() from clearing the scene a second time.
    g_props[kExit].state = 2;
    g.exitStep = kExitPlaying;
}

// Called repeatedly: while any prop is running it does nothing, and after the clearing it waits
// for the exit prop alone.
void leaving() {
    if (g.exitStep == kExitRequested) {
        if (allIdle()) clearForExit();
    } else if (g_props[kExit].loaded && g_props[kExit].state == 0) {
        UnloadSceneObject(g_props[kExit]);
        FinishSceneExit(20);
    }
}

void prepare() {
    const uint32_t r = static_cast<uint32_t>(dos::crt::rand() % 200);
    // State must be cleared before the start times are written, or they would be lost. Both use
    // the same draw, so the left flier is first due 50 ticks before the right one: with r = 100 at
    // 400 and 450 ticks.
    g = State{};
    g.rightStart = Deadline(r + 350);
    g.leftStart = Deadline(r + 300);
}

// Begins with the colours of kCycle each time the scene starts, where the colour run of scene 6
// carries on from its last state.
void started() {
    std::copy(kCycle, kCycle + 4, g_cycle);
    StartPaletteCycle(g_cycle, 4, 8);
}

const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .guide = &g_guide,
    .toggle = &g_toggle,
    .guideV = 20,
    .guideH = 120,
    .hiddenAtStart = {kSwitched2, kSwitched1},
    .exitWaits = true,
    .prepare = prepare,
    .started = started,
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

void Scene7Entry() { EnterScene(kScene); }

SceneObject* Scene7Props() { return g_props; }

// Leaves g_cycle alone, as started() fills it again anyway.
void ResetScene7() {
    ForgetProps(g_props);
    g = State{};
    g_toggle = GuideToggle{};
}

}  // namespace picture
