/*
 * Turns the raw bytes of route tables and rapids maps into bounds-checked lookups. Both loaders
 * first work out how much the data holds: a route keeps its bytes and decodes words on request,
 * while a grid unpacks its cells and stays empty when the data falls short. Until a load succeeds,
 * word() gives 0 and cell() gives land.
 */
#include "trail/game/route_map.h"

#include "trail/game/le_bytes.h"

namespace trail {

void RouteMap::load(std::vector<uint8_t> bytes, int wordsPerRecord) {
    bytes_ = std::move(bytes);
    words_ = wordsPerRecord;
    declared_ = bytes_.size() >= 2 ? readLe16(bytes_, 0) : 0;
    // With 5-word records, 32 bytes hold (32 - 2) / 10 = 3 records, so a declared 4 still gives a
    // count of 3.
    const size_t held = bytes_.size() >= 2 ? (bytes_.size() - 2) / (2 * static_cast<size_t>(words_)) : 0;
    const size_t n = held < declared_ ? held : declared_;
    count_ = static_cast<int16_t>(n > 32767 ? 32767 : n);
}

uint16_t RouteMap::word(int i, int w) const {
    if (i < 0 || i >= count_ || w < 0 || w >= words_) return 0;
    return readLe16(bytes_, 2 + (static_cast<size_t>(i) * words_ + w) * 2);
}

WorldGrid::Error WorldGrid::load(std::vector<uint8_t> bytes) {
    cells_.clear();
    cols_ = rows_ = 0;
    if (bytes.size() < 4) return error_ = Error::kNoCells;
    const uint16_t cols = readLe16(bytes, 0), rows = readLe16(bytes, 2);
    const size_t n = static_cast<size_t>(cols) * rows;
    if (n == 0) return error_ = Error::kNoCells;
    if ((bytes.size() - 4) / 2 < n) return error_ = Error::kTooShort;
    cols_ = cols;
    rows_ = rows;
    cells_.resize(n);
    for (size_t i = 0; i < n; ++i) cells_[i] = readLe16(bytes, 4 + 2 * i);
    return error_ = Error::kNone;
}

uint16_t WorldGrid::cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return worldcell::kFirstLand;
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

void WorldGrid::setCell(int col, int row, uint16_t value) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    cells_[static_cast<size_t>(row) * cols_ + col] = value;
}

std::optional<WorldGrid::Centre> WorldGrid::findCheckpoint(int x, int y) const {
    (void)x;
    std::optional<Centre> found;
    const int boatRow = y / 16;
    for (int row = rows_ - 1; row >= 2; --row) {
        for (int col = 0; col < cols_; ++col) {
            if (cell(col, row) != worldcell::kCheckpoint) continue;
            // The scan climbs from the bottom row. For y = 100 the boat is in row 6: with
            // checkpoints in rows 9, 7 and 4, row 7 replaces row 9, and meeting row 4 returns row
            // 7.
            if (found && row < boatRow) return found;
            found = Centre{static_cast<int16_t>(col * 16 + 8), static_cast<int16_t>(row * 16 + 8)};
        }
    }
    return found;
}

}  // namespace trail
