// What the scenes share (see scenes.h).
#include "picture/scenes.h"

#include <algorithm>

#include "picture/datarects.h"
#include "picture/minigame.h"
#include "picture/sound.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

constexpr int kMaxProps = 28;
constexpr int kMaxSceneSpots = 32;
// The pupils' offsets by direction: above right from steep to level, above
// left, below right, below left.
constexpr int16_t kLook[5][2] = {{0, 2}, {1, 2}, {2, 1}, {2, 1}, {2, 0}};

}  // namespace

std::vector<Rect> ReadSceneSpots(const uint8_t* data, uint32_t size) {
    Rect spots[kMaxSceneSpots];
    const int n = ParseRects(data, size, spots, kMaxSceneSpots);
    return std::vector<Rect>(spots, spots + n);
}

void AddSceneSpots(int screen, HotSpotCallback click) {
    Rect spots[kMaxSceneSpots];
    const int n = LoadRects(static_cast<uint16_t>(screen * 100 + 1820), spots, kMaxSceneSpots);
    for (int i = 0; i < n; ++i)
        if (HotSpot* s = AddHotSpot(nullptr, static_cast<int16_t>(i), click, 0, 0)) s->rect = spots[i];
}

void DealAgain() {
    EndMiniGame();
    DealMiniGame();
}

void AddScenePanel(int screen, HotSpotCallback click, void (*replayStart)()) {
    AddExitButton(MainList(), 20);
    if (HotSpot* exit = HotSpotByKey(kKeyEsc)) {
        exit->id = 99;
        exit->callback = click;
    }
    AddLever(MainList(), MiniGameItems());
    AddCameraButton(MainList());
    AddSoundSwitches(MainList(), 49);
    AddReplayButton(MainList(), screen, replayStart, DealAgain);
}

FrameSet* StartSceneDisplay(int screen) {
    FrameSet* background = NewFrameSetHandle(static_cast<uint16_t>(screen * 100 + 1800));
    SetSceneBackground(FrameAt(background, 0), 0);
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    return background;
}

void EndSceneDisplay(SceneObject* props, FrameSet*& background, bool toAlbum) {
    if (toAlbum) {
        ReleaseMiniGame();
        RemoveAllHotSpots();
    }
    FreeGuide();
    for (SceneObject* p = props; p->loaded != -1; ++p) UnloadSceneObject(*p);
    ClearPanel();
    FreeDisplayList(MainList());
    SetSceneBackground(nullptr, 0);
    FreeFrameSet(background);
    background = nullptr;
}

void LeaveScene(SceneObject* props, FrameSet*& background, int next, bool hasGuide) {
    EndSceneDisplay(props, background, next == 9);
    if (hasGuide) SetGuideHidden(0);
    SelectScreen(next);
    GoToSelectedScreen();
}

void LoadShownProps(SceneObject* props) {
    for (SceneObject* p = props; p->loaded != -1; ++p)
        if (p->showOnLoad) LoadSceneObject(*p);
}

void RevealScene(int screen) {
    DrawArea(kSceneRect);
    LoadScreenPalette(screen);
    ShowScreenPalette(1);
}

GuideDescriptor SceneGuide(int screen, int v, int h) {
    GuideDescriptor d;
    d.frameSetId = static_cast<int16_t>(screen * 100 + 1850);
    d.frameCount = 1;
    d.restFrame = 0;
    d.blinkFrame = 1;
    d.talkFrame = 2;
    d.eye1Frame = 3;
    d.eye2Frame = 4;
    d.v = static_cast<int16_t>(v);
    d.h = static_cast<int16_t>(h);
    for (int e = 0; e < 2; ++e) {
        GuideEye& eye = e == 0 ? d.eye1 : d.eye2;
        eye.v = static_cast<int16_t>(v + 12);
        eye.h = static_cast<int16_t>(h + 10 + 10 * e);
        eye.senseWidth = 80;
        eye.senseHeight = 60;
        eye.pupilWidth = eye.pupilHeight = 4;
        for (int dir = 0; dir < 20; ++dir) {
            const int16_t* look = kLook[dir % 5];
            const bool left = (dir / 5) % 2 == 1, below = dir >= 10;
            eye.offsets[dir][0] = static_cast<int16_t>(left ? -look[0] : look[0]);
            eye.offsets[dir][1] = static_cast<int16_t>(below ? look[1] : -look[1]);
        }
    }
    return d;
}

void GuideToggle::step() {
    if (!Passed(deadline)) return;
    deadline = Deadline(300);
    flag = static_cast<int16_t>(!flag);
    SetGuideHidden(flag);
}

const SceneItem* PropItems(const SceneObject* props) {
    static SceneItem table[kMaxProps + 1];
    int n = 0;
    for (const SceneObject* p = props; p->loaded != -1 && n < kMaxProps; ++p, ++n)
        table[n] = SceneItem{p->state, p->frameSetId, p->actor, 0, 0, 0};
    table[n] = SceneItem{};
    table[n].state = kEndOfItems;
    return table;
}

const SceneItem* SnapshotItems(const SceneObject* props, int screen) {
    static SceneItem table[kMaxProps + 2 * kMaxMiniItems + 1];
    int n = 0;
    for (const SceneObject* p = props; p->loaded != -1 && n < kMaxProps; ++p)
        table[n++] = SceneItem{0, p->frameSetId, p->actor, 0, 0, 0};
    const SceneItem* items = MiniGameItems();
    for (int i = 0; i < MiniGameCount(); ++i) {
        table[n++] = SceneItem{0, items[i].id, items[i].actor, 0, 0, 0};
        table[n++] = SceneItem{0, static_cast<int16_t>(screen * 100 + 1840), MiniGameCover(i), 0, 0, 0};
    }
    table[n] = SceneItem{};
    table[n].state = kEndOfItems;
    return table;
}

void SceneTick() {
    if (LeverDragging()) {
        int x = 0, y = 0;
        gx::mousePosition(x, y);
        LeverFollow(y);
    }
    PlaySoundIfIdle(kForcedTune);
    MiniGameStep();
    UpdateActors(MainList(), nullptr, true, false);
    FloatItems();
}

void UnloadIdle(SceneObject* props, std::initializer_list<int> which) {
    for (int i : which)
        if (props[i].loaded && props[i].state == 0) UnloadSceneObject(props[i]);
}

void ResetProps(SceneObject* props) {
    for (SceneObject* p = props; p->loaded != -1; ++p) p->state = 0;
}

void ForgetProps(SceneObject* props) {
    for (SceneObject* p = props; p->loaded != -1; ++p) ForgetSceneObject(*p);
}

void PropMove::start(AnimActor* a, int toH, int toV, int steps) {
    h = static_cast<int16_t>(toH);
    v = static_cast<int16_t>(toV);
    left = static_cast<int16_t>(std::max(steps, 1));
    MoveActor(a, left, h - a->h, v - a->v);
}

bool PropMove::step(AnimActor* a) {
    if (StandsAt(a, h, v)) return true;
    if (left > 1) {
        --left;
        StepActor(a);
    } else {
        left = 0;
        PlaceAt(a, h, v);
    }
    return StandsAt(a, h, v);
}

bool StandsAt(const AnimActor* a, int h, int v) { return a->h == h && a->v == v; }
void PlaceAt(AnimActor* a, int h, int v) { MoveActor(a, 0, h - a->h, v - a->v); }
void DrawArea(const Rect& r) { RedrawArea(MainList(), MainList().last, r, true); }
void RedrawActor(const AnimActor* a) {
    if (a) DrawArea(a->rect);
}

}  // namespace picture
