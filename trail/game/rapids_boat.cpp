/*
 * Steers the boat through a tile world towards the mouse pointer, with currents that push and turn
 * it and rocks that wreck it. While steering, a tick works out the turn and the move from the
 * heading, lets probeWater add the currents under the hull, and then moves the boat if the map
 * allows. A hit switches to the crash animation, after which the boat waits at a checkpoint and
 * steers again. Reaching the top of the world, or crashing too often, queues another screen.
 * Sprite positions are relative to the view, so worldOrigin is added wherever the grids are read.
 */
#include "trail/game/rapids_boat.h"

#include <cmath>
#include <cstdlib>

#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/game/game_context.h"
#include "trail/game/world_map.h"

namespace trail {

namespace rapids {

double toRadians(double degrees) { return degrees * (1.0 / 360.0) * kFullTurn; }

// Gives degrees from 0 up to 360, with 0 to the right and 90 down the screen, as dy grows
// downwards. For dx 10 and dy -10 the arctangent gives -45, which becomes 315.
double targetAngle(int dx, int dy) {
    // Straight above or below: no division by zero.
    const double x = dx == 0 ? 1e-34 : static_cast<double>(dx);
    double a = std::atan(static_cast<double>(dy) / x);
    if (dx < 0) a += kHalfTurn;
    double target = a / kFullTurn * 360.0;
    if (target < 0) {
        target += 90;
        target += 270;
    }
    return target;
}

int16_t turnToward(int16_t heading, double target, int16_t step) {
    // Within 10 degrees the boat holds its course, which stops it from swinging about the target.
    // Above 180 the shorter way leads through 0: from 350 to a target of 10 the difference is 340,
    // so the heading rises.
    const int d = std::abs(static_cast<int>(target - heading));
    if (d < 181) {
        if (d < 11) return 0;
        return heading < target ? step : static_cast<int16_t>(-step);
    }
    return heading < target ? static_cast<int16_t>(-step) : step;
}

int16_t turnStep(uint16_t design) {
    switch (design) {
    case 2: return 6;
    case 3: return 2;
    default: return 5;
    }
}

int16_t headingCel(int16_t heading, int16_t n) {
    // The last cel isn't a heading, so the circle is shared among n - 1. With 25 cels, heading 90
    // gives cel 0, heading 0 gives 6 and heading 270 gives 12. Adding m keeps the remainder from
    // going negative.
    const int16_t m = static_cast<int16_t>(n - 1);
    if (m <= 0) return 0;
    return static_cast<int16_t>((m * (90 - heading) / 360 + m) % m);
}

}  // namespace rapids

namespace {

constexpr int16_t kHalfWidth = 224;
constexpr int16_t kThreeQuarterHeight = 300;
constexpr uint16_t kStartSound = 42000;
constexpr uint16_t kRockSound = 39000;
constexpr uint16_t kHazardSound = 39001;
constexpr uint16_t kSpareSound = 39002;

// Rounds up for both signs: 17 gives 2, and -17 gives -1 because division truncates towards zero.
int16_t ceil16(int v) { return static_cast<int16_t>(v >= 0 ? (v + 15) / 16 : v / 16); }

}  // namespace

WorldMapBoat::WorldMapBoat(TileWorldStage* stage, uint16_t base, const WorldGrid* hazardMap, WorldMapScreen* screen)
    : CelAnimSprite(stage, nullptr, 0), world_(stage), hazardMap_(hazardMap), screen_(screen) {
    // Set 1 holds the steering cels, sets 0 and 2 the two crash animations.
    for (int i = 0; i < 3; ++i) {
        const uint16_t set = static_cast<uint16_t>(base + i);
        acelBlocks_[i] = std::make_unique<ResourceBlock>(makeTag("ACEL"), set);
        aseqBlocks_[i] = std::make_unique<ResourceBlock>(makeTag("ASEQ"), set);
        celSources_[i] = std::make_unique<RleCelSource>(std::make_unique<ResourceBlock>(makeTag("RLEA"), set));
        celSources_[i]->prepare();
    }
    useSet(1);
    showCel(static_cast<int16_t>(celSources_[1]->celCount() - 1));
    startSound_.fetch(kSoundEffect, kStartSound);
    rockSound_.fetch(kSoundEffect, kRockSound);
    hazardSound_.fetch(kSoundEffect, kHazardSound);
    spareSound_.fetch(kSoundEffect, kSpareSound);
    startSound_.play();
}

// The base class's pointer refers to a source owned by celSources_, which is freed before the base
// destructor runs.
WorldMapBoat::~WorldMapBoat() { celSource = nullptr; }

void WorldMapBoat::useSet(int set) {
    celSource = celSources_[set].get();
    setSequences(aseqBlocks_[set].get(), acelBlocks_[set].get());
}

// Scrolls so that the boat sits 224 across and 300 down in the view, leaving more room ahead, as
// the boat travels up the map.
void WorldMapBoat::follow() {
    world_->scrollTo(static_cast<int16_t>(position.h + world_->worldOrigin.h - kHalfWidth),
                     static_cast<int16_t>(position.v + world_->worldOrigin.v - kThreeQuarterHeight));
}

void WorldMapBoat::leaveMap() {
    if (!gScreenManager) return;
    // A boat that has crashed on this map goes to camp instead of back to the river journey.
    const bool camp = crashed == 1 && gGameContext && gGameContext->walkCounter() > 0;
    if (camp) {
        const int16_t partner = gGameContext->partner();
        gScreenManager->queueRequest({ScreenRequest::kGoTo, 2400, campValueForPartner(partner), 0});
    } else {
        gScreenManager->queueRequest({ScreenRequest::kGoTo, 400, 33000, 0});
    }
}

void WorldMapBoat::setHeading(int16_t h) {
    // After a crash one of the crash sets is still in use, and headingCel counts on the steering
    // set.
    if (celSource != celSources_[1].get()) useSet(1);
    showCel(rapids::headingCel(h, celSources_[1]->celCount()));
}

void WorldMapBoat::applyCurrent(int16_t direction, int16_t strength, int16_t x, int16_t y) {
    const double a = rapids::toRadians(rapids::kDirectionDegrees[direction & 7]);
    currentX += std::cos(a) * strength;
    currentY += std::sin(a) * strength;
    ++currentCount;
    // Each cell adds to the turn by its offset from the boat's centre times its strength.
    // Direction 0, which plain water also uses, pushes without turning.
    if (direction != 0) {
        const int16_t cx = static_cast<int16_t>((bounds.left + bounds.right) / 2);
        const int16_t cy = static_cast<int16_t>((bounds.top + bounds.bottom) / 2);
        rotation += ((cx - x) + (cy - y)) * static_cast<double>(strength);
    }
}

bool WorldMapBoat::canMoveBy(int16_t dx, int16_t dy) const {
    const int left = bounds.left + dx + world_->worldOrigin.h, right = bounds.right + dx + world_->worldOrigin.h;
    const int top = bounds.top + dy + world_->worldOrigin.v, bottom = bounds.bottom + dy + world_->worldOrigin.v;
    // Looks one cell beyond the hull on each side: a hull from 40 to 70 covers rows 2 to 4, and
    // rows 1 to 5 must be empty.
    for (int row = top / 16 - 1; row < ceil16(bottom) + 1; ++row)
        for (int col = left / 16 - 1; col < ceil16(right) + 1; ++col)
            if (world_->map->cell(col, row) != 0) return false;
    return true;
}

bool WorldMapBoat::probeWater() {
    bool crash = false;
    const auto* source = static_cast<RleCelSource*>(celSource);
    const int ox = world_->worldOrigin.h, oy = world_->worldOrigin.v;
    const int left = bounds.left + ox, right = bounds.right + ox, top = bounds.top + oy, bottom = bounds.bottom + oy;
    for (int row = top / 16; row < ceil16(bottom); ++row)
        for (int col = left / 16; col < ceil16(right); ++col) {
            const int cx = col * 16 + 8, cy = row * 16 + 8;
            // A cell counts only if its centre lies on the boat's drawn shape, not merely inside
            // its bounds.
            if (!source || !source->hitTest(cx - left, cy - top, cel)) continue;
            const int16_t vx = static_cast<int16_t>(cx - ox), vy = static_cast<int16_t>(cy - oy);
            const uint16_t n = hazardMap_->cell(col, row);
            if (n >= worldcell::kFirstCurrent && n <= worldcell::kLastCurrent) {
                // The cell number packs both values: 13 less 2 is 11, which gives direction 3 and
                // strength 2.
                applyCurrent(static_cast<int16_t>((n - 2) & 7), static_cast<int16_t>(((n - 2) >> 3) + 1), vx, vy);
            } else if (n == worldcell::kRockStill || n == worldcell::kRock) {
                rockSound_.play();
                startCrash();
                crash = true;
            } else if (n == worldcell::kHazard) {
                hazardSound_.play();
                startCrash();
                crash = true;
            } else {
                // Plain water counts as a weak current, so it also enters the average that tick
                // takes.
                applyCurrent(0, 1, vx, vy);
            }
        }
    return crash;
}

void WorldMapBoat::startCrash() {
    // Headings near straight up or down use set 0, the sideways ones set 2, whose animation is one
    // cel shorter.
    const bool upOrDown = (heading > 45 && heading < 135) || (heading > 225 && heading < 315);
    lastCel = upOrDown ? 8 : 7;
    useSet(upOrDown ? 0 : 2);
    state = kCrashing;
    celStep = 1;
    crashCel = 0;
    celDelay = 5;
    due = animationTicks() + 5;
    showCel(0);
}

void WorldMapBoat::tick() {
    if (paused) return;
    const uint32_t now = animationTicks();
    switch (state) {
    case kStarting:
        follow();
        if (!startSound_.playing()) state = kSteering;
        break;
    case kSteering: {
        follow();
        const Point pointer = gWindowPort ? gWindowPort->mousePosition() : position;
        const double target = rapids::targetAngle(pointer.h - position.h, pointer.v - position.v);
        const uint16_t design = gGameContext ? gGameContext->threeWayChoice() : 0;
        const int16_t turn = rapids::turnToward(heading, target, rapids::turnStep(design));
        const double r = rapids::toRadians(heading);
        int16_t mx = static_cast<int16_t>(std::cos(r) * pace), my = static_cast<int16_t>(std::sin(r) * pace);
        // probeWater adds to these sums, so they must start from zero on each steering tick.
        rotation = currentX = currentY = 0;
        currentCount = 0;
        if (!probeWater()) {
            if (currentCount > 0) {
                // The average push is scaled by pace: at pace 4, four cells with a currentX sum of
                // 2 add 2. The vertical part is subtracted because the direction table's angles
                // run the opposite way to the heading.
                mx = static_cast<int16_t>(mx + static_cast<int16_t>(static_cast<double>(pace) / currentCount * currentX));
                my = static_cast<int16_t>(my + static_cast<int16_t>(-(static_cast<double>(pace) / currentCount) * currentY));
            }
            rotation = 0.05 * rotation;
            // A raw sum below 200 has no effect on the heading; 400 turns the boat by 20 degrees.
            if (std::fabs(rotation) < 10) rotation = 0;
            heading = static_cast<int16_t>((heading + static_cast<int16_t>(rotation) + turn + 360) % 360);
            // A strong turn can still leave a negative remainder after the 360 added above.
            if (heading < 0) heading = static_cast<int16_t>(heading + 360);
            setHeading(heading);
            if (bounds.top + world_->worldOrigin.v <= 32) {
                leaveMap();
            } else if (canMoveBy(mx, my)) {
                moveBy(mx, my);
            } else {
                bool moved = false;
                // When blocked, the boat keeps its vertical move and tries up to 30 pixels further
                // left, then right. If neither side is free it stays where it is.
                for (int k = 1; k <= 30 && !moved; ++k)
                    if (canMoveBy(static_cast<int16_t>(mx - k), my)) moveBy(static_cast<int16_t>(mx - k), my), moved = true;
                for (int k = 1; k <= 30 && !moved; ++k)
                    if (canMoveBy(static_cast<int16_t>(mx + k), my)) moveBy(static_cast<int16_t>(mx + k), my), moved = true;
            }
        }
        screen_->updateMarker(bounds.left, bounds.top);
        break;
    }
    case kRestarting: {
        // With the origin at 0, 0, view and world positions agree, so the scroll below adds no
        // origin, unlike follow.
        world_->scrollTo(0, 0);
        const Point cp = screen_->findCheckpoint(position.h, position.v);
        moveTo(cp.h, cp.v);
        world_->scrollTo(static_cast<int16_t>(position.h - kHalfWidth), static_cast<int16_t>(position.v - kThreeQuarterHeight));
        if (now > due) {
            state = kSteering;
        }
        screen_->updateMarker(bounds.left, bounds.top);
        break;
    }
    case kCrashing:
        if (now > due) {
            if (crashCel < lastCel) {
                showCel(crashCel);
                crashCel = static_cast<int16_t>(crashCel + celStep);
                due = now + static_cast<uint32_t>(celDelay);
            } else {
                state = kRestarting;
                due = now + 40;
                // The game's own counter outlasts this screen: the river journey reads it for the
                // raft's speed, and leaveMap for the camp.
                if (gGameContext) gGameContext->setWalkCounter(static_cast<uint16_t>(gGameContext->walkCounter() + 1));
                crashed = 1;
                ++crashCount;
                // Once crashCount passes 4 the boat goes to camp without reaching the top of the
                // map.
                if (crashCount > 4 && gScreenManager && gGameContext)
                    gScreenManager->queueRequest(
                        {ScreenRequest::kGoTo, 2400, campValueForPartner(gGameContext->partner()), 0});
            }
        }
        break;
    default:
        break;
    }
    animate();
}

}  // namespace trail
