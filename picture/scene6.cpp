// Scene 6: twelve props, a place that opens and closes, a prop that flips
// between two frames, a colour run through the palette-cycling job, and
// props that start only when enough far memory is free.
#include <algorithm>

#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Runs the props of one scene, most of them started through startWith, which checks free far
// memory, loads the prop and sets state 2. The handler from the prop's g_props row then moves it
// along, through PropMove where it travels, and hides it and returns to state 0 at the end. Other
// clicks change a standing prop directly, without a handler. running() offers the finished props
// for unloading, and leaving() waits for the exit walker to become idle before the scene is handed
// over.
constexpr int kScreen = 6;

void flasher(AnimActor* a);
void traveller(AnimActor* a);
void wanderer(AnimActor* a);
void exitWalker(AnimActor* a);
void camera(AnimActor* a);

// Indexes g_props and the arrays in State, so a new prop needs its row at the same place in the
// table, ahead of the closing row.
enum Prop {
    kFlasher, kTraveller, kWanderer, kPlaceOpen, kPlaceClosed, kShowHide, kExitWalker, kPlacePicture, kFlip,
    kStatic9, kStatic10, kCamera, kPropCount
};

SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2402, 0, 147, 167, flasher, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2403, 0, 13, 13, traveller, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2405, 0, 40, 21, wanderer, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2404, 0, 98, 221, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2406, 0, 98, 221, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2408, 0, 97, 86, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2411, 0, 42, 37, exitWalker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2409, 0, 135, 221, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2401, 0, 85, 200, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2407, 0, 51, 198, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2412, 0, 36, 6, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2414, 0, 123, 122, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

struct State {
    // Must agree with hiddenAtStart in kScene. If the two differed, the first click would show a
    // prop that is already visible, or hide one that is already hidden.
    bool hidden = true;  // prop 5
    uint32_t deadline[kPropCount] = {};
    int counter[kPropCount] = {};
    // One move for each prop, since the traveller and the wanderer can be under way together.
    PropMove move[kPropCount];
};
State g;
GuideDescriptor g_guide;
GuideToggle g_toggle;
// Kept constant beside the working copy g_run, so that ResetScene6 can put the first colours back.
constexpr CycleEntry kRun[4] = {{12, 63, 14, 9}, {13, 63, 10, 25}, {14, 63, 6, 44}, {15, 63, 0, 63}};
// The colour run of scenes 5 and 6: its slots move on with every step and
// stay where they are, so a new run starts from the colours as they stand.
CycleEntry g_run[4] = {kRun[0], kRun[1], kRun[2], kRun[3]};

// State 2 is the start signal for the handlers in this scene, where scene 5 uses 1. The actor then
// stands for 30 ticks.
void flasher(AnimActor* a) {
    SceneObject& p = g_props[kFlasher];
    if (p.state == 2) {
        PlaySound(9);
        g.deadline[kFlasher] = Deadline(30);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4 && Passed(g.deadline[kFlasher])) {
        HideActor(a);
        p.state = 0;
    }
}

// Goes through states 2, 3, 4, 5 and 0: show, set the course, travel, put away. Arrival is tested
// before each step, so it is noticed on the call after the one that reached 300, 10.
void traveller(AnimActor* a) {
    SceneObject& p = g_props[kTraveller];
    uint32_t& d = g.deadline[kTraveller];
    switch (p.state) {
    case 2:
        PlaySound(7);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 3;
        break;
    case 3:
        SetActorFrame(a, 1);
        g.move[kTraveller].start(a, 300, 10, 50);
        // The present tick serves as a deadline that is due at once, so the first change from
        // frame 1 to 2 does not wait the usual 5 ticks.
        d = GetTicks();
        p.state = 4;
        break;
    case 4:
        if (StandsAt(a, 300, 10)) {
            p.state = 5;
            break;
        }
        if (Passed(d)) {
            d = Deadline(5);
            SetActorFrame(a, a->currentFrame == 1 ? 2 : 1);
        }
        g.move[kTraveller].step(a);
        break;
    case 5:
        HideActor(a);
        // The starting point for another trip while the prop stays loaded; without it the next one
        // would begin at 300, 10, where it would already have arrived.
        PlaceAt(a, 15, 13);
        p.state = 0;
        break;
    default: break;
    }
}

