/*
 * Plays a two-handed trick-taking card game for a wager. The rules are plain functions on card
 * numbers; CardGame holds the deck, hands, scores and state, which an alarm advances through
 * step(), and it reports to the screen through table_. The screen owns the sprites and sounds and
 * passes clicks to playerClick. A trick runs through states 12, 11, 13 when the player leads and
 * 11, 12, 13 when the computer does; 14 and 15 refill the hands. After the last trick gameOver
 * settles the wager and pushes a result screen, and the resume that follows starts the alarm for
 * leaving.
 */
#include "trail/game/card_game.h"

#include <cstdlib>

#include "platform/crt/crt.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/screen_support.h"
#include "trail/game/wager_money.h"

namespace trail {

namespace cards {

int points(int card) {
    static constexpr int8_t kPoints[13] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 2, 3};
    // Tested before the table, which would give the card just the points of its face.
    if (card == kMasterCard) return 15;
    return kPoints[face(card)];
}

// Ranks the faces 1 to 13 without ties, so two different cards of one suit always differ. Face 10
// is highest at 13, then face 0 at 12. The master card gets no special rank here; playerWinsTrick
// deals with it before comparing strengths.
int strength(int card) {
    static constexpr int8_t kStrength[13] = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 10, 11};
    return kStrength[face(card)];
}

// The hand must still contain the card being tested. A follower has to follow suit; failing that,
// must play a face-10 card if one is held; failing that, may play anything. The master card has no
// exemption.
bool isLegalPlay(const Hand& hand, int card, bool playerLeads, int ledSuit) {
    if (playerLeads || suit(card) == ledSuit) return true;
    // Reached only for a card off the led suit, so a single held card of that suit forbids it.
    for (int16_t c : hand)
        if (c != kNone && suit(c) == ledSuit) return false;
    if (face(card) == 10) return true;
    for (int16_t c : hand)
        if (c != kNone && face(c) == 10) return false;
    return true;
}

// The order of the tests is the ranking: the master card beats everything, then face 10, then the
// led suit, then strength. ledSuit must be the suit of the leader's card.
bool playerWinsTrick(int p, int c, bool playerLeads, int ledSuit) {
    if (p == kMasterCard) return true;
    if (c == kMasterCard) return false;
    // When both cards have face 10 the leader takes the trick.
    if (face(p) == 10) return playerLeads || face(c) != 10;
    if (face(c) == 10) return false;
    if (!playerLeads && suit(p) != ledSuit) return false;
    if (playerLeads && suit(c) != ledSuit) return true;
    // Both cards are of the led suit by now, so their strengths differ: face 0 (12) beats face 12
    // (11).
    return strength(c) < strength(p);
}

// Returns a slot of the hand, not a card, and -1 for an empty hand. playerCard is read only when
// the computer follows, so a card left from the last trick does no harm when it leads.
int computerChoice(const Hand& hand, bool leading, int ledSuit, int playerCard) {
    int best = -1;
    // Reads hand[best], so callers test best < 0 first.
    auto fewer = [&](int slot) {  // fewest points, then the lower strength
        const int c = hand[slot], b = hand[best];
        return points(c) < points(b) || (points(c) == points(b) && strength(c) < strength(b));
    };
    if (leading) {
        // Leads the strongest card but holds back face 10; equal strengths keep the lower slot.
        for (int s = 0; s < 5; ++s)
            if (hand[s] != kNone && face(hand[s]) != 10 && (best < 0 || strength(hand[s]) > strength(hand[best])))
                best = s;
        if (best >= 0) return best;
        // Only face-10 cards are left, or none at all.
        for (int s = 0; s < 5; ++s)
            if (hand[s] != kNone) return s;
        return -1;
    }
    // The player led, so playerCard is of this suit too. Against a led face 10, with strength 13,
    // no card qualifies and (b) gives up as little as possible.
    for (int s = 0; s < 5; ++s)  // (a) a stronger card of the suit, worth the most
        if (hand[s] != kNone && suit(hand[s]) == ledSuit && strength(hand[s]) > strength(playerCard) &&
            (best < 0 || points(hand[s]) > points(hand[best])))
            best = s;
    if (best >= 0) return best;
    for (int s = 0; s < 5; ++s)  // (b) the cheapest card of the suit
        if (hand[s] != kNone && suit(hand[s]) == ledSuit && (best < 0 || fewer(s))) best = s;
    if (best >= 0) return best;
    // With no card of the led suit, (c) and then (d) keep the computer to the same rule that
    // isLegalPlay sets for the player.
    for (int s = 0; s < 5; ++s)  // (c) a face-10 card
        if (hand[s] != kNone && face(hand[s]) == 10) return s;
    for (int s = 0; s < 5; ++s)  // (d) the cheapest card of all
        if (hand[s] != kNone && (best < 0 || fewer(s))) best = s;
    return best;
}

