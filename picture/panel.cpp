// The control panel's buttons, counter and lever, the replay, and the
// snapshot that stores a scene as an album page with the camera's flash.
#include <algorithm>

#include "picture/album.h"
#include "picture/albumfile.h"
#include "picture/config.h"
#include "picture/print.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

// Builds the panel's elements as actors, mostly with a hot spot, and keeps the state behind them
// in file variables until ClearPanel. The lever writes its direction into the scene's items, the
// replay runs until those items are all idle, and a snapshot encodes the visible actors that
// belong to them. Replay and camera each call BusyOn at the start and owe one BusyOff at the end,
// which ClearPanel pays if the screen closes first.
constexpr int16_t kPanelTop = 182;
constexpr int16_t kKeyAltR = 0x4013;
constexpr int kExitFrame = 8, kCameraFrame = 15, kPrintFrame = 11, kCounterFrame = 31, kDigitFrame = 20,
              kBlankDigit = 10, kLeverFrame = 32;
constexpr int kCameraH = 140;
constexpr Rect kLeverStrip{5, 290, 181, 317};
constexpr int kLeverH = 316, kLeverV = 95;
constexpr int kBandTop = 80, kBandBottom = 110;
// One entry for each 5 pixels the lever stands outside the middle band, the last one serving all
// greater distances.
constexpr int kSpeeds[10] = {600, 400, 200, 100, 40, 20, 10, 5, 2, 1};

AnimActor* g_camera = nullptr;
int g_cameraStep = -1, g_cameraCountdown = 0;
AnimActor* g_digits[2] = {nullptr, nullptr};

struct Lever {
    AnimActor* actor = nullptr;
    HotSpot* spot = nullptr;
    SceneItem* items = nullptr;
    bool dragging = false;
    int position = 1, direction = 0, speed = kSpeeds[0];
};
Lever g_lever;

bool g_replaying = false;
void (*g_replayStart)() = nullptr;
void (*g_replayEnd)() = nullptr;

int g_borderStyle = -1;
bool g_printColouring = false;
HotSpot* g_lastSpot = nullptr;

// One button: frame `frame` at (h, 182), its hot spot over it.
AnimActor* button(DisplayList& list, int frame, int h, bool masked, int16_t id, HotSpotCallback callback,
                  int16_t key, int last = -1) {
    FrameRecord* f = PanelFrames();
    if (!f || frame >= PanelFrameCount()) return nullptr;
    AnimActor* a = AddActor(list, nullptr, 0, 0, f, masked ? PanelMasks() : nullptr, PanelFrameCount(),
                            static_cast<int16_t>(masked ? -1 : 0));
    SetActorAnimation(a, frame, frame, last < 0 ? frame : last, nullptr);
    MoveActor(a, 0, h - a->h, kPanelTop - a->v);
    ShowActor(a);
    // Cleared so that a button without a hot spot does not pass on the one of the button before
    // it.
    g_lastSpot = nullptr;
    // The counter's window passes no callback and id -1, and so gets no hot spot.
    if (callback || id >= 0) {
        if (HotSpot* s = AddHotSpot(nullptr, id, callback, 0, key)) s->rect = a->rect, g_lastSpot = s;
    }
    return a;
}

void redrawList() { RedrawArea(MainList(), MainList().last, MainList().area, true); }

int replay(HotSpot*, int) {
    // A second press during a replay only drops the waiting events; another BusyOn here would have
    // no matching BusyOff.
    if (g_replaying) {
        gx::clearEvents();
        return 0;
    }
    PlaySound(41);
    g_replaying = true;
    BusyOn();
    if (g_replayStart) g_replayStart();
    return 0;
}

int print(HotSpot*, int) {
    PlaySound(41);
    PrintDisplayRect(g_printColouring ? kColouringPrintRect : kAlbumPrintRect);
    return 0;
}

void placeAt(AnimActor* a, int h, int v) { MoveActor(a, 0, h - a->h, v - a->v); }

