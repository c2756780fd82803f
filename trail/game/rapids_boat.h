// The boat of the world map: it turns toward the mouse pointer at a rate set
// by the boat design, moves at a fixed pace, is pushed and turned by the
// map's currents, keeps a cell of open water from the banks and crashes on
// rocks; after a crash it restarts at a checkpoint.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/animsprite.h"
#include "trail/game/effect_sound.h"

namespace trail {

class RleCelSource;
class TileWorldStage;
class WorldGrid;
class WorldMapScreen;

namespace rapids {
// A full turn and half a turn in radians, as the boat's arithmetic takes them.
constexpr double kFullTurn = 6.28319654;
constexpr double kHalfTurn = 3.14159827;
// Degrees of the eight current directions.
constexpr int16_t kDirectionDegrees[8] = {90, 45, 0, 315, 270, 225, 180, 135};

double toRadians(double degrees);
// The heading (0..360) toward a point dx, dy away (screen y grows downward).
double targetAngle(int dx, int dy);
// The turn of one tick from heading toward target, by the turn step.
int16_t turnToward(int16_t heading, double target, int16_t step);
// Degrees turned per tick by boat design (1..3).
int16_t turnStep(uint16_t design);
// The steering cel shown for a heading, of a set of n cels.
int16_t headingCel(int16_t heading, int16_t n);
}  // namespace rapids

class WorldMapBoat : public CelAnimSprite {
public:
    enum State : int16_t { kStarting = 0, kSteering = 1, kRestarting = 2, kCrashing = 6 };

    WorldMapBoat(TileWorldStage* stage, uint16_t animationBase, const WorldGrid* hazardMap, WorldMapScreen* screen);
    ~WorldMapBoat() override;

    void tick() override;
    virtual void setHeading(int16_t degrees);
    virtual void applyCurrent(int16_t direction, int16_t strength, int16_t x, int16_t y);

    bool canMoveBy(int16_t dx, int16_t dy) const;
    // True when the boat met a rock or a hazard.
    bool probeWater();
    void startCrash();

    int16_t paused = 0;
    int16_t heading = 0;
    double rotation = 0;
    double currentX = 0;
    double currentY = 0;
    int16_t currentCount = 0;
    int16_t pace = 5;
    int16_t state = kStarting;
    int16_t lastCel = 0;
    int16_t celStep = 0;
    int16_t crashCel = 0;
    int16_t celDelay = 0;
    uint32_t due = 0;
    uint8_t crashed = 0;
    int16_t crashCount = 0;

private:
    void follow();
    void useSet(int set);
    void leaveMap();

    TileWorldStage* world_;
    const WorldGrid* hazardMap_;
    WorldMapScreen* screen_;
    std::unique_ptr<ResourceBlock> acelBlocks_[3];
    std::unique_ptr<ResourceBlock> aseqBlocks_[3];
    std::unique_ptr<RleCelSource> celSources_[3];
    HeldSound startSound_, rockSound_, hazardSound_, spareSound_;
};

}  // namespace trail
