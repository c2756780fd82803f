/*
 * Keeps the list of best scores in the preferences and shows it as a screen. Entries stay sorted
 * from high to low because addHighScore finds the place for each new one and moves the lower ones
 * down. The constructor fills a list that was never set up, then enters the finished game when its
 * value is not zero, and saves after either change. Reset and Clear change only the list in
 * memory; Done writes it to the settings and Cancel reads the settings again. The place of the new
 * entry is kept in selected_, which draw uses to pick another font.
 */
#include "trail/game/highscore_screen.h"

#include <cstring>

#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/port.h"
#include "trail/engine/preferences.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/sprite.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

constexpr uint16_t kReset = 100, kDone = 101, kCancel = 102, kClear = 103;

struct DefaultEntry {
    const char* name;
    uint32_t score;
};
// The old hands of the gold fields every fresh list starts with.
constexpr DefaultEntry kDefaults[5] = {
    {"Big Nell Harrow", 140000}, {"Silas Quarry", 65000}, {"Ma Tilbury", 31000},
    {"Dutch Ebbing", 17000},     {"Young Pete Crane", 5100},
};

// Zeroes the whole field first, so nothing of a longer old text remains, and copies at most size -
// 1 bytes, so a terminating zero is left at the end.
void setText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void saveList() {
    if (gPreferences) gPreferences->save();
}

}  // namespace

void clearHighScores(Preferences& prefs) {
    prefs.highScoreCount = 0;
    prefs.nameLimit = 20;
    for (HighScoreEntry& e : prefs.highScores) e = HighScoreEntry{};
}

void copyDefaultHighScores(Preferences& prefs) {
    for (int i = 0; i < 5; ++i) {
        setText(prefs.highScores[i].name, sizeof prefs.highScores[i].name, kDefaults[i].name);
        prefs.highScores[i].score = static_cast<int32_t>(kDefaults[i].score);
        // An empty date makes draw leave the date column of this row blank.
        prefs.highScores[i].date[0] = 0;
    }
    prefs.highScoreCount = 5;
}

// A new score goes below equal ones. With the five default entries, 40000 passes 140000 and 65000
// and gets place 2; places 2 to 4 move to 3 to 5 and the count becomes 6. A score of 0 never
// enters.
int addHighScore(Preferences& prefs, const std::string& name, uint32_t score, const std::string& date,
                 int16_t& selected) {
    selected = -1;
    if (score == 0) return 0;
    // The clamp takes a count of -1, the sign of a list not yet filled, as 0 and keeps a damaged
    // count from leading past the array.
    const int count = std::clamp<int>(prefs.highScoreCount, 0, kMaxHighScores - 1);
    int at = 0;
    while (at < count && static_cast<uint32_t>(prefs.highScores[at].score) >= score) ++at;
    // With nine entries and none of them lower, the new score has no place.
    if (at == count && count >= 9) return 0;
    int kept = count >= 9 ? 8 : count;  // a full list drops its last entry
    // Runs from the end upwards, so each entry is copied before its own place is overwritten.
    for (int i = kept; i > at; --i) prefs.highScores[i] = prefs.highScores[i - 1];
    HighScoreEntry& e = prefs.highScores[at];
    e = HighScoreEntry{};
    setText(e.name, sizeof e.name, name.empty() ? "The Unknown Miner" : name);
    e.score = static_cast<int32_t>(score);
    setText(e.date, sizeof e.date, date);
    prefs.highScoreCount = static_cast<int16_t>(kept + 1);
    selected = static_cast<int16_t>(at);
    return 1;
}

std::string highScoreDate(const DayMonth& date) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Also guards the table index below. Month 7 and day 4 give "Jul 4, 1898".
    if (date.month < 1 || date.month > 12) return {};
    return std::string(kMonths[date.month - 1]) + " " + std::to_string(date.day) + ", 1898";
}

// The bounds themselves belong to the lower title: exactly 100000 is still "Sourdough" and exactly
// 50000 is "Stampeder".
const char* scoreTitle(uint32_t score) {
    if (score > 100000) return "Taviker";
    if (score > 50000) return "Sourdough";
    return "Stampeder";
}

uint32_t gameScore() {
    const GameContext& g = game();
    // The supplies are signed words; a debt lowers the score. The season's
    // gold beyond what the gold supply holds counts as well.
    return static_cast<uint32_t>(g.supply(0)) + static_cast<uint32_t>(g.supply(1)) + g.goldBeyondSupply() +
           g.claimGoldValue();
}

