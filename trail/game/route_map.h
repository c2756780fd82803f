// The travel routes ('FMAP' foot routes of 5-word records, 'SMAP' ship and
// raft routes of 3-word records) and the rapids maps ('WRLD'), as the
// resource library hands them over in native word order. Records and cells
// are read only inside the resource: a count larger than the data ends at
// the data's end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trail {

class RouteMap {
public:
    static constexpr int kFootWords = 5;  // trailRow, terrain, stretch, spare, code
    static constexpr int kShipWords = 3;  // trailRow, rough, code

    RouteMap() = default;
    RouteMap(std::vector<uint8_t> bytes, int wordsPerRecord) { load(std::move(bytes), wordsPerRecord); }
    void load(std::vector<uint8_t> bytes, int wordsPerRecord);

    // The first word of the resource.
    uint16_t declaredCount() const { return declared_; }
    // The records both the count and the data hold.
    int16_t count() const { return count_; }
    int wordsPerRecord() const { return words_; }
    // Word w of record i; 0 outside the records.
    uint16_t word(int i, int w) const;

private:
    std::vector<uint8_t> bytes_;
    int words_ = kShipWords;
    uint16_t declared_ = 0;
    int16_t count_ = 0;
};

// Words of the route records.
namespace routeword {
constexpr int kTrailRow = 0;
constexpr int kTerrain = 1;  // foot
constexpr int kStretch = 2;  // foot
constexpr int kFootCode = 4;
constexpr int kRough = 1;  // ship and raft
constexpr int kShipCode = 2;
}  // namespace routeword

// Cell codes of a rapids map.
namespace worldcell {
constexpr uint16_t kOpenWater = 0;
constexpr uint16_t kFirstCurrent = 2;
constexpr uint16_t kLastCurrent = 33;
constexpr uint16_t kRockStill = 34;
constexpr uint16_t kRock = 35;
constexpr uint16_t kHazard = 36;
constexpr uint16_t kCheckpoint = 37;
constexpr uint16_t kFirstLand = 38;
}  // namespace worldcell

// A 'WRLD' map: columns, rows, then the cells row by row from the top.
class WorldGrid {
public:
    enum class Error { kNone, kTooShort, kNoCells };

    WorldGrid() = default;
    explicit WorldGrid(std::vector<uint8_t> bytes) { load(std::move(bytes)); }
    Error load(std::vector<uint8_t> bytes);
    Error error() const { return error_; }
    bool valid() const { return error_ == Error::kNone; }

    uint16_t cols() const { return cols_; }
    uint16_t rows() const { return rows_; }
    // Cells outside the map count as land.
    uint16_t cell(int col, int row) const;
    void setCell(int col, int row, uint16_t value);
    std::span<const uint16_t> cells() const { return cells_; }

    // The world-pixel centre of the checkpoint nearest at or below y (the
    // last met in a row), or else the lowest one above it; rows 0 and 1 are
    // never searched.
    struct Centre {
        int16_t x, y;
    };
    std::optional<Centre> findCheckpoint(int x, int y) const;

private:
    std::vector<uint16_t> cells_;
    uint16_t cols_ = 0;
    uint16_t rows_ = 0;
    Error error_ = Error::kNoCells;
};

}  // namespace trail
