/*
 * Fills the screen factory with a creator for each of the game's screen ids apart from the travel
 * ones. A creator runs when a screen is requested and returns a new object; it gets the request's
 * value and a second number that only the conversations use. Most ids map to one class, while 200
 * and 300 choose the class by value.
 */
#include "trail/game/screens.h"

#include "trail/engine/screenmanager.h"
#include "trail/game/card_game.h"
#include "trail/game/claim_screens.h"
#include "trail/game/gallery_screen.h"
#include "trail/game/highscore_screen.h"
#include "trail/game/journal_screen.h"
#include "trail/game/newspaper_screen.h"
#include "trail/game/opening_screen.h"
#include "trail/game/picture_screens.h"
#include "trail/game/place_screen.h"
#include "trail/game/race_screen.h"
#include "trail/game/shell_game_screen.h"
#include "trail/game/talk_screen.h"

namespace trail {

namespace {

// The creator is moved into the factory, and only when the id is free; for a taken id it is simply
// dropped.
void registerIfFree(uint16_t id, ScreenCreator creator) {
    if (!hasScreenClass(id)) registerScreenClass(id, std::move(creator));
}

}  // namespace

void registerGameScreens() {
    // Values 3000 and 19000 have classes of their own; other values get the plain one. TalkScreen
    // finds places by id 200 and casts them to PlaceScreen without a check, so whatever is made
    // here has to derive from PlaceScreen.
    registerIfFree(200, [](uint16_t value, uint16_t) -> Screen* {
        if (value == 3000) return new PlaceScreen3000(value);
        if (value == 19000) return new DawsonPlaceScreen(value);
        return new PlaceScreen(value);
    });
    // The second number reaches the conversation as its place value, against which its conditions
    // are tested.
    registerIfFree(300, [](uint16_t value, uint16_t current) -> Screen* { return makeTalkScreen(value, current); });
    registerIfFree(500, [](uint16_t value, uint16_t) -> Screen* { return new JournalScreen(value); });
    registerIfFree(700, [](uint16_t value, uint16_t) -> Screen* { return new ClaimWorkScreen(value); });
    // The value is dropped here and for 2100, although action 450 of a conversation sends one
    // along with both ids.
    registerIfFree(800, [](uint16_t, uint16_t) -> Screen* { return new TimedWorkScreen(); });
    registerIfFree(900, [](uint16_t value, uint16_t) -> Screen* { return new HighScoreScreen(value); });
    registerIfFree(1000, [](uint16_t value, uint16_t) -> Screen* { return new OpeningScreen(value); });
    registerIfFree(1100, [](uint16_t value, uint16_t) -> Screen* { return new NewspaperScreen(value); });
    // The value is the show to start with. A conversation pushes this screen with 0 and then calls
    // setShow with the show it booked.
    registerIfFree(1200, [](uint16_t value, uint16_t) -> Screen* { return new ShellGameScreen(value); });
    registerIfFree(1300, [](uint16_t value, uint16_t) -> Screen* { return new RaceScreen(value); });
    registerIfFree(1400, [](uint16_t value, uint16_t) -> Screen* { return new GalleryScreen(value); });
    registerIfFree(1500, [](uint16_t value, uint16_t) -> Screen* { return new CardGameScreen(value); });
    registerIfFree(1600, [](uint16_t value, uint16_t) -> Screen* { return new ProgressMapScreen(value); });
    registerIfFree(1700, [](uint16_t value, uint16_t) -> Screen* { return new PictureScreen(value); });
    registerIfFree(1800, [](uint16_t value, uint16_t) -> Screen* { return new Screen1800(value); });
    registerIfFree(2000, [](uint16_t value, uint16_t) -> Screen* { return new CardRulesScreen(value); });
    registerIfFree(2100, [](uint16_t, uint16_t) -> Screen* { return new ClaimMapScreen(); });
    registerIfFree(2200, [](uint16_t value, uint16_t) -> Screen* { return new ChoiceScreen(value); });
    registerIfFree(2300, [](uint16_t value, uint16_t) -> Screen* { return new CardResultScreen(value); });
}

}  // namespace trail
