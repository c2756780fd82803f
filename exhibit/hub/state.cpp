/*
 * Turns the module state and the completion table into one flat byte string and back, and passes
 * that string through the state file. Saving and loading share the order: module state first, then
 * the table, so a change to one side needs the same change to the other.
 */
#include "exhibit/hub/state.h"

#include "exhibit/engine/actors.h"
#include "exhibit/engine/startup.h"
#include "exhibit/game/routines.h"

namespace exhibit {

std::array<int32_t, kBoardCells> CompletionTable{};

namespace {

void put(std::string& out, int32_t v) {
    // Shifting the unsigned copy puts the low byte first on any host: 500 (0x1F4) becomes F4 01 00
    // 00.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

int32_t get(const std::string& in, size_t at) {
    uint32_t u = 0;
    // Without the uint8_t step, a byte of 0x80 or more would sign-extend where char is signed and
    // overwrite the higher bytes.
    for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace

std::string StateFileBytes() {
    std::string out;
    out.reserve(kStateFileSize);
    for (int32_t v : ModuleState) put(out, v);
    for (int32_t v : CompletionTable) put(out, v);
    return out;
}

bool TakeStateFile(const std::string& bytes) {
    // Checked before the first write, since get() does no bounds check of its own.
    if (bytes.size() != kStateFileSize) return false;
    size_t at = 0;
    for (int32_t& v : ModuleState) {
        v = get(bytes, at);
        at += 4;
    }
    for (int32_t& v : CompletionTable) {
        v = get(bytes, at);
        at += 4;
    }
    ModuleState[kCloseUpOpen] = 0;
    for (int i = kCloseUpFirst; i <= kCloseUpLast; ++i) ModuleState[static_cast<size_t>(i)] = 0;
    ModuleState[kCarriedItem] = -1;
    ModuleState[kCursorShape] = 0;
    for (int i : {kReturnView, kPreviousView, kCurrentView}) {
        int32_t& view = ModuleState[static_cast<size_t>(i)];
        // Views 1 to 24 stay; 0 or 25 becomes 21.
        if (view < 1 || view > kHubViews) view = kHallView;
    }
    return true;
}

void SaveGameState() { WriteGameFile(StateFilePath(), StateFileBytes()); }

bool LoadGameState() {
    std::optional<std::string> bytes = ReadGameFile(StateFilePath());
    return bytes && TakeStateFile(*bytes);
}

}  // namespace exhibit