void setLeverPosition(int position) {
    // Leaving early on an unchanged position keeps the items' counters running while the lever
    // moves within one zone.
    if (position == g_lever.position) return;
    g_lever.position = position;
    if (g_lever.actor) {
        SetActorFrame(g_lever.actor, kLeverFrame + position);
        if (g_lever.spot) {
            // The hot spot takes the new frame's rectangle where it stands.
            const Rect& r = g_lever.actor->image.rect;
            g_lever.spot->rect.right = static_cast<int16_t>(g_lever.spot->rect.left + r.right - r.left);
            g_lever.spot->rect.bottom = static_cast<int16_t>(g_lever.spot->rect.top + r.bottom - r.top);
        }
    }
    // Positions 0, 1 and 2 become directions -1, 0 and 1.
    g_lever.direction = position - 1;
    for (SceneItem* i = g_lever.items; i && i->state != kEndOfItems; ++i) {
        i->direction = static_cast<int16_t>(g_lever.direction);
        i->counter = i->counter2 = 0;
    }
}

// The lever is not held but toggled: one click picks it up, the next lets it go. While it is held
// the pointer is confined to the lever's strip.
int leverClick(HotSpot* spot, int) {
    if (!g_lever.dragging) {
        g_lever.dragging = true;
        MoveHotSpotToFront(spot);
        if (g_lever.actor) {
            UnlinkActor(MainList(), g_lever.actor);
            InsertActor(MainList(), g_lever.actor, 0);
        }
        gx::mouseBounds(303, 5, 317, 181);
    } else {
        g_lever.dragging = false;
        gx::mouseBounds(0, 0, 319, 199);
    }
    return 0;
}

// TakeSnapshot shows the first pose itself and sets step 1, so the first change here is to step 2.
// Each pose lasts 10 calls; after the sixth the camera returns to its resting frame and place, the
// behaviour removes itself and the busy state ends.
void cameraStep(AnimActor* a) {
    struct Step {
        int frame, dh, dv;
    };
    static constexpr Step kSteps[6] = {{1, 0, -9}, {2, -18, 0}, {3, -18, 0}, {4, -18, 0}, {4, -18, 0}, {1, 0, -9}};
    if (g_cameraStep < 0 || --g_cameraCountdown > 0) return;
    ++g_cameraStep;
    if (g_cameraStep >= 7) {
        SetActorFrame(a, kCameraFrame);
        placeAt(a, kCameraH, kPanelTop);
        a->behaviour = nullptr;
        g_cameraStep = -1;
        BusyOff();
        return;
    }
    const Step& s = kSteps[g_cameraStep - 1];
    SetActorFrame(a, kCameraFrame + s.frame);
    placeAt(a, kCameraH + s.dh, kPanelTop + s.dv);
    g_cameraCountdown = 10;
}

// An actor's id in a picture: its item's; the panel's elements have none.
int16_t idOf(const AnimActor* a, const SceneItem* items) {
    for (const SceneItem* i = items; i && i->state != kEndOfItems; ++i)
        if (i->actor == a) return i->id;
    // FillSnapshot takes 0 as "not part of the picture" and leaves the actor out.
    return 0;
}

}  // namespace

PanelButton AddExitButton(DisplayList& list, int h) {
    AnimActor* a = button(list, kExitFrame, h, true, 2, LeaveAction, kKeyEsc);
    // The test on the actor matters: when button fails early, g_lastSpot still holds the hot spot
    // of an earlier button.
    return {a, a ? g_lastSpot : nullptr};
}

void AddCameraButton(DisplayList& list) {
    g_camera = button(list, kCameraFrame, kCameraH, true, 9, LeaveAction, 0, kCameraFrame + 4);
    g_cameraStep = -1;
}

void AddReplayButton(DisplayList& list, int screenType, void (*start)(), void (*end)()) {
    static constexpr int kFrames[9] = {0, 0, 0, 4, 5, 6, 4, 7, 5};
    const int frame = screenType >= 0 && screenType < 9 ? kFrames[screenType] : 0;
    g_replayStart = start;
    g_replayEnd = end;
    g_replaying = false;
    button(list, frame, 200, false, 0, replay, kKeyAltR);
}