// The states run 2, 3, 4, then 5, 1, 6 and 0. States 3 and 4 alternate, one short trip after
// another, until the time is up; 5 and 1 bring the prop back, and 6 holds it for a moment before
// it is hidden.
void wanderer(AnimActor* a) {
    SceneObject& p = g_props[kWanderer];
    PropMove& m = g.move[kWanderer];
    int& counter = g.counter[kWanderer];
    switch (p.state) {
    case 2:
        GuideTalk();
        PlaySound(8);
        counter = 3;
        // Set once for the whole outing and not for each trip, so 60 ticks cover all the trips
        // together.
        g.deadline[kWanderer] = Deadline(60);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 3;
        break;
    case 3:
        SetActorFrame(a, 1);
        // Picks a point with h from 25 to 34 and v from 22 to 31, to be reached in 30 steps.
        m.start(a, 25 + dos::crt::rand() % 10, 22 + dos::crt::rand() % 10, 30);
        p.state = 4;
        break;
    case 4:
        // Time is tested before arrival, so a trip under way is broken off and the return starts
        // from wherever the actor stands.
        if (Passed(g.deadline[kWanderer])) {
            p.state = 5;
        } else if (StandsAt(a, m.h, m.v)) {
            p.state = 3;
        } else {
            if (--counter <= 0) {
                counter = 3;
                SetActorFrame(a, 1 + dos::crt::rand() % 2);
            }
            m.step(a);
        }
        break;
    case 5:
        m.start(a, 25, 22, 20);
        p.state = 1;
        break;
    // State 1 is the way back here, not a start signal. step() returning true ends it.
    case 1:
        if (m.step(a)) {
            SetActorFrame(a, 0);
            // The same position as in the prop's table row, so the next outing starts from there.
            PlaceAt(a, 21, 40);
            counter = 3;
            p.state = 6;
        }
        break;
    case 6:
        // The counter was set to 3, so the closing picture stays for two calls and the third hides
        // it.
        if (--counter <= 0) {
            HideActor(a);
            p.state = 0;
        }
        break;
    default: break;
    }
}

