// Actors and animation scripts: display lists of actors drawn through one
// off-screen buffer, with only the changed rectangles redrawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/rect.h"
#include "picture/resources.h"

namespace picture {

struct AnimActor;
struct DisplayList;

using ActorRoutine = void (*)(AnimActor* actor);
using ScriptCallback = uint8_t (*)(int n, AnimActor* actor, bool fresh);

struct ActorState {
    int16_t visible = 0, v = 0, h = 0;
    Rect rect;
    Rect source;
    FrameRecord image, mask;
    int16_t drawMode = 0;
};

// The updates a caption of `length` characters stays: its characters' time,
// at least a second, at the caption speed.
int CaptionUpdates(size_t length);

struct AnimActor {
    int16_t dirty = 0;
    int16_t visible = 0;
    int16_t v = 0, h = 0;
    Rect rect;
    Rect source;
    FrameRecord image, mask;
    int16_t drawMode = 0;
    ActorState previous;
    int16_t moveCounter = 0, movePeriod = 0, moveDh = 0, moveDv = 0;
    int32_t stepH = 0, stepV = 0, accH = 0, accV = 0;
    int16_t frameCounter = 0, framePeriod = 0;
    int16_t firstFrame = 0, currentFrame = 0, lastFrame = 0;
    FrameRecord* imageTable = nullptr;
    FrameRecord* maskTable = nullptr;
    ActorRoutine behaviour = nullptr;
    ActorRoutine after = nullptr;
    // The caption (never drawn while active): string n of the string table
    // `captionTable` (0: none) while script op 15 waits on it.
    int16_t captionActive = 0;
    Rect captionRect;
    int16_t captionTable = 0;
    uint8_t captionChanged = 0;
    const uint8_t* script = nullptr;
    uint32_t scriptSize = 0;
    uint32_t offset = 0;
    int16_t stepCounter = 0, stepTarget = 0;
    ScriptCallback scriptCallback = nullptr;
    int16_t loopCounter = 0;
    int16_t endFlag = 0;
    int32_t user = 0;
    AnimActor* next = nullptr;
    AnimActor* prev = nullptr;
};

using BackgroundRoutine = void (*)(DisplayList* list, const Rect& r);
using ListCallback = void (*)(int16_t value);

struct DisplayList {
    Rect area;
    gx::Buffer buffer;
    int16_t variable = 0;
    AnimActor* first = nullptr;
    AnimActor* last = nullptr;
    BackgroundRoutine background = nullptr;
    ListCallback callback = nullptr;
};

// The program's main display list over the whole display.
DisplayList& MainList();

void CreateDisplayList(DisplayList& list, const Rect& area, int kind);
void FreeDisplayList(DisplayList& list);
// `script` is the SCPT resource (its index first) or null.
AnimActor* AddActor(DisplayList& list, const uint8_t* script, uint32_t scriptSize, int index, FrameRecord* images,
                    FrameRecord* masks, int count, int16_t drawMode);
AnimActor* InsertActor(DisplayList& list, AnimActor* actor, int position);
void UnlinkActor(DisplayList& list, AnimActor* actor);
void RemoveActor(DisplayList& list, AnimActor* actor);
void SetActorFrame(AnimActor* a, int n);
void SetActorAnimation(AnimActor* a, int first, int start, int last, ActorRoutine behaviour);
void MoveActor(AnimActor* a, int steps, int dh, int dv);
void StepActor(AnimActor* a);
void HideActor(AnimActor* a);
void ShowActor(AnimActor* a);
void UpdateActors(DisplayList& list, const Rect* clip, bool animate, bool draw);
void RedrawArea(DisplayList& list, AnimActor* actor, const Rect& r, bool include);
void pScriptor(DisplayList& list, AnimActor* a);
// Draws one actor state into the list's buffer (RedrawArea's step, for tests).
void DrawActorState(DisplayList& list, const ActorState& s);

}  // namespace picture
