/*
 * Gives the screen factory a creator for ids 400, 600 and 2400; each takes the request's first
 * value and ignores the second. The first registration of an id wins, so calling this again
 * changes nothing.
 */
#include "trail/game/screen_classes.h"

#include "trail/engine/screenmanager.h"
#include "trail/game/camp_screen.h"
#include "trail/game/travel_screen.h"
#include "trail/game/world_map.h"

namespace trail {

// A class registered before (a test's stand-in) is kept.
void registerTravelScreens() {
    if (!hasScreenClass(400))
        registerScreenClass(400, [](uint16_t value, uint16_t) -> Screen* { return makeTravelScreen(value); });
    if (!hasScreenClass(2400))
        registerScreenClass(2400, [](uint16_t value, uint16_t) -> Screen* { return new CampScreen(value); });
    if (!hasScreenClass(600)) registerScreenClass(600, [](uint16_t value, uint16_t) -> Screen* { return new WorldMapScreen(value); });
}

}  // namespace trail
