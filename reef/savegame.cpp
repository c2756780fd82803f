#include "reef/savegame.h"

#include <algorithm>
#include <cstdio>

#include "platform/win16/windows.h"

namespace reef {

namespace {

bool Fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

bool Link(uint16_t v) { return v < kNumSlots || v == kNone; }

bool NeverUsed(std::span<const uint8_t> record) {
    return std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
}

// Every bit a creature's status may hold; a dead creature holds 400h alone.
constexpr uint32_t kStatusBits = 0x7FFF | kEatWhole | kBite | kAteDone | kPlayer | kFrozen | kLured | kNotFood;
// No game comes near a billion points; a score near the top of a long would
// overflow as play adds to it.
constexpr int32_t kMostPoints = 1'000'000'000;

std::string Hex(uint32_t v) {
    char s[12];
    std::snprintf(s, sizeof s, "%Xh", v);
    return s;
}

bool CheckGame(const GAME& g, std::string* reason) {
    if (g.gamType < 0 || g.gamType > 3) return Fail(reason, "game type " + std::to_string(g.gamType));
    if (g.score < 0 || g.score > kMostPoints) return Fail(reason, "score " + std::to_string(g.score));
    if (g.daynight < 1 || g.daynight > 2) return Fail(reason, "time of day " + std::to_string(g.daynight));
    if (std::find(g.cafName.begin(), g.cafName.end(), '\0') == g.cafName.end())
        return Fail(reason, "created fish's name without its end");
    switch (g.gamType) {
        case 1:  // Challenge: four fish drawn from the game list
            if (g.curFish < 0 || g.curFish > 4)
                return Fail(reason, "fish number " + std::to_string(g.curFish));
            for (int16_t n : g.fishList)
                if (n < 0 || n >= kListNumbers) return Fail(reason, "list number " + std::to_string(n));
            break;
        case 2:  // Tournament: fishList[0] is the length of the game list
            if (g.fishList[0] < 1 || g.fishList[0] > kListNumbers)
                return Fail(reason, "tournament of " + std::to_string(g.fishList[0]) + " fish");
            if (g.curFish < 0 || g.curFish > g.fishList[0])
                return Fail(reason, "fish number " + std::to_string(g.curFish));
            break;
        case 3:
            for (uint16_t v : {g.cafSpeed, g.cafEndurance, g.cafAgility})
                if (v > 500 || v % 50) return Fail(reason, "created fish's ability " + std::to_string(v));
            if (g.cafKind > 6 || g.cafSizeind > 2 || g.cafSpecialind > 4 || g.cafModelfish >= kNumKinds ||
                g.cafDayNight < 1 || g.cafDayNight > 2 || g.cafColor > 4)
                return Fail(reason, "created fish's design out of range");
            if (g.cafSpecialid != 0 && g.cafSpecialid != 2 && g.cafSpecialid != 6 && g.cafSpecialid != 11)
                return Fail(reason, "created fish's ability code " + std::to_string(g.cafSpecialid));
            break;
        default:
            if (g.curFish < 0) return Fail(reason, "fish number " + std::to_string(g.curFish));
            break;
    }
    return true;
}

bool CheckFish(int slot, const FISH_DATA& f, bool createAFish, std::string* reason) {
    const std::string which = "slot " + std::to_string(slot) + ": ";
    if (f.kind >= kNumKinds) return Fail(reason, which + "kind " + std::to_string(f.kind));
    if (f.status != kDead && ((f.status & kDead) || (f.status & ~kStatusBits)))
        return Fail(reason, which + "status " + Hex(f.status));
    if (f.kind == kCreatedFish && !createAFish && f.status != kDead)
        return Fail(reason, which + "a created fish outside Create-A-Fish");
    if (!Link(f.target) || !Link(f.next) || !Link(f.last))
        return Fail(reason, which + "link past the last slot");
    if (f.screen > 8) return Fail(reason, which + "screen " + std::to_string(f.screen));
    if (slot == 0 && createAFish && f.temp >= kNumKinds) return Fail(reason, which + "prototype kind");
    return true;
}

}  // namespace

std::optional<SavedGame> ReadSavedGame(std::span<const uint8_t> bytes, std::string* reason) {
    if (bytes.size() != kSavedGameSize) {
        Fail(reason, std::to_string(bytes.size()) + " bytes, not " + std::to_string(kSavedGameSize));
        return std::nullopt;
    }
    SavedGame s;
    s.game = ReadGame(bytes.data());
    if (!CheckGame(s.game, reason)) return std::nullopt;
    std::array<bool, kNumSlots> used{};
    for (int i = 0; i < kNumSlots; ++i) {
        const auto record = bytes.subspan(kGameSize + static_cast<size_t>(i) * kFishSize, kFishSize);
        s.fish[static_cast<size_t>(i)] = ReadFish(record.data());
        if (NeverUsed(record)) continue;
        used[static_cast<size_t>(i)] = true;
        if (!CheckFish(i, s.fish[static_cast<size_t>(i)], s.game.gamType == 3, reason)) return std::nullopt;
    }
    // Without the player's fish there is no one to play, and nothing ends the game.
    if (!used[0]) {
        Fail(reason, "no player's fish");
        return std::nullopt;
    }
    // A target names a record that was used, live or dead; a record never
    // used is on no chain but links into them, so play would walk in circles.
    // A fish going to another screen keeps the screen's number there.
    for (int i = 0; i < kNumSlots; ++i) {
        const FISH_DATA& f = s.fish[static_cast<size_t>(i)];
        if (!used[static_cast<size_t>(i)] || f.target == kNone) continue;
        if ((f.status & kGoElsewhere) && f.status != kDead && f.target <= 8) continue;
        if (!used[f.target]) {
            Fail(reason, "slot " + std::to_string(i) + ": target " + std::to_string(f.target) + " never used");
            return std::nullopt;
        }
    }
    return s;
}

bool LiveRecord(const FISH_DATA& f) {
    uint8_t b[kFishSize];
    WriteFish(f, b);
    return f.status != kDead && !NeverUsed(b);
}

std::vector<uint8_t> WriteSavedGame(const GAME& g, const std::array<FISH_DATA, kNumSlots>& f) {
    std::vector<uint8_t> out(kSavedGameSize);
    WriteGame(g, out.data());
    for (int i = 0; i < kNumSlots; ++i)
        WriteFish(f[static_cast<size_t>(i)], out.data() + kGameSize + static_cast<size_t>(i) * kFishSize);
    return out;
}

bool PopFileRead(const std::string& path) {
    using namespace win16;
    const HFILE h = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return false;
    // One byte more than a saved game holds tells a long file from a right one.
    std::vector<uint8_t> bytes(kSavedGameSize + 1);
    const UINT got = _lread(h, bytes.data(), static_cast<UINT>(bytes.size()));
    _lclose(h);
    if (got == static_cast<UINT>(HFILE_ERROR)) return false;
    bytes.resize(got);
    const auto saved = ReadSavedGame(bytes);
    if (!saved) return false;
    game = saved->game;
    for (int i = 0; i < kNumSlots; ++i) {
        fish[static_cast<size_t>(i)] = saved->fish[static_cast<size_t>(i)];
        fish[static_cast<size_t>(i)].animinfo = nullptr;
    }
    RestoreInfo();
    return true;
}

bool PopFileWrite(const std::string& path) {
    SaveInfo();
    return win16::writeFileReplacing(win16::hostPathForWrite(path), WriteSavedGame(game, fish));
}

}  // namespace reef
