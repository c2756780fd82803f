// What the screens share: palettes, the white flash, the palette-cycling
// job, the control panel's pieces the hub uses, the scene framework (props
// that load when they play), the screen table's entries, and the screens.
#pragma once

#include <cstdint>

#include "picture/actors.h"
#include "picture/frame.h"
#include "picture/rect.h"
#include "picture/resources.h"

namespace picture {

// --- palettes ------------------------------------------------------------------
void SetBasePalette(const uint8_t* rgb768);
void LoadScreenPalette(int n);
void ShowScreenPalette(int mode);
void HideScreenPalette(int mode);
void Flash(int ticks);
void LoadPaletteInto(uint16_t id, uint8_t* rgb768);

// --- palette cycling (job 5) ------------------------------------------------------
struct CycleEntry {
    int16_t index, red, green, blue;
};
void StartPaletteCycle(CycleEntry* table, int n, int period);
void StartPaletteCycleFor(CycleEntry* table, int n, int period, int steps);
void StopPaletteCycle();
void PaletteCycleStep(int n);

// --- control panel ----------------------------------------------------------------
void LoadPanelImages();
void FreePanelImages();
constexpr uint16_t kPanelSet = 1010;
constexpr int kPanelFrames = 36;
FrameRecord* PanelFrames();
FrameRecord* PanelMasks();  // frames 8, 15..19 and 32..34 only
int PanelFrameCount();
// The leave action of buttons and doors: sound 41, job 1 to mode 3, the id
// as the leave reason, which is the next screen (NextScreen).
int LeaveAction(HotSpot* spot, int unused);
int16_t LeaveReason();
void AddSoundSwitches(DisplayList& list, int h);

// A scene's item: 36 bytes in the original's table, which ends with a state of -1.
struct SceneItem {
    int16_t state = 0;  // 0 idle
    int16_t id = 0;     // the frame set an album page draws it from
    AnimActor* actor = nullptr;
    int16_t direction = 0;
    int16_t counter = 0, counter2 = 0;
};
constexpr int16_t kEndOfItems = -1;

// The panel's buttons, each on `list` with its hot spot. `h`: the exit
// button's place (20, or 8 on the colouring screen). A screen may give a
// button's hot spot an id and a handler of its own.
struct PanelButton {
    AnimActor* actor = nullptr;
    HotSpot* spot = nullptr;
};
PanelButton AddExitButton(DisplayList& list, int h);
void AddCameraButton(DisplayList& list);
// The replay button's frame follows the scene (`screenType`); `start` plays
// the scene's items, `end` runs when every item is idle again.
void AddReplayButton(DisplayList& list, int screenType, void (*start)(), void (*end)());
// Only when printing is on (else nothing).
PanelButton AddPrintButton(DisplayList& list, bool colouring);
// A plain button of the panel's frame `frame` at (h, 182).
PanelButton AddPanelButton(DisplayList& list, int frame, int h, int16_t id, HotSpotCallback callback, int16_t key);
// Buttons 13 and 14 with hot spots 0 and 1 (previous and next) and the screen's callback.
void AddPlainButtons(DisplayList& list, HotSpotCallback callback = nullptr);
void AddCounter(DisplayList& list);
void ShowCount(int n);
void AddLever(DisplayList& list, SceneItem* items);
// While the lever is dragged it follows pointer row `v` (the scene's update).
void LeverFollow(int v);
bool LeverDragging();
// Ends a drag of the lever (the pointer free again) and forgets its hot
// spot: a screen that is left calls it before it removes its hot spots.
void EndLeverDrag();
int LeverDirection();
int LeverSpeed();
// The speed for a lever whose hot spot has its top at row `top` (`kept` inside the band).
int LeverSpeedAt(int top, int kept);
// Forgets the panel's elements (a screen's leave callback, tests).
void ClearPanel();
HotSpot* LeverSpot();
AnimActor* LeverActor();
AnimActor* CameraActor();
AnimActor* CounterDigit(int n);  // 0 tens, 1 units
bool ReplayRunning();
void EndReplayWhenDone(const SceneItem* items);
// Stores the scene as an album page and starts the camera's animation.
void TakeSnapshot(const SceneItem* items);
// The snapshot's record as it would be stored (tests).
void FillSnapshot(const SceneItem* items, uint8_t* record);
// Forgets the border style of this run (a new run, tests).
void ResetSnapshots();

// --- deadlines ----------------------------------------------------------------------
uint32_t Deadline(uint32_t ticks);
bool Passed(uint32_t deadline);

// --- scene framework --------------------------------------------------------------------
struct SceneObject {
    int16_t state = 0;
    int16_t loaded = 0;
    int16_t frameSetId = 0;
    int16_t frameCount = 0;
    int16_t v = 0, h = 0;
    ActorRoutine tickHandler = nullptr;
    int16_t opaque = 0;
    int16_t showOnLoad = 0;
    FrameRecord* firstFrame = nullptr;
    FrameRecord* masks = nullptr;
    AnimActor* actor = nullptr;
    FrameSet* frameSet = nullptr;
};
void LoadSceneObject(SceneObject& o);
// Clears a prop's run-time fields without freeing them (a new run of the program).
void ForgetSceneObject(SceneObject& o);
void UnloadSceneObject(SceneObject& o);
int SelectScreen(int number);
void EnterSelectedScreen();
// The next screen that the scenes, the hub and the panel set.
int16_t& NextScreen();
constexpr Rect kSceneRect{0, 0, 199, 319};
// The scene's redraw routine: its background picture behind the actors.
void SetSceneBackground(FrameRecord* picture, int clearColour);
void SceneBackground(DisplayList* list, const Rect& r);
void RedrawScene();

// --- the screen table and the screens ------------------------------------------------------------
void InitScreenTable();
void OpeningEntry();
void HubEntry();
void SettingsEntry();
void AlbumEntry();
struct AlbumPicture;
// Draws an album picture's objects (their frame sets loaded for it), stamps
// (frames of `stamps`) and border corners (of `parts`) into `page`.
void ComposeAlbumPage(FrameRecord& page, const AlbumPicture& picture, FrameSet* stamps, FrameSet* parts);
void ColouringEntry();
void ResetColouring();
// Screens not built here lead back to the hub.
void ElsewhereEntry();
// Forget every screen's run-time state (a new run of the program).
void ResetHub();
void ResetOpening();

// The hub's flag: do not restart its music (set by screens that return to it).
bool& HubKeepMusic();

}  // namespace picture
