// The Create-A-Fish dialog: the design of the player's own fish within a
// budget, its shape and prototype, its colours, and its pictures on the reef.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"
#include "reef/image.h"

namespace reef {

constexpr int kBudget = 1500;
constexpr std::array<int, 3> sizPnt{100, 400, 800};
constexpr std::array<int, 5> ablPnt{0, 200, 400, 600, 800};
constexpr std::array<uint16_t, 5> ablId{0, 11, 2, 6, 0};
constexpr int kPoisonous = 4;

// The design's cost: the size, the ability and 50 for each slider step
// above the first (positions 1-11).
int DesignCost(int size, int ability, int speed, int endurance, int agility);
// How many sizes and abilities fit the budget with the rest of the design.
int SizesWithin(int size, int ability, int sliders, int budget);
int AbilitiesWithin(int size, int ability, int sliders, int budget);
int ChooseFishShape(int speed, int endurance, int agility);
// The prototype kind from RCDATA 146 (48 words), -1 when it is missing.
int PrototypeOf(const std::vector<uint16_t>& table, int shape, int size, bool poisonous, int dayNight);
std::vector<uint16_t> PrototypeTable();
// The colour table: picture 0 of IMGRES "IMAGE" 1003, five rows of palette
// indices; empty when it has fewer rows.
std::vector<std::vector<uint8_t>> ColourTable();
// Recolours every picture from scheme `from` to scheme `to`.
void RecolourImages(IMAGE_LIST& images, const std::vector<std::vector<uint8_t>>& colours, int from, int to);
// A scroll bar's new position for a scroll code, within 1-11 and the budget.
int ScrollStep(int code, int thumb, int old, int total, int budget);

win16::BOOL CREATE(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
// The created fish's pictures: loaded for the saved design and coloured.
void SetCAFImages();
void PracticeCatchandRelease();

}  // namespace reef