HighScoreScreen::HighScoreScreen(uint16_t value) {
    if (gMainWindow) {
        const char* captions[4] = {"Done", "Reset", "Cancel", "Clear"};
        const uint16_t ids[4] = {kDone, kReset, kCancel, kClear};
        for (int i = 0; i < 4; ++i)
            buttons_[i] = gMainWindow->createButton(captions[i], Point(static_cast<int16_t>(70 + 120 * i), 360),
                                                    Point(100, 30), ids[i]);
    }
    // Comes before the finished game is entered, so that game is ranked among the default entries.
    if (gPreferences && gPreferences->highScoreCount == -1) {
        clearHighScores(*gPreferences);
        copyDefaultHighScores(*gPreferences);
        saveList();
    }
    picture_ = acquirePicture(35500);
    if (gMainStage) {
        // Read before setBackground replaces it, so that the destructor can put it back.
        keptBackground_ = gMainStage->background;
        gMainStage->pushLayer();
        if (picture_) {
            sprite_ = new Sprite(gMainStage, picture_);
            gMainStage->setBackground(picture_);
        }
    }
    if (value != 0 && gPreferences) {
        const GameContext& g = game();
        // Saved at once when entered, so a later Cancel, which reads the settings again, still
        // finds this game in the list.
        if (addHighScore(*gPreferences, g.copyPlayerName(), gameScore(), highScoreDate(g.firstArrivalDate()),
                         selected_))
            saveList();
    }
    if (gWindowPort) {
        gWindowPort->selectFont(2);
        gWindowPort->setTextColor(88);
    }
}

HighScoreScreen::~HighScoreScreen() {
    for (win16::HWND& b : buttons_)
        if (b && gMainWindow) gMainWindow->destroyChild(b);
    // The sprite goes first, then the layer and the background; the picture they use is released
    // last.
    removeStageSprite(sprite_);
    if (gMainStage) {
        gMainStage->popLayer();
        // A background that something else has set in the meantime is left alone.
        if (gMainStage->background == picture_) gMainStage->background = keptBackground_;
    }
    if (picture_) releaseCached(picture_);
}

void HighScoreScreen::showButtons(bool show) {
    if (!gMainWindow) return;
    for (win16::HWND b : buttons_) {
        if (!b) continue;
        if (show) gMainWindow->showChild(b);
        else gMainWindow->hideChild(b);
    }
}

// With a screen below, a pop returns to it; otherwise there is nothing to go back to and screen
// 1000 is queued.
void HighScoreScreen::leave() {
    if (gScreenManager && gScreenManager->screenBelow(this)) gScreenManager->queuePop();
    else queueScreen(1, 1000, 1);
}

uint32_t HighScoreScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventMouseDown:
    case kEventAlarm: return 1;
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventSuspend: showButtons(false); return 1;
    case kEventResume:
        showButtons(true);
        if (gMainWindow) win16::InvalidateRect(gMainWindow->hwnd, nullptr, 0);
        return 1;
    case kEventCommand: break;
    default: return 0;
    }
    switch (eventValue(event)) {
    case kDone:
        saveList();
        leave();
        return 1;
    case kCancel:
        // Undoes a Reset or Clear, since neither of them saves.
        if (gPreferences) gPreferences->load();
        leave();
        return 1;
    case kClear:
    case kReset:
        // The highlighted place belonged to the list that is about to be emptied.
        selected_ = -1;
        if (gPreferences) {
            clearHighScores(*gPreferences);
            if (eventValue(event) == kReset) copyDefaultHighScores(*gPreferences);
        }
        if (gMainWindow) win16::InvalidateRect(gMainWindow->hwnd, nullptr, 0);
        return 1;
    default: return 0;
    }
}

void HighScoreScreen::draw() {
    if (gWindowPort && gPreferences) {
        Port& port = *gWindowPort;
        port.setTextColor(88);
        int16_t y = 60;
        for (int i = 0; i < gPreferences->highScoreCount && i < kMaxHighScores; ++i) {
            const HighScoreEntry& e = gPreferences->highScores[i];
            // A nameless entry takes no row, yet i still counts it, so selected_ keeps matching
            // the place in the list.
            if (!e.name[0]) continue;
            port.selectFont(i == selected_ ? 5 : 1);
            // Measured after the font is chosen, because the selected row's font may have another
            // height.
            win16::SIZE line{};
            if (port.dc) win16::GetTextExtentPoint(port.dc, "Jj", 2, &line);
            // strnlen stops at the end of the field even when a stored name has no terminating
            // zero.
            const std::string name(e.name, strnlen(e.name, sizeof e.name));
            const uint32_t score = static_cast<uint32_t>(e.score);
            port.drawTextInRect(name.c_str(), Rect(y, 40, static_cast<int16_t>(y + line.cy), 345), 0, 0);
            port.drawTextAt(scoreTitle(score), Point(240, y));
            port.drawTextAt(std::to_string(score).c_str(), Point(350, y));
            const std::string date(e.date, strnlen(e.date, sizeof e.date));
            if (!date.empty()) port.drawTextAt(date.c_str(), Point(440, y));
            y = static_cast<int16_t>(y + line.cy);
        }
    }
    // When drawn beneath another screen, the buttons hidden by the suspend event must stay hidden.
    if (isTopScreen(this)) showButtons(true);
}

}  // namespace trail