// Turns a point difference and a stake in cents into whole dollars, rounding up: 7 points at 50
// cents is 350 cents, and (350 + 99) / 100 gives 4. A difference of 0 gives 0.
int amountFor(int difference, int stake) { return (std::abs(difference) * stake + 99) / 100; }

}  // namespace cards

using namespace cards;

namespace {

constexpr uint16_t kOpening = 35000, kDeal = 7025, kRich1 = 35002, kRich2 = 35003, kPlayed = 35005,
                   kMasterSound = 35006;
// The index under which the game context keeps this game's stake, result and payout.
constexpr int kCardGame = 6;

// The table's rectangle and its centre.
constexpr int kTableLeft = 19, kTableTop = 43, kTableBottom = 360;  // right at 585
// The middle of the table: (19 + 585) / 2 = 302 across and (43 + 360) / 2 = 201 down, rounded.
constexpr int kCentreX = 302, kCentreY = 201;

int firstEmpty(const Hand& hand) {
    for (int s = 0; s < 5; ++s)
        if (hand[s] == kNone) return s;
    return -1;
}

}  // namespace

// After the fill the deck changes only by swaps, so each card number stays in it exactly once.
void CardGame::shuffle() {
    for (int i = 0; i < 52; ++i) deck[i] = static_cast<int16_t>(i);
    for (int i = 0; i < 52; ++i) std::swap(deck[i], deck[crt::rand() % 51]);
    deckPosition = 0;
}

// Checks neither the deck nor the slot: the caller must know that a card is left and the slot is
// free. Positions 12 to 16 and 18 to 22 start the flight from the deck, which CardSprite::tick
// ends at the matching place in the hand.
void CardGame::dealTo(bool player, int slot) {
    const int16_t card = deck[deckPosition++];
    (player ? playerHand : computerHand)[slot] = card;
    table_.moveCard(card, player ? 18 + slot : 12 + slot);
    // Restarts the pause in state 11 and lets state 12 look at the computer's card once more.
    waitCounter = 0;
}

// Does nothing and returns false when the deck is used up or the hand is full.
bool CardGame::draw(bool player) {
    if (deckPosition >= 52) return false;
    const int slot = firstEmpty(player ? playerHand : computerHand);
    if (slot < 0) return false;
    dealTo(player, slot);
    return true;
}

// Pass following as true only for the second card of a trick. For the first, the other side's card
// is still that of the trick before, so the points must not be added up.
void CardGame::cardSound(bool following) {
    // A rich trick is worth 10 points or more, such as face 9 with face 0: 10 + 5 = 15. Cards of
    // equal strength fall through to the ordinary sound.
    if (following && points(playerCard) + points(computerCard) > 9) {
        const int sc = strength(computerCard), sp = strength(playerCard);
        if (sc < sp) return table_.playSound(kRich1);
        if (sc > sp) return table_.playSound(kRich2);
    }
    table_.playSound(kPlayed);
}

