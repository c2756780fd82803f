// The game record: everything that makes up a game in progress, and its
// 684-byte saved-game file (little-endian, texts NUL-padded).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace frimble {

constexpr size_t kSavedGameSize = 684;
using SavedGameImage = std::array<uint8_t, kSavedGameSize>;

// The header every saved game starts with.
struct CSavedGame {
    std::array<char, 6> signature{};
    std::array<char, 64> product{};
    std::array<char, 10> version{};
    void FillHeader();
    // -1 foreign signature, -2 another product, -3 a newer version, 1 an older
    // one, 0 the same.
    int16_t CheckHeader() const;
    bool operator==(const CSavedGame&) const = default;
};

// Sets the program-wide product name (at most 64 characters) and version "1.0".
void SetSavedGameProduct(const char* product);

// The highest score a saved game may hold.
constexpr int32_t kMaxScore = 2000000000;

struct CFrimGame : CSavedGame {
    std::array<char, 21> name{};
    int16_t gradeLevel = 300;
    int16_t remainderMode = 0;
    int16_t sceneType = 0;
    int16_t sceneId = 0;
    int32_t dogPosition = 0;
    int16_t lives = 3;
    int16_t lifeCharge = 0;
    int32_t score = 0;
    int32_t savedScore = 0;
    int16_t highestLevel = 1;
    int16_t level = 1;
    int16_t encounterGate = 0;
    int32_t lastEncounterClock = 0;
    int32_t lastEncounterFrame = 0;
    std::array<int16_t, 5> tries{};
    std::array<int16_t, 5> right{};
    int16_t rightInBlock = 0;
    int16_t gameStarted = 0;
    int16_t biscuitCount = 0;
    std::array<int32_t, 50> biscuitPositions{};
    int16_t spareWord = 0;
    int16_t encounterPending = 0;
    int16_t encounterActive = 0;
    int16_t encountersArmed = 1;
    int32_t spareLong = 0;
    int16_t frimbulateFlag = 0;
    int16_t operationKey = '+';
    int16_t savedCreatureCount = 0;
    int16_t savedGroupCount = 0;
    std::array<int16_t, 5> groupCelSet{};
    std::array<int16_t, 5> groupSize{};
    std::array<int16_t, 5> groupValue{};
    std::array<int32_t, 45> creaturePositions{};
    int32_t calcCountdownLimit = 100;
    int32_t calcEnergy = 15;
    int16_t goalChoiceA = 0;
    int16_t goalChoiceB = -1;
    std::array<int16_t, 3> chamberStages{};
    int32_t goalItemPosition = 0;
    std::array<int32_t, 3> crystalPositions{};
    int16_t stuckCount = 0;
    std::array<int32_t, 12> stuckPositions{};
    int32_t wandererPosition = 0;

    // A new game with the grade level of the settings.
    void Reset(int16_t settingsGrade);
    void RecordAnswer(int op, int triesMade, int rightMade);
    int SuccessPercent(int op) const;
    // Lives and the charge towards the next one; each returns what its
    // design says (AddLife: the count before limiting).
    int AddLife();
    int LoseLife();
    int ChargeTick();
    void Drain(int n);
    // What a scene must do after these: sound 1100 after AddLife, the title
    // after the last life.
    bool lifeSoundDue = false;
    bool gameOver = false;

    bool operator==(const CFrimGame&) const = default;
};

// A kept position of the level state: x in the low word, y in the high one.
constexpr int32_t PackPosition(int x, int y) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

// The file image of a record; `blandFlag` is the settings' faster-graphics
// flag at the time of saving.
SavedGameImage SaveImage(const CFrimGame& game, int16_t blandFlag);

enum LoadResult : int {
    kLoadOk = 0,
    kLoadUnreadable = -1,  // short, long, damaged or out of range
    kLoadForeign = -2,     // another product
    kLoadNewer = -3,       // a newer version
};
// Reads a file image into `out` only when it is whole and every field is in
// range; otherwise `out` is left as it was. `bland` receives offset 672.
// `message` is the text to show for a refusal.
int LoadImage(const uint8_t* bytes, size_t size, CFrimGame& out, int16_t& bland, std::string& message);

extern const char* const kUnreadableMessage;
extern const char* const kForeignMessage;
extern const char* const kNewerMessage;

}  // namespace frimble
