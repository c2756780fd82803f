// JournalStore: the trail journal, one plain text of at most 10239
// characters in a 10240-byte buffer that the saved game stores as it stands.
// addJournalEntry composes one dated paragraph of a given kind from the game
// context and appends it; a full journal asks whether to drop its oldest text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace trail {

class DailySimulation;
class GameContext;
class GameUi;
class StringSource;
struct PreferenceFlags;

// One paragraph while it is composed: at most 254 characters; a piece that
// would not fit is skipped whole.
class JournalEntry {
public:
    static constexpr size_t kMaxLength = 254;
    void append(std::string_view piece) {
        if (text_.size() + piece.size() <= kMaxLength) text_.append(piece);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class JournalStore {
public:
    static constexpr size_t kBufferBytes = 10240;
    static constexpr size_t kMaxText = kBufferBytes - 1;
    using Buffer = std::array<char, kBufferBytes>;

    enum Kind : int {
        kArrival = 0,
        kJourneyBegun = 1,
        kDayEvent = 2,
        kMeeting = 3,
        kSupplies = 4,
        kRemark = 5,
        kOpening = 6,
        kPartner = 7,
        kClosing = 9,
        kFoodTheft = 10,
        kConversationOutcome = 11,
    };

    JournalStore(const GameContext& game, const StringSource& strings, const PreferenceFlags& prefs);
    // The program's switches change while it runs (the Management dialog):
    // the journal asks whether units are metric each time it writes.
    using UnitsSource = std::function<bool()>;
    JournalStore(const GameContext& game, const StringSource& strings, UnitsSource metricUnits);

    // The message boxes of a full journal; the day simulation whose text the
    // day-event entry copies.
    void attach(GameUi* ui, const DailySimulation* daily) {
        ui_ = ui;
        daily_ = daily;
    }

    void addJournalEntry(int kind, int argument);
    // The paragraph an entry of that kind would add (kind 4 also records the
    // amounts it shows, as adding it does).
    std::string composeEntry(int kind, int argument);

    // The date as a journal paragraph starts with it, and the place line.
    std::string dateLine() const;
    std::string placeLine(bool lowerCase) const;

    // The text up to its NUL.
    std::string_view text() const;
    // Replaces the text (the journal screen's edits); keeps at most 10239.
    void setText(std::string_view text);
    // A new game: every byte of the buffer zero, the supplies entry forced.
    void clear();
    void forceSupplies() { forceSupplies_ = 1; }

    // The buffer as the saved game stores it; a load replaces it whole.
    const Buffer& buffer() const { return buffer_; }
    void replaceBuffer(std::span<const uint8_t, kBufferBytes> bytes);

private:
    void appendParagraph(const std::string& entry);
    void separatorDatePlace(JournalEntry& entry, bool lowerCase = false) const;
    std::string foodAmount(int pounds) const;

    const GameContext& game_;
    const StringSource& strings_;
    UnitsSource metricUnits_;
    GameUi* ui_ = nullptr;
    const DailySimulation* daily_ = nullptr;

    uint16_t lastDay_ = 0, lastMonth_ = 0;
    int16_t lastFood_ = 0, lastCash_ = 0, lastGold_ = 0;
    int16_t forceSupplies_ = 1;
    Buffer buffer_{};
};

}  // namespace trail
