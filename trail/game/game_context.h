// GameContext: the whole state of one trail game, kept as the 902-byte record
// that a saved game stores as it stands. Every field lives at its fixed offset
// in `bytes_`, so a loaded game keeps every byte it loaded (reserved words and
// unused name bytes included) and saves them back unchanged.
//
// Nearly every change marks the saved game as changed (the document's dirty
// word); while `frozen` is set the guarded mutators change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "trail/game/le_bytes.h"

namespace trail {

class GameShell;

// Offsets of the record's fields (bytes from the start of the record).
namespace ctx {
constexpr size_t kRecordSize = 902;
constexpr size_t playerName = 0;  // 40 bytes; the name ends by byte 20
constexpr size_t kPlayerNameBytes = 40;
constexpr size_t kPlayerNameMax = 20;
constexpr size_t day = 40;
constexpr size_t month = 42;
constexpr size_t firstArrivalDate = 44;   // {day, month}
constexpr size_t dawsonArrivalDate = 48;  // {day, month}
constexpr size_t location = 52;           // {kind, index, extra}
constexpr size_t claimGoldValue = 58;     // dword
constexpr size_t stakedClaimId = 62;
constexpr size_t claimsOpened = 64;
constexpr size_t claimState = 66;  // 50 words
constexpr size_t kClaims = 50;
constexpr size_t claimSlots = 166;  // 4 words
constexpr size_t claimCells = 174;  // 3 x 5 x 8 words
constexpr size_t kClaimSlots = 3, kClaimRows = 5, kClaimColumns = 8;
constexpr size_t dayEventsLogged = 414;  // 31 words
constexpr size_t kDayEvents = 31;
constexpr size_t peopleMet = 476;  // 30 words
constexpr size_t kPeople = 30;
constexpr size_t conversationsSeen = 536;  // 61 words
constexpr size_t kConversations = 61;
constexpr size_t storyFlags = 658;  // 8 words
constexpr size_t kStoryFlags = 8;
constexpr size_t reserved674 = 674;  // 4 words
constexpr size_t placesVisited = 682;  // 40 words
constexpr size_t kPlaces = 40;
constexpr size_t supplies = 762;  // 9 signed words
constexpr size_t kSupplies = 9;
constexpr size_t partnerSpoke = 780;
constexpr size_t daysElapsed = 782;
constexpr size_t monthsElapsed = 784;
constexpr size_t partner = 786;
constexpr size_t goodVariants = 788;  // 2 words
constexpr size_t lastShopTalk = 792;
constexpr size_t haltDays = 794;
constexpr size_t weather = 796;
constexpr size_t weatherDays = 798;
constexpr size_t passageClass = 800;
constexpr size_t passageDestination = 802;
// The season's gold that the 16-bit gold supply cannot hold (a dword in
// what was a reserved place, 0 in older files); it counts in the score.
constexpr size_t goldBeyondSupply = 804;  // dword
constexpr size_t reserved808 = 808;
constexpr size_t hardshipLevel = 810;
constexpr size_t hardshipDays = 812;
constexpr size_t eventCount = 814;
constexpr size_t savedScreenValue = 816;
constexpr size_t savedScreenId = 818;
constexpr size_t frozen = 820;
constexpr size_t travelStep = 822;
constexpr size_t travelSegment = 824;
constexpr size_t resting = 826;
constexpr size_t talkFlagA = 828;
constexpr size_t talkFlagB = 830;
constexpr size_t talkFlagC = 832;
constexpr size_t winterStorm = 834;
constexpr size_t partnerKind = 836;
constexpr size_t arrangementIndex = 838;
constexpr size_t wagerStats = 840;  // 4 x 5 words
constexpr size_t talkValues = 880;  // 2 words
constexpr size_t threeWayChoice = 884;
constexpr size_t dawsonRating = 886;
constexpr size_t reserved888 = 888;
constexpr size_t foodAtStart = 890;
constexpr size_t claimMapFlag = 892;
constexpr size_t claimWorkFlag = 894;
constexpr size_t pace = 896;
constexpr size_t walkCounter = 898;
constexpr size_t arrangement = 900;

struct Field {
    size_t offset;
    size_t size;
};

// Every field in order with its width: the record must tile 0..902 exactly.
constexpr Field kLayout[] = {
    {playerName, 40}, {day, 2}, {month, 2}, {firstArrivalDate, 4}, {dawsonArrivalDate, 4},
    {location, 6}, {claimGoldValue, 4}, {stakedClaimId, 2}, {claimsOpened, 2},
    {claimState, 2 * kClaims}, {claimSlots, 8}, {claimCells, 2 * kClaimSlots * kClaimRows * kClaimColumns},
    {dayEventsLogged, 2 * kDayEvents}, {peopleMet, 2 * kPeople}, {conversationsSeen, 2 * kConversations},
    {storyFlags, 2 * kStoryFlags}, {reserved674, 8}, {placesVisited, 2 * kPlaces},
    {supplies, 2 * kSupplies}, {partnerSpoke, 2}, {daysElapsed, 2}, {monthsElapsed, 2}, {partner, 2},
    {goodVariants, 4}, {lastShopTalk, 2}, {haltDays, 2}, {weather, 2}, {weatherDays, 2},
    {passageClass, 2}, {passageDestination, 2}, {goldBeyondSupply, 4}, {reserved808, 2}, {hardshipLevel, 2},
    {hardshipDays, 2}, {eventCount, 2}, {savedScreenValue, 2}, {savedScreenId, 2}, {frozen, 2},
    {travelStep, 2}, {travelSegment, 2}, {resting, 2}, {talkFlagA, 2}, {talkFlagB, 2}, {talkFlagC, 2},
    {winterStorm, 2}, {partnerKind, 2}, {arrangementIndex, 2}, {wagerStats, 40}, {talkValues, 4},
    {threeWayChoice, 2}, {dawsonRating, 2}, {reserved888, 2}, {foodAtStart, 2}, {claimMapFlag, 2},
    {claimWorkFlag, 2}, {pace, 2}, {walkCounter, 2}, {arrangement, 2},
};

constexpr bool layoutTiles() {
    size_t next = 0;
    for (const Field& f : kLayout) {
        if (f.offset != next) return false;
        next += f.size;
    }
    return next == kRecordSize;
}
static_assert(layoutTiles(), "the game context record must be 902 bytes without gaps");
}  // namespace ctx

// Supply kinds.
enum Supply : int { kCash = 0, kGold = 1, kFood = 2, kTickets = 5, kEquipmentA = 7, kEquipmentB = 8 };

// Wager games: cards, shell game, target gallery, race.
constexpr int kWagerGames[] = {6, 7, 8, 32};

struct DayMonth {
    uint16_t day = 0;
    uint16_t month = 0;
    bool operator==(const DayMonth&) const = default;
};

struct Location {
    uint16_t kind = 0;  // 200 at a place, 400 on a route
    uint16_t index = 0;
    uint16_t extra = 0;
    bool operator==(const Location&) const = default;
};

class GameContext {
public:
    using Record = std::array<uint8_t, ctx::kRecordSize>;

