// Scene 8: eighteen props, three sinkers that share a handler, a switch that
// opens a place, a looping player that runs until it is clicked again, and
// props that start only when enough far memory is free. No guide.
#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Plays the props of one animated scene as small state machines. A click loads a prop where needed
// and sets its state to 2; the prop's tick handler then steps it along on deadlines and returns
// the state to 0 when it is done. The handlers never unload a prop themselves: the running and
// leaving hooks do that once they see state 0. Timing and counters live in g, which is replaced at
// each setup, while the prop table itself lasts between visits.
constexpr int kScreen = 8;

void backAndForth(AnimActor* a);
void exitAnimation(AnimActor* a);
void sinker(AnimActor* a);
void switchProp(AnimActor* a);
void looping(AnimActor* a);
void camera(AnimActor* a);
void blinker(AnimActor* a);

// These values index g_props as well as the deadline and counter arrays, so their order must match
// the table's rows. The three sinkers must stay adjacent, because their handler and the click code
// count up from kSinker0.
enum Prop {
    kCompanion, kPlayer, kExit, kSinker0, kSinker1, kSinker2, kPlace2Picture, kPlace3Picture, kPlace2Open,
    kPlace2Closed, kSwitch, kShowHide, kCamera, kLooping, kPlace3Open, kBlinker, kStatic16, kStatic17, kPropCount
};

// Rows give the vertical place before the horizontal one, then the handler, opaque and showOnLoad.
// Props with showOnLoad 1 are loaded at setup, the others when a click or the exit needs them. The
// last row ends every walk over the table with its loaded value of -1.
SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2601, 0, 78, 276, nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2602, 0, 37, 243, backAndForth, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2603, 0, 39, 7, exitAnimation, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2614, 0, 128, 204, sinker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2615, 0, 133, 230, sinker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2616, 0, 132, 254, sinker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2621, 0, 128, 203, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2622, 0, 152, 8, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2604, 0, 99, 198, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2613, 0, 115, 198, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2606, 0, 23, 177, switchProp, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2607, 0, 111, 10, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2608, 0, 133, 50, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2609, 0, 152, 108, looping, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2610, 0, 152, 8, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2612, 0, 11, 202, blinker, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2619, 0, 141, 83, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2620, 0, 67, 182, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

constexpr Rect kPlayerArea{50, 273, 120, 300};

// While down, `end` limits the whole stay and `step` paces the single frames; `move` carries the
// position between ticks.
struct Sinker {
    int state = 0;
    uint32_t end = 0, step = 0;
    PropMove move;
};

struct State {
    bool switchOn = false;
    Sinker sinkers[3];
    uint32_t deadline[kPropCount] = {};
    int counter[kPropCount] = {};
};
State g;

// Ignores a prop that is still playing, so a second click cannot restart it halfway. State 2 is
// the entry state its handler waits for.
void start(int prop) {
    SceneObject& p = g_props[prop];
    if (p.state != 0) return;
    LoadSceneObject(p);
    p.state = 2;
}

// Shows frame 0, climbs to frame 2 in state 6, then counts down in state 7, with 5 ticks between
// frames.
void backAndForth(AnimActor* a) {
    SceneObject& p = g_props[kPlayer];
    uint32_t& d = g.deadline[kPlayer];
    if (p.state == 2) {
        d = Deadline(5);
        SetActorFrame(a, 0);
        ShowActor(a);
        PlaySound(8);
        p.state = 6;
    } else if (p.state == 6 && Passed(d)) {
        d = Deadline(5);
        SetActorFrame(a, a->currentFrame + 1);
        if (a->currentFrame == 2) {
            if (g.switchOn) PlaySound(20);
            p.state = 7;
        }
    } else if (p.state == 7 && Passed(d)) {
        d = Deadline(5);
        SetActorFrame(a, a->currentFrame - 1);
        // From frame 2 the countdown passes 1 and 0; the end is noticed one step later, which
        // relies on SetActorFrame turning a step below 0 into the last frame.
        if (a->currentFrame == a->lastFrame) {
            HideActor(a);
            // The companion is loaded only when memory allowed it, so it may have no actor.
            if (g_props[kCompanion].actor) HideActor(g_props[kCompanion].actor);
            p.state = 0;
        }
    }
}

