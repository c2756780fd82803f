// The saved game: 11,221 bytes, little-endian, the fields one after another.
//
//   0     5  signature "QUOB" and a NUL
//   5    64  title "The Tavik Trail", NUL-padded
//   69   10  version "0.1", NUL-padded
//   79  902  the game context record
//   981 10240 the journal buffer (text, its NUL, whatever follows)
//
// checkSavedGame looks at a file's bytes before anything of the running game
// changes: its length, the header, then every field that the game uses as an
// index or a count.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"

namespace trail {

namespace savefile {
constexpr size_t kSignature = 0, kSignatureBytes = 5;
constexpr size_t kTitle = 5, kTitleBytes = 64;
constexpr size_t kVersion = 69, kVersionBytes = 10;
constexpr size_t kHeaderBytes = 79;
constexpr size_t kRecord = 79;
constexpr size_t kJournal = kRecord + ctx::kRecordSize;
constexpr size_t kFileBytes = kJournal + JournalStore::kBufferBytes;
static_assert(kTitle == kSignature + kSignatureBytes && kVersion == kTitle + kTitleBytes &&
              kHeaderBytes == kVersion + kVersionBytes);
static_assert(kJournal == 981 && kFileBytes == 11221, "the saved game is 11,221 bytes");

constexpr std::string_view kSignatureText = "QUOB";
constexpr std::string_view kTitleText = "The Tavik Trail";
constexpr std::string_view kVersionText = "0.1";

using Header = std::array<uint8_t, kHeaderBytes>;
using Image = std::array<uint8_t, kFileBytes>;

// The program's own header: signature, title and version, NUL-padded.
Header programHeader();
}  // namespace savefile

enum class SaveCheck {
    Ok,
    Short,        // fewer than 11,221 bytes
    BadSignature,
    BadTitle,
    Older,        // version before the program's
    Newer,        // version after the program's
    BadField,     // a field out of its range
};

// Checks the first 11,221 bytes of a file (a longer one is read that far).
SaveCheck checkSavedGame(std::span<const uint8_t> bytes);

// Checks the fields of a game context record that the game uses as indexes
// or counts.
bool recordFieldsValid(std::span<const uint8_t, ctx::kRecordSize> record);

}  // namespace trail
