// The story's objects: the eight object sets (a sprite set read through
// its index and a name list each), the picker of objects mode (nine names
// at a time and a preview), placing new objects, selecting and dragging
// them, their sizes with the step-down when memory is short, and drawing
// them on the page or into an exported page's picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "story/engine/document.h"
#include "story/engine/events.h"

namespace story {

struct SpriteRecord;

constexpr int kObjectSets = 8;
constexpr int kNameSlots = 130;

// The picker: the set, which nine names are shown, the selected cell.
struct PickerState {
    int set = 0;
    int namesPage = 0;
    int cell = 0;
    ObjectRecord preview;  // its bounds in PreviewRect
};
PickerState& Picker();

// The names of one set (at most 130, 19 characters each).
std::array<std::string, kNameSlots>& ObjectNames();
void LoadObjectNames(int set);
// The names of a name list's bytes: a line of at most 79 characters for
// each of `count` entries, the name before its CR or LF cut to 19.
void ParseObjectNames(const std::vector<uint8_t>& file, int count, std::array<std::string, kNameSlots>& names);
// The name of an entry of a set (the list read again).
std::string ObjectName(int set, int entry);
int ObjectCount(int set);

void ChooseObjectSet(int set);
void DrawPicker();
void MarkSetButton(int set);
void PickerClick(Point p);
void TurnNamesPage(bool next);
// The letter keys, Home and End of the picker.
void PickerLetter(int letter);
void PickerHomeEnd(bool end);
void ShowPreview();
void DropNewObject(Point p);
void PlaceObject(Point p, bool shift);
void DragSelection(Point p);

// The object's sprite, scaled and tinted, into `work`: 0, 1 when scaling
// made a new block (`work` then owns it), -1 when the object cannot be
// made at any allowed size (its size is lowered in the record meanwhile).
int LoadObjectSprite(ObjectRecord& r, SpriteRecord& work);
// Keeps bounds centred on the sprite's new size and (except the preview)
// on the page.
void FitBounds(ObjectRecord& r, int size, int width, int height, bool preview);
// On the screen (buffer B) within the update rectangle.
void DrawObject(ObjectRecord& r, bool preview = false);
// Into a picture of the page area (rows of `page`'s width, row 0 at the
// page's top), as the reader export renders a page.
void DrawObjectIn(ObjectRecord& r, uint8_t* target, const Rect& page);
void DrawObjects(ObjectList& list);
void DrawSelectionMarks(const ObjectRecord& r);

void SelectObject(int index);
void DeselectObject(int index);
void SelectAllObjects();
void DeselectAllObjects();
// 1 objects selected, 2 a text range selected in the active box, else 0.
int SelectionKind();
int CountSelected(const ObjectList& list);
Rect SelectionArea(const ObjectList& list);
// Redraws the page contents within an area (page coordinates).
void RedrawArea(const Rect& area);
bool CanDrawAtSize(const ObjectRecord& r, int size);
bool CheckObjectSizes(ObjectList& list);

// Commands on the selected objects of the page.
void EnlargeObjects();
void ShrinkObjects();
bool FullSizeObjects();
void FlipObjects();
// The tint value is colour * 6 + 159 for a palette colour 0 to 15.
void TintObjects(int value);
void RestoreObjectColours();
void SetObjectSound(int effect);
void BringToFront();
void SendToBack();
void NamesToText();

// The page area objects are kept in: FullPageRect on the title page,
// SceneRect otherwise.
Rect ObjectArea();

constexpr const char* kDrawMemoryMessage = "There is not enough memory to draw one of the objects properly.";

}  // namespace story
