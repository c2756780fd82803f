/*
 * Builds journal paragraphs from the game's present state and keeps them in one NUL-terminated
 * buffer. addJournalEntry runs composeEntry, which gathers date, place and list strings into a
 * JournalEntry, then hands the result to appendParagraph, which makes room when the buffer is
 * full. An empty result leaves the journal untouched. Date, place and supplies are read at the
 * moment of the call, so callers have to update the game context first.
 */
#include "trail/game/journal_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/crt/crt.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {
constexpr const char* kMonths[] = {"January ", "February ", "March ",     "April ",   "May ",      "June ",
                                   "July ",    "August ",   "September ", "October ", "November ", "December "};
constexpr const char* kPlaces[] = {"Seattle. ",     "Dyea. ",              "Skagway. ",      "Sheep Camp. ",
                                   "White Pass. ",  "Canadian Customs. ", "Lake Bennett. ", "Dawson City. "};
// Indexed by location().index when the party is not at a place; index 0 still needs a ship's name
// after it, which placeLine adds. kJourneyVerbs runs parallel to this table, so a change of order
// has to be made in both.
constexpr const char* kRoutes[] = {"Aboard the ", "The Chilkoot Trail. ", "The White Pass Trail. ", "On our boat. "};
constexpr const char* kJourneyVerbs[] = {"Climbed ", "Started hiking ", "Started hiking ", "First trip "};
// Ships by passage class, for the passage to 5000 and for any other.
constexpr const char* kShipsTo5000[] = {"Northern Star. ", "Yosemite. ", "Alliance. "};
constexpr const char* kShipsOther[] = {"Willamette. ", "Rosalie. ", "Al-Ki. "};

constexpr uint16_t kPeopleList = 500;
constexpr uint16_t kRemarkList = 501;
constexpr uint16_t kRemarkListEarly = 502;
constexpr uint16_t kRemarkListLate = 503;
constexpr uint16_t kOpeningList = 504;
constexpr uint16_t kPartnerList = 505;
constexpr uint16_t kClosingList = 506;
constexpr uint16_t kOutcomeList = 507;

// Checks the range before narrowing to 16 bits, so that -1 or 65536 gives an empty string and does
// not wrap round to another entry.
std::string entryOf(const StringSource& strings, uint16_t list, int n) {
    return n >= 0 && n <= 0xFFFF ? strings.getString(list, static_cast<uint16_t>(n)) : std::string();
}
}  // namespace

// The lambda holds a reference to prefs and reads metricUnits at each call, so prefs has to
// outlive the store.
JournalStore::JournalStore(const GameContext& game, const StringSource& strings, const PreferenceFlags& prefs)
    : JournalStore(game, strings, [&prefs] { return prefs.metricUnits != 0; }) {}

JournalStore::JournalStore(const GameContext& game, const StringSource& strings, UnitsSource metricUnits)
    : game_(game), strings_(strings), metricUnits_(std::move(metricUnits)) {}

std::string_view JournalStore::text() const { return {buffer_.data(), strnlen(buffer_.data(), kBufferBytes)}; }

// The least of three limits wins: the given length, 10239, and the first NUL, where find's npos
// for no NUL is larger than either. Bytes behind the new terminator keep what they held, so
// buffer() can still carry the tail of a longer earlier text.
void JournalStore::setText(std::string_view text) {
    const size_t n = std::min({text.size(), kMaxText, text.find('\0')});
    std::copy_n(text.data(), n, buffer_.data());
    buffer_[n] = '\0';
}

// The remembered supplies figures stay as they are; the force flag makes the first supplies entry
// of the new game appear even if its figures equal them.
void JournalStore::clear() {
    buffer_.fill(0);
    forceSupplies_ = 1;
}

void JournalStore::replaceBuffer(std::span<const uint8_t, kBufferBytes> bytes) {
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(buffer_.data()));
    // A loaded journal ends in a NUL (the loader refuses any other); keep the
    // text bounded all the same.
    if (strnlen(buffer_.data(), kBufferBytes) == kBufferBytes) buffer_[kMaxText] = '\0';
}

