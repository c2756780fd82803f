// The machine hall's main road as a player called at every read of the
// mouse: the crate's float, the Light Hall's lamps and spark plugs, the
// magnet in the dock, the cart's power cut, the float drifting to its dock,
// the bucket hung in the beam, the wheel run into its dock, the ball rolled
// to the Rope Hall, tied and swung. Shared by the module's road test and the
// launcher's chain.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/exhibit4/exhibit4.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/game/tests/demo_run.h"

namespace exhibit::road4 {

using testing::BagRank;
using testing::BagSlot;
using testing::Click;
using testing::ClickAt;
using testing::DoubleClickAt;
using testing::MoveTo;

inline int32_t ms(int i) { return ModuleState[static_cast<size_t>(i)]; }

// One step of the road: what to do, and when it is done.
struct Step {
    const char* what;
    std::function<bool()> act;  // true: done, go on to the next step
};

struct Player {
    std::vector<Step> steps;
    size_t step = 0;
    uint32_t since = 0, ticks = 0;
    int pressed = 0;  // presses made in this step
    std::vector<int> views;
    std::vector<std::string> log;
    std::function<void(const char*)> shot;
    std::function<void()> watch;  // called at every read of the mouse outside texts and the bag
    int waited = 0;               // reads waited in a step that waits

    void operator()() {
        ticks = Ticks();
        // A road that cannot go on ends the run (about 15 minutes of play).
        if (ticks > 16000 && !QuitRequested) {
            std::printf("gave up at tick %u\n", ticks);
            QuitRequested = 1;
        }
        int view = ms(kMsCurrentView);
        if (views.empty() || views.back() != view) views.push_back(view);
        // Every text is read and closed with a press.
        if (DialogLevel() > 0) {
            if (ticks - since > 6) {
                Click();
                since = ticks;
            }
            return;
        }
        if (OpenItemPanel()) {
            panelStep();
            return;
        }
        if (watch) watch();
        if (step >= steps.size() || ticks - since < 4) return;
        if (steps[step].act()) {
            log.emplace_back(steps[step].what);
            ++step;
            pressed = 0;
        }
        since = ticks;
    }

