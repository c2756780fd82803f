// The maths game's demo levels: the five level maps with their legends, the
// dog's start on each level ('SPOS'), the backdrop cells drawn from the maps,
// the props, pick-ups and figures of a level, and each map's tune.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/qbl/qbl.h"

namespace frimbledata {

constexpr int kMapColumns = 512, kMapRows = 56;
// Legend colours: kind k is colour kLegendColour + k; scenery kScenery.
constexpr uint8_t kLegendColour = 130;
constexpr uint8_t kSceneryColour = 129;

// A map's grid as stored (row 0 the legend, colours elsewhere).
std::vector<uint8_t> levelGrid(int mapId);
// Where a map cell of the demo maps is scenery (it repeats where the
// backdrop's cells repeat).
bool isScenery(int column, int row);
// 'SPOS' 1: {x, y} per level 1..8, big-endian words.
std::vector<uint8_t> startPositions();
// The dog's start on a level.
void startOf(int level, int& x, int& y);

void addLevelData(tavikres::LibraryWriter& w);
void addLevelSounds(tavikres::LibraryWriter& w);
// The tune of a map (1000 .. 5000).
std::vector<uint8_t> levelTune(int mapId);

}  // namespace frimbledata
