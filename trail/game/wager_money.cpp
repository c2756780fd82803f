/*
 * Caps a loss at cash plus gold: asked for 50 with 20 and 10 held, returns 30.
 */
#include "trail/game/wager_money.h"

#include <algorithm>

#include "trail/game/game_context.h"

namespace trail {

int takeMoney(GameContext& game, int amount) {
    const int held = std::max(0, game.supply(kCash) + game.supply(kGold));
    const int taken = std::clamp(amount, 0, held);
    game.changeSupply(kCash, -taken);
    return taken;
}

}  // namespace trail
