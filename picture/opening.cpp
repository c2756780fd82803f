// The opening (screen 1): the title wiped in over a cycling green glow, a
// figure of seven props that walks in and comes alive, four pictures fading
// in; then, or at any click, the hub.
#include <algorithm>
#include <cstring>

#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/exec.h"
#include "platform/dos/machine.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

// Plays the opening as one state machine over g_state. OpeningEntry registers stepA, which sets
// the scene up; stepB, which does the work of the current state and then updates the actors; and
// leave, which hands over to screen 2. While the figure runs, its own small machines take over:
// bodyTick and partTick advance the state of each prop and start one another through g_walkOver,
// g_animationOver and direct writes to another prop's state. The click handler steers by writing
// g_state too, so each stepB call must act on whatever state it finds.
constexpr int kForcedTune = 32768 + 18;
constexpr int kBodyX = 64, kBodyY = 180;

// The values are not in running order. An undisturbed run goes 6, 7, 1, 2, 3, then 5 and 4 in turn
// for each of the four pictures, and ends with 8.
enum Sequence { kAnimStart = 1, kAnimRunning = 2, kPause = 3, kPictureShown = 4, kShowPicture = 5, kTitleStart = 6,
                kTitleShown = 7, kLeave = 8 };

// The third value climbs from 16 at colour 224 to 42 at 232 and falls back to 20 at 239, so
// turning the indices round moves a soft band of light with no hard edge.
constexpr CycleEntry kTitleCycle[16] = {
    {224, 1, 16, 0}, {225, 2, 20, 0}, {226, 2, 23, 0}, {227, 2, 26, 0}, {228, 2, 28, 0}, {229, 2, 32, 0},
    {230, 2, 35, 0}, {231, 2, 38, 0}, {232, 2, 42, 0}, {233, 2, 38, 0}, {234, 2, 35, 0}, {235, 2, 32, 0},
    {236, 0, 28, 0}, {237, 0, 26, 0}, {238, 0, 23, 0}, {239, 0, 20, 0},
};
CycleEntry g_cycle[16];

void bodyTick(AnimActor* a);
void partTick(AnimActor* a);

