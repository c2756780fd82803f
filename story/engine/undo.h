// One level of undo: the last undoable action and what it changed, undone
// and redone by exchange (the saved state and the current one trade
// places); and the Edit menu.
#pragma once

#include <array>
#include <cstdint>

#include "story/engine/document.h"

namespace story {

enum UndoKinds : int {
    kUndoNone = 0,
    kUndoClear = 1,
    kUndoCut = 2,
    kUndoPaste = 3,
    kUndoBorder = 4,
    kUndoFont = 5,
    kUndoColour = 6,
    kUndoTyping = 7,
    kUndoSound = 8,
    kUndoNewObject = 9,
    kUndoFlip = 10,
    kUndoMove = 11,
    kUndoOrder = 12,
    kUndoSize = 13,
    kUndoNames = 14,
    kUndoScenery = 15,
    kUndoMusic = 16,
};

// What an undo exchanges.
enum UndoClassKind : int { kUndoOther = 0, kUndoObjects = 1, kUndoText = 2 };

constexpr int kSnapshotBytes = 2270;

struct UndoRecord {
    int kind = 0;
    int undone = 0;
    // Fixed when the action is recorded: whether it exchanges text or
    // objects (a later click into a text box does not change it).
    int klass = 0;
    std::array<uint8_t, kSnapshotBytes> text{}, styles{};
    int caret = 0;
    int16_t oldBorder = 0;
    PageHeader oldScenery;
    int16_t oldTitleMusic = 0, oldEndingMusic = 0;
};
UndoRecord& Undo();

void RecordUndo(int kind);
void ClearUndo();
void SaveTextForUndo();
void SaveObjectsForUndo();
int UndoClass();
void UndoRedo();
// True when the record holds a text snapshot (cleared by DeactivateText).
bool UndoHoldsText();

// The Edit menu (menu 3).
void EditMenuState();
void EditCommand(int item);
void ClearSelection();

}  // namespace story