PanelButton AddPrintButton(DisplayList& list, bool colouring) {
    // Without printing in the settings there is no button, and the caller gets an empty pair.
    if (settings().printing != 1) return {};
    g_printColouring = colouring;
    AnimActor* a = button(list, kPrintFrame, 280, false, 0, print, 0);
    return {a, a ? g_lastSpot : nullptr};
}

PanelButton AddPanelButton(DisplayList& list, int frame, int h, int16_t id, HotSpotCallback callback, int16_t key) {
    AnimActor* a = button(list, frame, h, false, id, callback, key);
    return {a, a ? g_lastSpot : nullptr};
}

void AddPlainButtons(DisplayList& list, HotSpotCallback callback) {
    button(list, 13, 111, false, 0, callback, 0);
    button(list, 14, 168, false, 1, callback, 0);
}

void AddCounter(DisplayList& list) {
    if (!button(list, kCounterFrame, 142, false, -1, nullptr, 0)) return;
    for (int i = 0; i < 2; ++i) {
        AnimActor* d = AddActor(list, nullptr, 0, 0, PanelFrames(), nullptr, PanelFrameCount(), 0);
        SetActorAnimation(d, kDigitFrame, kDigitFrame + kBlankDigit, kDigitFrame + kBlankDigit, nullptr);
        placeAt(d, 146 + 8 * i, 186);
        // In front of the counter's window.
        UnlinkActor(list, d);
        InsertActor(list, d, 0);
        ShowActor(d);
        g_digits[i] = d;
    }
}

// A leading zero is left blank and a single digit is centred: 42 puts its digits at h 146 and 154,
// 7 puts one at 150, 0 leaves the window blank, and 120 shows 99.
void ShowCount(int n) {
    if (!g_digits[0] || !g_digits[1]) return;
    n = std::clamp(n, 0, 99);
    const int tens = n / 10, units = n % 10;
    SetActorFrame(g_digits[0], kDigitFrame + (tens == 0 ? kBlankDigit : tens));
    SetActorFrame(g_digits[1], kDigitFrame + (n == 0 ? kBlankDigit : units));
    placeAt(g_digits[1], tens == 0 ? 150 : 154, 186);
}

AnimActor* CounterDigit(int n) { return n == 0 || n == 1 ? g_digits[n] : nullptr; }

void AddLever(DisplayList& list, SceneItem* items) {
    g_lever = Lever{};
    g_lever.items = items;
    FrameRecord* f = PanelFrames();
    if (!f || kLeverFrame + 2 >= PanelFrameCount()) return;
    AnimActor* a = AddActor(list, nullptr, 0, 0, f, PanelMasks(), PanelFrameCount(), -1);
    // Starts on the middle frame, matching the position 1 that a fresh Lever holds.
    SetActorAnimation(a, kLeverFrame, kLeverFrame + 1, kLeverFrame + 2, nullptr);
    ShowActor(a);
    g_lever.actor = a;
    HotSpot* s = AddHotSpot(nullptr, 0, leverClick, 0, 0);
    if (!s) return;
    const Rect& r = a->image.rect;
    // Only the size counts here; CentreHotSpotAt then gives the rectangle its place, and the actor
    // is put at its corner.
    s->rect = Rect{0, 0, static_cast<int16_t>(r.bottom - r.top), static_cast<int16_t>(r.right - r.left)};
    CentreHotSpotAt(s, kLeverH, kLeverV, kLeverStrip);
    placeAt(a, s->rect.left, s->rect.top);
    g_lever.spot = s;
}

// Within the band, 80 to 110, the last speed is kept. A top of 60 is 20 away and gives entry 4,
// which is 40; a top of 30 is 50 away and is capped at entry 9, which is 1.
int LeverSpeedAt(int top, int kept) {
    int distance = 0;
    if (top < kBandTop) distance = kBandTop - top;
    else if (top > kBandBottom) distance = top - kBandBottom;
    else return kept;
    return kSpeeds[std::min(distance / 5, 9)];
}

