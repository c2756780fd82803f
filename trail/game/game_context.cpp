/*
 * Reads and writes the fields of one game's state as little-endian words inside a single byte
 * record, so saving or loading is a plain copy of that record. Setters that go through guardedSet
 * do nothing while the frozen word is set and raise the dirty flag after storing; others write
 * directly and skip one or both of those steps, so check which kind a field uses before relying on
 * it. Indexed accessors check their index first: a bad one writes nothing and reads as 0. reset
 * gives the starting values, and changeSupply and advanceDate hold the rules that touch several
 * fields at once.
 */
#include "trail/game/game_context.h"

#include <algorithm>
#include <cstring>

#include "platform/crt/crt.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {
// Shared bounds check for the table accessors below; count is the number of entries, so index ==
// count is already out of range.
template <class T>
bool inRange(T index, size_t count) {
    // The sign test comes before the cast because a negative index would turn into a huge unsigned
    // number.
    return index >= 0 && static_cast<size_t>(index) < count;
}
}  // namespace

// The member initializer has already zeroed the record here, so bytes that reset doesn't write
// start as 0 in a new object.
GameContext::GameContext() { reset(); }

// Overwrites the whole record, the frozen word included, whether or not the current game is
// frozen. The dirty flag stays as it was. The span's fixed extent makes the size match a
// compile-time matter.
void GameContext::replaceRecord(std::span<const uint8_t, ctx::kRecordSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

// Writes with setWord rather than guardedSet, so it works on a frozen game and thaws it, since the
// frozen word is among those zeroed. It doesn't raise the dirty flag. Some bytes keep their old
// contents, among them the first location word, the staked claim id, the reserved words at 674 and
// the name bytes other than 0 and 20; call clearRecord first where those must go too.
void GameContext::reset() {
    // A NUL in byte 0 is enough to make copyPlayerName return an empty string; the old letters
    // behind it remain in the record.
    bytes_[ctx::playerName] = 0;
    bytes_[ctx::playerName + ctx::kPlayerNameMax] = 0;
    // 0xFFFF reads back as -1 through the signed partner().
    setWord(ctx::partner, 0xFFFF);
    setWord(ctx::month, 8);
    setWord(ctx::day, 23);
    for (size_t off : {ctx::firstArrivalDate, ctx::firstArrivalDate + 2, ctx::dawsonArrivalDate,
                       ctx::dawsonArrivalDate + 2, ctx::haltDays, ctx::weather, ctx::weatherDays,
                       ctx::partnerSpoke, ctx::lastShopTalk, ctx::passageDestination, ctx::location + 2,
                       ctx::location + 4})
        setWord(off, 0);
    // Both counters start at 1, so the starting day counts as day 1 and the starting month as
    // month 1.
    setWord(ctx::daysElapsed, 1);
    setWord(ctx::monthsElapsed, 1);

    for (size_t k = 0; k < ctx::kSupplies; ++k) setWord(ctx::supplies + 2 * k, 0);
    setWord(ctx::supplies + 2 * kCash, 350);
    setWord(ctx::supplies + 2 * kGold, 0);

    // Takes a count of 16-bit words, not bytes, so a dword field such as claimGoldValue is cleared
    // with 2.
    auto clear = [this](size_t offset, size_t words) {
        std::fill_n(bytes_.begin() + offset, 2 * words, uint8_t{0});
    };
    clear(ctx::peopleMet, ctx::kPeople);
    clear(ctx::conversationsSeen, ctx::kConversations);
    clear(ctx::storyFlags, ctx::kStoryFlags);
    clear(ctx::placesVisited, ctx::kPlaces);
    clear(ctx::claimState, ctx::kClaims);
    clear(ctx::claimSlots, 4);
    clear(ctx::claimCells, ctx::kClaimSlots * ctx::kClaimRows * ctx::kClaimColumns);
    clear(ctx::dayEventsLogged, ctx::kDayEvents);

    // One draw sets both variants as a pair, the second always 3 above the first: 7 with 10, 8
    // with 11 or 9 with 12.
    switch (crt::rand() % 3) {
    case 0: setWord(ctx::goodVariants, 7), setWord(ctx::goodVariants + 2, 10); break;
    case 1: setWord(ctx::goodVariants, 8), setWord(ctx::goodVariants + 2, 11); break;
    default: setWord(ctx::goodVariants, 9), setWord(ctx::goodVariants + 2, 12); break;
    }

    clear(ctx::claimGoldValue, 2);
    for (size_t off : {ctx::passageClass, ctx::hardshipLevel, ctx::hardshipDays, ctx::eventCount,
                       ctx::savedScreenValue, ctx::savedScreenId, ctx::frozen, ctx::travelStep,
                       ctx::travelSegment, ctx::resting, ctx::talkFlagA, ctx::talkFlagB, ctx::talkFlagC,
                       ctx::winterStorm, ctx::arrangement, ctx::arrangementIndex, ctx::threeWayChoice,
                       ctx::dawsonRating, ctx::reserved888, ctx::foodAtStart, ctx::walkCounter,
                       ctx::claimMapFlag, ctx::claimWorkFlag, ctx::claimsOpened, ctx::pace, ctx::partnerKind})
        setWord(off, 0);
    clear(ctx::goldBeyondSupply, 2);
    setWord(ctx::reserved808, 0);
    clear(ctx::wagerStats, 20);
    clear(ctx::talkValues, 2);
}

// The frozen test must come first so that a refused write leaves the dirty flag alone too. Storing
// a value equal to the old one still counts as a change.
void GameContext::guardedSet(size_t offset, uint16_t v) {
    if (frozen()) return;
    setWord(offset, v);
    markChanged();
}

void GameContext::setPlayerName(std::string_view name) {
    if (frozen()) return;
    size_t n = std::min(name.size(), ctx::kPlayerNameMax);
    // A view may carry an embedded NUL; cutting there keeps bytes after it out of the record,
    // where copyPlayerName would never show them.
    if (const size_t nul = name.find('\0'); nul != std::string_view::npos) n = std::min(n, nul);
    // Like strncpy: the rest of the 20 bytes becomes NUL, then the NUL at 20.
    std::fill_n(bytes_.begin() + ctx::playerName, ctx::kPlayerNameMax + 1, uint8_t{0});
    // n is at most 20, so even a full-length name ends before byte 20 and the NUL there survives.
    // Bytes 21 to 39 are not touched.
    std::memcpy(bytes_.data() + ctx::playerName, name.data(), n);
    markChanged();
}

// The search for the NUL is bounded by the field's 40 bytes, so a loaded record without a
// terminator can't make it read on into the date. Such a record can yield a name longer than the
// 20 characters setPlayerName allows.
std::string GameContext::copyPlayerName() const {
    const char* p = reinterpret_cast<const char*>(bytes_.data() + ctx::playerName);
    return std::string(p, strnlen(p, ctx::kPlayerNameBytes));
}

void GameContext::setClaimGoldValue(uint32_t value) {
    if (frozen()) return;
    writeLe32(bytes_, ctx::claimGoldValue, value);
    markChanged();
}

void GameContext::setGoldBeyondSupply(uint32_t value) {
    if (frozen()) return;
    writeLe32(bytes_, ctx::goldBeyondSupply, value);
    markChanged();
}

void GameContext::countClaimOpened() { guardedSet(ctx::claimsOpened, word(ctx::claimsOpened) + 1); }
void GameContext::setStakedClaimId(uint16_t id) { guardedSet(ctx::stakedClaimId, id); }

void GameContext::setClaimState(int index, uint16_t value) {
    if (inRange(index, ctx::kClaims)) guardedSet(ctx::claimState + 2 * index, value);
}
uint16_t GameContext::claimState(int index) const {
    return inRange(index, ctx::kClaims) ? word(ctx::claimState + 2 * index) : 0;
}
void GameContext::setClaimSlot(int index, uint16_t value) {
    if (inRange(index, 4)) guardedSet(ctx::claimSlots + 2 * index, value);
}
uint16_t GameContext::claimSlot(int index) const {
    return inRange(index, 4) ? word(ctx::claimSlots + 2 * index) : 0;
}

// Row-major layout of 2-byte cells: 8 columns make a row of 16 bytes and 5 rows make a slot of 80.
// The last cell (2, 4, 7) lies at 174 + 160 + 64 + 14 = 412, just before dayEventsLogged at 414.
// It does no checking, so callers must test all three indexes first.
static size_t claimCellOffset(int slot, int row, int column) {
    return ctx::claimCells + 80 * slot + 16 * row + 2 * column;
}
// Each index needs its own test: column 8 of row 0 would otherwise land on column 0 of row 1,
// still inside the table but the wrong cell.
void GameContext::setClaimCell(int slot, int row, int column, uint16_t value) {
    if (inRange(slot, ctx::kClaimSlots) && inRange(row, ctx::kClaimRows) && inRange(column, ctx::kClaimColumns))
        guardedSet(claimCellOffset(slot, row, column), value);
}
uint16_t GameContext::claimCell(int slot, int row, int column) const {
    if (inRange(slot, ctx::kClaimSlots) && inRange(row, ctx::kClaimRows) && inRange(column, ctx::kClaimColumns))
        return word(claimCellOffset(slot, row, column));
    return 0;
}

void GameContext::setDayEventLogged(int id, uint16_t value) {
    if (inRange(id, ctx::kDayEvents)) guardedSet(ctx::dayEventsLogged + 2 * id, value);
}
uint16_t GameContext::dayEventLogged(int id) const {
    return inRange(id, ctx::kDayEvents) ? word(ctx::dayEventsLogged + 2 * id) : 0;
}
void GameContext::setPersonMet(int index, uint16_t state) {
    if (inRange(index, ctx::kPeople)) guardedSet(ctx::peopleMet + 2 * index, state);
}
uint16_t GameContext::personMet(int index) const {
    return inRange(index, ctx::kPeople) ? word(ctx::peopleMet + 2 * index) : 0;
}
void GameContext::markConversationSeen(int index) {
    if (inRange(index, ctx::kConversations)) guardedSet(ctx::conversationsSeen + 2 * index, 1);
}
uint16_t GameContext::conversationSeen(int index) const {
    return inRange(index, ctx::kConversations) ? word(ctx::conversationsSeen + 2 * index) : 0;
}
void GameContext::setStoryFlag(int index) {
    if (inRange(index, ctx::kStoryFlags)) guardedSet(ctx::storyFlags + 2 * index, 1);
}
uint16_t GameContext::storyFlag(int index) const {
    return inRange(index, ctx::kStoryFlags) ? word(ctx::storyFlags + 2 * index) : 0;
}
void GameContext::markPlaceVisited(int index) {
    // No dirty: arriving is not a change of its own.
    if (inRange(index, ctx::kPlaces) && !frozen()) setWord(ctx::placesVisited + 2 * index, 1);
}
uint16_t GameContext::placeVisited(int index) const {
    return inRange(index, ctx::kPlaces) ? word(ctx::placesVisited + 2 * index) : 0;
}

// Cash and gold act as one purse for payments, while gains go to the kind named. The result is 0
// just when a payment exceeds both together; a frozen game or an unknown kind returns 1 with no
// supply altered, so 1 doesn't prove that an amount moved.
int GameContext::changeSupply(int kind, int amount) {
    if (frozen()) return 1;
    markChanged();
    if (!inRange(kind, ctx::kSupplies)) return 1;
    auto at = [](int k) { return ctx::supplies + 2 * static_cast<size_t>(k); };
    // Amounts are 16-bit words: a gain stops at the largest one rather than
    // wrapping round to a negative amount that would then read as nothing.
    auto clampWord = [](long v) { return static_cast<int16_t>(std::clamp(v, 0L, 32767L)); };
    if (kind == kCash || kind == kGold) {
        // Widened to long so that the sums below are formed outside 16 bits and clamped only when
        // stored.
        const long cash = sword(at(kCash));
        const long gold = sword(at(kGold));
        if (amount < 0) {
            // A payment draws on cash first, even when kind is kGold. With cash 30, gold 50 and
            // amount -45, t is -15, so gold drops to 35 and cash to 0.
            const long t = cash + amount;
            if (t >= 0) {
                setWord(at(kCash), static_cast<uint16_t>(clampWord(t)));
            } else {
                const long g = gold + t;
                // Leaves before either word is written, so a refused payment takes nothing, not
                // even the cash part.
                if (g < 0) return 0;
                setWord(at(kGold), static_cast<uint16_t>(clampWord(g)));
                setWord(at(kCash), 0);
            }
            // The shell may be null, as it is until attach is called; the amounts change either
            // way and just the animation is skipped.
            if (shell_) shell_->animateMoneyBag(false);
            return 1;
        }
        setWord(at(kind), static_cast<uint16_t>(clampWord(sword(at(kind)) + static_cast<long>(amount))));
        if (shell_) shell_->animateMoneyBag(true);
        return 1;
    }
    // Other supplies have no cover rule: taking 8 from 5 leaves 0 and still returns 1.
    setWord(at(kind), static_cast<uint16_t>(clampWord(sword(at(kind)) + static_cast<long>(amount))));
    return 1;
}

// Stores the value without clamping, so a negative one is kept and read back as negative.
void GameContext::setSupply(int kind, int16_t value) {
    if (inRange(kind, ctx::kSupplies)) guardedSet(ctx::supplies + 2 * static_cast<size_t>(kind), static_cast<uint16_t>(value));
}

int16_t GameContext::supply(int kind) const {
    return inRange(kind, ctx::kSupplies) ? sword(ctx::supplies + 2 * kind) : 0;
}

void GameContext::setPartner(int16_t n) { guardedSet(ctx::partner, static_cast<uint16_t>(n)); }
void GameContext::setPartnerSpoke(uint16_t v) { guardedSet(ctx::partnerSpoke, v); }
void GameContext::setLastShopTalk(int16_t record) { guardedSet(ctx::lastShopTalk, static_cast<uint16_t>(record)); }

void GameContext::setHaltDays(uint16_t n) { guardedSet(ctx::haltDays, n); }
// The test for 0 keeps the unsigned word from wrapping to 65535. At 0 it stores 0 again, which
// still marks the game as changed.
void GameContext::countDownHaltDays() {
    if (haltDays() > 0) guardedSet(ctx::haltDays, haltDays() - 1);
    else guardedSet(ctx::haltDays, 0);
}

// The resume point respects the freeze but doesn't raise the dirty flag, so recording it alone
// doesn't make the game count as changed. setSavedScreenValue works the same way.
void GameContext::setSavedScreenId(uint16_t id) {
    if (!frozen()) setWord(ctx::savedScreenId, id);
}
void GameContext::setSavedScreenValue(uint16_t value) {
    if (!frozen()) setWord(ctx::savedScreenValue, value);
}

void GameContext::setFirstArrivalDate(DayMonth date) {
    if (frozen()) return;
    setWord(ctx::firstArrivalDate, date.day);
    setWord(ctx::firstArrivalDate + 2, date.month);
    markChanged();
}
void GameContext::setDawsonArrivalDate(DayMonth date) {
    if (frozen()) return;
    setWord(ctx::dawsonArrivalDate, date.day);
    setWord(ctx::dawsonArrivalDate + 2, date.month);
    markChanged();
}
void GameContext::setLocation(Location where) {
    if (frozen()) return;
    setWord(ctx::location, where.kind);
    setWord(ctx::location + 2, where.index);
    setWord(ctx::location + 4, where.extra);
    markChanged();
}
Location GameContext::location() const {
    return {word(ctx::location), word(ctx::location + 2), word(ctx::location + 4)};
}

int GameContext::monthLength(int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

// Moves the calendar and both elapsed counters together, so they stay in step only if the date
// advances through here. August 31 becomes September 1 and monthsElapsed goes up by one; December
// 31 becomes January 1, with no year kept.
void GameContext::advanceDate() {
    if (frozen()) return;
    setWord(ctx::daysElapsed, word(ctx::daysElapsed) + 1);
    int day = word(ctx::day) + 1;
    int month = word(ctx::month);
    // monthLength gives 0 for a month outside 1 to 12, so a bad month always rolls over here and
    // comes out as day 1 of a later month or of January.
    if (day > monthLength(month)) {
        month += 1;
        day = 1;
        if (month > 12) month = 1;
        setWord(ctx::monthsElapsed, word(ctx::monthsElapsed) + 1);
    }
    setWord(ctx::day, static_cast<uint16_t>(day));
    setWord(ctx::month, static_cast<uint16_t>(month));
    markChanged();
}

// Gives 0 from May 29 to the end of August, and counting starts afresh on September 1 towards the
// following May. An invalid month gives -1.
int GameContext::daysUntilMay29() const {
    const int day = word(ctx::day);
    const int month = word(ctx::month);
    if (month == 6 || month == 7 || month == 8 || (month == 5 && day > 28)) return 0;
    // Each entry is the distance to May 29 from the day before the month begins, with a 28-day
    // February. For September 1 that is 271 - 1 = 270 days, for May 28 it is 29 - 28 = 1. The
    // zeros for June to August just keep the indexes aligned, as those months have returned
    // already.
    static constexpr int kToMay29[] = {149, 118, 90, 59, 29, 0, 0, 0, 271, 241, 210, 180};
    if (month < 1 || month > 12) return -1;
    return kToMay29[month - 1] - day;
}

void GameContext::setWeather(uint16_t w) { guardedSet(ctx::weather, w); }
void GameContext::setWeatherDays(uint16_t n) { guardedSet(ctx::weatherDays, n); }
void GameContext::countDownWeatherDays() {
    guardedSet(ctx::weatherDays, weatherDays() > 0 ? weatherDays() - 1 : 0);
}
void GameContext::setHardshipLevel(uint16_t n) { guardedSet(ctx::hardshipLevel, n); }
void GameContext::setHardshipDays(uint16_t n) { guardedSet(ctx::hardshipDays, n); }
// Unlike the halt and weather countdowns, this one leaves the dirty flag alone and writes nothing
// at 0.
void GameContext::countDownHardshipDays() {
    if (!frozen() && hardshipDays() > 0) setWord(ctx::hardshipDays, hardshipDays() - 1);
}
// Counts even while the game is frozen, and without marking it as changed.
void GameContext::countEvent() { setWord(ctx::eventCount, eventCount() + 1); }

void GameContext::setPassageClass(uint16_t c) { guardedSet(ctx::passageClass, c); }
void GameContext::setPassageDestination(uint16_t place) {
    if (!frozen()) setWord(ctx::passageDestination, place);
}

void GameContext::setTravelStep(uint16_t n) { guardedSet(ctx::travelStep, n); }
void GameContext::setTravelSegment(uint16_t n) { guardedSet(ctx::travelSegment, n); }
void GameContext::setResting(uint16_t flag) { guardedSet(ctx::resting, flag); }
void GameContext::setPace(uint16_t n) { guardedSet(ctx::pace, n); }
void GameContext::setWinterStorm(uint16_t flag) { setWord(ctx::winterStorm, flag); }
// Not held back by the freeze. The index is drawn only for arrangement 1; any other value leaves
// the earlier index in place.
void GameContext::setArrangement(uint16_t n) {
    setWord(ctx::arrangement, n);
    // Draws of 21 to 27 all become 21, so that index takes 7 of the 28 outcomes and each of 0 to
    // 20 takes one. A draw of 25, for example, gives 21.
    if (n == 1) setWord(ctx::arrangementIndex, static_cast<uint16_t>(std::min(crt::rand() % 28, 21)));
    markChanged();
}

void GameContext::setTalkFlagA(uint16_t v) { guardedSet(ctx::talkFlagA, v); }
void GameContext::setTalkFlagB(uint16_t v) { guardedSet(ctx::talkFlagB, v); }
void GameContext::setPartnerKind(uint16_t v) {
    setWord(ctx::partnerKind, v);
    markChanged();
}
// Selector 1 picks the first word and every other value the second, so no selector can fall
// outside the pair. The write ignores the freeze and doesn't raise the dirty flag.
void GameContext::setTalkValue(int selector, uint16_t v) {
    setWord(ctx::talkValues + (selector == 1 ? 0 : 2), v);
}
uint16_t GameContext::talkValue(int selector) const { return word(ctx::talkValues + (selector == 1 ? 0 : 2)); }
void GameContext::setClaimMapFlag(uint16_t v) { guardedSet(ctx::claimMapFlag, v); }
void GameContext::setClaimWorkFlag(uint16_t v) { guardedSet(ctx::claimWorkFlag, v); }

// Each game owns five consecutive words, 10 bytes, in the order played, stake, pick, won, payout.
// The payout of game 8 is word 4 of its group: 840 + 20 + 8 = 868.
int GameContext::wagerGroup(int game) {
    switch (game) {
    case 6: return static_cast<int>(ctx::wagerStats);
    case 7: return static_cast<int>(ctx::wagerStats + 10);
    case 8: return static_cast<int>(ctx::wagerStats + 20);
    case 32: return static_cast<int>(ctx::wagerStats + 30);
    default: return -1;
    }
}
// Wager words are written even while frozen. An unknown game stores nothing, but w itself is not
// checked, so it must stay within 0 to 4 or it reaches into the next group.
void GameContext::setWagerWord(int game, int w, int16_t v) {
    const int group = wagerGroup(game);
    if (group >= 0) setWord(static_cast<size_t>(group + 2 * w), static_cast<uint16_t>(v));
    markChanged();
}
int16_t GameContext::wagerWord(int game, int w) const {
    const int group = wagerGroup(game);
    // For an unknown game the won word reads as 0 and the other four as -1.
    if (group < 0) return w == 3 ? 0 : -1;
    return sword(static_cast<size_t>(group + 2 * w));
}
// For an unknown game the -1 read here becomes 0, which setWagerWord then drops.
void GameContext::countWagerPlayed(int game) { setWagerWord(game, 0, static_cast<int16_t>(wagerWord(game, 0) + 1)); }
int16_t GameContext::wagerPlayed(int game) const { return wagerWord(game, 0); }
void GameContext::setWagerStake(int game, int16_t v) { setWagerWord(game, 1, v); }
int16_t GameContext::wagerStake(int game) const { return wagerWord(game, 1); }
void GameContext::setWagerPick(int game, int16_t v) { setWagerWord(game, 2, v); }
int16_t GameContext::wagerPick(int game) const { return wagerWord(game, 2); }
void GameContext::setWagerWon(int game, int16_t v) { setWagerWord(game, 3, v); }
int16_t GameContext::wagerWon(int game) const { return wagerWord(game, 3); }
void GameContext::setWagerPayout(int game, int16_t v) { setWagerWord(game, 4, v); }
int16_t GameContext::wagerPayout(int game) const { return wagerWord(game, 4); }

}  // namespace trail
