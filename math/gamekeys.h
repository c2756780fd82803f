// The keyboard as the maths game reads it: virtual keys turned into game
// keys (0 = ignored), and the Ctrl combinations of the calculator's keys.
#pragma once

namespace frimble {

int TranslateGameKey(int virtualKey, bool shift);
int ApplyControlKey(int key, bool ctrl);

}  // namespace frimble
