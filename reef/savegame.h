// Saved games: the game record and the 119 fish records, 5,776 bytes with
// no header. A file is checked whole before anything of the game changes,
// and written whole through a replacing write, so a failed save keeps the
// old file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reef/reefinit.h"

namespace reef {

constexpr size_t kSavedGameSize = kGameSize + kNumSlots * kFishSize;
// List numbers run over the field guide's entries.
constexpr int kListNumbers = 104;

struct SavedGame {
    GAME game;
    std::array<FISH_DATA, kNumSlots> fish;
};

// The records of a saved game's bytes, or none with the reason.
std::optional<SavedGame> ReadSavedGame(std::span<const uint8_t> bytes, std::string* reason = nullptr);
std::vector<uint8_t> WriteSavedGame(const GAME& g, const std::array<FISH_DATA, kNumSlots>& f);
// Whether a record holds a creature: not dead, and not a record never used.
bool LiveRecord(const FISH_DATA& f);

// The file of the game in progress: read into `game` and `fish` (then the
// reef's state is restored from them), or written from them. False when the
// file cannot be opened, is refused, or cannot be written whole.
bool PopFileRead(const std::string& path);
bool PopFileWrite(const std::string& path);

}  // namespace reef
