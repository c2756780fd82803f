// The scenery picker: a picture page's sky and ground, each a picture of
// SCENES.ACT (four sets of six) or a plain colour, chosen in scenery mode
// from twelve choice buttons.
#pragma once

#include <cstdint>

#include "story/engine/toolbox.h"

namespace story {

// The picker's tab, kept for the run: 1 pictures, 0 colours.
int& SceneryTab();
// Sets the sky or the ground of a column in the current picture flags;
// true when that counts as a change (a picture always does).
bool SetSceneryPart(int column, bool ground);
// A click in BottomPanelRect.
void SceneryChoice(Point p);
void SceneryTool(int button);
// The choice buttons (with the mode's background drawn again when asked).
void DrawSceneryChoices(bool redrawBackground);
void DrawSceneryButtons();
// The shown page's sky and ground within the update rectangle.
void DrawSky();
void DrawGround();
// The same into a picture of the page area (rows of `page`'s width).
void DrawSkyIn(uint8_t* target, const Rect& page);
void DrawGroundIn(uint8_t* target, const Rect& page);

}  // namespace story
