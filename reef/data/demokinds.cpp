// The demo fish kinds: creatures in four size tiers where each tier eats the
// one below, grazers of plants and sponges, plankton eaters, and the kinds
// with fixed roles (cleaners, the anemone and its fish, the lure, the light,
// the giant clam, the placed plants and sponges).
#include "reef/data/demokinds.h"

#include <algorithm>

namespace reef::demo {

namespace {

bool In(int k, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), k) != set.end(); }

// 0: plants and other placed or non-swimming life; 1-4 the size tiers.
int Tier(int k) {
    if (In(k, {1, 4, 11, 23, 37, 52, 75})) return 4;
    if (In(k, {5, 24, 25, 28, 35, 57, 58, 60, 64, 67, 73, 74, 76, 81})) return 3;
    if (In(k, {12, 14, 15, 16, 18, 19, 33, 43, 53, 56, 61, 62, 63, 65, 71, 72, 2, 22, 39, 47, 49, 48, 59})) return 1;
    if (In(k, {8, 21, 29, 32, 38, 44, 45, 46, 50, 51})) return 1;  // stationary small life
    if (In(k, {20, 30, 77, 78, 79, 80})) return 0;
    return 2;
}

bool Stationary(int k) { return In(k, {8, 21, 29, 30, 32, 38, 44, 45, 46, 50, 51, 77, 78, 80}); }
bool Grazer(int k) { return In(k, {9, 16, 26, 27, 41, 54, 70, 0, 13, 66}); }

}  // namespace

