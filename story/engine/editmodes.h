// The editor's modes and its handling of the mouse and keys: page mode
// (0), objects mode (1), title-page mode (2) and scenery mode (3). A click
// is routed by the region of the mode it falls in, Tab moves the pointer
// from hot spot to hot spot, the arrows move it and Enter clicks with it;
// a pressed button is tracked with its pressed look, a band selection
// drawn, and the pointer's shape follows the text under it.
//
// Every rectangle is in the page window's coordinates (origin at screen
// row 14); clicks and the pointer are converted before they are tested.
#pragma once

#include "story/engine/events.h"
#include "story/engine/toolbox.h"

namespace story {

struct TextRecord;

enum EditMode : int { kPageMode = 0, kObjectsMode = 1, kTitleMode = 2, kSceneryMode = 3 };

// The editor's share of the main loop: a mouse-down below the menu bar,
// a key without Ctrl or Alt, a mouse move.
void EditorClick(const EventRecord& e);
void EditorKey(const EventRecord& e);  // page and title-page modes
void ObjectsKey(const EventRecord& e);
void SceneryKey(const EventRecord& e);
void EditorModeKey(const EventRecord& e);  // by the current mode
void PointerShape(const TextRecord* r);

// Act at the pointer (also Enter).
void PageClick(bool shift);
void TitleClick(bool shift);
void ObjectsClick(bool shift);
void SceneryClick(bool shift);

// Moves the pointer to the centre of the mode's next hot spot.
void NextHotSpot();
// The tool buttons in use for the mode and palette state.
int HotSpotCount();
// The tool button under a local point, or -1.
int ButtonAtPoint(Point p);
// ButtonAtPoint, then TrackButton on it: the button released on, or -1.
int ToolButtonClick(Point p);
// Follows a press on a local rectangle with the button's pressed look
// (number -1: a frame of `colour`); true when released inside.
bool TrackButton(int number, const Rect& r, uint8_t colour);
// One event of a drag loop: true when the drag ends (the button released,
// Enter); an arrow key moves the pointer.
bool DragStep();
void MovePointer(uint16_t key);
// A rubber band from a local point, confined to the scene; the band in
// local coordinates.
void RubberBand(Point start, Rect& band);
// The page buttons: false (with a beep) before the title page.
bool PreviousPage();
bool NextPage();

// The pointer in local coordinates.
Point LocalMouse();
// Puts the pointer on a local point.
void SetLocalMouse(Point p);
// The centre of a rectangle.
Point CentreOf(const Rect& r);

}  // namespace story
