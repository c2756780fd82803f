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

// Drives a scene from its entry to its leave through a table of hooks. EnterScene registers the
// callbacks; the first step builds the display, props, game and panel, and the periodic step then
// calls the scene's running or leaving hook before it updates the actors. The exit click switches
// from one hook to the other, and FinishSceneExit schedules the final leave. Helpers for hot
// spots, item tables, the guide and prop moves are shared by the scenes, as are the pointer to the
// current scene and its leaving flag.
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

// Screen 8 reads DATA 2620. A spot's id is its index in the data, and the scenes' click hooks
// switch on it, so the order of the rectangles matters; a spot that cannot be added leaves the
// other ids unchanged.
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
    // The exit button's hot spot is found by its key and redirected, so that the click reaches the
    // scene with id 99 instead of the button's own action. The button must have been added first.
    if (HotSpot* exit = HotSpotByKey(kKeyEsc)) {
        exit->id = 99;
        exit->callback = click;
    }
    AddLever(MainList(), MiniGameItems());
    AddCameraButton(MainList());
    AddSoundSwitches(MainList(), 49);
    AddReplayButton(MainList(), screen, replayStart, DealAgain);
}

// The caller must keep the returned set, because the background routine draws from its frame 0
// until EndSceneDisplay detaches it.
FrameSet* StartSceneDisplay(int screen) {
    FrameSet* background = NewFrameSetHandle(static_cast<uint16_t>(screen * 100 + 1800));
    SetSceneBackground(FrameAt(background, 0), 0);
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    return background;
}

void EndSceneDisplay(SceneObject* props, FrameSet*& background) {
    // Whichever way the scene is left, nothing of its game or hot spots
    // stays for the next screen.
    EndLeverDrag();
    ReleaseMiniGame();
    RemoveAllHotSpots();
    FreeGuide();
    for (SceneObject* p = props; p->loaded != -1; ++p) UnloadSceneObject(*p);
    ClearPanel();
    FreeDisplayList(MainList());
    // The background is detached before its frame set is freed, so that no redraw can use a freed
    // frame.
    SetSceneBackground(nullptr, 0);
    FreeFrameSet(background);
    background = nullptr;
}

// --- the skeleton ---------------------------------------------------------------------

namespace {

// Holds only the address, so the SceneHooks given to EnterScene must outlive the visit.
const SceneHooks* g_scene = nullptr;
FrameSet* g_sceneBackground = nullptr;
bool g_sceneLeaving = false;

// The exit is tested before the replay and the game, so it works during both; other clicks are
// dropped then. Once the scene is leaving, every click is ignored.
int sceneClick(HotSpot* spot, int) {
    const SceneHooks& s = *g_scene;
    if (g_sceneLeaving) return 0;
    if (spot->id == 99) {
        // The lever lets go first: its hot spot may go with the others.
        EndLeverDrag();
        PlaySound(41);
        gx::setMouseStyle(8, 255);
        if (!s.exitWaits) {
            ReleaseMiniGame();
            // This may remove the clicked spot itself, so `spot` is not used after this point.
            RemoveAllHotSpots();
        }
        g_sceneLeaving = true;
        // Kept until sceneLeave, which selects this screen.
        NextScreen() = 2;
        if (s.exit) s.exit();
        return 0;
    }
    if (ReplayRunning() || MiniGameBusy()) return 0;
    if (s.clicked) s.clicked(spot);
    return 0;
}

// The order matters: the scene's variables are reset before its props, props are loaded before
// some are hidden, and the game is set up before the panel, whose lever takes the game's items.
// The palette is hidden until RevealScene has drawn everything.
void sceneSetup() {
    const SceneHooks& s = *g_scene;
    LoadMusicBank(s.screen);
    PlaySound(kForcedTune);
    g_sceneLeaving = false;
    if (s.prepare) s.prepare();
    ResetProps(s.props);
    g_sceneBackground = StartSceneDisplay(s.screen);
    if (s.guide) {
        SetGuideHidden(1);
        *s.guide = SceneGuide(s.screen, s.guideV, s.guideH);
        SetUpGuide(*s.guide);
    }
    LoadShownProps(s.props);
    for (int i : s.hiddenAtStart) HideActor(s.props[i].actor);
    RemoveAllHotSpots();
    AddSceneSpots(s.screen, sceneClick);
    SetUpMiniGame(s.screen);
    DealMiniGame();
    if (s.dealt) s.dealt();
    HideScreenPalette(0);
    AddScenePanel(s.screen, sceneClick, s.replayStart);
    if (s.paneled) s.paneled();
    RevealScene(s.screen);
}

// Runs the setup, then puts job 1 in mode 2 with a period of 1 for the periodic step.
void sceneStepA() {
    SilenceSounds();
    sceneSetup();
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
    if (g_scene->started) g_scene->started();
}

// The hooks run before SceneTick, so idle props are unloaded outside the actors' update. While
// leaving, the guide's toggle and the check for the replay's end are skipped.
void sceneStepB() {
    const SceneHooks& s = *g_scene;
    if (!g_sceneLeaving) {
        if (s.running) s.running();
        if (s.toggle) s.toggle->step();
        EndReplayWhenDone(PropItems(s.props));
    } else if (s.leaving) {
        s.leaving();
    }
    SceneTick();
}

void sceneLeave() {
    const SceneHooks& s = *g_scene;
    SilenceSounds();
    StopPaletteCycle();
    EndSceneDisplay(s.props, g_sceneBackground);
    if (s.guide) SetGuideHidden(0);
    SelectScreen(NextScreen());
    GoToSelectedScreen();
}

}  // namespace

