// Scene 5: thirteen props, two switched on and off, a riser that flies up
// from wherever it was clicked, two sparklers on one clock, and the colour
// run of scene 6.
#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Runs the props of one scene as small state machines. A click in clicked() loads a prop and sets
// its state to 1; the handler named in its g_props row then takes it through its running states,
// hides its actor and brings the state back to 0. While the scene is shown, running() passes a
// list of props to UnloadIdle, and on the way out leaving() watches the state of the exit prop to
// see when its animation is over. Timers and counters live in one State, indexed by Prop and
// cleared by the prepare hook.
constexpr int kScreen = 5;
// The exit's two steps: its animation, then the hand-over.
enum ExitStep { kExitRunning = 1, kExitDone = 4 };

void flicker(AnimActor* a);
void companion(AnimActor* a);
void randomBlinker(AnimActor* a);
void exitAnimation(AnimActor* a);
void sparkler(AnimActor* a);
void riser(AnimActor* a);
void jitter(AnimActor* a);
void camera(AnimActor* a);

// The values index g_props and the arrays in State, so their order must match the rows of the
// table. kPropCount is also the index of the closing row.
enum Prop {
    kStatic0, kStatic1, kFlicker, kCompanion, kRandomBlinker, kExit, kSparkler6, kSwitched7, kRiser, kSwitched9,
    kSparkler10, kJitter, kCamera, kPropCount
};

// Scene5Props hands this table out as a bare pointer without a length, so the row with -1 has to
// stay last to mark the end.
SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2312, 0, 97, 86, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2313, 0, 58, 260, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2301, 0, 12, 90, flicker, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2302, 0, 47, 91, companion, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2303, 0, 153, 27, randomBlinker, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2304, 0, 30, 203, exitAnimation, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2305, 0, 20, 34, sparkler, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2306, 0, 41, 126, nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2307, 0, 42, 77, riser, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2310, 0, 44, 84, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2311, 0, 32, 293, sparkler, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2315, 0, 61, 93, jitter, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2316, 0, 96, 60, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

// Each prop has its own timers and counter, so several can run at once without disturbing each
// other. Assigning State{} stops nothing by itself: the props' states are kept in g_props.
struct State {
    int exitStep = kExitRunning;
    uint32_t deadline[kPropCount] = {}, second[kPropCount] = {};
    int counter[kPropCount] = {};
    uint32_t sparkle = 0;  // props 6 and 10 share it
    PropMove rise;
};
State g;
GuideDescriptor g_guide;
GuideToggle g_toggle;

// Finds the row by its actor, for a handler that serves more than one prop. Without a match it
// returns the closing row, so the reference is valid in either case.
SceneObject& propOf(const AnimActor* a) {
    for (SceneObject& p : g_props)
        if (p.actor == a) return p;
    return g_props[kPropCount];
}

// Every n-th tick of a prop's counter.
bool every(int prop, int n) {
    // The handlers preset the counter, which sets the first wait apart from the later ones. With a
    // preset of 3 and n = 4 the calls count 2, 1, 0, so the third call returns true and after that
    // every fourth.
    if (--g.counter[prop] > 0) return false;
    g.counter[prop] = n;
    return true;
}

// State 4 gives the handler one more call before the prop counts as idle, and start() refuses it
// until then. State 0 makes it idle at once, which leaving() relies on for the exit.
void finish(SceneObject& p, AnimActor* a, int state) {
    HideActor(a);
    p.state = static_cast<int16_t>(state);
}

// Shows frame 0 or 1 at random on every third call until 90 ticks are over. The sound goes with
// frame 1 only, and it can repeat because the same frame may be drawn twice running.
void flicker(AnimActor* a) {
    SceneObject& p = g_props[kFlicker];
    if (p.state == 1) {
        g.deadline[kFlicker] = Deadline(90);
        g.counter[kFlicker] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        if (Passed(g.deadline[kFlicker])) {
            finish(p, a, 4);
        } else if (every(kFlicker, 3)) {
            const int f = dos::crt::rand() % 2;
            SetActorFrame(a, f);
            if (f == 1) PlaySound(7);
        }
    } else if (p.state == 4) {
        p.state = 0;
    }
}

