// Registers the trail game's travel screens with the screen factory: the
// routes (400), the world map (600) and the camp (2400).
#pragma once

namespace trail {

void registerTravelScreens();

}  // namespace trail