// Props 0..5 are the parts (their v, h are offsets from the body), 6 the body.
SceneObject g_props[8] = {
    {0, 0, 1908, 0, -11, 45, partTick, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1903, 0, 16, 21, partTick, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1904, 0, 36, -36, partTick, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1907, 0, 4, 52, partTick, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1906, 0, 41, 65, partTick, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1905, 0, 23, -8, partTick, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1902, 0, kBodyY, kBodyX, bodyTick, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};
// Copies of the parts' offsets, which partTick adds to the body's place on each call until
// g_walkOver is set.
int16_t g_offsetV[6], g_offsetH[6];

int g_state = kTitleStart;
int g_picture = 0;
uint32_t g_deadline = 0;
bool g_animationOver = false;
bool g_walkOver = false;
int g_bodySteps = 0;
uint32_t g_bodyDeadline = 0;
// Per part: counter, phase and deadline.
int g_count[6], g_phase[6];
uint32_t g_partDeadline[6];

// One frame is 14286 microseconds, a 70 Hz refresh; 2 frames wait 28572.
void refreshWait(int frames) {
    dos::Machine& m = dos::machine();
    m.waitUntil(m.nowUs() + static_cast<uint64_t>(frames) * 14286);
}

void drawTitle() {
    gx::setBackground(255);
    OutlineRect(kSceneRect);
    FrameSet* set = NewFrameSetHandle(1500);
    const FrameRecord* title = FrameAt(set, 0);
    if (title) {
        const int top = title->rect.top, left = title->rect.left, right = title->rect.right;
        const int rows = title->rect.bottom - top - 1;
        // The title slides in over 41 steps of 8 pixels. Row pairs with i % 4 == 2 enter from the
        // right edge, the other pairs from the left. At o = 80 the former show the image's left
        // part from x = 239 on, the latter its right part from x = 0 on. The last o, 320, is cut
        // to 319 so that the final step shows the full width. With one frame of waiting per step
        // the wipe takes at least 0.58 seconds.
        for (int o = 0; o <= 320; o += 8) {
            const int step = std::min(o, 319);
            for (int i = 0; i < rows; i += 2) {
                for (int row = i; row <= i + 1; ++row) {
                    if (i % 4 == 2) {
                        gx::copyToDisplay(*title->image, left, top + row, left + step, top + row, 319 - step, row + 65);
                    } else {
                        gx::copyToDisplay(*title->image, std::max(left, right - step), top + row, right, top + row, 0,
                                          row + 65);
                    }
                }
            }
            refreshWait(1);
        }
    }
    if (const FrameRecord* piece = FrameAt(set, 1)) ShowFrame(*piece, 130, 0);
    FreeFrameSet(set);
}

// The picture is drawn under palette 1902 and then brought to palette 1901 by moving the colours,
// not the pixels. The call returns only when the fade is over, so the caller's deadline counts
// from the finished picture.
void showPicture(int n) {
    uint8_t from[768], to[768];
    LoadPaletteInto(1902, from);
    gx::setPalette(from);
    LoadPaletteInto(1901, to);
    FrameSet* set = NewFrameSetHandle(static_cast<uint16_t>(1909 + n));
    HidePointer();
    if (const FrameRecord* f = FrameAt(set, 0)) ShowFrame(*f, n == 0 ? 26 : 35, n == 0 ? 55 : 75);
    ShowPointer();
    OutlineRect(kSceneRect);
    if (n == 0) {
        const uint32_t until = GetTicks() + 30;
        while (GetTicks() < until) dos::machine().idle();
    }
    // Red moves by 2 a step and green and blue by 1, each stopping at its target. A green going
    // from 0 to 40 has reached 32 after the 32 steps; the setPalette(to) after the loop covers the
    // rest.
    for (int step = 0; step < 32; ++step) {
        for (int i = 0; i < 768; ++i) {
            const int pace = i % 3 == 0 ? 2 : 1;
            if (from[i] < to[i]) from[i] = static_cast<uint8_t>(std::min<int>(to[i], from[i] + pace));
            else if (from[i] > to[i]) from[i] = static_cast<uint8_t>(std::max<int>(to[i], from[i] - pace));
        }
        gx::setPalette(from);
        refreshWait(2);
    }
    gx::setPalette(to);
    FreeFrameSet(set);
}

void clearBackground(DisplayList* list, const Rect& r) {
    // The pictures are drawn straight to the display and belong to no actor, so a background drawn
    // in these two states would wipe them with nothing to bring them back.
    if (g_state == kPictureShown || g_state == kShowPicture) return;
    SceneBackground(list, r);
}

int clickHandler(HotSpot* spot, int) {
    if (spot->id != 0) return 0;
    // A click on the title only skips to the figure; in any other state it ends the opening.
    g_state = g_state == kTitleStart || g_state == kTitleShown ? kAnimStart : kLeave;
    return 0;
}

int keyHandler(int16_t* code) {
    int16_t c = *code;
    if (c >= 'a' && c <= 'z') c = static_cast<int16_t>(c - 'a' + 'A');
    // Codes with bit 0x100 set move the pointer by 1, the others by 7: 0x4148 moves up 1, 0x4048
    // moves up 7.
    const int step = (c & 0x100) ? 1 : 7;
    auto move = [](int dh, int dv) {
        // The target is clamped first and only the difference is moved, so a step of 7 from h =
        // 316 moves 2 and stops at 318.
        const int h = std::clamp(LastPointerH() + dh, 0, 318), v = std::clamp(LastPointerV() + dv, 0, 198);
        MovePointerBy(h - LastPointerH(), v - LastPointerV());
    };
    switch (c) {
    case kKeyEsc: dos::exitProgram(0);
    case 'A': case 'I': case 0x4048: case 0x4148: move(0, -step); break;
    case 'J': case 0x404B: case 0x414B: move(-step, 0); break;
    case 'K': case 0x404D: case 0x414D: move(step, 0); break;
    case 'M': case 'Z': case 0x4050: case 0x4150: move(0, step); break;
    case kKeyAltS: PlaySound(1000); break;
    case kKeyAltM: PlaySound(1001); break;
    // A key without a meaning of its own counts as a click at the pointer, so it skips or leaves
    // like the mouse.
    default: ClickAtPointer(); break;
    }
    *code = 0;
    return 0;
}

AnimActor* body() { return g_props[6].actor; }

void bodyTick(AnimActor* a) {
    SceneObject& p = g_props[6];
    switch (p.state) {
    case 3:
        SetActorFrame(a, 0);
        ShowActor(a);
        // At the first point at once, then 18 steps to the second.
        MoveActor(a, 0, 79 - 15 - a->h, 180 - a->v);
        // The walk goes from h 64, v 180 to h 98, v 23. The 18 here must match the count in state
        // 10, which calls StepActor once per tick.
        MoveActor(a, 18, 113 - 15 - (79 - 15), 23 - 180);
        g_bodySteps = 0;
        p.state = 10;
        break;
    case 10:
        StepActor(a);
        if (++g_bodySteps == 18) p.state = 11;
        break;
    case 11:
        g_bodyDeadline = Deadline(30);
        p.state = 12;
        break;
    case 12:
        if (Passed(g_bodyDeadline)) {
            // The end of the walk, reached after a rest of 30 ticks, releases the parts from the
            // body, starts the blinking of part 3 and lets part 1 begin its wait.
            g_walkOver = true;
            g_props[3].state = 3;
            p.state = 13;
        }
        break;
    default: break;
    }
}

// One function serves all six parts and finds its own by comparing actors. After the walk the
// parts run as a chain: part 1 waits 100 ticks, hides part 3, changes its frame twice and wakes
// part 0, whose end sets g_animationOver for stepB.
void partTick(AnimActor* a) {
    int k = 0;
    while (k < 6 && g_props[k].actor != a) ++k;
    if (k == 6) return;
    SceneObject& p = g_props[k];
    // The parts follow the body while it walks.
    if (body() && !g_walkOver) MoveActor(a, 0, body()->h + g_offsetH[k] - a->h, body()->v + g_offsetV[k] - a->v);
    switch (k) {
    case 1:  // the timer part
        if (p.state == 3) {
            SetActorFrame(a, 0);
            ShowActor(a);
            p.state = 1;
        } else if (p.state == 1 && g_walkOver) {
            g_partDeadline[1] = Deadline(100);
            p.state = 2;
        } else if (p.state == 2 && Passed(g_partDeadline[1])) {
            SetActorFrame(a, a->currentFrame + 1);
            HideActor(g_props[3].actor);
            g_props[3].state = 0;
            p.state = 4;
        } else if (p.state == 4) {
            SetActorFrame(a, a->currentFrame + 1);
            // By now g_walkOver is set and the part no longer follows the body, so this shift of
            // 18 to the right lasts.
            MoveActor(a, 0, 18, 0);
            p.state = 5;
        } else if (p.state == 5) {
            g_props[0].state = 3;
            p.state = 6;
        }
        break;
    case 2:  // the slow part
        if (p.state == 3) {
            ShowActor(a);
            p.state = 1;
        } else if (p.state == 1 && ++g_count[2] % 40 == 0) {
            SetActorFrame(a, a->currentFrame + 1);
        }
        break;
    case 4:
    case 5:  // the paired parts
        if (p.state == 3) {
            ShowActor(a);
            p.state = 1;
        } else if (p.state == 1 && ++g_count[k] % 5 == 0) {
            SetActorFrame(a, a->currentFrame + 1);
        }
        break;
    case 3:  // the blinking part
        if (p.state == 3 && ++g_count[3] % 5 == 0) {
            // Acting on every fifth call, the part first switches its visibility four times, on
            // calls 5 to 20, and from call 25 on stays visible and alternates frames 1 and 2.
            if (g_phase[3] < 4) {
                if (a->visible) HideActor(a);
                else ShowActor(a);
                ++g_phase[3];
            } else {
                ShowActor(a);
                SetActorFrame(a, a->currentFrame == 1 ? 2 : 1);
            }
        }
        break;
    case 0:  // the last part
        if (p.state == 3) {
            SetActorFrame(a, 0);
            ShowActor(a);
            g_partDeadline[0] = Deadline(5);
            p.state = 1;
        } else if (p.state == 1 && Passed(g_partDeadline[0])) {
            SetActorFrame(a, a->currentFrame + 1);
            g_partDeadline[0] = Deadline(5);
            p.state = 2;
        } else if (p.state == 2 && Passed(g_partDeadline[0])) {
            HideActor(a);
            // The signal stepB waits for in kAnimRunning; without it the figure would stay until a
            // click.
            g_animationOver = true;
            p.state = 0;
        }
        break;
    default: break;
    }
}

// LoadSceneObject needs screen positions while the table holds offsets, so v and h are changed for
// the load and then put back. Part 0 is loaded at v 169, h 109 and returns to -11, 45. Without the
// restore, the next run of the opening would add the body's place a second time.
void startFigure() {
    for (int k = 0; k < 6; ++k) {
        g_offsetV[k] = g_props[k].v;
        g_offsetH[k] = g_props[k].h;
    }
    // Loaded at the body's place plus their offsets.
    for (int k = 0; k < 7; ++k) {
        SceneObject& p = g_props[k];
        const int16_t v = p.v, h = p.h;
        if (k < 6) {
            p.v = static_cast<int16_t>(kBodyY + v);
            p.h = static_cast<int16_t>(kBodyX + h);
        }
        LoadSceneObject(p);
        p.v = v;
        p.h = h;
        // Parts 0 and 3 wait in state 0 until another prop wakes them; the rest start at once.
        p.state = (k == 0 || k == 3) ? 0 : 3;
        // The body has no counter, so its turn clears entry 0 once more instead of writing past
        // the six.
        g_count[k < 6 ? k : 0] = 0;
        if (k < 6) g_phase[k] = 0;
    }
    g_walkOver = false;
}

void stepA() {
    OutlineRect(kSceneRect);
    SilenceSounds();
    HubKeepMusic() = true;
    LoadMusicBank(2);
    g_state = kTitleStart;
    g_animationOver = false;
    LastPointerH() = 1;
    LastPointerV() = 1;
    gx::setMousePosition(1, 1);
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = clearBackground;
    SetSceneBackground(nullptr, 250);
    RemoveAllHotSpots();
    // One hot spot with id 0 over nearly the whole scene, the only id clickHandler answers to.
    if (HotSpot* s = AddHotSpot(nullptr, 0, clickHandler, 0, 0)) s->rect = SetRectFromPoints(1, 1, 198, 315);
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
}

void stepB() {
    switch (g_state) {
    case kTitleStart:
        HideScreenPalette(0);
        HidePointer();
        // Every time on a cleared screen, also when the hub sends the
        // program back here over its doors and panel.
        gx::clearDisplay();
        LoadScreenPalette(12);
        // The cycling rotates the indices inside the table it is given, so it works on a copy and
        // each showing of the title starts from the same order.
        std::memcpy(g_cycle, kTitleCycle, sizeof g_cycle);
        StartPaletteCycle(g_cycle, 16, 2);
        ShowScreenPalette(0);
        PlaySound(5);
        drawTitle();
        g_deadline = Deadline(150);
        g_state = kTitleShown;
        break;
    case kTitleShown:
        if (Passed(g_deadline)) g_state = kAnimStart;
        break;
    case kAnimStart:
        // Has to come before the new palette is shown, or the cycle would go on overwriting
        // colours 224 to 239 in it.
        StopPaletteCycle();
        ShowPointer();
        startFigure();
        g_state = kAnimRunning;
        PlaySound(kForcedTune);
        // The palette is black while the scene is redrawn, so the change from title to figure is
        // not seen being drawn.
        HideScreenPalette(0);
        SetSceneBackground(nullptr, 250);
        LoadScreenPalette(1);
        RedrawArea(MainList(), MainList().last, kSceneRect, true);
        ShowScreenPalette(0);
        break;
    case kAnimRunning:
        if (g_animationOver) {
            // The actors are hidden and the area redrawn before the props are unloaded, so the
            // figure is gone from the screen by then.
            for (int k = 0; k < 7; ++k)
                if (g_props[k].actor) HideActor(g_props[k].actor);
            SetSceneBackground(nullptr, 255);
            RedrawArea(MainList(), MainList().last, kSceneRect, true);
            for (int k = 0; k < 7; ++k) UnloadSceneObject(g_props[k]);
            g_deadline = Deadline(30);
            g_picture = 0;
            g_state = kPause;
        }
        PlaySoundIfIdle(kForcedTune);
        break;
    case kPause:
        if (Passed(g_deadline)) g_state = kShowPicture;
        break;
    case kShowPicture:
        showPicture(g_picture);
        g_deadline = Deadline(150);
        g_state = kPictureShown;
        break;
    case kPictureShown:
        if (Passed(g_deadline)) {
            ++g_picture;
            g_state = g_picture >= 4 ? kLeave : kShowPicture;
        }
        break;
    case kLeave:
        gx::setMouseStyle(8, 255);
        SetJobMode(1, 3);
        SetJobPeriod(1, 20);
        break;
    default: break;
    }
    UpdateActors(MainList(), nullptr, true, true);
}

void leave() {
    StopPaletteCycle();
    // A click during the figure arrives here with the props still loaded; after a full run stepB
    // has unloaded them already, and this is a second call for each.
    for (int k = 0; k < 7; ++k) UnloadSceneObject(g_props[k]);
    FreeDisplayList(MainList());
    SetSceneBackground(nullptr, 0);
    RemoveAllHotSpots();
    SelectScreen(2);
    GoToSelectedScreen();
}

}  // namespace

void ResetOpening() {
    for (int i = 0; i < 7; ++i) ForgetSceneObject(g_props[i]);
    g_state = kTitleStart;
}

void OpeningEntry() { SetScreenCallbacks(stepA, stepB, leave, ClickHotSpot, keyHandler, RedrawScene); }

}  // namespace picture
