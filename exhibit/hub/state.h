// The state file vestro.tmp: what the hub hands to its next run across an
// exhibit. 500 bytes, little-endian, no header: the 100 module-state entries
// and then the completion table, one entry per board cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace exhibit {

constexpr size_t kStateFileSize = 500;
constexpr int kBoardCells = 25;
// Module-state entries of the template that belong to the moment of saving.
enum : int { kReturnView = 0, kPreviousView = 1, kCurrentView = 2, kCloseUpOpen = 5, kCloseUpFirst = 6,
             kCloseUpLast = 12 };
constexpr int kHallView = 21, kHubViews = 24;

// Non-zero for each board cell whose exhibit was completed.
extern std::array<int32_t, kBoardCells> CompletionTable;

// The bytes of the module state and the completion table.
std::string StateFileBytes();
// Takes a state file's bytes over both arrays: only exactly 500 bytes
// (false otherwise, nothing changed). What belonged to the moment of saving
// is reset: no close-up open, its memory cleared, nothing carried, the plain
// arrow; a view entry outside the hub's views becomes the hall.
bool TakeStateFile(const std::string& bytes);

// Writes or reads GameDirectory + vestro.tmp.
void SaveGameState();
bool LoadGameState();

}  // namespace exhibit