// Makes at most one move per call, so the alarm's period sets the pace of the game. States 17 and
// 18 fall to the default, which leaves a finished game alone.
void CardGame::step() {
    switch (state) {
    case 0:
        // The deal waits until the opening sound has ended.
        if (table_.soundPlaying(kOpening)) return;
        table_.playSound(kDeal);
        state = 1;
        for (int c = 0; c < 52; ++c) table_.moveCard(c, 1);
        return;
    // One card per call, to the two sides in turn: states 5 and 6 both give k = 2, so each side
    // fills its slot 2. After state 10 both hold five cards and 42 are left in the deck.
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: {
        const bool odd = state % 2 == 1;
        const int k = odd ? (state - 1) / 2 : (state - 2) / 2;
        // Odd states deal to the side that does not lead.
        const bool toPlayer = odd ? !playerLeads : playerLeads != 0;
        dealTo(toPlayer, k);
        if (state == 10) {
            table_.scoresChanged();
            state = playerLeads ? 12 : 11;
        } else {
            ++state;
        }
        return;
    }
    case 11: {
        // The counter is 0 only on the first call of the pause, so the sound starts once.
        if (waitCounter == 0 && playerLeads && playerCard == kMasterCard) table_.playSound(kMasterSound);
        // Five calls pass, with the counter at 0 to 4, and the sixth plays the card.
        if (waitCounter <= 4) {
            ++waitCounter;
            return;
        }
        const int slot = computerChoice(computerHand, !playerLeads, ledSuit, playerCard);
        if (slot < 0) return;
        computerCard = computerHand[slot];
        table_.moveCard(computerCard, 23);
        // Only the leader sets the suit; a reply must leave it for playerWinsTrick.
        if (!playerLeads) ledSuit = static_cast<int16_t>(suit(computerCard));
        // The emptied slot is the one firstEmpty finds when the hand is refilled.
        computerHand[slot] = kNone;
        cardSound(playerLeads != 0);
        table_.bringToFront(computerCard);
        waitCounter = 0;
        // If the player led, the trick is complete; otherwise the player has to answer.
        state = playerLeads ? 13 : 12;
        return;
    }
    // Waits for playerClick, which alone leaves this state. The counter serves as a mark that the
    // computer's led card has been looked at.
    case 12:
        if (!playerLeads && waitCounter == 0) {
            if (computerCard == kMasterCard && !table_.soundPlaying(kMasterSound)) table_.playSound(kMasterSound);
            waitCounter = 1;
        }
        return;
    case 13: {
        // Leaves both cards in view before the trick is taken: four calls from a counter of 0,
        // three if state 12 has already raised it to 1.
        if (waitCounter <= 3) {
            ++waitCounter;
            return;
        }
        // Must be read before playerLeads changes below, while it still tells who led this trick.
        const int16_t second = playerLeads ? computerCard : playerCard;
        if (second == kMasterCard && !table_.soundPlaying(kMasterSound)) table_.playSound(kMasterSound);
        // From here playerLeads names the winner, who takes both cards and the points and leads
        // next.
        playerLeads = playerWinsTrick(playerCard, computerCard, playerLeads != 0, ledSuit) ? 1 : 0;
        table_.moveCard(playerCard, playerLeads ? 28 : 27);
        table_.moveCard(computerCard, playerLeads ? 28 : 27);
        (playerLeads ? playerScore : computerScore) += static_cast<int16_t>(points(playerCard) + points(computerCard));
        table_.scoresChanged();
        waitCounter = 0;
        // Both sides play one card a trick, so the player's empty hand means the computer's is
        // empty too. The 42 cards left after the deal last 21 tricks, and the five in each hand
        // then make five more, 26 in all.
        if (deckPosition >= 52 && playerHand == Hand{kNone, kNone, kNone, kNone, kNone}) {
            // Set before gameOver, whose pushed screen later returns to a resume handler that
            // looks for 17.
            state = 17;
            table_.gameOver();
            return;
        }
        state = 14;
        return;
    }
    case 14:
        // With the deck used up the hands are played out without refilling.
        if (deckPosition >= 52) {
            state = playerLeads ? 12 : 11;
            return;
        }
        draw(playerLeads != 0);  // the winner draws first
        state = 15;
        return;
    case 15:
        // The loser's card. Draws come in pairs from an even 42, so one is left here whenever
        // state 14 drew.
        draw(playerLeads == 0);
        state = playerLeads ? 12 : 11;
        return;
    default: return;
    }
}

