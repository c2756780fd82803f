// What the trail game's saved-game targets share: a UI that answers every
// box quietly and offers no file, and the input as a saved game, with the
// program's own header laid over it when its first byte is odd (so that the
// record's fields are explored rather than only the header check).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trail/game/game_services.h"
#include "trail/game/saved_game.h"

namespace fuzzing {

class QuietTrailUi : public trail::GameUi {
public:
    explicit QuietTrailUi(int answer = trail::mb::IDYES) : answer_(answer) {}
    int messageBox(std::string_view, std::string_view, unsigned) override { return answer_; }
    std::optional<std::string> chooseFile(trail::FileDialog, std::string_view) override { return std::nullopt; }
    void beep() override {}

private:
    int answer_;
};

inline std::vector<uint8_t> trailSavedGame(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (size > 0 && (data[0] & 1)) {
        if (file.size() < trail::savefile::kFileBytes) file.resize(trail::savefile::kFileBytes);
        const auto header = trail::savefile::programHeader();
        std::copy(header.begin(), header.end(), file.begin());
    }
    return file;
}

}  // namespace fuzzing