void LeverFollow(int v) {
    if (!g_lever.dragging || !g_lever.spot) return;
    setLeverPosition(v < kBandTop ? 0 : v < kBandBottom ? 1 : 2);
    CentreHotSpotAt(g_lever.spot, kLeverH, v, kLeverStrip);
    if (g_lever.actor) placeAt(g_lever.actor, g_lever.spot->rect.left, g_lever.spot->rect.top);
    // The speed comes from the top of the hot spot after it was centred, not from v, which alone
    // decides the position.
    g_lever.speed = LeverSpeedAt(g_lever.spot->rect.top, g_lever.speed);
}

void EndLeverDrag() {
    if (g_lever.dragging) gx::mouseBounds(0, 0, 319, 199);
    g_lever.dragging = false;
    // Without its spot LeverFollow does nothing, so the lever stays still until AddLever builds a
    // new one.
    g_lever.spot = nullptr;
}

bool LeverDragging() { return g_lever.dragging; }
int LeverDirection() { return g_lever.direction; }
int LeverSpeed() { return g_lever.speed; }
HotSpot* LeverSpot() { return g_lever.spot; }
AnimActor* LeverActor() { return g_lever.actor; }
AnimActor* CameraActor() { return g_camera; }
bool ReplayRunning() { return g_replaying; }

void ClearPanel() {
    // Must come before g_lever is reset: it needs the dragging flag to know that the pointer is
    // still confined to the strip.
    EndLeverDrag();
    if (g_cameraStep >= 0) BusyOff();
    if (g_replaying) BusyOff();
    g_camera = nullptr;
    g_cameraStep = -1;
    g_digits[0] = g_digits[1] = nullptr;
    g_lever = Lever{};
    g_replaying = false;
    g_replayStart = g_replayEnd = nullptr;
}

void EndReplayWhenDone(const SceneItem* items) {
    if (!g_replaying) return;
    // The replay is over only when every item up to the end mark is in state 0; one item still at
    // work puts it off to a later call.
    for (const SceneItem* i = items; i && i->state != kEndOfItems; ++i)
        if (i->state != 0) return;
    if (g_replayEnd) g_replayEnd();
    redrawList();
    g_replaying = false;
    BusyOff();
}

void FillSnapshot(const SceneItem* items, uint8_t* record) {
    AlbumPicture p;
    const ScreenContext* c = CurrentScreenContext();
    p.screen = c ? c->type : 0;
    // The first border style is random from 0 to 3 and later ones follow in turn, 3 going back to
    // 0, so two pictures in a row never share a border.
    g_borderStyle = g_borderStyle < 0 ? dos::crt::rand() % 4 : (g_borderStyle + 1) % 4;
    p.borderStyle = static_cast<int16_t>(g_borderStyle);
    // Actors are taken in list order until kAlbumObjects are stored; hidden ones and those without
    // an item do not use up a place.
    for (AnimActor* a = MainList().first; a && static_cast<int>(p.objects.size()) < kAlbumObjects; a = a->next) {
        if (!a->visible) continue;
        const int16_t id = idOf(a, items);
        if (id != 0) p.objects.push_back({id, a->currentFrame, a->v, a->h, a->drawMode});
    }
    EncodeAlbumPicture(p, record);
}

void TakeSnapshot(const SceneItem* items) {
    auto* record = static_cast<uint8_t*>(mycalloc(1, kAlbumRecordSize));
    // Returns before BusyOn, so a failed allocation leaves no busy state behind.
    if (!record) return;
    BusyOn();
    FillSnapshot(items, record);
    AddPicture(record);
    myfree(record);
    // With no camera on the panel there is no cameraStep to end the busy state, so it ends here.
    if (!g_camera) {
        BusyOff();
        return;
    }
    // The camera flashes; the busy pointer stays until it is back in its place.
    g_camera->behaviour = cameraStep;
    g_cameraStep = 1;
    SetActorFrame(g_camera, kCameraFrame + 1);
    placeAt(g_camera, kCameraH, kPanelTop - 9);
    g_cameraCountdown = 10;
}

// The next snapshot draws its border style at random again.
void ResetSnapshots() { g_borderStyle = -1; }

}  // namespace picture
