// Screen 600, the world map: a scrolling map of rapids drawn from 16 x 16
// tiles, on which the player steers the party's boat from the bottom of the
// map to its top. While it exists the global stage is a WorldMapStage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "trail/engine/resourcefile.h"
#include "trail/engine/screen.h"
#include "trail/engine/stage.h"
#include "trail/game/route_map.h"

namespace trail {

class CelSource;
class RleCelSource;
class WorldMapBoat;

// A stage that draws a scrolling tile map under its sprites. Sprites stand
// in view coordinates: world position minus `worldOrigin`.
class TileWorldStage : public Stage {
public:
    static constexpr int kTileBytes = 256;

    TileWorldStage(Rect& stageRect, Port* port, const Rect& viewCells, WorldGrid* map,
                   const std::vector<uint8_t>* tiles);
    ~TileWorldStage() override;

    void restoreBackground(const Rect& rect) override;
    void update(Port* port, bool copy) override;
    bool showsPicture() const override { return true; }
    virtual void drawTiles(RectRegion& region);
    virtual void moveAllSprites(int16_t dx, int16_t dy);
    virtual void scrollTo(int16_t x, int16_t y);
    virtual void copyToPort(Port& port, RectRegion& region);

    int16_t viewCols() const { return viewCells.right; }
    int16_t viewRows() const { return viewCells.bottom; }

    std::vector<int16_t> lastTiles;
    std::vector<int16_t> blockCounts;
    int16_t blockCols = 0;
    int16_t blockRows = 0;
    uint8_t tilesPending = 1;
    Point lastOrigin{-999, -999};
    Rect viewCells;
    Point worldOrigin;  // the view's top-left in world pixels
    const std::vector<uint8_t>* tiles = nullptr;
    WorldGrid* map = nullptr;

protected:
    // Copies tile t (tile 0 when the tiles do not hold it) into the view cell.
    void copyTile(uint16_t t, int col, int row);
};

class WorldMapStage : public TileWorldStage {
public:
    WorldMapStage(Rect& stageRect, Port* port, const Rect& viewCells, WorldGrid* map,
                  const std::vector<uint8_t>* tiles)
        : TileWorldStage(stageRect, port, viewCells, map, tiles) {}
    // The area a sprite leaves is filled with the open water's colour.
    void eraseDirty(RectRegion& erased) override;

    static constexpr uint8_t kWaterColour = 196;
    int16_t paused = 0;
};

class WorldMapScreen : public Screen {
public:
    static constexpr int16_t kOverviewLeft = 448;

    explicit WorldMapScreen(uint16_t value);
    ~WorldMapScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;

    // The world-pixel centre of the checkpoint for a place (see WorldGrid).
    Point findCheckpoint(int16_t x, int16_t y) const;
    // Moves the overview's marker for the boat's top-left corner (view coordinates).
    void updateMarker(int16_t boatX, int16_t boatY);
    // Draws the marker at its place by XOR: a second drawing removes it.
    void toggleMarker();

    // False when the map was refused; the screen then goes back to the raft route.
    bool usable() const { return usable_; }
    WorldMapStage* stage() const { return stage_; }
    WorldMapBoat* boat() const { return boat_; }
    const WorldGrid& hazardMap() const { return hazardMap_; }
    Point markerPlace() const { return Point(markerX_, markerY_); }

private:
    bool loadMaps();
    void placeFeatures();

    std::unique_ptr<ResourceBlock> animationBlocks_[4];
    std::unique_ptr<RleCelSource> animationSources_[4];
    std::unique_ptr<ResourceBlock> animationSequences_[4];
    std::unique_ptr<ResourceBlock> animationHotSpots_[4];
    WorldGrid displayMap_;
    WorldGrid hazardMap_;
    std::vector<uint8_t> tiles_;
    WorldMapStage* stage_ = nullptr;
    WorldMapBoat* boat_ = nullptr;
    CelSource* overviewPicture_ = nullptr;
    CelSource* markerPicture_ = nullptr;
    uint16_t overviewScaleX_ = 1;
    uint16_t overviewScaleY_ = 1;
    int16_t markerX_ = -1;
    int16_t markerY_ = 0;
    bool usable_ = false;
};

// Where the boat leaves for after a crash: the camp by partner.
uint16_t campValueForPartner(int16_t partner);

}  // namespace trail
