// The game's screens, registered with the screen factory by id: 200 places,
// 300 conversations, 500 the journal, 900 the high scores, 1000 the opening,
// 1100 the newspaper, 1200 the shell game, 1300 the race, 1400 the target
// gallery, 1500 cards (2000 their rules, 2300 the score sheet), 1600 the
// progress map, 1700 a picture, 1800 the news picture, 2200 the winter-plan
// choice.
#pragma once

namespace trail {

// Registers every screen class of this file set whose id has none yet (a
// test may have put its own in place first).
void registerGameScreens();

}  // namespace trail