// Frame 1 stands for the first 30 ticks and frame 0 for the rest of the 60. The deadline is tested
// before the second timer, so the renewed 30 ticks run out too late to matter.
void companion(AnimActor* a) {
    SceneObject& p = g_props[kCompanion];
    if (p.state == 1) {
        g.deadline[kCompanion] = Deadline(60);
        g.second[kCompanion] = Deadline(30);
        SetActorFrame(a, 1);
        PlaySound(8);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        if (Passed(g.deadline[kCompanion])) {
            finish(p, a, 4);
        } else if (Passed(g.second[kCompanion])) {
            g.second[kCompanion] = Deadline(30);
            SetActorFrame(a, 0);
        }
    } else if (p.state == 4) {
        p.state = 0;
    }
}

void randomBlinker(AnimActor* a) {
    SceneObject& p = g_props[kRandomBlinker];
    if (p.state == 1) {
        g.deadline[kRandomBlinker] = Deadline(60);
        g.counter[kRandomBlinker] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        // The deadline is tested before the blinking, so the last act is always to hide the actor,
        // whichever way the last draw went.
        if (Passed(g.deadline[kRandomBlinker])) {
            finish(p, a, 0);
        } else if (every(kRandomBlinker, 4)) {
            if (dos::crt::rand() % 2) {
                HideActor(a);
                PlaySound(9);
            } else {
                ShowActor(a);
            }
        }
    }
}

// Draws anew on every call, with no counter in between: one value in four hides the actor, the
// others show it, for 15 ticks.
void jitter(AnimActor* a) {
    SceneObject& p = g_props[kJitter];
    if (p.state == 1) {
        g.deadline[kJitter] = Deadline(15);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        if (Passed(g.deadline[kJitter])) finish(p, a, 4);
        else if (dos::crt::rand() % 4 == 1) HideActor(a);
        else ShowActor(a);
    } else if (p.state == 4) {
        p.state = 0;
    }
}

void sparkler(AnimActor* a) {
    SceneObject& p = propOf(a);
    if (p.state == 1) {
        // Both sparklers write this one deadline, so starting the second prolongs the first. If
        // one starts at tick 0 and the other at tick 20, both go on until tick 50, and each plays
        // its own closing sound.
        g.sparkle = Deadline(30);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        if (Passed(g.sparkle)) {
            HideActor(a);
            PlaySound(13);
            p.state = 4;
        } else if (dos::crt::rand() % 2) {
            HideActor(a);
        } else {
            ShowActor(a);
        }
    } else if (p.state == 4) {
        p.state = 0;
    }
}

// The states run 1, 3, 2, 4, 0. The first call shows frame 0 where the click put the actor, the
// next sets the course, and state 2 flies it until it stands on its target.
void riser(AnimActor* a) {
    SceneObject& p = g_props[kRiser];
    switch (p.state) {
    case 1:
        g.counter[kRiser] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 3;
        break;
    case 3:
        // The target lies 25 to the left up to 24 to the right of the present h, since rand() % 50
        // gives 0 to 49. It is taken from the actor and not from the table row, because clicked()
        // has moved the actor by then.
        g.rise.start(a, a->h + dos::crt::rand() % 50 - 25, 5, 15);
        p.state = 2;
        break;
    case 2:
        if (StandsAt(a, g.rise.h, g.rise.v)) {
            finish(p, a, 4);
            break;
        }
        if (every(kRiser, 3)) {
            SetActorFrame(a, a->currentFrame + 1);
            PlaySound(12);
        }
        g.rise.step(a);
        break;
    case 4:
        // Puts the hidden actor back on the position from its row, a call after it was hidden, so
        // the move is not seen.
        PlaceAt(a, p.h, p.v);
        p.state = 0;
        break;
    default: break;
    }
}

void exitAnimation(AnimActor* a) {
    SceneObject& p = g_props[kExit];
    if (p.state == 1) {
        g.deadline[kExit] = Deadline(60);
        g.counter[kExit] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2) {
        // Must end in state 0 and not 4, because leaving() takes 0 as the sign that the animation
        // is over.
        if (Passed(g.deadline[kExit])) finish(p, a, 0);
        else if (every(kExit, 4)) SetActorFrame(a, a->currentFrame + 1);
    }
}

