// The reef's records: the game in progress (GAME), the 119 creature and plant
// slots (FISH_DATA), the 82 kinds (FTYPE_DATA, read from RCDATA 141), the
// reef's geometry, the per-screen chains and the fixed placement tables.
// The records are also the saved-game format: they are read and written
// field by field at their offsets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace reef {

struct Object;  // an animation object (animator.h)

constexpr int kReefWidth = 1536;
constexpr int kReefHeight = 960;
constexpr int kScreenWidth = 512;
constexpr int kScreenHeight = 320;
constexpr int kMaxY = 944;
constexpr int kNoScreen = 10;
constexpr int kNumKinds = 82;
constexpr int kNumSlots = 119;
constexpr int kFirstStationary = 50;
constexpr int kLastSlot = 118;
constexpr uint16_t kNone = 255;

// Kinds with fixed roles.
enum Kind : uint16_t {
    kDayCleaner = 2,
    kCreatedFish = 20,
    kNightCleaner = 22,
    kSponge = 30,
    kAnemone = 38,
    kAnemonefish = 39,
    kLureFish = 42,
    kGiantClam = 45,
    kLightFish = 59,
    kAlgae = 77,
    kGrass = 78,
    kDeathCloud = 78,
    kPlankton = 79,
    kCoral = 80,
    kInkCloud = 87,
};

// Bits of FISH_DATA::status.
constexpr uint32_t kHangOut = 0x1;
constexpr uint32_t kFleeing = 0x2;
constexpr uint32_t kPursuing = 0x4;
constexpr uint32_t kAtSpot = 0x8;
constexpr uint32_t kAttacking = 0x10;
constexpr uint32_t kBeingCleaned = 0x20;
constexpr uint32_t kLookForCleaner = 0x40;
constexpr uint32_t kSpecial = 0x80;
constexpr uint32_t kHiding = 0x100;
constexpr uint32_t kGoHide = 0x200;
constexpr uint32_t kDead = 0x400;
constexpr uint32_t kCleaning = 0x800;
constexpr uint32_t kSchooling = 0x1000;
constexpr uint32_t kGoElsewhere = 0x2000;
constexpr uint32_t kMoveToClean = 0x4000;
constexpr uint32_t kEatWhole = 0x20000;
constexpr uint32_t kBite = 0x40000;
constexpr uint32_t kAteDone = 0x80000;
constexpr uint32_t kPlayer = 0x100000;
constexpr uint32_t kFrozen = 0x200000;
constexpr uint32_t kLured = 0x800000;
constexpr uint32_t kNotFood = 0x1000000;

struct POINT16 {
    int16_t x = 0, y = 0;
    bool operator==(const POINT16&) const = default;
};

struct GAME {
    int16_t gamType = 0;
    int16_t daynight = 1;
    int16_t curFish = 0;
    std::array<int16_t, 4> fishList{};
    int32_t score = 0;
    int32_t nextscore = 0;
    uint16_t boatState = 0;
    std::array<char, 20> cafName{};
    uint16_t cafSpeed = 0, cafEndurance = 0, cafAgility = 0, cafKind = 0, cafSizeind = 0;
    uint16_t cafSpecialind = 0, cafSpecialid = 0, cafModelfish = 0, cafDayNight = 1, cafColor = 0;
    bool operator==(const GAME&) const = default;
};
constexpr size_t kGameSize = 64;

struct FISH_DATA {
    uint32_t status = 0;
    uint16_t kind = 0;
    uint16_t target = kNone;
    uint16_t screen = 0;
    uint16_t temp = 0;
    uint16_t next = kNone;
    uint16_t last = kNone;
    int16_t countdown = 0;
    uint16_t max_speed = 0, min_speed = 0, cruise_speed = 0, special = 0;
    int16_t health = 0;
    int32_t energy = 0;
    POINT16 whereto, where, wherewas;
    Object* animinfo = nullptr;  // kept apart: never stored
};
constexpr size_t kFishSize = 48;
// A record never used: every stored byte 0.
inline FISH_DATA ZeroFish() {
    FISH_DATA f;
    f.target = f.next = f.last = 0;
    return f;
}

struct FTYPE_DATA {
    std::array<uint16_t, kNumKinds> food{}, close{}, see{}, spec_effect{};
    uint16_t special = 0, comfort_zone = 0, min_speed = 0, cruise_speed = 0, max_speed = 0, food_value = 0;
    uint16_t schooler = 0, cleaner = 0, cleanable = 0, nocturnal = 0, size = 0, met_rate = 0, camo = 0;
    uint16_t movement = 0, number = 0, reproduce = 0;
};
constexpr size_t kFtypeRecordSize = 688;
constexpr size_t kFishKindTableSize = kNumKinds * kFtypeRecordSize;

struct RECT16 {
    int16_t left, top, right, bottom;
};

// Records, field by field.
GAME ReadGame(const uint8_t* p);
void WriteGame(const GAME& g, uint8_t* p);
FISH_DATA ReadFish(const uint8_t* p);
void WriteFish(const FISH_DATA& f, uint8_t* p);  // animinfo written as 0

// RCDATA 141: 82 records of 688 bytes with comfort zones up to 20; false
// when the table is damaged (the reef then has no kinds).
bool ReadFishKinds(std::span<const uint8_t> bytes, std::array<FTYPE_DATA, kNumKinds>& out);
std::vector<uint8_t> WriteFishKinds(const std::array<FTYPE_DATA, kNumKinds>& kinds);

// The reef's state.
extern GAME game;
extern std::array<FISH_DATA, kNumSlots> fish;
extern std::array<FTYPE_DATA, kNumKinds> ftype;
extern bool kindsLoaded;
extern int num_fish;
extern std::array<uint16_t, 10> screen_list;
extern int current_screen;
extern int time_of_day;
extern int speed_div;
extern int caf_prototype;  // the Create-A-Fish prototype kind while such a game runs, else -1
extern int cause_death, killer_kind, last_food, last_kind;

// Marks a plant or sponge drawn as part of the background picture.
extern Object* const kBackgroundObject;

// Fixed placement tables.
extern const std::array<RECT16, 20> zone_loc;
extern const std::array<POINT16, 60> hide_out;
extern const std::array<POINT16, 12> sponge_loc;
extern const std::array<POINT16, 5> grass_loc;
extern const std::array<POINT16, 6> algae_loc;
extern const std::array<POINT16, 11> coral_loc;

// Start-up: the kinds from RCDATA 141 of the program's resources.
void ReefInit();
bool ReefInitFrom(std::span<const uint8_t> rcdata141);
void FreePtr();

FTYPE_DATA* GetInfo(int kind);
FISH_DATA* GetFPtr(int slot);

// Saved games: slot 0's temp carries the prototype kind.
void SaveInfo();
void RestoreInfo();

int ScreenOf(int x, int y);
void LinkFish(int slot);
void UnlinkFish(int slot);
void ClearChains();

// Calls fn(slot) for each fish of a chain from `first` on, taking the next
// link before the call, so fn may move the fish or kill it. A walk takes at
// most as many steps as there are records, however the links run.
template <class Fn>
void ForEachOnChain(uint16_t first, Fn fn) {
    uint16_t c = first;
    for (int steps = 0; c < kNumSlots && steps < kNumSlots; ++steps) {
        const uint16_t next = fish[c].next;
        fn(c);
        c = next;
    }
}

}  // namespace reef
