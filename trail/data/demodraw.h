// Placeholder drawing for the trail game's demo data: the demo palette, a
// small block font and the pictures that show their id and purpose.
#pragma once

#include <array>
#include <string>

#include "tools/tavikres/tavikres.h"

namespace tavikdata {

// The rapids map's open water: its own colour, which artColour never picks.
constexpr uint8_t kOpenWaterColour = 196;
// The demo palette: the system's static colours at 0-9 and 246-255; the art
// uses 10-244 only (a 6 x 6 x 6 colour cube at 10-225 with the water at 196,
// greys at 226-244).
const std::array<tavikres::Rgb, 256>& demoPalette();
// The art colour nearest to an RGB value (never a static colour or 245).
uint8_t artColour(int r, int g, int b);

void fillRect(tavikres::Pixels& p, int x, int y, int w, int h, uint8_t c);
void frameRect(tavikres::Pixels& p, int x, int y, int w, int h, uint8_t c, int thickness);
void fillDisc(tavikres::Pixels& p, int cx, int cy, int radius, uint8_t c);
// Text in a 5 x 7 block font, each dot `scale` pixels; returns the width.
int drawText(tavikres::Pixels& p, int x, int y, const std::string& text, uint8_t c, int scale);
int textWidth(const std::string& text, int scale);

// A picture of a size filled with a pattern, framed, with its id and purpose.
tavikres::Pixels labelledPicture(int width, int height, uint16_t id, const std::string& purpose, int hue);

}  // namespace tavikdata