    GameContext();  // runs reset

    // The document's dirty word that changes set, and the shell that shows the
    // money bag. Both may be null (no flag, no sprite).
    void attach(uint16_t* dirtyFlag, GameShell* shell) {
        dirty_ = dirtyFlag;
        shell_ = shell;
    }

    // Start values of a new game (one random draw picks the equipment).
    void reset();
    // Zeroes every byte, those that reset leaves alone included.
    void clearRecord() { bytes_.fill(0); }

    // The record as the saved game stores it.
    const Record& record() const { return bytes_; }
    void replaceRecord(std::span<const uint8_t, ctx::kRecordSize> bytes);

    // Player.
    void setPlayerName(std::string_view name);
    std::string copyPlayerName() const;

    // Claims.
    void setClaimGoldValue(uint32_t value);
    uint32_t claimGoldValue() const { return readLe32(bytes_, ctx::claimGoldValue); }
    void setGoldBeyondSupply(uint32_t value);
    uint32_t goldBeyondSupply() const { return readLe32(bytes_, ctx::goldBeyondSupply); }
    void countClaimOpened();
    uint16_t claimsOpened() const { return word(ctx::claimsOpened); }
    void setStakedClaimId(uint16_t id);
    uint16_t stakedClaimId() const { return word(ctx::stakedClaimId); }
    void setClaimState(int index, uint16_t value);
    uint16_t claimState(int index) const;
    void setClaimSlot(int index, uint16_t value);
    uint16_t claimSlot(int index) const;
    void setClaimCell(int slot, int row, int column, uint16_t value);
    uint16_t claimCell(int slot, int row, int column) const;

