// links: frimble_game
// The maths game's saved-game loader: any file either loads into a record
// whose fields are all in range or leaves the record exactly as it was.
#include <cstdint>
#include <string>

#include "math/gamerecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool named = (frimble::SetSavedGameProduct("Frimble Trouble Math"), true);
    (void)named;
    frimble::CFrimGame game;
    game.Reset(300);
    const frimble::CFrimGame before = game;
    int16_t bland = 0;
    std::string message;
    const int r = frimble::LoadImage(data, size, game, bland, message);
    if (r != frimble::kLoadOk && !(game == before)) __builtin_trap();
    if (r == frimble::kLoadOk && (game.level < 1 || game.level > 8 || game.lives < 0 || game.lives > 5 ||
                                  game.biscuitCount > 50 || game.stuckCount > 12))
        __builtin_trap();
    return 0;
}
