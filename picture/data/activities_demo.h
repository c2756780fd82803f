// The demo data of the settings, album and colouring screens: their
// pictures, frame tables, DATA resources and palettes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "picture/data/glimmrpd_demo.h"
#include "tools/glimres/resfile.h"

namespace glimmrpd_demo {

void AddActivityPictures(std::map<uint16_t, Picture>& pictures);
// The frame sets of these screens and the frame table of each (empty for another id).
const std::vector<uint16_t>& ActivityFrameSets();
std::vector<glimres::FrameRef> ActivityFrames(uint16_t id);
// Their DATA resources into MAIN.RES.
void AddActivityData(glimres::ResFileWriter& main);
// Their palettes from the base palette; false for another id.
bool ActivityPalette(uint16_t id, std::vector<uint8_t>& palette);

// The fill points of colouring picture n (1 to 12) on the display, (y, x):
// one in every white region of the drawing.
std::vector<std::pair<int, int>> FillPoints(int n);

}  // namespace glimmrpd_demo