// A month outside 1 to 12 is left out, and the year turns once more than five months have elapsed:
// day 9 of month 3 with monthsElapsed() at 7 gives "March 9, 1898. ".
std::string JournalStore::dateLine() const {
    const DayMonth date = game_.getDate();
    std::string line;
    if (date.month >= 1 && date.month <= 12) line += kMonths[date.month - 1];
    line += std::to_string(date.day);
    line += game_.monthsElapsed() > 5 ? ", 1898. " : ", 1897. ";
    return line;
}

// Kind 200 looks the index up among the places, other kinds among the routes; an index beyond the
// table gives an empty line. With lowerCase, route 1 becomes "the Chilkoot Trail. " and so reads
// on after "Started hiking "; place names keep their capital.
std::string JournalStore::placeLine(bool lowerCase) const {
    const Location where = game_.location();
    std::string line;
    if (where.kind == 200) {
        if (where.index < std::size(kPlaces)) line = kPlaces[where.index];
        return line;
    }
    if (where.index >= std::size(kRoutes)) return line;
    line = kRoutes[where.index];
    if (lowerCase && line[0] >= 'A' && line[0] <= 'Z') line[0] = static_cast<char>(line[0] + 32);
    if (where.index == 0) {
        const unsigned passage = game_.passageClass();
        if (passage >= 1 && passage <= 3)
            line += (game_.passageDestination() == 5000 ? kShipsTo5000 : kShipsOther)[passage - 1];
    }
    return line;
}

// Looks at the stored text, not at the entry, so the first paragraph of a journal starts without a
// blank line.
void JournalStore::separatorDatePlace(JournalEntry& entry, bool lowerCase) const {
    if (!text().empty()) entry.append("\r\n\r\n");
    entry.append(dateLine());
    entry.append(placeLine(lowerCase));
}

std::string JournalStore::foodAmount(int pounds) const {
    // Multiplies before dividing, since 45 / 100 alone would be 0 in integers; 150 pounds gives
    // 67, the fraction dropped.
    if (metricUnits_()) return std::to_string(static_cast<int32_t>(pounds) * 45 / 100);
    return std::to_string(pounds);
}