// Returns false and changes nothing when it is not the player's turn, the card is not in the hand
// or the rules forbid it.
bool CardGame::playerClick(int card) {
    if (state != 12) return false;
    int slot = -1;
    for (int s = 0; s < 5; ++s)
        if (playerHand[s] != kNone && playerHand[s] == card) slot = s;
    if (slot < 0 || !isLegalPlay(playerHand, card, playerLeads != 0, ledSuit)) return false;
    // Set before cardSound, which adds up both cards when the player follows.
    playerCard = static_cast<int16_t>(card);
    cardSound(!playerLeads);
    table_.bringToFront(card);
    table_.moveCard(card, 25);
    // Cleared only after isLegalPlay has seen the full hand.
    playerHand[slot] = kNone;
    if (playerLeads) {
        ledSuit = static_cast<int16_t>(suit(card));
        state = 11;
    } else {
        state = 13;
    }
    return true;
}

// Call once per game, since the payout is added to what is there. A tie takes the losing branch
// with an amount of 0.
void CardGame::settle(GameContext& g) const {
    const int amount = amountFor(playerScore - computerScore, g.wagerStake(kCardGame));
    if (playerScore > computerScore) {
        g.setWagerWon(kCardGame, 1);
        g.setWagerPayout(kCardGame, static_cast<int16_t>(g.wagerPayout(kCardGame) + amount));
        g.changeSupply(kCash, amount);
    } else {
        g.setWagerWon(kCardGame, 0);
        // The payout goes down by what takeMoney returns, not by the amount owed.
        const int paid = takeMoney(g, amount);
        g.setWagerPayout(kCardGame, static_cast<int16_t>(g.wagerPayout(kCardGame) - paid));
    }
}

// --- The card sprites -------------------------------------------------------

CardSprite::CardSprite(Stage* stage, CelSource* suitPicture, int16_t f) : Sprite(stage, suitPicture), face(f) {
    // Sets the image first, because the bounds read below give the size of the card.
    setImage(face, 0, 0);
    cw_ = static_cast<int16_t>(bounds.right - bounds.left + 5);
    ch_ = static_cast<int16_t>(bounds.bottom - bounds.top + 5);
    // The left edge of five columns centred on the table: with cw_ at 75 it is 302 - 150 - 37 =
    // 115, and the row ends at 490.
    x0_ = static_cast<int16_t>(kCentreX - 2 * cw_ - cw_ / 2);
    goTo(0);
}

// Puts the card at a numbered place: 0 is hidden, 1 the deck, 2 to 6 the computer's hand, 7 to 11
// the player's, 12 to 22 the deck again as the start of a flight, 23 to 26 cards being played, and
// 27 to 30 a won trick on its way to the winner.
void CardSprite::goTo(int16_t position) {
    place = position;
    if (position == 0) {
        hide();
        return;
    }
    // The deck, the computer's hand and cards in flight show their backs; image 13 follows the
    // faces 0 to 12. A card dealt to the player turns over on reaching 7 to 11.
    const bool back = position >= 1 && position <= 6 ? true : position >= 12 && position <= 22;
    setImage(back ? 13 : face, 0, 0);
    const int16_t deckX = static_cast<int16_t>(kTableLeft + cw_), deckY = static_cast<int16_t>(kCentreY - ch_ / 2);
    const int16_t computerSpotX = static_cast<int16_t>(kCentreX - cw_ / 2 - 5),
                  computerSpotY = static_cast<int16_t>(kCentreY - ch_ / 2 - 5);
    const int16_t playerSpotX = static_cast<int16_t>(kCentreX - cw_ / 2 + 5),
                  playerSpotY = static_cast<int16_t>(kCentreY - ch_ / 2 + 5);
    auto toFront = [this] {
        if (stage && stage->sprites) stage->sprites->moveAfter(this, stage->sprites->last);
    };
    if (position == 1) moveTo(deckX, deckY);
    else if (position <= 6) moveTo(static_cast<int16_t>(x0_ + (position - 2) * cw_), 48);
    else if (position <= 11) moveTo(static_cast<int16_t>(x0_ + (position - 7) * cw_), static_cast<int16_t>(kTableBottom - ch_ - 5));
    else if (position <= 22) {
        toFront();
        moveTo(deckX, deckY);
    } else if (position == 23) moveTo(computerSpotX, kTableTop);
    else if (position == 24) moveTo(computerSpotX, computerSpotY);
    else if (position == 25) moveTo(playerSpotX, static_cast<int16_t>(kTableBottom - ch_));
    else if (position == 26) moveTo(playerSpotX, playerSpotY);
    else if (position == 27) moveTo(computerSpotX, computerSpotY);
    else if (position == 28) moveTo(playerSpotX, playerSpotY);
    else if (position == 29) moveTo(static_cast<int16_t>(kCentreX - 2 * cw_), static_cast<int16_t>(kTableTop + ch_));
    else if (position == 30) moveTo(static_cast<int16_t>(kCentreX + 2 * cw_), static_cast<int16_t>(kTableBottom - 2 * ch_));
    show();
}