void camera(AnimActor* a) {
    SceneObject& p = g_props[kCamera];
    if (p.state == 1) {
        g.deadline[kCamera] = Deadline(5);
        ShowActor(a);
        p.state = 2;
    } else if (p.state == 2 && Passed(g.deadline[kCamera])) {
        PlaySound(11);
        Flash(5);
        // Hides the actor and makes the prop idle before SnapshotItems reads the table, so the
        // camera is no longer a running prop when the picture is taken.
        finish(p, a, 0);
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

// A prop that is still running, or in its closing state 4, ignores the click. Loading comes first,
// so the prop has its actor when state 1 calls for the handler to begin.
void start(int prop) {
    SceneObject& p = g_props[prop];
    if (p.state != 0) return;
    LoadSceneObject(p);
    p.state = 1;
}

// Sets state 1 together with the load. Left at 0, the loaded prop would look finished to leaving()
// before its animation had begun.
void exit() {
    DrawArea(kSceneRect);
    LoadSceneObject(g_props[kExit]);
    g_props[kExit].state = 1;
    g.exitStep = kExitRunning;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    if (id > 11) return;
    switch (id) {
    case 0: start(kFlicker); break;
    case 1: {
        SceneObject& nine = g_props[kSwitched9];
        // Prop 9 is taken away only when it is loaded and the companion is not. While the
        // companion is still loaded, another click starts its animation over and leaves prop 9 in
        // place.
        if (!nine.loaded || g_props[kCompanion].loaded) {
            LoadSceneObject(g_props[kCompanion]);
            LoadSceneObject(nine);
            PlaySound(4);
            ShowActor(nine.actor);
            g_props[kCompanion].state = 1;
            RedrawActor(nine.actor);
        } else {
            PlaySound(3);
            // The rectangle is copied before the unload, because the area must be redrawn after
            // the actor is gone.
            const Rect r = nine.actor->rect;
            UnloadSceneObject(nine);
            DrawArea(r);
        }
        break;
    }
    case 2: start(kSparkler6); break;
    case 6: start(kSparkler10); break;
    case 7: start(kRandomBlinker); break;
    case 8: start(kJitter); break;
    case 3: {
        SceneObject& seven = g_props[kSwitched7];
        if (seven.loaded) {
            PlaySound(5);
            const Rect r = seven.actor->rect;
            UnloadSceneObject(seven);
            DrawArea(r);
        } else {
            LoadSceneObject(seven);
            PlaySound(6);
            ShowActor(seven.actor);
            RedrawActor(seven.actor);
        }
        break;
    }
    case 4:
    case 5: {
        SceneObject& r = g_props[kRiser];
        // Hot spots 4 and 5 share one riser, so a second click has to wait until it is idle;
        // otherwise it would jump to the other spot in mid-flight.
        if (r.state != 0) break;
        LoadSceneObject(r);
        PlaceAt(r.actor, spot->rect.left, spot->rect.top);
        r.state = 1;
        break;
    }
    case 9:
        if (g_props[kCamera].state == 0) {
            LoadSceneObject(g_props[kCamera]);
            // The load has already linked the actor into the main list, so it must come out before
            // it goes in again at place 0.
            UnlinkActor(MainList(), g_props[kCamera].actor);
            InsertActor(MainList(), g_props[kCamera].actor, 0);
            g_props[kCamera].state = 1;
        }
        break;
    case 10:
    case 11: StartSceneColourRun(); break;
    default: break;
    }
}

// Props 7 and 9 are not listed although they have no running state: they stay until clicked()
// takes them away.
void running() { UnloadIdle(g_props, {kFlicker, kCompanion, kJitter, kSparkler6, kRiser, kSparkler10}); }

// Works in two calls: the first that finds the animation over unloads the prop, and the next hands
// over.
void leaving() {
    if (g.exitStep == kExitRunning) {
        if (g_props[kExit].loaded && g_props[kExit].state == 0) {
            UnloadSceneObject(g_props[kExit]);
            g.exitStep = kExitDone;
        }
    } else {
        FinishSceneExit(20);
    }
}

const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .guide = &g_guide,
    .toggle = &g_toggle,
    .guideV = 110,
    .guideH = 150,
    .prepare = [] { g = State{}; },
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

void Scene5Entry() { EnterScene(kScene); }

SceneObject* Scene5Props() { return g_props; }

// Unlike the prepare hook, which clears State alone, this also drops the props and the guide's
// toggle.
void ResetScene5() {
    ForgetProps(g_props);
    g = State{};
    g_toggle = GuideToggle{};
}

}  // namespace picture
