/*
 * Keeps the rules of the game record (answers, lives, charge) and converts it to and from a saved
 * file of fixed size. One function, visit, pairs each record field with its file offset; run with
 * a Writer it fills the image, with a Reader it fills the record, so the two directions cannot
 * drift apart. The header is handled separately because loading must judge it before the other
 * fields mean anything. SetSavedGameProduct has to run before records are reset or loaded, since
 * its text is both stamped into headers and compared with them.
 */
#include "math/gamerecord.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "math/scenes.h"

namespace frimble {

using codecs::getLe16;
using codecs::getLe32;
using codecs::putLe16;
using codecs::putLe32;

const char* const kUnreadableMessage = "This saved game is unreadable.";
const char* const kForeignMessage = "The file is not a Frimble Trouble saved game.";
const char* const kNewerMessage =
    "This saved game is from a newer version of Frimble Trouble than the one running now.  Please upgrade your "
    "copy to use this game.";

namespace {

std::array<char, 64> gProduct{};
std::array<char, 10> gVersion{};

template <size_t N>
void copyText(std::array<char, N>& to, const char* from) {
    to.fill(0);
    // Text that fills the array gets no terminator, so such a field must be handled by its fixed
    // size and not as a C string.
    if (from) std::memcpy(to.data(), from, std::min(N, std::strlen(from)));
}

// Offsets of the file.
enum : size_t {
    // These positions are the file format: moving one makes existing saves unreadable. The gap to
    // the next offset must match the field's size, as with kBiscuits at 102 and kCreatures at 302,
    // which leave 200 bytes for 50 four-byte positions.
    kSignature = 0,
    kProduct = 6,
    kVersion = 70,
    kName = 80,
    kBiscuits = 102,
    kCreatures = 302,
    kCrystals = 482,
    kStuck = 494,
    kDog = 542,
    kGoalItem = 546,
    kWanderer = 550,
    kScore = 554,
    kSavedScore = 558,
    kLastClock = 562,
    kLastFrame = 566,
    kSpareLong = 570,
    kCountdown = 574,
    kEnergy = 578,
    kSceneType = 582,
    kTries = 584,
    kRight = 594,
    kGrade = 604,
    kRemainder = 606,
    kSceneId = 608,
    kLives = 610,
    kCharge = 612,
    kHighest = 614,
    kLevel = 616,
    kRightInBlock = 618,
    kBiscuitCount = 620,
    kSpareWord = 622,
    kCreatureCount = 624,
    kGroupCount = 626,
    kGroupCelSet = 628,
    kGroupSize = 638,
    kGroupValue = 648,
    kGoalA = 658,
    kGoalB = 660,
    kChambers = 662,
    kStuckCount = 668,
    kOperationKey = 670,
    // Not part of the record, so visit passes over it; SaveImage and LoadImage move it themselves.
    kBland = 672,
    kGameStarted = 674,
    kPending = 676,
    kActive = 678,
    kArmed = 680,
    kFrimbulate = 682,
};
static_assert(kFrimbulate + 2 == kSavedGameSize);

// Field by field in both directions: one table of where each field lives.
template <typename Io>
void visit(Io& io) {
    // A new saved field needs a line here as well as an offset; left out, it would be neither
    // written nor read. The header fields are absent on purpose.
    io.text(kName, io.g.name);
    io.longs(kBiscuits, io.g.biscuitPositions);
    io.longs(kCreatures, io.g.creaturePositions);
    io.longs(kCrystals, io.g.crystalPositions);
    io.longs(kStuck, io.g.stuckPositions);
    io.l(kDog, io.g.dogPosition);
    io.l(kGoalItem, io.g.goalItemPosition);
    io.l(kWanderer, io.g.wandererPosition);
    io.l(kScore, io.g.score);
    io.l(kSavedScore, io.g.savedScore);
    io.l(kLastClock, io.g.lastEncounterClock);
    io.l(kLastFrame, io.g.lastEncounterFrame);
    io.l(kSpareLong, io.g.spareLong);
    io.l(kCountdown, io.g.calcCountdownLimit);
    io.l(kEnergy, io.g.calcEnergy);
    io.w(kSceneType, io.g.sceneType);
    io.words(kTries, io.g.tries);
    io.words(kRight, io.g.right);
    io.w(kGrade, io.g.gradeLevel);
    io.w(kRemainder, io.g.remainderMode);
    io.w(kSceneId, io.g.sceneId);
    io.w(kLives, io.g.lives);
    io.w(kCharge, io.g.lifeCharge);
    io.w(kHighest, io.g.highestLevel);
    io.w(kLevel, io.g.level);
    io.w(kRightInBlock, io.g.rightInBlock);
    io.w(kBiscuitCount, io.g.biscuitCount);
    io.w(kSpareWord, io.g.spareWord);
    io.w(kCreatureCount, io.g.savedCreatureCount);
    io.w(kGroupCount, io.g.savedGroupCount);
    io.words(kGroupCelSet, io.g.groupCelSet);
    io.words(kGroupSize, io.g.groupSize);
    io.words(kGroupValue, io.g.groupValue);
    io.w(kGoalA, io.g.goalChoiceA);
    io.w(kGoalB, io.g.goalChoiceB);
    io.words(kChambers, io.g.chamberStages);
    io.w(kStuckCount, io.g.stuckCount);
    io.w(kOperationKey, io.g.operationKey);
    io.w(kGameStarted, io.g.gameStarted);
    io.w(kPending, io.g.encounterPending);
    io.w(kActive, io.g.encounterActive);
    io.w(kArmed, io.g.encountersArmed);
    io.w(kFrimbulate, io.g.frimbulateFlag);
}

// Does no bounds checks: `out` must point at kSavedGameSize bytes.
struct Writer {
    const CFrimGame& g;
    uint8_t* out;
    template <size_t N>
    void text(size_t at, const std::array<char, N>& t) {
        std::memcpy(out + at, t.data(), N);
    }
    // The cast keeps the bit pattern, so a goalChoiceB of -1 is stored as FFFF and Reader turns it
    // back into -1.
    void w(size_t at, int16_t v) { putLe16(out + at, static_cast<uint16_t>(v)); }
    void l(size_t at, int32_t v) { putLe32(out + at, static_cast<uint32_t>(v)); }
    template <size_t N>
    void words(size_t at, const std::array<int16_t, N>& a) {
        // Elements lie two bytes apart: tries[1] is at 584 + 2 = 586.
        for (size_t i = 0; i < N; ++i) w(at + 2 * i, a[i]);
    }
    template <size_t N>
    void longs(size_t at, const std::array<int32_t, N>& a) {
        for (size_t i = 0; i < N; ++i) l(at + 4 * i, a[i]);
    }
};

// Trusts the length of `in`, so the size must have been tested before visit runs with it.
struct Reader {
    CFrimGame& g;
    const uint8_t* in;
    template <size_t N>
    void text(size_t at, std::array<char, N>& t) {
        std::memcpy(t.data(), in + at, N);
        t[N - 1] = 0;  // a name always ends inside its field
    }
    void w(size_t at, int16_t& v) { v = static_cast<int16_t>(getLe16(in + at)); }
    void l(size_t at, int32_t& v) { v = static_cast<int32_t>(getLe32(in + at)); }
    template <size_t N>
    void words(size_t at, std::array<int16_t, N>& a) {
        for (size_t i = 0; i < N; ++i) w(at + 2 * i, a[i]);
    }
    template <size_t N>
    void longs(size_t at, std::array<int32_t, N>& a) {
        for (size_t i = 0; i < N; ++i) l(at + 4 * i, a[i]);
    }
};

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The fields that pick tables and resources, and the counts that index the
// kept positions, must be ones the game can use.
bool fieldsInRange(const CFrimGame& g) {
    // The limits match what the rest of the code keeps to: a charge of 0..49 is what ChargeTick
    // produces, and 50 biscuits, 45 creatures and 12 stuck positions fill their areas of the file.
    // The grade must also be a multiple of ten, so 340 passes and 345 is refused.
    return between(g.level, 1, 8) && between(g.highestLevel, 1, 9) && between(g.lives, 0, 5) &&
           between(g.lifeCharge, 0, 49) && between(g.gradeLevel, 100, 690) && g.gradeLevel % 10 == 0 &&
           IsKnownScene(g.sceneType, g.sceneId) && between(g.calcEnergy, 0, 15) &&
           between(g.calcCountdownLimit, 0, 100) && between(g.biscuitCount, 0, 50) &&
           between(g.savedCreatureCount, 0, 45) && between(g.savedGroupCount, 0, 5) &&
           between(g.stuckCount, 0, 12) && between(g.score, 0, kMaxScore) && between(g.savedScore, 0, kMaxScore) &&
           std::all_of(g.tries.begin(), g.tries.end(), [](int16_t n) { return n >= 0; }) &&
           std::all_of(g.right.begin(), g.right.end(), [](int16_t n) { return n >= 0; }) &&
           std::all_of(g.chamberStages.begin(), g.chamberStages.end(), [](int16_t s) { return between(s, 0, 3); });
}

}  // namespace

void SetSavedGameProduct(const char* product) {
    copyText(gProduct, product);
    copyText(gVersion, "1.0");
}

void CSavedGame::FillHeader() {
    signature = {'Q', 'U', 'O', 'B', 0, 0};
    product = gProduct;
    version = gVersion;
}

int16_t CSavedGame::CheckHeader() const {
    // Only the four letters are compared; the two bytes after them are ignored.
    if (std::memcmp(signature.data(), "QUOB", 4) != 0) return -1;
    // Compares all 64 bytes, padding included, which works because copyText zeroes the rest of the
    // field.
    if (product != gProduct) return -2;
    // A text comparison, not a numeric one: against "1.0", "0.9" is older and gives 1, which
    // LoadImage accepts, while "1.1" gives -3.
    const int c = std::strncmp(version.data(), gVersion.data(), version.size());
    if (c < 0) return 1;
    if (c == 0) return 0;
    return -3;
}

void CFrimGame::Reset(int16_t settingsGrade) {
    FillHeader();
    tries = {};
    right = {};
    rightInBlock = 0;
    name = {};
    gradeLevel = settingsGrade;
    encounterPending = 0;
    lastEncounterClock = lastEncounterFrame = 0;
    encounterActive = 0;
    remainderMode = 0;
    sceneId = 0;
    lives = 3;
    lifeCharge = 0;
    sceneType = 0;
    score = savedScore = 0;
    dogPosition = 0;
    encountersArmed = 1;
    calcCountdownLimit = 100;
    calcEnergy = 15;
    chamberStages = {};
    level = 1;
    highestLevel = 1;
    // Below highestLevel, so ClockEvent starts no encounters until the gate has been raised.
    encounterGate = 0;
    goalChoiceB = -1;
    goalChoiceA = 0;
    // The position arrays are not cleared; the counts go to zero and the old entries stay behind
    // them.
    biscuitCount = 0;
    stuckCount = 0;
    savedCreatureCount = 0;
    frimbulateFlag = 0;
    lifeSoundDue = false;
    gameOver = false;
}

void CFrimGame::RecordAnswer(int op, int triesMade, int rightMade) {
    // Without a try nothing is recorded, not even `rightMade`. Operation 0 is accepted and goes
    // into the totals alone.
    if (triesMade <= 0 || op < 0 || op > 4) return;
    // Index 0 holds the totals over all operations, so an answer for operation 2 counts in both
    // tries[0] and tries[2].
    tries[0] = static_cast<int16_t>(tries[0] + triesMade);
    right[0] = static_cast<int16_t>(right[0] + rightMade);
    if (op != 0) {
        tries[op] = static_cast<int16_t>(tries[op] + triesMade);
        right[op] = static_cast<int16_t>(right[op] + rightMade);
    }
    rightInBlock = static_cast<int16_t>(rightInBlock + rightMade);
    // Runs after the addition, so the answer that brings the total to 20, 40 and so on also clears
    // the count for the next block.
    if (tries[0] % 20 == 0) rightInBlock = 0;
}

int CFrimGame::SuccessPercent(int op) const {
    // Returning -1 tells "never tried" apart from 0 percent, and also avoids a division by zero.
    if (op < 0 || op > 4 || tries[op] <= 0) return -1;
    // Multiplying first keeps the precision, and the result is rounded down: 2 right of 3 gives
    // 66.
    return right[op] * 100 / tries[op];
}

int CFrimGame::AddLife() {
    const int n = lives + 1;
    if (n <= 4) {
        lives = static_cast<int16_t>(n);
    } else {
        lives = 5;
        lifeCharge = 0;
    }
    lifeSoundDue = true;
    // Returns the count before the cap: with 5 lives already held it gives 6 while lives stays 5.
    return n;
}

int CFrimGame::LoseLife() {
    if (lives > 0) --lives;
    // Lives stop at zero, and a further call at zero sets the flag again.
    if (lives == 0) gameOver = true;
    return lives;
}

int CFrimGame::ChargeTick() {
    if (lives >= 5) {
        lifeCharge = 0;
        return 0;
    }
    // The fiftieth tick is turned into a life instead of being stored: at 49 the charge returns to
    // 0 and AddLife runs. At five lives nothing accumulates.
    if (lifeCharge + 1 < 50) {
        ++lifeCharge;
    } else {
        lifeCharge = 0;
        AddLife();
    }
    return lifeCharge;
}

void CFrimGame::Drain(int n) {
    if (lifeCharge > 0) {
        const int c = lifeCharge - n;
        // Charge absorbs the whole drain, even a larger one: with 10 left, a drain of 30 empties
        // it and costs no life. Only a drain that finds the charge at zero takes one.
        lifeCharge = static_cast<int16_t>(between(c, 0, 49) ? c : 0);
    } else {
        LoseLife();
    }
}

SavedGameImage SaveImage(const CFrimGame& game, int16_t blandFlag) {
    SavedGameImage out{};
    // The header comes from the record and not from the globals, so FillHeader must have run on
    // it; Reset does that.
    std::memcpy(out.data() + kSignature, game.signature.data(), 6);
    std::memcpy(out.data() + kProduct, game.product.data(), 64);
    std::memcpy(out.data() + kVersion, game.version.data(), 10);
    Writer w{game, out.data()};
    visit(w);
    putLe16(out.data() + kBland, static_cast<uint16_t>(blandFlag));
    return out;
}

int LoadImage(const uint8_t* bytes, size_t size, CFrimGame& out, int16_t& bland, std::string& message) {
    // The default for each failure that sets no message of its own, including a value out of range
    // further down.
    message = kUnreadableMessage;
    if (!bytes || size != kSavedGameSize) return kLoadUnreadable;
    // Read into a separate record: a refused file changes nothing.
    CFrimGame g = out;
    std::memcpy(g.signature.data(), bytes + kSignature, 6);
    std::memcpy(g.product.data(), bytes + kProduct, 64);
    std::memcpy(g.version.data(), bytes + kVersion, 10);
    // The header decides first, so a foreign or newer file gets its own message instead of failing
    // the range checks. Results 0 and 1 both go on.
    switch (g.CheckHeader()) {
        case -1:
            return kLoadUnreadable;
        case -2:
            message = kForeignMessage;
            return kLoadForeign;
        case -3:
            message = kNewerMessage;
            return kLoadNewer;
        default:
            break;
    }
    Reader r{g, bytes};
    visit(r);
    // These three are not in the file, and `g` began as a copy of the caller's record, so without
    // this they would carry over from the game in progress.
    g.encounterGate = 0;
    g.lifeSoundDue = false;
    g.gameOver = false;
    if (!fieldsInRange(g)) return kLoadUnreadable;
    // The first write to the caller's record, reached only when every check has passed; `bland` is
    // likewise left untouched by a refused file.
    out = g;
    bland = static_cast<int16_t>(getLe16(bytes + kBland));
    message.clear();
    return kLoadOk;
}

}  // namespace frimble
