// Scene 3: seventeen props, a walker on a ten-point path, two places that
// props open and close, a flight to the guide, a camera and an exit
// animation.
#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"

namespace picture {

namespace {

constexpr int kScreen = 3;
// At kHome the walker does nothing, because walker() has no case for it, and a click on spot 1
// sets kStartOut. kResting serves both ends of the path, so the value does not tell where the
// walker stands; g.place does.
enum Walker { kHome = 0, kResting = 5, kStartOut = 6, kStartBack = 7, kWalkingOut = 10, kWalkingBack = 11 };
enum WalkerPlace { kAtHome = 0, kAtFarEnd = 1, kWalking = 2 };

void blinker(AnimActor* a);
void randomBlinker(AnimActor* a);
void randomFrames(AnimActor* a);
void twoFrames(AnimActor* a);
void forthAndBack(AnimActor* a);
void flight(AnimActor* a);
void exitAnimation(AnimActor* a);
void camera(AnimActor* a);
void walker(AnimActor* a);

// These values index g_props and the arrays in State, so their order must match the rows of the
// table. kPropCount is also the index of the closing row.
enum Prop {
    kBlinker, kWalkerProp, kCamera, kExit, kExitCompanion, kRandomBlinker, kFlight, kTwoFrames, kForthAndBack,
    kPlace0Open, kPlace1Open, kRandomFrames, kPlace0Picture, kPlace1Picture, kPlace2Picture, kStatic15, kStatic16,
    kPropCount
};

// The walker's pair 22, 72 repeats kPath[0]. The first step of the outward walk tests for exactly
// that point, so change both together.
SceneObject g_props[kPropCount + 1] = {
    {0, 0, 2102, 0, 10, 83, blinker, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2103, 0, 22, 72, walker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2116, 0, 79, 223, camera, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2104, 0, 130, 154, exitAnimation, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2105, 0, 130, 157, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2106, 0, 132, 117, randomBlinker, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2107, 0, 108, 171, flight, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2108, 0, 7, 282, twoFrames, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2117, 0, 41, 6, forthAndBack, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2109, 0, 109, 44, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2115, 0, 128, 44, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2110, 0, 83, 145, randomFrames, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2111, 0, 113, 44, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2118, 0, 132, 44, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2112, 0, 59, 75, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2113, 0, 158, 89, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2114, 0, 115, 178, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

// Each pair holds the vertical value first, while StandsAt and the move's start take the
// horizontal one first. That is why the calls pass [1] before [0].
constexpr int16_t kPath[10][2] = {{22, 72},  {24, 83},  {21, 106}, {15, 126}, {21, 145},
                                  {28, 165}, {35, 192}, {32, 221}, {32, 245}, {41, 248}};

// The handlers keep their progress here between calls. prepare() resets the walker's part, while
// ResetScene3 replaces the whole.
struct State {
    int walker = kHome, place = kAtHome, index = 0, steps = 0;
    uint32_t walkerDeadline = 0;
    // Both arrays are indexed by Prop: step holds the next frame change or wait, and end holds the
    // close of a whole run for the props that have a fixed length.
    uint32_t step[kPropCount] = {}, end[kPropCount] = {};
    PropMove move[kPropCount];
    PropMove walk;
};
State g;
GuideDescriptor g_guide;
GuideToggle g_toggle;  // kept from one visit to the next

// Searches the table for the row that owns the actor, which lets two props share blink(). With no
// match it returns the closing row, so the reference is always valid.
SceneObject& propOf(const AnimActor* a) {
    for (SceneObject& p : g_props)
        if (p.actor == a) return p;
    return g_props[kPropCount];
}
// Works by pointer difference, so p must be an element of g_props itself and not a copy.
int indexOf(const SceneObject& p) { return static_cast<int>(&p - g_props); }

void start(int prop) {
    SceneObject& p = g_props[prop];
    // State 0 means idle, so a click during a run is ignored and does not restart it.
    if (p.state != 0) return;
    LoadSceneObject(p);
    // State 3 is the request that the prop's handler picks up on its next call. It comes after
    // loading because the handler works on the actor.
    p.state = 3;
}

// The blinkers: a 65-tick run that shows and hides every 5 ticks.
void blink(AnimActor* a, int sound, bool randomly) {
    SceneObject& p = propOf(a);
    const int i = indexOf(p);
    if (p.state == 3) {
        g.step[i] = Deadline(5);
        g.end[i] = Deadline(65);
        PlaySound(sound);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4) {
        // The end is tested before the step, so when both have passed the prop is hidden and not
        // shown once more.
        if (Passed(g.end[i])) {
            HideActor(a);
            p.state = 0;
        } else if (Passed(g.step[i])) {
            g.step[i] = Deadline(5);
            // The random kind draws anew at each step and may hide a hidden prop or show a visible
            // one again. The plain kind inverts what is on screen.
            const bool hide = randomly ? dos::crt::rand() % 2 == 1 : a->visible != 0;
            if (hide) {
                HideActor(a);
            } else {
                PlaySound(sound);
                ShowActor(a);
            }
        }
    }
}

void blinker(AnimActor* a) { blink(a, 5, false); }
void randomBlinker(AnimActor* a) { blink(a, 7, true); }

// Runs for 93 ticks and draws one of frames 0 to 2 every 3 ticks. The same frame can come up twice
// in a row, and the sound plays either way.
void randomFrames(AnimActor* a) {
    SceneObject& p = g_props[kRandomFrames];
    if (p.state == 3) {
        PlaySound(9);
        g.step[kRandomFrames] = Deadline(3);
        g.end[kRandomFrames] = Deadline(93);
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 4;
    } else if (p.state == 4) {
        if (Passed(g.end[kRandomFrames])) {
            HideActor(a);
            p.state = 0;
        } else if (Passed(g.step[kRandomFrames])) {
            g.step[kRandomFrames] = Deadline(3);
            SetActorFrame(a, dos::crt::rand() % 3);
            PlaySound(9);
        }
    }
}

void twoFrames(AnimActor* a) {
    SceneObject& p = g_props[kTwoFrames];
    uint32_t& d = g.step[kTwoFrames];
    if (p.state == 3) {
        ShowActor(a);
        d = Deadline(5);
        p.state = 4;
    } else if (p.state == 4 && Passed(d)) {
        d = Deadline(5);
        SetActorFrame(a, a->currentFrame + 1);
        PlaySound(12);
        // Reading 0 after adding one means the frame number has wrapped, so the sequence is
        // complete.
        if (a->currentFrame == 0) {
            p.state = 12;
            // d was set 5 ticks ahead just above, so this makes 10 ticks before state 12 hides the
            // prop.
            d += 5;
        }
    } else if (p.state == 12 && Passed(d)) {
        HideActor(a);
        p.state = 0;
    }
}

// Plays the frames up and then down again. With a lastFrame of 4 the sequence is 0, 1, 2, 3, 4, 3,
// 2, 1, 0, and then the prop is hidden.
void forthAndBack(AnimActor* a) {
    SceneObject& p = g_props[kForthAndBack];
    uint32_t& d = g.step[kForthAndBack];
    if (p.state == 3) {
        ShowActor(a);
        d = Deadline(5);
        p.state = 4;
    } else if (p.state == 4 && Passed(d)) {
        d = Deadline(20);
        SetActorFrame(a, a->currentFrame + 1);
        if (a->currentFrame == a->lastFrame) PlaySound(14);
        if (a->currentFrame == 0) {
            // The step past the last frame has wrapped to 0. Replacing it at once with the last
            // frame but one turns the run round. This frame stays for the 20 ticks set above, and
            // the later ones for 5 each.
            SetActorFrame(a, a->lastFrame - 1);
            p.state = 12;
        }
    } else if (p.state == 12 && Passed(d)) {
        d = Deadline(5);
        if (a->currentFrame == 0) {
            HideActor(a);
            p.state = 0;
        } else {
            SetActorFrame(a, a->currentFrame - 1);
        }
    }
}

// The states run 3, 13, 8, 4, 9 and back to 0: appear, nudge, start the move, travel, then play
// the closing frames at the guide's place.
void flight(AnimActor* a) {
    SceneObject& p = g_props[kFlight];
    uint32_t& d = g.step[kFlight];
    switch (p.state) {
    case 3:
        SetActorFrame(a, 0);
        ShowActor(a);
        PlaySound(8);
        d = Deadline(5);
        p.state = 13;
        break;
    case 13:
        if (!Passed(d)) break;
        SetActorFrame(a, 1);
        PlaceAt(a, a->h + 3, a->v - 2);
        p.state = 8;
        break;
    case 8:
        g.move[kFlight].start(a, 231, 85, 15);
        p.state = 4;
        break;
    case 4:
        // The move's step reports arrival, and until then nothing else in this state runs.
        if (!g.move[kFlight].step(a)) break;
        SetActorFrame(a, a->currentFrame + 1);
        PlaceAt(a, 228, 69);
        // The guide's parts disappear while the closing frames play in their place. State 9 calls
        // ShowGuide at the end, so the two must stay paired. A part's pointer may be null.
        for (AnimActor* part : {g_guide.eye1Actor, g_guide.eye2Actor, g_guide.body})
            if (part) {
                HideActor(part);
                RedrawActor(part);
            }
        HideGuide();
        PlaySound(11);
        d = Deadline(3);
        p.state = 9;
        break;
    case 9:
        if (!Passed(d)) break;
        d = Deadline(5);
        SetActorFrame(a, a->currentFrame + 1);
        // The wrap to frame 0 marks the end of the closing frames, and the guide comes back in the
        // same call.
        if (a->currentFrame == 0) {
            HideActor(a);
            ShowGuide();
            p.state = 0;
        }
        break;
    default: break;
    }
}

void exitAnimation(AnimActor* a) {
    SceneObject& p = g_props[kExit];
    uint32_t& d = g.step[kExit];
    if (p.state == 3) {
        SetActorFrame(a, 1);
        ShowActor(a);
        g.move[kExit].start(a, 290, 126, 10);
        d = Deadline(4);
        p.state = 4;
    } else if (p.state == 4) {
        // This point must equal the target given to the move above. If they differed, the state
        // would not return to 0 and leaving() would keep waiting.
        if (StandsAt(a, 290, 126)) {
            HideActor(a);
            p.state = 0;
        } else if (Passed(d)) {
            d = Deadline(4);
            SetActorFrame(a, a->currentFrame + 1);
            // The move advances together with the frame, once per 4-tick step and not on each
            // call.
            g.move[kExit].step(a);
        }
    }
}

void camera(AnimActor* a) {
    SceneObject& p = g_props[kCamera];
    uint32_t& d = g.step[kCamera];
    if (p.state == 3) {
        d = Deadline(5);
        ShowActor(a);
        PlaySound(10);
        p.state = 4;
    } else if (p.state == 4 && Passed(d)) {
        Flash(5);
        // The camera is hidden and idle again before g_props is handed over for the snapshot.
        HideActor(a);
        p.state = 0;
        TakeSnapshot(SnapshotItems(g_props, kScreen));
    }
}

// Picks one of the three standing frames, 0 to 2; frame 1 has a sound.
void restFrame(AnimActor* a) {
    const int f = dos::crt::rand() % 3;
    SetActorFrame(a, f);
    if (f == 1) PlaySound(6);
}

void walkFrames(AnimActor* a, int first) {
    // The frame changes on odd calls while the move advances on each one. From frame 3 with steps
    // at 0, call 1 shows frame 4, and call 3 shows frame 3 with the footstep sound. Outward walks
    // use frames 3 and 4, homeward ones 5 and 6.
    if (++g.steps % 2 == 1) {
        const int f = a->currentFrame == first ? first + 1 : first;
        SetActorFrame(a, f);
        if (f == first) PlaySound(13);
    }
    g.walk.step(a);
}

void walker(AnimActor* a) {
    switch (g.walker) {
    case kResting:
        if (Passed(g.walkerDeadline)) {
            g.walkerDeadline = Deadline(5);
            // One chance in ten at each 5-tick check gives a new draw about every 50 ticks on
            // average.
            if (dos::crt::rand() % 10 == 0) restFrame(a);
        }
        break;
    case kStartOut:
        SetActorFrame(a, 3);
        // The walker still stands on kPath[0], so the first kWalkingOut call finds it there, moves
        // the index to 1 and starts the first stretch.
        g.index = 0;
        g.walker = kWalkingOut;
        g.place = kWalking;
        break;
    case kStartBack:
        SetActorFrame(a, 5);
        g.walker = kWalkingBack;
        g.index = 9;
        // The target is the point the walker already stands on. The next call therefore sees it
        // reached and heads for point 8.
        g.walk.start(a, kPath[9][1], kPath[9][0], 3);
        g.place = kWalking;
        break;
    case kWalkingOut:
        // Index 10 means that point 9 was reached on an earlier call. This test must precede
        // StandsAt, which would otherwise read past the end of kPath.
        if (g.index == 10) {
            g.walkerDeadline = Deadline(5);
            restFrame(a);
            g.walker = kResting;
            g.place = kAtFarEnd;
            break;
        }
        if (StandsAt(a, kPath[g.index][1], kPath[g.index][0])) {
            ++g.index;
            if (g.index != 10) g.walk.start(a, kPath[g.index][1], kPath[g.index][0], 5);
        }
        walkFrames(a, 3);
        break;
    case kWalkingBack:
        if (StandsAt(a, kPath[g.index][1], kPath[g.index][0])) {
            if (g.index > 0) {
                --g.index;
                g.walk.start(a, kPath[g.index][1], kPath[g.index][0], 5);
            } else {
                g.walkerDeadline = Deadline(5);
                // Back home the state is kResting and not kHome, so the idle frames go on. kAtHome
                // is what allows the next outward walk.
                g.walker = kResting;
                g.place = kAtHome;
                restFrame(a);
                break;
            }
        }
        walkFrames(a, 5);
        break;
    default: break;
    }
}

void togglePlace(int place, int openProp, int pictureProp) {
    SceneObject& open = g_props[openProp];
    SceneObject& picture = g_props[pictureProp];
    // The rectangle is copied before the prop is unloaded, because the area it covered must still
    // be redrawn at the end.
    Rect r = open.loaded && open.actor ? open.actor->rect : Rect{};
    // Whether the open prop is loaded is itself the record of the place being open; there is no
    // separate flag.
    if (open.loaded) {
        PlaySound(3);
        EnablePlace(place, false);
        UnloadSceneObject(open);
        HideActor(picture.actor);
    } else {
        LoadSceneObject(open);
        PlaySound(4);
        EnablePlace(place, true);
        SetPlaceActor(place, picture.actor);
        ShowActor(picture.actor);
        ShowActor(open.actor);
        r = open.actor->rect;
    }
    DrawArea(UnionRect(r, picture.actor->rect));
}

void exit() {
    LoadSceneObject(g_props[kExit]);
    ShowActor(g_props[kExit].actor);
    LoadSceneObject(g_props[kExitCompanion]);
    ShowActor(g_props[kExitCompanion].actor);
    DrawArea(kSceneRect);
    // The request is set last, after the scene has been drawn with both exit props shown.
    // leaving() then waits for this state to return to 0.
    g_props[kExit].state = 3;
}

void clicked(HotSpot* spot) {
    const int id = spot->id;
    switch (id) {
    case 0:
        // Unlike start(), this does not test the state, so a click during the run begins the 65
        // ticks again.
        LoadSceneObject(g_props[kBlinker]);
        g_props[kBlinker].state = 3;
        break;
    case 1:
        // g.place turns to kWalking when the walk starts, so clicks on either spot have no effect
        // on the way.
        if (g.place == kAtHome) g.walker = kStartOut;
        break;
    case 2:
        if (g.place == kAtFarEnd) g.walker = kStartBack;
        break;
    case 3: start(kRandomBlinker); break;
    case 4: start(kFlight); break;
    case 5: start(kTwoFrames); break;
    case 6: togglePlace(0, kPlace0Open, kPlace0Picture); break;
    case 7: togglePlace(1, kPlace1Open, kPlace1Picture); break;
    case 8: start(kRandomFrames); break;
    case 9: start(kCamera); break;
    case 10: start(kForthAndBack); break;
    default: break;
    }
}

void prepare() {
    g.walker = kHome;
    g.place = kAtHome;
    g.index = g.steps = 0;
}

void running() {
    // The two open props are left out on purpose: togglePlace reads their loaded flag as the open
    // state, and unloading them would close the places behind its back.
    UnloadIdle(g_props, {kBlinker, kRandomBlinker, kFlight, kTwoFrames, kForthAndBack, kRandomFrames, kCamera});
}

void leaving() {
    HideGuide();
    // The exit completes once exitAnimation has put its state back to 0.
    if (g_props[kExit].state == 0) {
        UnloadSceneObject(g_props[kExit]);
        FinishSceneExit(20);
    }
}

// Place 2 gets its actor as soon as the props are dealt. Places 0 and 1 get theirs in togglePlace,
// which is why their pictures start hidden.
const SceneHooks kScene{
    .screen = kScreen,
    .props = g_props,
    .guide = &g_guide,
    .toggle = &g_toggle,
    .guideV = 66,
    .guideH = 226,
    .hiddenAtStart = {kPlace0Picture, kPlace1Picture},
    .prepare = prepare,
    .dealt = [] { SetPlaceActor(2, g_props[kPlace2Picture].actor); },
    .exit = exit,
    .clicked = clicked,
    .running = running,
    .leaving = leaving,
};

}  // namespace

void Scene3Entry() { EnterScene(kScene); }

SceneObject* Scene3Props() { return g_props; }

// Goes further than prepare(): it also drops the props' bookkeeping and the toggle that otherwise
// lasts between visits.
void ResetScene3() {
    ForgetProps(g_props);
    g = State{};
    g_toggle = GuideToggle{};
}

}  // namespace picture
