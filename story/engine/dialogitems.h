// The items of a dialog: drawn by kind, a press followed, the item under
// the pointer framed, and the small changes dialogs make to their items.
// Paint uses the port's back colour, frames its fore colour, texts are
// laid out in the item's rectangle with a justification.
#pragma once

#include <string>

#include "story/engine/dialogs.h"
#include "story/engine/editmodes.h"

namespace story {

void DrawItems(DialogRecord& d);
void DrawItem(DialogItem& item, DialogRecord& d);
void DrawPressedButton(DialogItem& item, DialogRecord& d);
// Follows a press on the item: its number, or 0 when released outside.
int TrackItem(DialogItem& item, Point local, DialogRecord& d, bool shift);
void UpdateHighlight(DialogRecord& d);
void FrameItem(const DialogItem& item, bool on);
// After RunModalDialog: toggles a check box, sets a radio button.
void ClickItem(int number, DialogRecord& d);
void SetRadio(int number, DialogRecord& d, bool on);
void ToggleCheckBox(int number, DialogRecord& d);
void HideItem(DialogItem& item);
void ShowItem(DialogItem& item, DialogRecord& d);
void SetItemState(DialogItem& item, uint8_t state, DialogRecord& d);
void DrawItemText(int number, const std::string& text, int colour, int justification, DialogRecord& d);
// A button of `count` arrows (the sprite table's scroll arrows, 5 up and 6
// down) stacked and centred in it: the scroll items of the choosers and of
// the printer list, the spin buttons of the page numbers. A disabled one
// is white under its arrows.
constexpr int kUpArrowSprite = 5, kDownArrowSprite = 6;
void DrawArrowButton(DialogItem& item, DialogRecord& d, bool up, int count, bool enabled);
DialogItem* FindItemAt(Point local, DialogRecord& d);
DialogItem* FindHighlightedItem(DialogRecord& d);
// The item under the pointer, or the default item.
int ItemUnderPointer(DialogRecord& d);
// The item Tab goes to from item `number`.
DialogItem* NextItem(int number, DialogRecord& d);

// Text in colour n (0-15) in a local rectangle, with a justification
// (0 left, 1 centred, other right); lines break at spaces and "|".
void DrawTextIn(std::string_view text, const Rect& local, int colour, int justification);

// --- the edit field (dialogtext.cpp), a record of the text engine --------

// A record for the item's rectangle inset by 2 on each side.
TextRecord* NewEditText(const Rect& frame);
// Deactivates and frees the dialog's edit record.
void FreeEditText(DialogRecord& d);
// The field's text replaced, in colour 12, the caret at its end.
void SetEditText(TextRecord& e, std::string_view text);
std::string EditTextString(const TextRecord& e);
void ActivateEditText(TextRecord& e);
void DeactivateEditText(TextRecord& e);
void SelectAllEditText(TextRecord& e);
// One typed key: the low byte, or the extended key word.
void EditTextKey(TextRecord& e, int key);
void EditTextClick(TextRecord& e, Point local, bool shift);

}  // namespace story