// Slides a card in steps until it crosses a limit, then lets goTo set the exact end place, so a
// step need not land on it. The other places are at rest and do nothing.
void CardSprite::tick() {
    if (hold) return;
    const int16_t top = bounds.top, bottom = bounds.bottom, left = bounds.left;
    if (place >= 12 && place <= 16) {
        const int k = place - 12;
        // Farther slots drift more to the right for the same climb: slot 0 moves 20 across per 40
        // up, slot 4 moves 52.
        if (top > kTableTop + ch_ / 2) moveBy(static_cast<int16_t>(8 * k + 20), -40);
        else goTo(static_cast<int16_t>(k + 2));
    } else if (place >= 18 && place <= 22) {
        const int k = place - 18;
        if (bottom < kTableBottom - ch_ / 2) moveBy(static_cast<int16_t>(8 * k + 20), 40);
        else goTo(static_cast<int16_t>(k + 7));
    } else if (place == 23) {
        if (top < kCentreY - ch_ / 2 - ch_) moveBy(0, 20);
        else goTo(24);
    } else if (place == 25) {
        if (top > kCentreY - ch_ / 2 + ch_) moveBy(0, -20);
        else goTo(26);
    } else if (place == 27) {
        // Either limit ends the slide to the computer's side; place 28 mirrors it towards the
        // player's.
        if (top > kTableTop + ch_ + ch_ / 2 && left > kCentreX - 2 * cw_) moveBy(-35, -25);
        else goTo(29);
    } else if (place == 28) {
        if (top < kTableBottom - 2 * ch_ - ch_ / 2 && left < kCentreX + 2 * cw_) moveBy(35, 25);
        else goTo(30);
    }
}

// --- The game screen ----------------------------------------------------------

CardGameScreen::CardGameScreen(uint16_t) {
    if (gScreenManager) gScreenManager->playMusic(-1);
    const uint16_t soundIds[8] = {35000, 35001, 35003, 35002, 35004, 35005, 35006, 7025};
    // The sounds are held for the life of the screen, so playSound and soundPlaying need only look
    // them up.
    for (int i = 0; i < 8; ++i) sounds_[i] = {soundIds[i], acquireSound(kSoundEffect, soundIds[i])};
    background_ = acquirePicture(35000);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    rulesPicture_ = acquirePicture(35005);
    if (gMainStage && rulesPicture_) {
        rules_ = new Sprite(gMainStage, rulesPicture_);
        rules_->setImage(0, 0, 0);
        // Lines up the right edge of the rules picture with the table's at 585.
        rules_->moveTo(static_cast<int16_t>(585 - (rules_->bounds.right - rules_->bounds.left)), 53);
    }
    computerBox_ = Rect(63, 41, 83, 81);
    playerBox_ = Rect(300, 520, 320, 560);
    for (int s = 0; s < 4; ++s) {
        suits_[s] = acquirePicture(static_cast<uint16_t>(35001 + s));
        if (!gMainStage || !suits_[s]) continue;
        // 13 * s + f is the card number that the game passes to moveCard. Without a stage or a
        // suit's picture the entries stay null, which moveCard and bringToFront accept.
        for (int f = 0; f < 13; ++f) cards_[13 * s + f] = new CardSprite(gMainStage, suits_[s], static_cast<int16_t>(f));
    }
    game_.shuffle();
    if (gAlarmSet) gameAlarm_ = gAlarmSet->add(5);
    createQuitButton();
    if (gMainStage) moneyBag_ = new MoneyBagSprite(gMainStage);
    // State 0 of the game waits for this sound to end.
    playSound(kOpening);
}

