// The level map: 512 x 56 one-byte cells of 16 x 16 world pixels that say
// what lies where (scenery, the dog, creatures, doors, objects), and up to
// 150 object figures placed on it. It populates a level afresh each time a
// level scene starts and makes objects react when a figure steps on them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/celset.h"
#include "math/sprite.h"

namespace frimble {

class CSpriteWorld;
class CSprite;
class CSpFrimb;
class CSpFrank;
struct CFrimGame;

constexpr int kMapColumns = 512;
constexpr int kMapRows = 56;
constexpr int kMapObjects = 150;
constexpr int kObjectBase = 60;  // object i marks its cells with i + 60
constexpr int kOutside = 255;

// Cell codes.
enum MapCode : int {
    kFree = 0,
    kScenery = 1,
    kDogCell = 2,
    kChamber1 = 3,
    kForwardExit = 4,
    kBackwardExit = 5,
    kChamber2 = 24,
    kChamber3 = 25,
    kLegendBase = 30,
};

// The level's number from 1 to 8 and its map.
int16_t MapForLevel(int level);

class CWorldMap : public MapCells {
public:
    // The map of `id` from the data library's 'RLES' cel set (one cel 512 x
    // 56); ok() is false when it cannot be read.
    explicit CWorldMap(int16_t id);
    // The map of a cel set already read.
    CWorldMap(int16_t id, const CRLE& grid);
    // A map over a grid given directly (tests and tools).
    CWorldMap(int16_t id, const std::vector<uint8_t>& grid);
    ~CWorldMap() override;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    int CellAt(int fromX, int fromY, int toX, int toY) const override;
    int Code(int x, int y) const override { return CellAt(-1, -1, x, y); }
    void SetCode(int x, int y, int code) override { SetCell(x, y, code); }
    void SetWorld(CSpriteWorld* w) override { world_ = w; }
    void SetCell(int x, int y, int code);

    int KindAt(int code) const;
    CSprite* ObjectAt(int code) const;
    int FreeSlot() const;

    // Populates the level of the game record from the converted grid.
    void Populate(CFrimGame& game);
    // The stuck items of the level (also when the dog meets the wanderer).
    void PlaceStuck(CFrimGame& game);
    void Trigger(int code, CSprite* actor);
    void SpawnBiscuits(int n, int x, int y);
    void PlaceReward(int x, int y, bool goal);
    void ClearFinalProps();
    void AddVillain();
    void StartFinale();

    int16_t id() const { return id_; }
    int objectCount() const { return objectCount_; }
    int zoneCount() const { return zoneCount_; }
    int& zoneCounter() { return zoneCount_; }
    const std::array<int, 4>& markers() const { return markers_; }
    CSprite* object(int i) const { return objects_[static_cast<size_t>(i)]; }
    CSpFrimb* wanderer() const { return wanderer_; }
    CSpFrank* villain() const { return villain_; }
    CSpriteWorld* world() const { return world_; }
    uint8_t raw(int column, int row) const { return cells_[static_cast<size_t>(row * kMapColumns + column)]; }
    // The world frees an object's index when it goes.
    void Forget(CSprite* s) override;

private:
    void convert(const CFrimGame& game);
    CSprite* addObject(CSprite* s, int index, int x, int y, int16_t id);
    bool freeAt(int column, int row) const { return raw(column, row) == kFree; }
    bool nearZone(int column, int row) const;

    CSpriteWorld* world_ = nullptr;
    CSpFrimb* wanderer_ = nullptr;
    CSpFrank* villain_ = nullptr;
    int16_t id_;
    int objectCount_ = 0;
    int zoneCount_ = 0;
    std::array<int, 4> markers_{-1, -1, -1, -1};
    std::array<CSprite*, kMapObjects> objects_{};
    std::vector<uint8_t> cells_;
    bool ok_ = false;
    std::string error_;
};

// 'SPOS': the dog's start {x, y} per level (big-endian words); (200, 152)
// for a level the resource does not reach.
struct StartPosition {
    int x = 200, y = 152;
};
StartPosition ReadStartPosition(const uint8_t* bytes, size_t size, int level);

}  // namespace frimble