void EnterScene(const SceneHooks& scene) {
    g_scene = &scene;
    SetScreenCallbacks(sceneStepA, sceneStepB, sceneLeave, ClickHotSpot, HotSpotKey, RedrawScene);
}

bool SceneLeaving() { return g_sceneLeaving; }

// The scene's leaving hook must call this; otherwise the steps go on and sceneLeave is not reached
// by this path.
void FinishSceneExit(int period) {
    if (g_scene && g_scene->guide) SetGuideHidden(0);
    SetJobMode(1, 3);
    SetJobPeriod(1, period);
}

// Drops the pointers without freeing the background, which EndSceneDisplay does on a normal leave.
void ResetSceneSkeleton() {
    g_scene = nullptr;
    g_sceneBackground = nullptr;
    g_sceneLeaving = false;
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
        // The eyes sit 10 and 20 columns to the right of the body's left edge.
        eye.h = static_cast<int16_t>(h + 10 + 10 * e);
        eye.senseWidth = 80;
        eye.senseHeight = 60;
        eye.pupilWidth = eye.pupilHeight = 4;
        // The 20 directions are four groups of five: above right, above left, below right, below
        // left. Direction 7 takes entry 2, {2, 1}, and lies above left, so it becomes {-2, -1};
        // direction 13 takes entry 3 and stays {2, 1}.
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

// Returns a static table that the next call overwrites. Props beyond kMaxProps are left out, and
// the spare last entry holds the end mark.
const SceneItem* PropItems(const SceneObject* props) {
    static SceneItem table[kMaxProps + 1];
    int n = 0;
    for (const SceneObject* p = props; p->loaded != -1 && n < kMaxProps; ++p, ++n)
        table[n] = SceneItem{p->state, p->frameSetId, p->actor, 0, 0, 0};
    table[n] = SceneItem{};
    table[n].state = kEndOfItems;
    return table;
}

// Uses a table of its own, so PropItems' result stays intact. All states are 0 here, because only
// the end mark may be -1.
const SceneItem* SnapshotItems(const SceneObject* props, int screen) {
    static SceneItem table[kMaxProps + 2 * kMaxMiniItems + 1];
    int n = 0;
    for (const SceneObject* p = props; p->loaded != -1 && n < kMaxProps; ++p)
        table[n++] = SceneItem{0, p->frameSetId, p->actor, 0, 0, 0};
    const SceneItem* items = MiniGameItems();
    // Each game item takes two entries, the item and then its cover, which is why the table
    // reserves 2 * kMaxMiniItems. On screen 8 the covers have id 2640.
    for (int i = 0; i < MiniGameCount(); ++i) {
        table[n++] = SceneItem{0, items[i].id, items[i].actor, 0, 0, 0};
        table[n++] = SceneItem{0, static_cast<int16_t>(screen * 100 + 1840), MiniGameCover(i), 0, 0, 0};
    }
    table[n] = SceneItem{};
    table[n].state = kEndOfItems;
    return table;
}

// Runs while the scene plays and while it leaves, so the exit prop's handler still gets its ticks.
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

// Touches only the state; loaded props stay loaded.
void ResetProps(SceneObject* props) {
    for (SceneObject* p = props; p->loaded != -1; ++p) p->state = 0;
}

void ForgetProps(SceneObject* props) {
    for (SceneObject* p = props; p->loaded != -1; ++p) ForgetSceneObject(*p);
}

void PropMove::start(AnimActor* a, int toH, int toV, int steps) {
    h = static_cast<int16_t>(toH);
    v = static_cast<int16_t>(toV);
    // At least one step, so a count of 0 or less still reaches the target on the first step.
    // MoveActor takes distances, hence the differences.
    left = static_cast<int16_t>(std::max(steps, 1));
    MoveActor(a, left, h - a->h, v - a->v);
}

// With ten steps, nine calls use StepActor and the tenth places the actor on the target, which
// absorbs any rounding on the way. Calls after the arrival change nothing and return true.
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
// Takes h before v, unlike the prop tables and rectangles, and passes a step count of 0 with the
// distance still to go.
void PlaceAt(AnimActor* a, int h, int v) { MoveActor(a, 0, h - a->h, v - a->v); }
void DrawArea(const Rect& r) { RedrawArea(MainList(), MainList().last, r, true); }
void RedrawActor(const AnimActor* a) {
    if (a) DrawArea(a->rect);
}

}  // namespace picture
