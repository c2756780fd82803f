// The scene framework, the control panel's pieces, deadlines and the screen table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "picture/msgbox.h"
#include "picture/scenes.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/machine.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

FrameSet* g_panel = nullptr;
int16_t g_nextScreen = 2;
FrameRecord* g_background = nullptr;
int g_clearColour = 0;

// The lever, the exit button and the camera are drawn through masks.
constexpr int kMaskedPanelFrames[] = {8, 15, 16, 17, 18, 19, 32, 33, 34};
// Indexed by frame number; entries for frames outside kMaskedPanelFrames keep a null image.
FrameRecord g_panelMasks[kPanelFrames];

}  // namespace

uint32_t Deadline(uint32_t ticks) { return GetTicks() + ticks; }
// Strictly after: Deadline(5) taken at tick 100 gives 105, and Passed turns true at 106.
bool Passed(uint32_t deadline) { return GetTicks() > deadline; }

void LoadPanelImages() {
    // Without the panel set g_panel stays null, and PanelFrames and PanelFrameCount report null
    // and 0.
    if (!ResourceExists(kBTMP, kPanelSet)) return;
    g_panel = NewFrameSetHandle(kPanelSet);
    for (int n : kMaskedPanelFrames)
        if (n < g_panel->count) MakeMask(g_panel->frames[n], g_panelMasks[n]);
}

void FreePanelImages() {
    // Each mask owns its image, so masks are freed one by one besides the set.
    for (int n : kMaskedPanelFrames) FreeBitmap(g_panelMasks[n]);
    FreeFrameSet(g_panel);
    g_panel = nullptr;
}

FrameRecord* PanelFrames() { return g_panel ? g_panel->frames : nullptr; }
FrameRecord* PanelMasks() { return g_panelMasks; }
int PanelFrameCount() { return g_panel ? g_panel->count : 0; }

int LeaveAction(HotSpot* spot, int) {
    PlaySound(41);
    SetJobMode(1, 3);
    // A hot spot's id doubles as the screen number to go to; LeaveReason reads it back. No spot
    // gives 0.
    NextScreen() = spot ? spot->id : 0;
    return 0;
}

int16_t LeaveReason() { return NextScreen(); }

namespace {

AnimActor* g_musicSwitch = nullptr;
AnimActor* g_effectsSwitch = nullptr;

void redrawPanelStrip() { RedrawArea(MainList(), MainList().last, Rect{182, 0, 199, 318}, true); }

int soundSwitch(HotSpot* spot, int) {
    AnimActor* a = spot->id == 0 ? g_musicSwitch : g_effectsSwitch;
    if (a) SetActorFrame(a, a->currentFrame + 1);
    PlaySound(41);
    dos::Machine& m = dos::machine();
    // The handler itself waits half a second between the two sounds, and the strip is redrawn
    // after that.
    m.waitUntil(m.nowUs() + 500000);
    PlaySound(spot->id == 0 ? 1000 : 1001);
    redrawPanelStrip();
    return 0;
}

}  // namespace

void AddSoundSwitches(DisplayList& list, int h) {
    FrameRecord* f = PanelFrames();
    if (!f) return;
    struct Switch {
        int frame, id, key;
        bool on;
        AnimActor** actor;
    };
    const Switch switches[2] = {{2, 0, kKeyAltS, MusicOn(), &g_musicSwitch}, {0, 1, kKeyAltM, EffectsOn(), &g_effectsSwitch}};
    for (int i = 0; i < 2; ++i) {
        const Switch& s = switches[i];
        AnimActor* a = AddActor(list, nullptr, 0, 0, f, nullptr, 36, 0);
        // Each switch owns a pair of frames, the first for on and the next for off: frames 2 and 3
        // for id 0, frames 0 and 1 for id 1.
        SetActorAnimation(a, s.frame, s.on ? s.frame : s.frame + 1, s.frame + 1, nullptr);
        MoveActor(a, 0, h + 26 * i, 182);
        ShowActor(a);
        *s.actor = a;
        HotSpot* spot = AddHotSpot(nullptr, static_cast<int16_t>(s.id), soundSwitch, 0, static_cast<int16_t>(s.key));
        // Taken after MoveActor, so that the hot spot covers the switch where it is drawn.
        if (spot) spot->rect = a->rect;
    }
}

// --- scene framework -----------------------------------------------------------

void LoadSceneObject(SceneObject& o) {
    // A loaded object keeps its frames and actor; a further call just resets the animation and
    // position.
    if (!o.loaded) {
        if (!ResourceExists(kBTMP, static_cast<uint16_t>(o.frameSetId))) {
            char text[48];
            std::snprintf(text, sizeof text, "Missing frame set %d.", o.frameSetId);
            FatalBox(text, 1);
        }
        o.frameSet = NewFrameSetHandle(static_cast<uint16_t>(o.frameSetId));
        o.firstFrame = o.frameSet->frames;
        o.frameCount = static_cast<int16_t>(ResourceSize(kBTMP, static_cast<uint16_t>(o.frameSetId)) / 12);
        if (!o.opaque) {
            o.masks = static_cast<FrameRecord*>(mycalloc(static_cast<size_t>(o.frameCount), sizeof(FrameRecord)));
            if (!o.masks) FatalBox("  Sorry, out of memory.", 8);
            for (int i = 0; i < o.frameCount; ++i) MakeMask(o.firstFrame[i], o.masks[i]);
        }
        o.actor = AddActor(MainList(), nullptr, 0, 0, o.firstFrame, o.opaque ? nullptr : o.masks, o.frameCount,
                           static_cast<int16_t>(o.opaque ? 0 : -1));
        o.loaded = 1;
    }
    SetActorAnimation(o.actor, 0, 0, o.frameCount - 1, o.tickHandler);
    // MoveActor takes a distance, so the target less the present place is passed: from h 40 to o.h
    // 100 is 60.
    MoveActor(o.actor, 0, o.h - o.actor->h, o.v - o.actor->v);
    if (o.showOnLoad) ShowActor(o.actor);
}