    // What happened, who was met, what was seen.
    void setDayEventLogged(int id, uint16_t value);
    uint16_t dayEventLogged(int id) const;
    void setPersonMet(int index, uint16_t state);
    uint16_t personMet(int index) const;
    void markConversationSeen(int index);
    uint16_t conversationSeen(int index) const;
    void setStoryFlag(int index);
    uint16_t storyFlag(int index) const;
    void markPlaceVisited(int index);
    uint16_t placeVisited(int index) const;

    // Supplies: returns 1, or 0 when cash and gold do not cover a payment.
    int changeSupply(int kind, int amount);
    int16_t supply(int kind) const;
    // Sets a supply as it stands (no money bag, no payment rule).
    void setSupply(int kind, int16_t value);

    // Partner and shop.
    void setPartner(int16_t n);
    int16_t partner() const { return sword(ctx::partner); }
    void setPartnerSpoke(uint16_t v);
    uint16_t partnerSpoke() const { return word(ctx::partnerSpoke); }
    void setLastShopTalk(int16_t record);
    int16_t lastShopTalk() const { return sword(ctx::lastShopTalk); }
    uint16_t goodVariantA() const { return word(ctx::goodVariants); }
    uint16_t goodVariantB() const { return word(ctx::goodVariants + 2); }

    // Halts, freeze, resume point.
    void setHaltDays(uint16_t n);
    void countDownHaltDays();
    uint16_t haltDays() const { return word(ctx::haltDays); }
    void freeze() { setWord(ctx::frozen, 1); }
    void thaw() { setWord(ctx::frozen, 0); }
    bool frozen() const { return word(ctx::frozen) != 0; }
    void setSavedScreenId(uint16_t id);
    uint16_t savedScreenId() const { return word(ctx::savedScreenId); }
    void setSavedScreenValue(uint16_t value);
    uint16_t savedScreenValue() const { return word(ctx::savedScreenValue); }

    // Calendar and place.
    void setFirstArrivalDate(DayMonth date);
    DayMonth firstArrivalDate() const { return dayMonthAt(ctx::firstArrivalDate); }
    void setDawsonArrivalDate(DayMonth date);
    DayMonth dawsonArrivalDate() const { return dayMonthAt(ctx::dawsonArrivalDate); }
    void setLocation(Location where);
    Location location() const;
    DayMonth getDate() const { return {word(ctx::day), word(ctx::month)}; }
    void advanceDate();
    int daysUntilMay29() const;
    uint16_t daysElapsed() const { return word(ctx::daysElapsed); }
    uint16_t monthsElapsed() const { return word(ctx::monthsElapsed); }

    // Weather and hardship.
    void setWeather(uint16_t w);
    uint16_t weather() const { return word(ctx::weather); }
    void setWeatherDays(uint16_t n);
    void countDownWeatherDays();
    uint16_t weatherDays() const { return word(ctx::weatherDays); }
    void setHardshipLevel(uint16_t n);
    uint16_t hardshipLevel() const { return word(ctx::hardshipLevel); }
    void setHardshipDays(uint16_t n);
    void countDownHardshipDays();
    uint16_t hardshipDays() const { return word(ctx::hardshipDays); }
    void countEvent();
    uint16_t eventCount() const { return word(ctx::eventCount); }

    // Passage.
    void setPassageClass(uint16_t c);
    uint16_t passageClass() const { return word(ctx::passageClass); }
    void setPassageDestination(uint16_t place);
    uint16_t passageDestination() const { return word(ctx::passageDestination); }

