// The card game: a two-handed trick-taking game played out over the whole
// deck against the computer for money. `CardGame` holds the rules and the
// state machine the game alarm drives; `CardGameScreen` (1500) shows it with
// card sprites. 2000 shows the rules, 2300 the score sheet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win16/windows.h"
#include "trail/engine/sprite.h"
#include "trail/game/picture_screens.h"

namespace trail {

class GameContext;
class MediaObject;
class MoneyBagSprite;

namespace cards {

constexpr int16_t kNone = -1;
constexpr int16_t kMasterCard = 10;  // suit 0, face 10
constexpr int kDeckPoints = 125;

constexpr int face(int card) { return card % 13; }
constexpr int suit(int card) { return card / 13; }
int points(int card);
int strength(int card);

using Hand = std::array<int16_t, 5>;

// May the player play `card` from `hand`?
bool isLegalPlay(const Hand& hand, int card, bool playerLeads, int ledSuit);
bool playerWinsTrick(int playerCard, int computerCard, bool playerLeads, int ledSuit);
// The slot the computer plays from (it leads, or follows `playerCard`).
int computerChoice(const Hand& hand, bool leading, int ledSuit, int playerCard);
// The dollars the difference in points is worth at `stake` cents a point.
int amountFor(int difference, int stake);

}  // namespace cards

// What the game asks of its display.
class CardTable {
public:
    virtual ~CardTable() = default;
    virtual void moveCard(int card, int position) = 0;  // a card position (see CardSprite)
    virtual void bringToFront(int /*card*/) {}
    virtual void playSound(uint16_t /*id*/) {}
    virtual bool soundPlaying(uint16_t /*id*/) { return false; }
    virtual void scoresChanged() {}
    virtual void gameOver() {}
};

class CardGame {
public:
    explicit CardGame(CardTable& table) : table_(table) {}
    // Shuffles with the run-time random numbers.
    void shuffle();
    // One game alarm.
    void step();
    // The player's click on a card; false when it is not played.
    bool playerClick(int card);
    // Pays the difference out of or into the running game (at the game's end).
    void settle(GameContext& game) const;

    int16_t computerScore = 0, playerScore = 0;
    uint16_t state = 0;
    std::array<int16_t, 52> deck{};
    uint16_t deckPosition = 0;
    cards::Hand computerHand{cards::kNone, cards::kNone, cards::kNone, cards::kNone, cards::kNone};
    cards::Hand playerHand{cards::kNone, cards::kNone, cards::kNone, cards::kNone, cards::kNone};
    int16_t computerCard = cards::kNone, playerCard = cards::kNone;
    uint16_t playerLeads = 0;
    int16_t ledSuit = 0;
    uint16_t waitCounter = 0;

private:
    void dealTo(bool player, int slot);
    bool draw(bool player);
    void cardSound(bool following);

    CardTable& table_;
};

// A card on the table: its face as cel, moving one step a stage update.
class CardSprite : public Sprite {
public:
    CardSprite(Stage* stage, CelSource* suitPicture, int16_t face);
    void tick() override;
    void goTo(int16_t position);

    uint16_t hold = 0;
    int16_t face = 0;
    int16_t place = 0;  // the card position

private:
    int16_t cw_ = 0, ch_ = 0, x0_ = 0;
};

class CardGameScreen : public Screen, private CardTable {
public:
    explicit CardGameScreen(uint16_t value);
    ~CardGameScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;

    CardGame& game() { return game_; }
    CardSprite* card(int id) const { return cards_[id]; }
    Sprite* rulesSprite() const { return rules_; }

private:
    void moveCard(int card, int position) override;
    void bringToFront(int card) override;
    void playSound(uint16_t id) override;
    bool soundPlaying(uint16_t id) override;
    void scoresChanged() override;
    void gameOver() override;
    void createQuitButton();
    void destroyQuitButton();
    void removeCards();

    CardGame game_{*this};
    CelSource* background_ = nullptr;
    CelSource* suits_[4] = {};
    CelSource* rulesPicture_ = nullptr;
    CardSprite* cards_[52] = {};
    Sprite* rules_ = nullptr;
    LinkedList* keptSprites_ = nullptr;
    Rect computerBox_, playerBox_;
    int16_t gameAlarm_ = -1, endAlarm_ = -1;
    win16::HWND quit_ = {};
    MoneyBagSprite* moneyBag_ = nullptr;
    std::array<std::pair<uint16_t, MediaObject*>, 8> sounds_{};
};

class CardRulesScreen : public Screen {
public:
    explicit CardRulesScreen(uint16_t value);
    ~CardRulesScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    int page() const { return page_; }

private:
    void showButtons(bool show);
    int page_ = 0;
    CelSource* picture_ = nullptr;
    win16::HWND done_ = {}, more_ = {};
};

// The score sheet's lines (the scores of the game beneath).
struct ScoreSheet {
    std::string first, second, difference, wager, result, amount;
    int16_t firstScore, secondScore;
};
ScoreSheet scoreSheet(int playerScore, int computerScore, int stake);

class CardResultScreen : public PictureScreen {
public:
    explicit CardResultScreen(uint16_t value);
    void draw() override;
};

}  // namespace trail
