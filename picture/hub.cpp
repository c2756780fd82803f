// The hub (screen 2): doors to the scenes, the album and the colouring book,
// the settings button, the quit area, three small props; a minute without
// the pointer moving returns to the opening.
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/exec.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

constexpr uint16_t kBackgroundSet = 2000;
constexpr uint32_t kIdleTicks = 1800;
constexpr int kForcedTune = 32768 + 18;

struct Door {
    int16_t id;
    Rect rect;
};
constexpr Door kDoors[] = {
    {3, {12, 116, 56, 167}},  {4, {74, 114, 118, 167}}, {5, {12, 257, 56, 309}},  {6, {12, 186, 56, 239}},
    {7, {74, 257, 118, 310}}, {8, {74, 186, 118, 239}}, {9, {137, 13, 169, 73}}, {10, {135, 116, 170, 218}},
};

void blinker(AnimActor* a);
void triggered(AnimActor* a);
void periodic(AnimActor* a);

SceneObject g_props[4] = {
    {0, 0, 2001, 0, 52, 38, blinker, 0, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2002, 0, 44, 34, triggered, 1, 1, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 2003, 0, 124, 63, periodic, 1, 0, nullptr, nullptr, nullptr, nullptr},
    {0, -1, 0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};
uint32_t g_d1[3], g_d2[3];
int g_counter[3];
int g_leaving = 0;
uint32_t g_idle = 0;
int16_t g_seenV = -1, g_seenH = -1;
FrameSet* g_background = nullptr;
AnimActor* g_settings = nullptr;
bool g_keepMusic = false;

int goToScreen(HotSpot* spot, int unused) {
    if (g_leaving) return 0;
    return LeaveAction(spot, unused);
}

int quit(HotSpot*, int) {
    PlaySound(41);
    dos::exitProgram(0);
}

void blinker(AnimActor* a) {
    SceneObject& p = g_props[0];
    switch (p.state) {
    case 4:
        g_d1[0] = Deadline(210);
        g_d2[0] = Deadline(120);
        p.state = 1;
        break;
    case 1:
        if (Passed(g_d1[0])) {
            g_d1[0] = Deadline(60);
            PlaySound(4);
            SetActorFrame(a, 0);
            ShowActor(a);
            p.state = 2;
        } else if (Passed(g_d2[0])) {
            g_d2[0] = Deadline(10);
            SetActorFrame(a, 1);
            ShowActor(a);
            p.state = 3;
        }
        break;
    case 2:
        if (Passed(g_d1[0])) {
            g_props[1].state = 4;
            HideActor(a);
            g_d1[0] = Deadline(450);
            p.state = 1;
        }
        break;
    case 3:
        if (Passed(g_d2[0])) {
            HideActor(a);
            g_d2[0] = Deadline(120);
            p.state = 1;
        }
        break;
    default: break;
    }
}

// Flips the actor's visibility every fourth tick until the deadline; true at the end.
bool flash(AnimActor* a, int k, bool soundOnHide) {
    if (Passed(g_d1[k])) {
        HideActor(a);
        return true;
    }
    if (++g_counter[k] % 4 == 0) {
        if (a->visible) {
            HideActor(a);
            if (soundOnHide) PlaySound(3);
        } else {
            ShowActor(a);
        }
    }
    return false;
}

void triggered(AnimActor* a) {
    SceneObject& p = g_props[1];
    if (p.state == 4) {
        g_d1[1] = Deadline(30);
        g_counter[1] = 3;
        SetActorFrame(a, 0);
        ShowActor(a);
        p.state = 5;
    } else if (p.state == 5 && flash(a, 1, false)) {
        p.state = 0;
    } else if (p.state == 0 && a->visible) {
        HideActor(a);
    }
}

void periodic(AnimActor* a) {
    SceneObject& p = g_props[2];
    if (p.state == 4) {
        g_d1[2] = Deadline(90);
        p.state = 1;
    } else if (p.state == 1 && Passed(g_d1[2])) {
        g_d1[2] = Deadline(30);
        g_counter[2] = 3;
        ShowActor(a);
        p.state = 5;
    } else if (p.state == 5 && flash(a, 2, true)) {
        p.state = 4;
    }
}

void setup() {
    if (g_keepMusic) {
        g_keepMusic = false;
    } else {
        LoadMusicBank(2);
        PlaySound(kForcedTune);
    }
    g_props[2].state = 4;
    g_props[0].state = 4;
    g_props[1].state = 0;
    g_background = NewFrameSetHandle(kBackgroundSet);
    SetSceneBackground(FrameAt(g_background, 0), 0);
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    for (int i = 0; i < 3; ++i) LoadSceneObject(g_props[i]);
    RemoveAllHotSpots();
    for (const Door& d : kDoors) {
        HotSpot* s = AddHotSpot(nullptr, d.id, goToScreen, 0, 0);
        if (s) s->rect = d.rect;
    }
    if (HotSpot* q = AddHotSpot(nullptr, 0, quit, 0, kKeyAltX)) q->rect = Rect{185, 14, 196, 44};
    AddSoundSwitches(MainList(), 49);
    if (FrameRecord* panel = PanelFrames()) {
        g_settings = AddActor(MainList(), nullptr, 0, 0, panel, nullptr, 36, 0);
        SetActorAnimation(g_settings, 35, 35, 35, nullptr);
        MoveActor(g_settings, 0, 101, 182);
        ShowActor(g_settings);
        if (HotSpot* s = AddHotSpot(nullptr, 11, goToScreen, 0, kKeyAltO)) s->rect = g_settings->rect;
    }
    HideScreenPalette(0);
    LoadScreenPalette(2);
    OutlineRect(kSceneRect);
    RedrawArea(MainList(), MainList().last, kSceneRect, true);
    ShowScreenPalette(0);
    g_leaving = 0;
}

void stepA() {
    g_idle = Deadline(kIdleTicks);
    if (!g_keepMusic) SilenceSounds();
    setup();
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
}

void stepB() {
    if (g_leaving == 0) {
        // The pointer as the kit tracks it: a move without a click counts too.
        int x = 0, y = 0;
        gx::mousePosition(x, y);
        if (y != g_seenV || x != g_seenH) {
            g_seenV = static_cast<int16_t>(y);
            g_seenH = static_cast<int16_t>(x);
            g_idle = Deadline(kIdleTicks);
        } else if (Passed(g_idle)) {
            NextScreen() = 1;
            g_leaving = 2;
        }
    }
    if (g_leaving == 2) {
        SetJobMode(1, 3);
        SetJobPeriod(1, 20);
    }
    PlaySoundIfIdle(kForcedTune);
    UpdateActors(MainList(), nullptr, true, true);
}

void leave() {
    SilenceSounds();
    for (int i = 0; i < 3; ++i) UnloadSceneObject(g_props[i]);
    FreeDisplayList(MainList());
    SetSceneBackground(nullptr, 0);
    FreeFrameSet(g_background);
    g_background = nullptr;
    g_settings = nullptr;
    RemoveAllHotSpots();
    SelectScreen(NextScreen());
    GoToSelectedScreen();
}

}  // namespace

bool& HubKeepMusic() { return g_keepMusic; }

void ResetHub() {
    for (int i = 0; i < 3; ++i) ForgetSceneObject(g_props[i]);
    g_leaving = 0;
    g_keepMusic = false;
    g_background = nullptr;
    g_settings = nullptr;
    g_seenV = g_seenH = -1;
}

void HubEntry() { SetScreenCallbacks(stepA, stepB, leave, ClickHotSpot, HotSpotKey, RedrawScene); }

}  // namespace picture
