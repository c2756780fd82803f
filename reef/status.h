// The status bar under the play area (score, energy and health bars, the day
// or night icon, the map of the reef), the meals of the player's fish turned
// into points, health, energy, sounds and messages, and the text helpers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16/windows.h"

namespace reef {

// The status bar's memory: -1 redraws the score.
extern int32_t lastscore;
extern int lastenergy, lasthealth, lastcell;

void DrawStatusBar(win16::HDC dc, bool full);

// One row of the eating table: what a meal of food code c does.
struct MealRow {
    int sound = 0;  // 0: none
    int32_t score = 0;
    int health = 0, energy = 0;
    bool good = false;
    int message = 0;  // the string; c = 1 picks one of five
};
MealRow MealOf(int code);
// Applies a finished meal of food code `code` (sound, score, health, energy)
// and gives its message's text ("" with Verbose off).
std::string EatMeal(int code, int eatenKind);

// "^1" becomes s1, "^" and any other character s0; a "^" at the end ends it.
std::string InsertStrings(const std::string& templ, const std::string& s0, const std::string& s1);
// 5000 as "5,000".
std::string AddCommas(int64_t value);
// The score as the status bar shows it.
std::string ScoreText(int32_t score);
std::string LoadStr(int id);

}  // namespace reef