// Two calls with the same arguments need not give the same text: kSupplies updates the remembered
// figures and then stays empty until they change, and remark 10 draws a random number.
std::string JournalStore::composeEntry(int kind, int argument) {
    JournalEntry entry;
    switch (kind) {
    case kArrival:
        if (!text().empty()) entry.append("\r\n\r\n");
        entry.append(dateLine());
        entry.append("Arrived at ");
        entry.append(placeLine(false));
        break;
    case kJourneyBegun: {
        if (!text().empty()) entry.append("\r\n\r\n");
        entry.append(dateLine());
        const uint16_t route = game_.location().index;
        if (route < std::size(kJourneyVerbs)) entry.append(kJourneyVerbs[route]);
        entry.append(placeLine(true));
        break;
    }
    case kDayEvent:
        separatorDatePlace(entry);
        if (daily_) entry.append(daily_->dayEventText());
        break;
    case kMeeting:
        // A person already met leaves the entry empty, so the meeting has to be composed before
        // the context marks that person as met.
        if (game_.personMet(argument) != 0) break;
        separatorDatePlace(entry);
        entry.append(entryOf(strings_, kPeopleList, argument));
        break;
    case kSupplies: {
        const DayMonth date = game_.getDate();
        const int16_t food = game_.supply(kFood), cash = game_.supply(kCash), gold = game_.supply(kGold);
        if (date.day == lastDay_ && food == lastFood_ && cash == lastCash_ && gold == lastGold_ && !forceSupplies_)
            break;
        lastDay_ = date.day;
        lastMonth_ = date.month;
        lastFood_ = food;
        lastCash_ = cash;
        lastGold_ = gold;
        forceSupplies_ = 0;
        separatorDatePlace(entry);
        entry.append("We have:\r\n      ");
        entry.append(foodAmount(food));
        entry.append(metricUnits_() ? " kilograms of food\r\n      $" : " pounds of food\r\n      $");
        entry.append(std::to_string(cash));
        entry.append(" in cash");
        if (gold > 0) {
            entry.append("\r\n      $");
            entry.append(std::to_string(gold));
            entry.append(" in gold");
        }
        break;
    }
    case kRemark:
        entry.append("\r\n");
        entry.append("- ");
        if (argument == 10) {
            const int pick = crt::rand() % 5;
            const bool late = game_.storyFlag(3) || game_.storyFlag(4);
            entry.append(entryOf(strings_, late ? kRemarkListLate : kRemarkListEarly, pick));
        } else if (argument == 11) {
            entry.append(entryOf(strings_, kRemarkList, 11));
            entry.append(entryOf(strings_, kRemarkList, game_.passageDestination() == 5000 ? 17 : 16));
        } else {
            entry.append(entryOf(strings_, kRemarkList, argument));
        }
        break;
    case kOpening: {
        // Without a player name no opening is written, so the name has to be set before this kind
        // is added.
        const std::string name = game_.copyPlayerName();
        if (name.empty()) break;
        entry.append(entryOf(strings_, kOpeningList, 0));
        entry.append("\r\n");
        entry.append(entryOf(strings_, kOpeningList, 1));
        entry.append(name);
        entry.append("\r\n");
        entry.append(entryOf(strings_, kOpeningList, 2));
        break;
    }
    case kPartner:
        separatorDatePlace(entry);
        // Partner arguments count from 1, the list from 0.
        entry.append(entryOf(strings_, kPartnerList, argument - 1));
        break;
    case kClosing: {
        separatorDatePlace(entry);
        entry.append(entryOf(strings_, kClosingList, argument));
        entry.append(entryOf(strings_, kClosingList, 3));
        const int cash = game_.supply(kCash);
        if (cash > 0) {
            entry.append(entryOf(strings_, kClosingList, 4));
            entry.append(std::to_string(cash / 2));
        }
        break;
    }
    case kFoodTheft:
        separatorDatePlace(entry);
        entry.append("Lost ");
        entry.append(foodAmount(argument));
        entry.append(metricUnits_() ? " kilograms" : " pounds");
        entry.append(" of food to theft.");
        break;
    case kConversationOutcome:
        separatorDatePlace(entry);
        entry.append(entryOf(strings_, kOutcomeList, argument));
        break;
    default: break;
    }
    return entry.text();
}

void JournalStore::addJournalEntry(int kind, int argument) { appendParagraph(composeEntry(kind, argument)); }

// When the text would pass 10239 characters, the player is asked to give up the oldest 1000;
// without an attached ui_ the answer counts as yes. With 10200 stored and 100 to add, 1000 go,
// 9200 remain and the journal ends at 9300. A refusal drops the new entry and keeps the old text.
void JournalStore::appendParagraph(const std::string& entry) {
    if (entry.empty()) return;
    size_t length = text().size();
    if (entry.size() + length > kMaxText) {
        const int answer = ui_ ? ui_->messageBox("The trail journal is full!  Should text be deleted from the "
                                                 "beginning of the journal to make room for new entries?",
                                                 "Trail Journal is Full", mb::YESNO)
                               : mb::IDYES;
        if (answer != mb::IDYES) {
            if (ui_) showAlert(*ui_, strings_.getString(1000, 8));
            return;
        }
        const size_t drop = std::min<size_t>(1000, length);
        // memmove, since source and destination can overlap; the moved range leaves out the old
        // terminator, so a new one is set below.
        std::memmove(buffer_.data(), buffer_.data() + drop, length - drop);
        length -= drop;
        buffer_[length] = '\0';
        if (entry.size() + length > kMaxText) return;
    }
    std::memcpy(buffer_.data() + length, entry.data(), entry.size());
    buffer_[length + entry.size()] = '\0';
}

}  // namespace trail