void ForgetSceneObject(SceneObject& o) {
    // Drops the pointers without freeing, for a start where nothing is loaded; an object in use
    // goes through UnloadSceneObject.
    o.state = o.loaded = o.frameCount = 0;
    o.firstFrame = o.masks = nullptr;
    o.actor = nullptr;
    o.frameSet = nullptr;
}

void UnloadSceneObject(SceneObject& o) {
    if (!o.loaded) return;
    // The actor refers to the frames and masks, so it leaves the list before they are freed.
    RemoveActor(MainList(), o.actor);
    FreeFrameSet(o.frameSet);
    if (o.masks) {
        // frameCount is still needed here and is cleared afterwards.
        for (int i = 0; i < o.frameCount; ++i) FreeBitmap(o.masks[i]);
        myfree(o.masks);
    }
    o.loaded = 0;
    o.frameCount = 0;
    o.firstFrame = nullptr;
    o.masks = nullptr;
    o.actor = nullptr;
    o.frameSet = nullptr;
}

int16_t& NextScreen() { return g_nextScreen; }

int SelectScreen(int number) {
    ScreenTable& t = Screens();
    // An unknown number leaves the selection as it was, and the result is 1 in both cases.
    for (int i = 0; i < kScreenColumns; ++i) {
        if (t.entries[i].type != number) continue;
        if (ScreenContext* c = CurrentScreenContext()) c->type = static_cast<int16_t>(number);
        t.row = 0;
        t.column = static_cast<int16_t>(i);
        break;
    }
    return 1;
}

void EnterSelectedScreen() {
    ScreenTable& t = Screens();
    if (t.column >= 0 && t.column < kScreenColumns && t.entries[t.column].entry) t.entries[t.column].entry();
}

void SetSceneBackground(FrameRecord* picture, int clearColour) {
    // The record is kept by pointer and must outlive its use here; null leaves the plain colour.
    g_background = picture;
    g_clearColour = clearColour;
}

void SceneBackground(DisplayList* list, const Rect& r) {
    gx::Buffer& b = list->buffer;
    // The buffer's pixel (0, 0) is the corner of list->area: with area.left 20, column 50 is
    // written at 30. The fill is not clipped, so r must lie within the area.
    for (int y = r.top; y <= r.bottom; ++y)
        std::memset(b.pixelAt(r.left - list->area.left, y - list->area.top), g_clearColour,
                    static_cast<size_t>(r.right - r.left + 1));
    // Drawn over the fill and cut at the picture's right and bottom edge: a picture ending at
    // column 299 leaves 300 to 319 in the clear colour.
    if (g_background && g_background->image)
        gx::copyBuffer(*g_background->image, g_background->rect.left + r.left, g_background->rect.top + r.top,
                       std::min<int>(g_background->rect.right, g_background->rect.left + r.right),
                       std::min<int>(g_background->rect.bottom, g_background->rect.top + r.bottom), b,
                       r.left - list->area.left, r.top - list->area.top, gx::kOpCopy);
}

void RedrawScene() {
    if (MainList().buffer.pixels) RedrawArea(MainList(), MainList().last, RedrawRect().empty() ? kSceneRect : RedrawRect(), true);
}

// --- screen table ------------------------------------------------------------------

void InitScreenTable() {
    ScreenTable& t = Screens();
    t = ScreenTable{};
    t.entries[0] = {0, nullptr};
    t.entries[1] = {1, OpeningEntry};
    t.entries[2] = {2, HubEntry};
    // Every column from 3 up first gets ElsewhereEntry, so the real screens have to be set after
    // this loop.
    for (int i = 3; i < kScreenColumns; ++i) t.entries[i] = {static_cast<int16_t>(i), ElsewhereEntry};
    t.entries[3].entry = Scene3Entry;
    t.entries[9] = {9, AlbumEntry};
    t.entries[10] = {10, ColouringEntry};
    t.entries[11] = {11, SettingsEntry};
    t.entries[4].entry = Scene4Entry;
    t.entries[5].entry = Scene5Entry;
    t.entries[6].entry = Scene6Entry;
    t.entries[7].entry = Scene7Entry;
    t.entries[8].entry = Scene8Entry;
}

ScreenTable& Screens() {
    static ScreenTable t;
    return t;
}

namespace {

void elsewhereStep() {
    // A door to a screen that is not here: straight back to the hub.
    NextScreen() = 2;
    SelectScreen(2);
    GoToSelectedScreen();
}

}  // namespace

void ElsewhereEntry() {
    // Entering only installs the step; the way back to the hub is taken when that callback runs.
    SetScreenCallbacks(elsewhereStep, nullptr, nullptr, ClickHotSpot, HotSpotKey, nullptr);
    HubKeepMusic() = true;
}

}  // namespace picture
