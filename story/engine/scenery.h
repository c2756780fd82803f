// The scenery picker: a picture page's sky and ground, each a picture of
// SCENES.ACT (four sets of six) or a plain colour, chosen in scenery mode
// from twelve choice buttons.
#pragma once

#include <cstdint>

#include "story/engine/toolbox.h"

namespace story {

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
