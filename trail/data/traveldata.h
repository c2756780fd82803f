// The trail game's demo data for travel: the ship, foot and raft routes with
// their pictures and animations, the rapids map with its tiles, features and
// boats, the panel of the travel screens, and their sounds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tavikres/tavikres.h"

namespace tavikdata {

// Route records in native order: {count, then the records' words}.
struct RouteDef {
    uint16_t id;
    int words;  // 5 for 'FMAP', 3 for 'SMAP'
    std::vector<std::vector<uint16_t>> records;
};
const std::vector<RouteDef>& travelRoutes();
tavikres::Bytes routeBytes(const RouteDef& route);

// The rapids map 39000: its cells (native order) and its tiles. Its size in
// pixels is a whole multiple of the 152 x 400 overview's.
constexpr int kWorldCols = 38;
constexpr int kWorldRows = 50;
tavikres::Bytes worldMapBytes();
tavikres::Bytes worldTileBytes();

// The foot and raft backgrounds: the route drawn in colour 98 only, and
// neither 98 nor 74 anywhere else.
constexpr uint8_t kTrailColour = 98;
constexpr uint8_t kWalkedColour = 74;
tavikres::Pixels drawTrailPicture(uint16_t id);

void addTravel(tavikres::LibraryWriter& library, uint16_t edition);

}  // namespace tavikdata