    // ---- in the bag ----
    int wanted = -1;  // the item to take out of the bag
    uint16_t press = 0x0100;  // how: a press, or 1100 hex a double-click
    uint32_t hovered = 0;
    void panelStep() {
        if (wanted < 0 || ms(kCarriedItem) != -1) {
            MoveTo(160, 150);  // out of the panel, which closes it
            wanted = -1;
            return;
        }
        auto [x, y] = BagSlot(BagRank(kHallItems, wanted));
        if (!hovered) {
            MoveTo(x, y);
            hovered = ticks;
        } else if (ticks - hovered > 3) {
            if (press == 0x0100) ClickAt(x, y);
            else DoubleClickAt(x, y);
            hovered = 0;
            // The hook may keep the pointer: the panel closes all the same.
            if (press != 0x0100) wanted = -1;
        }
    }
};

// ---- the player's moves ----

inline Player* g_player = nullptr;

// A press at (x, y) once the pointer has rested there a moment (so the
// pointer's shape is the one the place offers).
inline bool PressAt(int x, int y) {
    Player& p = *g_player;
    if (p.pressed == 0) {
        MoveTo(x, y);
        p.pressed = 1;
        return false;
    }
    ClickAt(x, y);
    return true;
}

// An item taken out of the bag: the pointer at the top edge opens it.
inline bool Take(int itemEntry, int item = -1, uint16_t press = 0x0100) {
    Player& p = *g_player;
    if (ms(kCarriedItem) == itemEntry) return true;
    p.wanted = item >= 0 ? item : itemEntry - kHallItems;
    p.press = press;
    MoveTo(160, 0);
    return false;
}

// The carried thing put back with the right button.
inline bool PutBack() {
    if (ms(kCarriedItem) == -1) return true;
    MoveTo(160, 100);
    Click(2);
    return false;
}

// Through the door on that side, with a double-click, into `view`.
inline bool Door(bool right, int view) {
    if (ms(kMsCurrentView) == view) return true;
    Player& p = *g_player;
    if (p.pressed == 0) {
        MoveTo(right ? 310 : 8, 170);
        p.pressed = 1;
    } else if (p.pressed == 1) {
        DoubleClickAt(right ? 310 : 8, 170);
        p.pressed = 2;
    }
    return false;
}

// The ball, rolled in from the right, at rest in the Rope Hall.
inline const Actor* Ball() {
    for (const Actor& a : Actors)
        if (a.kind == 11) return &a;
    return nullptr;
}
inline bool BallResting() {
    const Actor* ball = Ball();
    return ms(kMsCurrentView) == 1 && ball && (ball->x >> 16) > 120 && ball->sequence == 11;
}

inline Step ShotStep(Player& player, const char* name) {
    return Step{name, [&player, name] {
                    if (player.shot) player.shot(name);
                    return true;
                }};
}

// The whole road, with shots of the hall on the way (by `player.shot`).
inline std::vector<Step> MainRoad(Player& player) {
    auto bit = [](int entry, int b) { return (ms(entry) >> b) & 1; };
    return {
        {"the hall is shown", [] { return ms(kMsPreviousView) == 1 && ms(kLitBits) == 9; }},
        ShotStep(player, "hall_view1"),
        {"item 6 by a press: its first end", [] { return Take(kCarryItem7, 6); }},
        {"put back", [] { return PutBack(); }},
        {"item 6 by a double-click: its second end", [] { return Take(kCarryItem8, 6, 0x1100); }},
        {"put back again", [] { return PutBack(); }},
        {"to view 2", [] { return Door(true, 2); }},
        {"the crate", [] { return PressAt(128, 112); }},
        {"the float found", [] { return ms(kPickupState) == 2 && ms(kCarryItem8) == 1; }},
        {"to view 3", [] { return Door(true, 3); }},
        {"switch 1 on", [] { return PressAt(37, 64); }},
        {"switch 2 on", [bit] { return bit(kPowerBits, 1) && PressAt(283, 64); }},
        {"both lamps lit", [] { return (ms(kLitBits) & 6) == 6; }},
        ShotStep(player, "hall_view3_lit"),
        {"spark plug 1", [] { return PressAt(85, 110); }},
        {"spark plug 2", [bit] { return bit(kFoundBits, 1) && PressAt(245, 110); }},
        {"circuits 1 and 2 free", [] { return (ms(kBlockedBits) & 6) == 0; }},
        {"to view 2", [] { return Door(false, 2); }},
        {"the magnet", [] { return Take(kCarryItem10); }},
        {"into the dock", [] { return PressAt(290, 110); }},
        {"the magnet used", [] { return ms(kCarryItem10) == 0; }},
        {"to view 3", [] { return Door(true, 3); }},
        {"to view 4", [] { return Door(true, 4); }},
        {"the ticket", [] { return Take(kHallItems + 4); }},
        {"on the cart", [] { return PressAt(180, 110); }},
        {"the guide aboard", [] { return ms(kMsGuideBoosted) == 1 && ms(kMsDoorsOff) == 1; }},
        {"the cart's power off", [] { return PressAt(107, 58); }},
        {"the cart's line free", [bit] { return !bit(kBlockedBits, 3) && ms(kMsGuideBoosted) == 0; }},
        {"the power on again", [] { return PressAt(107, 40); }},
        {"the float", [] { return Take(kCarryItem8); }},
        {"on its stand", [] { return PressAt(120, 118); }},
        {"switch 4 on", [] { return PressAt(283, 64); }},
        {"the bucket", [] { return PressAt(270, 118); }},
        {"hung on the rail", [] { return ms(kCarriedItem) == kCarryBucket && PressAt(150, 50); }},
        {"selector B to 2", [] { return ms(kCarriedItem) == -1 && PressAt(64, 60); }},
        {"the wheel turned", [&player] { return ++player.waited > 12; }},
        {"selector A to 3", [] { return PressAt(78, 42); }},
        {"float, bucket and wheel", [] { return (ms(kTaskBits) & 14) == 14; }},
        ShotStep(player, "hall_view4_running"),
        {"to view 3", [] { return Door(false, 3); }},
        {"to view 2", [] { return Door(false, 2); }},
        {"to view 1", [] { return Door(false, 1); }},
        {"switch 0 off", [] { return PressAt(37, 82); }},
        {"to view 2", [] { return Door(true, 2); }},
        {"to view 3", [] { return Door(true, 3); }},
        {"to view 4", [] { return Door(true, 4); }},
        {"the ball", [] { return Take(kCarryItem5); }},
        {"on the floor", [] { return PressAt(200, 100); }},
        {"to view 3", [] { return Door(false, 3); }},
        {"to view 2", [] { return Door(false, 2); }},
        {"to view 1", [] { return Door(false, 1); }},
        {"the ball comes and stops", [] { return BallResting(); }},
        {"the rope's end", [] { return PressAt(114, 20); }},
        // Where the ball rests, at the Rope Hall's right edge.
        {"tied to the ball", [] { return ms(kCarriedItem) == kCarryRope && PressAt(288, 120); }},
        {"switch 0 on", [] { return ms(kCarriedItem) == -1 && PressAt(37, 64); }},
        {"all four", [] { return (ms(kTaskBits) & 15) == 15; }},
        ShotStep(player, "hall_view1_swinging"),
    };
}

}  // namespace exhibit::road4
