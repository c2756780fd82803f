// The six animated scenes (screens 3 to 8) and what they share: their hot
// spots from the resource file, the control panel they all build, the
// guide and its hidden setting that flips every 300 ticks, the props as the
// panel's item table, and the moves of their props.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "picture/frame.h"
#include "picture/guide.h"
#include "picture/screens.h"

namespace picture {

void Scene3Entry();
void Scene4Entry();
void Scene5Entry();
void Scene6Entry();
void Scene7Entry();
void Scene8Entry();
// Forget a scene's run-time state (a new run of the program).
void ResetScene3();
void ResetScene4();
void ResetScene5();
void ResetScene6();
void ResetScene7();
void ResetScene8();
// A scene's prop table (tests).
SceneObject* Scene3Props();
SceneObject* Scene4Props();
SceneObject* Scene5Props();
SceneObject* Scene6Props();
SceneObject* Scene7Props();
SceneObject* Scene8Props();
// The colour run of scenes 5 and 6 (19 steps, 3 ticks apart).
void StartSceneColourRun();

// --- what the scenes share --------------------------------------------------------

// The rectangles of a scene's hot-spot DATA: 8-byte records until a first
// word of -1 (at most 32), each rebuilt from the smaller and larger of its
// two corners and kept on the display.
std::vector<Rect> ReadSceneSpots(const uint8_t* data, uint32_t size);
// One hot spot per rectangle of DATA t × 100 + 1820, ids from 0.
void AddSceneSpots(int screen, HotSpotCallback click);
// The panel of a scene: the exit button as hot spot 99 with `click`, the
// camera button, the lever, the sound switches and the replay button, whose
// end deals a new game; `replayStart` stops what would not end by itself.
void AddScenePanel(int screen, HotSpotCallback click, void (*replayStart)() = nullptr);

// The background of screen t on a fresh display list over the scene.
FrameSet* StartSceneDisplay(int screen);
// Ends a visit: the lever's drag, the game, hot spots, props, panel,
// display list, background and guide released.
void EndSceneDisplay(SceneObject* props, FrameSet*& background);

// Loads the props a scene shows from its start.
void LoadShownProps(SceneObject* props);
// Draws the scene and shows its palette.
void RevealScene(int screen);

// The guide of scenes 3 to 7: frame set t × 100 + 1850 with its body at (v, h).
GuideDescriptor SceneGuide(int screen, int v, int h);
// The guide's hidden setting, flipped every 300 ticks while a scene runs;
// each scene keeps its own across visits.
struct GuideToggle {
    int16_t flag = 0;
    uint32_t deadline = 0;
    void step();
};

// The props (and the game's items and covers) as the panel's item table.
const SceneItem* PropItems(const SceneObject* props);
const SceneItem* SnapshotItems(const SceneObject* props, int screen);
// The periodic step's end: the forced tune, the game, the actors, the floating items.
void SceneTick();
// Unloads the listed props when they are loaded and idle.
void UnloadIdle(SceneObject* props, std::initializer_list<int> which);
void ResetProps(SceneObject* props);
void ForgetProps(SceneObject* props);
// The replay's end on every scene: a new game.
void DealAgain();

// A prop's move to (h, v) in a number of steps, one step at a time; it
// ends exactly on its target.
struct PropMove {
    int16_t h = 0, v = 0, left = 0;
    void start(AnimActor* a, int toH, int toV, int steps);
    // One step; true once the actor stands on the target.
    bool step(AnimActor* a);
};
bool StandsAt(const AnimActor* a, int h, int v);
void PlaceAt(AnimActor* a, int h, int v);
void DrawArea(const Rect& r);
void RedrawActor(const AnimActor* a);

constexpr int kForcedTune = 32768 + 18;

// --- the skeleton every scene fills -------------------------------------------------

// A scene's own tables and hooks. The skeleton runs what every scene shares:
// the setup (sound bank, forced tune, props, guide, hot spots, game, panel,
// palette), the click on the exit button (id 99), the periodic step and the
// leave, and calls the hooks at their places.
struct SceneHooks {
    int screen = 0;
    SceneObject* props = nullptr;
    // The guide's body at (guideV, guideH) and its hidden setting's toggle;
    // null for a scene without a guide.
    GuideDescriptor* guide = nullptr;
    GuideToggle* toggle = nullptr;
    int guideV = 0, guideH = 0;
    // Props loaded with the scene that wait hidden for a click.
    std::vector<int> hiddenAtStart{};
    // The exit waits in the scene (its hot spots and game stay until the
    // exit hook releases them); otherwise both go with the exit click.
    bool exitWaits = false;
    void (*prepare)() = nullptr;      // the scene's variables, first thing at setup
    void (*dealt)() = nullptr;        // after the game's deal
    void (*paneled)() = nullptr;      // after the panel
    void (*replayStart)() = nullptr;  // see AddScenePanel
    void (*started)() = nullptr;      // after the setup step
    void (*exit)() = nullptr;         // the exit button: the scene's exit prop
    // A scene hot spot clicked while the scene runs, no replay runs and no
    // item of the game is held or flying.
    void (*clicked)(HotSpot* spot) = nullptr;
    void (*running)() = nullptr;  // each step while the scene runs
    void (*leaving)() = nullptr;  // each step once the exit was clicked
};
// Registers the scene's callbacks (its entry).
void EnterScene(const SceneHooks& scene);
// The exit button was clicked in the current scene.
bool SceneLeaving();
// The scene's exit is over: the guide's hidden setting cleared, and the
// leave runs `period` ticks later.
void FinishSceneExit(int period);
// Forgets the skeleton's state of the scene (a new run of the program).
void ResetSceneSkeleton();

}  // namespace picture