CardGameScreen::~CardGameScreen() {
    // Sprites go before the pictures they were made from, here and in removeCards.
    removeStageSprite(rules_);
    if (rulesPicture_) releaseCached(rulesPicture_);
    removeCards();
    // Clears the stage's pointer only if it is still this screen's picture, which is released
    // next.
    if (gMainStage && gMainStage->background == background_) gMainStage->background = nullptr;
    if (background_) releaseCached(background_);
    Sprite* bag = moneyBag_;
    moneyBag_ = nullptr;
    removeStageSprite(bag);
    if (gAlarmSet) {
        if (gameAlarm_ >= 0) gAlarmSet->remove(gameAlarm_);
        if (endAlarm_ >= 0) gAlarmSet->remove(endAlarm_);
    }
    destroyQuitButton();
    for (auto& [id, sound] : sounds_)
        if (sound) releaseCached(sound);
}

// Runs at the end of a game and again from the destructor; the pointers set to null make the
// second run harmless.
void CardGameScreen::removeCards() {
    for (CardSprite*& c : cards_) {
        Sprite* s = c;
        c = nullptr;
        removeStageSprite(s);
    }
    for (CelSource*& s : suits_) {
        if (s) releaseCached(s);
        s = nullptr;
    }
}

// Resume calls this too, and the test of quit_ keeps a second button from being made. The last
// argument, 100, is the command id that handleEvent looks for.
void CardGameScreen::createQuitButton() {
    if (gMainWindow && !quit_) quit_ = gMainWindow->createButton("Quit Early", Point(250, 365), Point(100, 20), 100);
}

void CardGameScreen::destroyQuitButton() {
    if (gMainWindow && quit_) gMainWindow->destroyChild(quit_);
    quit_ = {};
}

void CardGameScreen::moveCard(int card, int position) {
    if (card >= 0 && card < 52 && cards_[card]) cards_[card]->goTo(static_cast<int16_t>(position));
}

void CardGameScreen::bringToFront(int card) {
    if (card < 0 || card >= 52 || !cards_[card] || !gMainStage || !gMainStage->sprites) return;
    gMainStage->sprites->moveAfter(cards_[card], gMainStage->sprites->last);
}

void CardGameScreen::playSound(uint16_t id) {
    for (auto& [sid, sound] : sounds_)
        if (sid == id) playSoundEffect(sound);
}

// A sound that could not be loaded counts as not playing, so the opening does not hold up the
// deal.
bool CardGameScreen::soundPlaying(uint16_t id) {
    for (auto& [sid, sound] : sounds_)
        if (sid == id && sound) return sound->state() == kMediaBusy;
    return false;
}

void CardGameScreen::scoresChanged() {
    if (!gMainWindow) return;
    gMainWindow->invalidate(&computerBox_);
    gMainWindow->invalidate(&playerBox_);
}

void CardGameScreen::gameOver() {
    // Settled here, before the result screen is pushed, so each finished game is paid once.
    game_.settle(trail::game());
    removeCards();
    if (gMainStage) keptSprites_ = gMainStage->sprites;
    if (gScreenManager) gScreenManager->push(screenKey(2300, 0));
}

