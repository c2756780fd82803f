// The hands-on game every scene carries: small items hidden under covers,
// lifted by a click, carried with the pointer and dropped into the scene's
// places or anywhere else, where they float up or sink down as the lever
// says. A new set of items is dealt on each visit and by each replay.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/actors.h"
#include "picture/screens.h"

namespace picture {

constexpr int kMaxMiniItems = 10;
constexpr int kMaxPlaces = 10;
constexpr int kCategoryItems = 14;
constexpr int kUsedCategories = 8;
constexpr uint16_t kItemFacts = 4000;
constexpr int16_t kFixedItems[4] = {4164, 4165, 4166, 4167};

// --- the catalogue and the deal, apart from the screen ------------------------

struct CatalogueItem {
    int16_t variants = 0, base = 0;
};
struct Catalogue {
    int16_t kindWeights[5] = {};
    struct Group {
        int16_t weight = 0;
        int16_t count = 0;  // category numbers that name a category of the catalogue
        int16_t categories[4] = {};
    } groups[3];
    std::vector<std::vector<CatalogueItem>> categories;
};
// Reads DATA t × 100 + 1800 as far as it is sound: at most 14 items a
// category; group entries naming a category the resource lacks (or one past
// the eighth) are left out. False when the fixed part is missing.
bool ReadCatalogue(const uint8_t* data, uint32_t size, Catalogue& out);

// The item facts of DATA 4000 for item `id` on screen `screen`: false when
// the id has no whole record or its frame count is not 1 to 3.
bool ItemFacts(const uint8_t* data, uint32_t size, int id, int screen, int& frames, int& sound);

// The start points (DATA t × 100 + 1810, at most ten), the places (1830,
// at most ten, until a first word of -1) and the slots (1840, until a second
// word of -1), as far as whole records go.
struct StartPoint {
    int16_t v = 0, h = 0;
};
struct PlaceRecord {
    Rect rect;
    int16_t v = 0, h = 0;
    bool enabled = false;
};
std::vector<StartPoint> ReadStartPoints(const uint8_t* data, uint32_t size);
std::vector<PlaceRecord> ReadPlaces(const uint8_t* data, uint32_t size);
std::vector<Rect> ReadSlots(const uint8_t* data, uint32_t size);

// The ids of a deal of `count` items (4 to 10), drawn with the run time's
// random numbers; `kind` gets the game kind. Pairs or items the catalogue
// cannot give are left out, so fewer ids may come back.
std::vector<int16_t> DealIds(const Catalogue& c, int count, int& kind);

// --- the game on the scene ------------------------------------------------------

// Loads screen `screen`'s catalogue, start points, places and slots, and
// the cover frames; the lever's speed starts at rest.
void SetUpMiniGame(int screen);
// Deals and lays out a new game; the item count.
int DealMiniGame();
void EndMiniGame();
void ReleaseMiniGame();
void EnablePlace(int k, bool on);
void SetPlaceActor(int k, AnimActor* actor);
bool MiniGameBusy();
void MiniGameStep();
void FloatItems();
// Forgets the game without freeing anything (a new run of the program).
void ForgetMiniGame();

// The items as the panel's lever and the snapshot see them (ends with a state of -1).
SceneItem* MiniGameItems();
int MiniGameCount();
int MiniGameKind();
// Tests: item i's hot spot, cover, whether it is uncovered, and place k's items.
HotSpot* MiniGameItemSpot(int i);
AnimActor* MiniGameCover(int i);
bool MiniGameUncovered(int i);
int MiniGameHeld();
HotSpot* PlaceSpot(int k);
std::vector<int> PlaceItems(int k);

}  // namespace picture