void exitAnimation(AnimActor* a) {
    SceneObject& p = g_props[kExit];
    uint32_t& d = g.deadline[kExit];
    if (p.state == 2) {
        d = Deadline(5);
        SetActorFrame(a, 0);
        ShowActor(a);
        g.counter[kExit] = 0;
        p.state = 3;
    } else if (p.state == 3 && Passed(d)) {
        // The counter lets six frames through, each with its sound; the seventh pass hides the
        // actor. State 0 is what leaving() waits for.
        if (g.counter[kExit]++ < 6) {
            SetActorFrame(a, a->currentFrame + 1);
            PlaySound(9);
            d = Deadline(5);
        } else {
            HideActor(a);
            p.state = 0;
        }
    }
}

// Goes down 15 rows in ten steps of 3 ticks, keeps animating there until 120 ticks have passed
// since the start, then returns in five steps.
void sinker(AnimActor* a) {
    // The search stops at 2, so an actor that matches neither of the first two is taken as the
    // third sinker. The index also picks its sound, 10 to 12.
    int k = 0;
    while (k < 2 && g_props[kSinker0 + k].actor != a) ++k;
    SceneObject& p = g_props[kSinker0 + k];
    Sinker& s = g.sinkers[k];
    switch (p.state) {
    case 2:
        s.end = Deadline(120);
        s.step = Deadline(3);
        SetActorFrame(a, 0);
        ShowActor(a);
        s.move.start(a, p.h, p.v + 15, 10);
        p.state = 6;
        break;
    case 6:
        if (Passed(s.end)) {
            SetActorFrame(a, 0);
            s.move.start(a, p.h, p.v, 5);
            p.state = 7;
        } else if (Passed(s.step)) {
            s.step = Deadline(3);
            SetActorFrame(a, a->currentFrame + 1);
            PlaySound(10 + k);
            // The move is over after about 30 ticks, but the frames go on until `end`, so stepping
            // stops at the lower position.
            if (a->v < p.v + 15) s.move.step(a);
        }
        break;
    case 7:
        if (StandsAt(a, p.h, p.v)) {
            SetActorFrame(a, 0);
            p.state = 0;
        } else if (Passed(s.step)) {
            s.step = Deadline(3);
            SetActorFrame(a, a->currentFrame + 1);
            PlaySound(10 + k);
            s.move.step(a);
        }
        break;
    default: break;
    }
}

// Shows the middle frame for 10 ticks and only then flips switchOn, so the sound chosen at the
// start still goes by the old setting.
void switchProp(AnimActor* a) {
    SceneObject& p = g_props[kSwitch];
    uint32_t& d = g.deadline[kSwitch];
    if (p.state == 2) {
        d = Deadline(10);
        SetActorFrame(a, 1);
        PlaceAt(a, 177, 28);
        ShowActor(a);
        PlaySound(g.switchOn ? 13 : 14);
        p.state = 3;
    } else if (p.state == 3 && Passed(d)) {
        if (g.switchOn) {
            g.switchOn = false;
            SetActorFrame(a, 0);
            // This is the position from the prop table, with h first and v second; the other two
            // frames need places of their own.
            PlaceAt(a, 177, 23);
            EnablePlace(1, false);
        } else {
            g.switchOn = true;
            SetActorFrame(a, 2);
            PlaceAt(a, 157, 28);
            EnablePlace(1, true);
        }
        p.state = 0;
    }
}

