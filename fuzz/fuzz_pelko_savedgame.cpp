// links: reef_game
// The reef game's saved games: a file the loader accepts writes back to one
// it accepts again, and its restored screen chains end, each fish once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reef/reefinit.h"
#include "reef/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto saved = reef::ReadSavedGame({data, size});
    if (!saved) return 0;
    if (!reef::ReadSavedGame(reef::WriteSavedGame(saved->game, saved->fish))) std::abort();
    reef::game = saved->game;
    reef::fish = saved->fish;
    reef::RestoreInfo();
    bool seen[reef::kNumSlots] = {};
    int walked = 0;
    for (int s = 0; s < 9; ++s)
        for (uint16_t c = reef::screen_list[static_cast<size_t>(s)]; c != reef::kNone;
             c = reef::fish[c].next) {
            if (c >= reef::kNumSlots || seen[c]) std::abort();
            seen[c] = true;
            ++walked;
        }
    if (walked != reef::num_fish) std::abort();
    return 0;
}
