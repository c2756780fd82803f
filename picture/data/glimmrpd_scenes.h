// The demo data of the animated scenes (screens 3 to 8): backgrounds,
// props, covers, guides and the game's items drawn by code, the scenes' hot
// spots, the game's catalogues, start points, places and slots, the item
// facts, palettes and sound banks.
#pragma once

#include <cstdint>
#include <array>
#include <map>
#include <vector>

#include "picture/data/glimmrpd_demo.h"
#include "tools/glimres/bank.h"
#include "tools/glimres/resfile.h"

namespace glimmrpd_demo {

// The screens whose scenes are in the demo data.
const std::vector<int>& SceneScreens();
void AddScenePictures(std::map<uint16_t, Picture>& pictures);
// The frame table of one of the scenes' frame sets (empty for other ids).
std::vector<glimres::FrameRef> SceneFrames(uint16_t id);
std::vector<uint16_t> SceneFrameSets();
// DATA, palettes and the sound banks of the scenes; `bankSounds` writes
// what bank n holds besides the scenes' effects.
void AddSceneResources(glimres::ResFileWriter& main, const std::vector<uint8_t>& palette,
                       void (*bankSounds)(glimres::BankWriter& bank, bool fm, int n),
                       const std::vector<uint8_t>& patches);

// What a scene's hot-spot and game DATA hold (the tests read them back).
struct SceneLayout {
    int screen = 0;
    std::vector<std::array<int16_t, 4>> spots;  // top, left, bottom, right
    std::vector<std::array<int16_t, 2>> points;
    struct PlaceRec {
        std::array<int16_t, 4> rect;
        int16_t v, h, enabled;
    };
    std::vector<PlaceRec> places;
    std::vector<std::array<int16_t, 4>> slots;
};
const SceneLayout& LayoutOf(int screen);

}  // namespace glimmrpd_demo