void exitWalker(AnimActor* a) {
    SceneObject& p = g_props[kExitWalker];
    uint32_t& d = g.deadline[kExitWalker];
    switch (p.state) {
    case 2:
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 3;
        break;
    case 3:
        g.move[kExitWalker].start(a, 311, 25, 80);
        d = Deadline(5);
        p.state = 4;
        break;
    case 4:
        if (StandsAt(a, 311, 25)) {
            p.state = 5;
            break;
        }
        if (Passed(d)) {
            d = Deadline(5);
            // Draws frame 1 or 2, so frame 0 is seen only before the walk. Sound 10 belongs to
            // frame 2.
            const int f = 1 + dos::crt::rand() % 2;
            SetActorFrame(a, f);
            if (f == 2) PlaySound(10);
        }
        g.move[kExitWalker].step(a);
        break;
    case 5:
        HideActor(a);
        p.state = 0;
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
        // Idle and hidden before the table is read for the snapshot, so the camera does not count
        // as running in it.
        p.state = 0;
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

void toFront(AnimActor* a) {
    UnlinkActor(MainList(), a);
    InsertActor(MainList(), a, 0);
}

// Starts an idle prop when more than `bytes` of far memory are free.
bool startWith(int prop, uint32_t bytes) {
    SceneObject& p = g_props[prop];
    // Exactly `bytes` free is not enough: with 4000 asked for, 4000 refuses and 4001 starts. The
    // caller learns from the result whether there is a freshly loaded actor to work on.
    if (p.state != 0 || FarHeapFree() <= bytes) return false;
    LoadSceneObject(p);
    p.state = 2;
    return true;
}

// Goes around startWith, so the exit is loaded whatever the free memory.
void exit() {
    DrawArea(kSceneRect);
    LoadSceneObject(g_props[kExitWalker]);
    g_props[kExitWalker].state = 2;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    if (id > 7) return;
    switch (id) {
    case 0: {
        AnimActor* a = g_props[kFlip].actor;
        SetActorFrame(a, a->currentFrame == 0 ? 1 : 0);
        RedrawActor(a);
        break;
    }
    case 1: startWith(kFlasher, 4000); break;
    case 2: startWith(kTraveller, 12300); break;
    case 3:
        if (startWith(kWanderer, 19600)) toFront(g_props[kWanderer].actor);
        break;
    case 4: {
        // Applies to opening and closing alike; with too little memory the place stays as it is,
        // since nothing has been unloaded yet.
        if (FarHeapFree() <= 5120) break;
        SceneObject* shown = nullptr;
        // Of the open and the closed picture one is loaded at a time. The old one goes before the
        // new one comes, so the two never need memory together.
        if (g_props[kPlaceClosed].loaded) {
            UnloadSceneObject(g_props[kPlaceClosed]);
            LoadSceneObject(g_props[kPlaceOpen]);
            PlaySound(3);
            UnlinkActor(MainList(), g_props[kPlaceOpen].actor);
            InsertActor(MainList(), g_props[kPlaceOpen].actor, 1 << 15);
            shown = &g_props[kPlaceOpen];
            ShowActor(shown->actor);
            // Place 3 gets its actor before it is switched on, and it is usable only while the
            // open picture is shown.
            SetPlaceActor(3, g_props[kPlacePicture].actor);
            EnablePlace(3, true);
        } else {
            UnloadSceneObject(g_props[kPlaceOpen]);
            LoadSceneObject(g_props[kPlaceClosed]);
            UnlinkActor(MainList(), g_props[kPlaceClosed].actor);
            InsertActor(MainList(), g_props[kPlaceClosed].actor, 7);
            PlaySound(4);
            shown = &g_props[kPlaceClosed];
            ShowActor(shown->actor);
            EnablePlace(3, false);
        }
        RedrawActor(shown->actor);
        break;
    }
    case 5: {
        AnimActor* a = g_props[kShowHide].actor;
        // Goes by the flag and not by the actor, so the flag has to be turned with every click.
        if (g.hidden) {
            ShowActor(a);
            PlaySound(11);
        } else {
            HideActor(a);
            PlaySound(5);
        }
        g.hidden = !g.hidden;
        RedrawActor(a);
        break;
    }
    case 6:
        if (startWith(kCamera, 3000)) toFront(g_props[kCamera].actor);
        break;
    case 7: StartSceneColourRun(); break;
    default: break;
    }
}

void running() { UnloadIdle(g_props, {kTraveller, kFlasher, kWanderer, kCamera}); }

void leaving() {
    // State 0 alone does not mean finished, as a prop that was never loaded has it too; hence the
    // test for loaded.
    if (!g_props[kExitWalker].loaded || g_props[kExitWalker].state != 0) return;
    UnloadSceneObject(g_props[kExitWalker]);
    FinishSceneExit(80);
}

const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .guide = &g_guide,
    .toggle = &g_toggle,
    .guideV = 140,
    .guideH = 270,
    .hiddenAtStart = {kShowHide},
    .prepare = [] { g = State{}; },
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

// Serves scene 5 as well, so a run started there and one started here carry on with the same four
// entries.
void StartSceneColourRun() { StartPaletteCycleFor(g_run, 4, 3, 19); }

void Scene6Entry() { EnterScene(kScene); }

SceneObject* Scene6Props() { return g_props; }

// The one place where the colour run goes back to its first entries; entering the scene again does
// not do it.
void ResetScene6() {
    ForgetProps(g_props);
    g = State{};
    g_toggle = GuideToggle{};
    std::copy(kRun, kRun + 4, g_run);
}

}  // namespace picture