uint32_t CardGameScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        // The main window posts x in the event's value and y as the parameter.
        const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
        Sprite* hit = gMainStage ? gMainStage->spriteAt(at) : nullptr;
        if (hit && hit == rules_) {
            if (gScreenManager) gScreenManager->push(screenKey(2000, 0));
            return 1;
        }
        // Only cards in the player's hand react. The loop stops after the click because
        // playerClick may have changed the hand.
        for (int16_t c : game_.playerHand)
            if (hit && c != kNone && cards_[c] == hit) {
                game_.playerClick(c);
                break;
            }
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == gameAlarm_) {
            game_.step();
        } else if (slot == endAlarm_) {
            // Makes the alarm fire once; state 18 then keeps a later resume from setting it again.
            if (gAlarmSet) gAlarmSet->remove(endAlarm_);
            endAlarm_ = -1;
            game_.state = 18;
            queueScreen(2, 300, 6130);
        }
        return 1;
    }
    case kEventCommand:
        // Only the Quit Early button is handled here; leaving this way does not go through settle.
        if (eventValue(event) != 100) return 0;
        queueScreen(2, 300, 6400);
        return 1;
    case kEventSuspend:
        // Keeps the sprite list, since a screen above may put its own layer on the stage; resume
        // puts it back.
        if (gMainStage) keptSprites_ = gMainStage->sprites;
        destroyQuitButton();
        // Cards in mid-flight stop where they are, because tick returns while hold is set.
        for (CardSprite* c : cards_)
            if (c) c->hold = 1;
        return 1;
    case kEventResume:
        if (gMainStage) {
            if (background_) gMainStage->setBackground(background_);
            if (keptSprites_) gMainStage->sprites = keptSprites_;
        }
        createQuitButton();
        for (CardSprite* c : cards_)
            if (c) c->hold = 0;
        // State 17 on resume means the game is over and the result has been shown; the alarm
        // leaves the table in view for a while before the next screen.
        if (game_.state == 17 && gAlarmSet && endAlarm_ < 0) endAlarm_ = gAlarmSet->add(90);
        if (gMainWindow) gMainWindow->invalidate(nullptr);
        return 1;
    default: return 0;
    }
}

void CardGameScreen::draw() {
    // The scores are drawn only while this screen is on top, so they do not show over the rules or
    // the result.
    if (isTopScreen(this) && gWindowPort) {
        gWindowPort->selectFont(1);
        gWindowPort->setTextColor(88);
        gWindowPort->drawTextInRect(std::to_string(game_.computerScore).c_str(), computerBox_, 1, 0);
        gWindowPort->drawTextInRect(std::to_string(game_.playerScore).c_str(), playerBox_, 1, 0);
    }
    if (gMainWindow && quit_) gMainWindow->showChild(quit_);
}

// --- The rules ------------------------------------------------------------------

CardRulesScreen::CardRulesScreen(uint16_t) {
    // The layer is pushed before the background is set, and the destructor drops the background
    // before popping the layer, so the screen below keeps its own.
    if (gMainStage) gMainStage->pushLayer();
    if (gMainWindow) {
        done_ = gMainWindow->createButton("Done", Point(310, 340), Point(90, 25), 0);
        more_ = gMainWindow->createButton("More", Point(210, 340), Point(90, 25), 0);
    }
    picture_ = acquirePicture(35100);
    if (gMainStage && picture_) gMainStage->setBackground(picture_);
}

CardRulesScreen::~CardRulesScreen() {
    if (gMainStage && gMainStage->background == picture_) gMainStage->background = nullptr;
    if (picture_) releaseCached(picture_);
    if (gMainWindow) {
        if (done_) gMainWindow->destroyChild(done_);
        if (more_) gMainWindow->destroyChild(more_);
    }
    if (gMainStage) gMainStage->popLayer();
    // Restarts music by location, but only when the screen below is 300. Over the card game
    // nothing is started, as that screen asked for playMusic(-1) when it opened.
    if (speechless()) {
        Screen* below = gScreenManager ? gScreenManager->screenBelow(this) : nullptr;
        if (below && below->id == 300 && gScreenManager) {
            const uint16_t where = trail::game().location().index;
            if (where == 7) gScreenManager->playMusic(1);
            else if (where == 1) gScreenManager->playMusic(4);
            else if (where == 2) gScreenManager->playMusic(19);
        }
    }
}

