// The tool palette: the column of tool buttons at the left of the editor,
// laid out for each mode and palette state, their actions, the three
// sub-palettes (colours, sound effects, title borders) with the swatch of
// the current choice, and the title page's border.
#pragma once

#include <array>

#include "story/engine/toolbox.h"

namespace story {

enum PaletteStates : int { kToolsNormal = 0, kToolsColours = 1, kToolsSounds = 2, kToolsBorders = 3 };
int& PaletteState();
// The tool button rectangles (page coordinates); HotSpotCount says how
// many are in use.
std::array<Rect, 17>& ToolButtons();
// Lays out the buttons for the mode and palette state.
void LayOutTools();

void PageTool(int button);
// Closes the story (in reading mode without the save question) and goes
// to the start menu; nothing when the question is cancelled.
void StartMenuButton();
void ChooseColour(int colour);
void ChooseSound(int button);
void SetTitleBorder(int style);
// The 14 icons of the group of effects shown.
void DrawSoundIcons();
void TitleTool(int button);
void ObjectsTool(int button);
// The indicator in SwatchRect for the palette state (a text colour, an
// effect, a border style).
void DrawSwatch(int value);
// The current effect of the sound-effect palette (0-41).
int& CurrentSoundEffect();
// The group of effects shown goes back to the first (the sound-effect
// screen being drawn).
void ResetSoundGroup();
// The title page's border around BorderRect: on the screen, or into a
// picture of the page area (rows of `page`'s width).
void DrawTitleBorder(int style);
void DrawTitleBorderIn(int style, uint8_t* target, const Rect& page);

}  // namespace story