std::array<FTYPE_DATA, kNumKinds> DemoFishKinds() {
    std::array<FTYPE_DATA, kNumKinds> kinds{};
    for (int k = 0; k < kNumKinds; ++k) {
        FTYPE_DATA& t = kinds[static_cast<size_t>(k)];
        const int tier = Tier(k);
        t.movement = Stationary(k) ? 2 : (In(k, {39, 33, 62, 71, 43}) ? 1 : 0);
        t.comfort_zone = static_cast<uint16_t>(Stationary(k) ? 10 : tier == 4 ? 9 : tier == 3 ? 2 : (k * 7) % 20);
        if (t.comfort_zone == 8 && !Stationary(k)) t.comfort_zone = 5;
        t.min_speed = static_cast<uint16_t>(tier == 0 || Stationary(k) ? 0 : 10 + 5 * tier);
        t.cruise_speed = static_cast<uint16_t>(t.min_speed ? 20 + 10 * tier : 0);
        t.max_speed = static_cast<uint16_t>(t.min_speed ? 40 + 15 * tier : 0);
        t.food_value = static_cast<uint16_t>(tier ? tier * 3 : 4);
        t.met_rate = static_cast<uint16_t>(k == kCreatedFish || In(k, {77, 78, 80}) ? 0 : 1 + tier / 2);
        t.schooler = In(k, {14, 18, 25, 65, 36, 17}) ? 1 : 0;
        t.cleaner = In(k, {kDayCleaner, kNightCleaner}) ? 1 : 0;
        t.cleanable = tier >= 2 ? 1 : 0;
        // Night life: a third of the kinds, and some of both times.
        t.nocturnal = static_cast<uint16_t>(k == kCreatedFish ? 0 : k % 3 == 0 ? 3 : k % 3 == 1 ? 1 : 2);
        if (k == kDayCleaner) t.nocturnal = 1;
        if (k == kNightCleaner) t.nocturnal = 2;
        if (Stationary(k) || k == 0) t.nocturnal = 3;
        t.size = static_cast<uint16_t>(tier);
        t.camo = In(k, {28, 42, 60}) ? 1 : 0;
        t.number = static_cast<uint16_t>(Stationary(k) ? 0 : tier == 4 ? 1 : tier == 3 ? 2 : tier == 2 ? 3 : 5);
        t.reproduce = 1;
        if (k == kCreatedFish || k == kPlankton) t.number = k == kPlankton ? 6 : 1;
    }
    // Stationary life beside the placed plants and sponges: 27 more slots.
    const std::pair<int, int> standing[] = {{8, 3}, {21, 3}, {29, 2}, {32, 3}, {38, 4},
                                            {44, 3}, {45, 2}, {46, 3}, {50, 2}, {51, 2}};
    for (auto [k, n] : standing) kinds[static_cast<size_t>(k)].number = static_cast<uint16_t>(n);
    kinds[0].number = 1;  // the practice fish comes alone

    // Specials.
    const std::pair<int, int> specials[] = {{3, 10}, {6, 6},  {7, 5},  {24, 1}, {42, 8}, {45, 4},
                                            {59, 9}, {60, 2}, {71, 4}, {76, 10}, {81, 1}, {55, 5}};
    for (auto [k, s] : specials) kinds[static_cast<size_t>(k)].special = static_cast<uint16_t>(s);

    for (int a = 0; a < kNumKinds; ++a) {
        FTYPE_DATA& t = kinds[static_cast<size_t>(a)];
        const int ta = Tier(a);
        for (int b = 0; b < kNumKinds; ++b) {
            const int tb = Tier(b);
            uint16_t food = 2;  // not on the menu
            if (a != b && ta >= 2 && tb >= 1 && ta == tb + 1 && !In(b, {kDayCleaner, kNightCleaner}))
                food = 1;
            if (a != b && ta == 4 && tb == 3) food = 11;
            if (b == kPlankton && ta == 1 && !Stationary(a)) food = 1;
            if (Grazer(a) && In(b, {77, 78, 80})) food = 11;
            if (In(a, {0, 54, 26}) && b == kSponge) food = 11;
            if (b == 7 && food == 1) food = 6;    // the puffer is poisonous
            if (b == 55 && food == 1) food = 8;   // the lionfish is spiny
            if (b == 32 && ta >= 2) food = 8;     // so is the urchin
            if (b == 29 && ta >= 2) food = 15;    // a sea slug's bite gives a stomach-ache
            if (Stationary(a) && a != kGiantClam) food = 12;
            if (a == kGiantClam && tb == 1 && !Stationary(b)) food = 10;
            if (a == kCreatedFish || ta == 0) food = 12;
            t.food[static_cast<size_t>(b)] = food;
        }
    }
    for (int a = 0; a < kNumKinds; ++a) {
        FTYPE_DATA& t = kinds[static_cast<size_t>(a)];
        for (int b = 0; b < kNumKinds; ++b) {
            const uint16_t theyEatMe = kinds[static_cast<size_t>(b)].food[static_cast<size_t>(a)];
            const bool danger = theyEatMe == 1 || theyEatMe == 11;
            t.see[static_cast<size_t>(b)] = danger ? (Tier(a) == 1 ? 3 : 2) : 0;
            t.close[static_cast<size_t>(b)] = danger ? 2 : 0;
            if (danger && t.special && In(t.special, {4, 5, 6, 10})) t.close[static_cast<size_t>(b)] = 4;
            if (t.cleaner && kinds[static_cast<size_t>(b)].cleanable) t.close[static_cast<size_t>(b)] = 6;
            uint16_t effect = 0;
            switch (t.special) {
            case 1: effect = 7; break;
            case 2:
            case 10:
            case 11: effect = Tier(b) <= 1 ? 4 : 1; break;
            case 4: effect = Tier(b) <= 2 ? 4 : 1; break;
            case 5:
            case 6: effect = 1; break;
            case 8: effect = Tier(b) == 1 ? 6 : 0; break;
            default: effect = 0;
            }
            t.spec_effect[static_cast<size_t>(b)] = effect;
        }
        if (Stationary(a)) {
            t.see.fill(0);
            if (a != kGiantClam) t.close.fill(0);
        }
    }
    return kinds;
}

}  // namespace reef::demo