void CardRulesScreen::showButtons(bool show) {
    if (!gMainWindow) return;
    // Either handle may be null if its button was not made.
    for (win16::HWND b : {done_, more_}) {
        if (!b) continue;
        if (show) gMainWindow->showChild(b);
        else gMainWindow->hideChild(b);
    }
}

uint32_t CardRulesScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventSuspend: showButtons(false); return 1;
    case kEventResume: showButtons(true); return 1;
    case kEventCommand: {
        // Both buttons have control id 0: the window that sent it tells them apart.
        const win16::HWND from{static_cast<win16::WORD>(parameter)};
        if (from == done_) {
            queueScreen(3, 1, 0);
        } else if (from == more_) {
            if (picture_) releaseCached(picture_);
            // Goes round pictures 35100, 35101 and 35102, then back to the first.
            page_ = (page_ + 1) % 3;
            picture_ = acquirePicture(static_cast<uint16_t>(35100 + page_));
            if (gMainStage) gMainStage->setBackground(picture_);
            if (gMainWindow) gMainWindow->invalidate(nullptr);
        }
        return 1;
    }
    default: return 0;
    }
}

void CardRulesScreen::draw() { showButtons(true); }

// --- The score sheet ------------------------------------------------------------------

namespace {

// Drops the sign and leaves out a zero dollar part: 5 gives ".05", 150 gives "1.50".
std::string dollarsAndCents(int cents) {
    const int c = std::abs(cents) % 100;
    const std::string two = (c < 10 ? "0" : "") + std::to_string(c);
    const int dollars = std::abs(cents) / 100;
    return (dollars ? std::to_string(dollars) : std::string()) + "." + two;
}

}  // namespace

// Puts the higher score first so that the difference reads as a plain subtraction. With 60 to 48
// at a stake of 50 the difference is 12, the wager ".50" and the amount "$6". A tie reads as a
// loss of "$0".
ScoreSheet scoreSheet(int playerScore, int computerScore, int stake) {
    ScoreSheet s;
    const bool won = playerScore > computerScore;
    s.first = won ? "Your score: " : "    My score: ";
    s.second = won ? "- My score: " : "- Your score: ";
    s.firstScore = static_cast<int16_t>(won ? playerScore : computerScore);
    s.secondScore = static_cast<int16_t>(won ? computerScore : playerScore);
    const int d = std::abs(playerScore - computerScore);
    s.difference = std::to_string(d);
    s.wager = dollarsAndCents(stake);
    s.result = won ? "You win: " : "You lose: ";
    // Uses the same function as settle, so the sheet shows the amount that settle worked out.
    s.amount = "$" + std::to_string(amountFor(d, stake));
    return s;
}

CardResultScreen::CardResultScreen(uint16_t) : PictureScreen(35200) {}

void CardResultScreen::draw() {
    Screen* below = gScreenManager ? gScreenManager->screenBelow(this) : nullptr;
    auto* cardsBelow = dynamic_cast<CardGameScreen*>(below);
    // The scores live in the game screen directly below; without it there is nothing to show.
    if (!cardsBelow || !gWindowPort) return;
    const CardGame& g = cardsBelow->game();
    const ScoreSheet s = scoreSheet(g.playerScore, g.computerScore, trail::game().wagerStake(kCardGame));
    Port& port = *gWindowPort;
    port.selectFont(1);
    port.setTextColor(88);
    port.setPen(88, 1, 0);
    port.drawTextAt(s.first.c_str(), Point(200, 100));
    port.drawTextAt(std::to_string(s.firstScore).c_str(), Point(290, 100));
    port.drawTextAt(s.second.c_str(), Point(200, 120));
    port.drawTextAt(std::to_string(s.secondScore).c_str(), Point(290, 120));
    port.drawLine(140, 200, 140, 320);
    port.drawTextAt(s.difference.c_str(), Point(290, 150));
    port.drawTextAt("X wager: ", Point(200, 170));
    port.drawTextAt(s.wager.c_str(), Point(290, 170));
    port.drawLine(190, 200, 190, 320);
    port.drawTextAt(s.result.c_str(), Point(200, 200));
    port.drawTextAt(s.amount.c_str(), Point(290, 200));
}

}  // namespace trail
