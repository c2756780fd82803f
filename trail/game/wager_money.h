// Money the wager games take from the party.
#pragma once

namespace trail {

class GameContext;

// Takes `amount` dollars from the cash, then the gold. A loss larger than
// both takes all of both. Returns the dollars taken.
int takeMoney(GameContext& game, int amount);

}  // namespace trail