    // Travel.
    void setTravelStep(uint16_t n);
    uint16_t travelStep() const { return word(ctx::travelStep); }
    void setTravelSegment(uint16_t n);
    uint16_t travelSegment() const { return word(ctx::travelSegment); }
    void setResting(uint16_t flag);
    uint16_t resting() const { return word(ctx::resting); }
    void setPace(uint16_t n);
    uint16_t pace() const { return word(ctx::pace); }
    void setWinterStorm(uint16_t flag);
    uint16_t winterStorm() const { return word(ctx::winterStorm); }
    void setArrangement(uint16_t n);
    uint16_t arrangement() const { return word(ctx::arrangement); }
    uint16_t arrangementIndex() const { return word(ctx::arrangementIndex); }

    // Conversation outcomes.
    void setTalkFlagA(uint16_t v);
    uint16_t talkFlagA() const { return word(ctx::talkFlagA); }
    void setTalkFlagB(uint16_t v);
    uint16_t talkFlagB() const { return word(ctx::talkFlagB); }
    void setPartnerKind(uint16_t v);
    uint16_t partnerKind() const { return word(ctx::partnerKind); }
    void setTalkValue(int selector, uint16_t v);
    uint16_t talkValue(int selector) const;
    void setClaimMapFlag(uint16_t v);
    uint16_t claimMapFlag() const { return word(ctx::claimMapFlag); }
    void setClaimWorkFlag(uint16_t v);
    uint16_t claimWorkFlag() const { return word(ctx::claimWorkFlag); }

    // Wager statistics of games 6, 7, 8 and 32.
    void countWagerPlayed(int game);
    int16_t wagerPlayed(int game) const;
    void setWagerStake(int game, int16_t v);
    int16_t wagerStake(int game) const;
    void setWagerPick(int game, int16_t v);
    int16_t wagerPick(int game) const;
    void setWagerWon(int game, int16_t v);
    int16_t wagerWon(int game) const;
    void setWagerPayout(int game, int16_t v);
    int16_t wagerPayout(int game) const;

    // Fields the screens read and write in place ("direct").
    uint16_t talkFlagC() const { return word(ctx::talkFlagC); }
    void setTalkFlagC(uint16_t v) { setWord(ctx::talkFlagC, v); }
    uint16_t threeWayChoice() const { return word(ctx::threeWayChoice); }
    void setThreeWayChoice(uint16_t v) { setWord(ctx::threeWayChoice, v); }
    uint16_t dawsonRating() const { return word(ctx::dawsonRating); }
    void setDawsonRating(uint16_t v) { setWord(ctx::dawsonRating, v); }
    uint16_t foodAtStart() const { return word(ctx::foodAtStart); }
    void setFoodAtStart(uint16_t v) { setWord(ctx::foodAtStart, v); }
    uint16_t walkCounter() const { return word(ctx::walkCounter); }
    void setWalkCounter(uint16_t v) { setWord(ctx::walkCounter, v); }

    // Days in a month (February always 28); 0 for a month outside 1..12.
    static int monthLength(int month);

private:
    uint16_t word(size_t offset) const { return readLe16(bytes_, offset); }
    int16_t sword(size_t offset) const { return static_cast<int16_t>(word(offset)); }
    void setWord(size_t offset, uint16_t v) { writeLe16(bytes_, offset, v); }
    DayMonth dayMonthAt(size_t offset) const { return {word(offset), word(offset + 2)}; }
    void markChanged() {
        if (dirty_) *dirty_ = 1;
    }
    // A guarded setter: nothing while frozen, else store and mark changed.
    void guardedSet(size_t offset, uint16_t v);
    static int wagerGroup(int game);  // offset of the game's five words, or -1
    void setWagerWord(int game, int word, int16_t v);
    int16_t wagerWord(int game, int word) const;

    Record bytes_{};
    uint16_t* dirty_ = nullptr;
    GameShell* shell_ = nullptr;
};

}  // namespace trail
