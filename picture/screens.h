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
FrameRecord* PanelFrames();
// The leave action of buttons and doors: sound 41, job 1 to mode 3, the id as the leave reason.
int LeaveAction(HotSpot* spot, int unused);
int16_t LeaveReason();
void AddSoundSwitches(DisplayList& list, int h);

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
// Screens not built here lead back to the hub.
void ElsewhereEntry();
// Forget every screen's run-time state (a new run of the program).
void ResetHub();
void ResetOpening();

// The hub's flag: do not restart its music (set by screens that return to it).
bool& HubKeepMusic();

}  // namespace picture