// Cycles through 2 (show the last frame), 1 (wait) and 8 (count down to frame 0), then back to 2.
// It never reaches 0 by itself; only state 9, set from outside, hides it and ends the cycle.
void looping(AnimActor* a) {
    SceneObject& p = g_props[kLooping];
    uint32_t& d = g.deadline[kLooping];
    switch (p.state) {
    case 2:
        ShowActor(a);
        SetActorFrame(a, a->lastFrame);
        // The remainder is 0 to 29, so the pause lasts 40 to 69 ticks.
        d = Deadline(40 + static_cast<uint32_t>(dos::crt::rand() % 30));
        p.state = 1;
        break;
    case 1:
        if (Passed(d)) {
            d = Deadline(3);
            p.state = 8;
        }
        break;
    case 8:
        if (!Passed(d)) break;
        d = Deadline(3);
        SetActorFrame(a, a->currentFrame - 1);
        if (a->currentFrame == 0) {
            PlaySound(15);
            p.state = 2;
        }
        break;
    case 9:
        HideActor(a);
        p.state = 0;
        break;
    default: break;
    }
}

// Passes through states 2 and 3 twice: the first time frame 0 becomes frame 1, the second time the
// picture is taken. Nothing here sets frame 0 again, so each play relies on the prop being
// unloaded when idle and loaded afresh.
void camera(AnimActor* a) {
    SceneObject& p = g_props[kCamera];
    uint32_t& d = g.deadline[kCamera];
    if (p.state == 2) {
        d = Deadline(5);
        ShowActor(a);
        p.state = 3;
    } else if (p.state == 3 && Passed(d)) {
        if (a->currentFrame == 0) {
            SetActorFrame(a, 1);
            p.state = 2;
            return;
        }
        PlaySound(16);
        Flash(5);
        HideActor(a);
        p.state = 0;
        // The actor is already hidden and its state 0 when the snapshot's table is built.
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

// Visible for 5 ticks and hidden for 15 in turn, with the sound at each showing.
void blinker(AnimActor* a) {
    SceneObject& p = g_props[kBlinker];
    uint32_t& d = g.deadline[kBlinker];
    if (p.state == 2) {
        d = Deadline(5);
        SetActorFrame(a, 0);
        ShowActor(a);
        PlaySound(17);
        g.counter[kBlinker] = 0;
        p.state = 3;
    } else if (p.state == 3 && Passed(d)) {
        if (a->visible) {
            HideActor(a);
            d = Deadline(15);
        } else {
            ShowActor(a);
            PlaySound(17);
            d = Deadline(5);
        }
        // The start shows the actor, so odd changes hide it and even ones show it. The seventh
        // change therefore ends hidden, after four showings.
        if (++g.counter[kBlinker] >= 7) {
            HideActor(a);
            p.state = 0;
        }
    }
}

// Unlinks first, so that the actor is not in the list twice.
void moveInList(AnimActor* a, int position) {
    UnlinkActor(MainList(), a);
    InsertActor(MainList(), a, position);
}

// The looping player stops as its click stops it (a replay waits for every prop).
void stopLooping() {
    // Clicks are ignored during a replay, so this hook must stop the player then. State 9 leaves
    // the hiding to the handler on its next tick.
    if (g_props[kLooping].state != 0) g_props[kLooping].state = 9;
}

// The game and hot spots are released before this hook runs, since exitWaits is not set; the whole
// scene is redrawn before the exit prop starts.
void exit() {
    DrawArea(kSceneRect);
    LoadSceneObject(g_props[kExit]);
    g_props[kExit].state = 2;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    if (id > 10) return;
    // Measured once, before anything is loaded, so the limits below refer to the memory free at
    // the click.
    const uint32_t free = FarHeapFree();
    switch (id) {
    case 0:
        if (g_props[kPlayer].state != 0 || free <= 5000) break;
        LoadSceneObject(g_props[kPlayer]);
        g_props[kPlayer].state = 2;
        // The player needs more than 5000, the companion more than 10000. With 8000 free, the
        // player appears alone.
        if (free > 10000) {
            LoadSceneObject(g_props[kCompanion]);
            ShowActor(g_props[kCompanion].actor);
        }
        DrawArea(kPlayerArea);
        break;
    case 1:
        // Which of the two props is loaded tells whether the place is open: the closed one is
        // loaded at setup, and each click swaps them.
        if (g_props[kPlace2Closed].loaded) {
            UnloadSceneObject(g_props[kPlace2Closed]);
            LoadSceneObject(g_props[kPlace2Open]);
            PlaySound(3);
            ShowActor(g_props[kPlace2Picture].actor);
            ShowActor(g_props[kPlace2Open].actor);
            SetPlaceActor(2, g_props[kPlace2Picture].actor);
            EnablePlace(2, true);
            if (g_props[kCompanion].loaded) moveInList(g_props[kCompanion].actor, 1 << 15);
        } else {
            UnloadSceneObject(g_props[kPlace2Open]);
            LoadSceneObject(g_props[kPlace2Closed]);
            moveInList(g_props[kPlace2Closed].actor, 6);
            PlaySound(4);
            ShowActor(g_props[kPlace2Closed].actor);
            EnablePlace(2, false);
        }
        DrawArea(Rect{90, 190, 130, 287});
        break;
    case 2:
    case 3:
    // Ids 2, 3 and 4 give the props kSinker0, kSinker1 and kSinker2; id 3, for instance, gives
    // kSinker0 + 1.
    case 4: start(kSinker0 + id - 2); break;
    case 5: start(kSwitch); break;
    case 6: {
        AnimActor* a = g_props[kShowHide].actor;
        if (a->visible) {
            PlaySound(6);
            HideActor(a);
        } else {
            PlaySound(5);
            ShowActor(a);
        }
        RedrawActor(a);
        break;
    }
    case 7:
        if (free > 4000) start(kCamera);
        break;
    case 8:
        if (g_props[kLooping].state != 0) {
            stopLooping();
        } else {
            // This prop stays loaded from setup, so a click only moves its actor in the list and
            // sets the state.
            moveInList(g_props[kLooping].actor, 0);
            g_props[kLooping].state = 2;
        }
        break;
    case 9: {
        AnimActor* open = g_props[kPlace3Open].actor;
        AnimActor* picture = g_props[kPlace3Picture].actor;
        // Both actors stay loaded and are shown or hidden together, so the visibility of one
        // stands for the state of the place.
        if (open->visible) {
            PlaySound(19);
            EnablePlace(3, false);
            HideActor(open);
            HideActor(picture);
        } else {
            PlaySound(7);
            ShowActor(open);
            EnablePlace(3, true);
            SetPlaceActor(3, picture);
            ShowActor(picture);
        }
        DrawArea(UnionRect(open->rect, picture->rect));
        break;
    }
    case 10: start(kBlinker); break;
    default: break;
    }
}

// Unloads the player and its companion together on the step after the player's handler returned to
// 0. The click sets state 2 right after loading, so a fresh player is not taken for a finished
// one.
void running() {
    if (g_props[kPlayer].loaded && g_props[kPlayer].state == 0) {
        UnloadSceneObject(g_props[kPlayer]);
        DrawArea(kPlayerArea);
        UnloadSceneObject(g_props[kCompanion]);
    }
    UnloadIdle(g_props, {kCamera, kBlinker});
}

void leaving() {
    // Once the exit prop is unloaded this test fails, so the exit is finished only once although
    // the hook runs on each step.
    if (!g_props[kExit].loaded || g_props[kExit].state != 0) return;
    UnloadSceneObject(g_props[kExit]);
    FinishSceneExit(20);
}

// The props in hiddenAtStart must have showOnLoad 1, because setup hides their actors right after
// loading the shown props.
const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .hiddenAtStart = {kPlace2Picture, kPlace3Open, kPlace3Picture, kShowHide, kLooping},
    .prepare = [] { g = State{}; },
    .replayStart = stopLooping,
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

void Scene8Entry() { EnterScene(kScene); }

SceneObject* Scene8Props() { return g_props; }

// Clears the table and the variables without freeing, so it is no substitute for leaving the
// scene.
void ResetScene8() {
    ForgetProps(g_props);
    g = State{};
}

}  // namespace picture
