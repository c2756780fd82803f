// The card game: its rules as tables, a thousand seeded games played out by a
// scripted player, the settling of the money and the score sheet's lines;
// then the game on the demo data with its rules pages.
#include <gtest/gtest.h>

#include <vector>

#include "platform/crt/crt.h"
#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/tests/demo_run.h"
#include "trail/game/card_game.h"
#include "trail/game/game_context.h"
#include "trail/game/tests/test_support.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

using namespace cards;

// Cards are numbered 0 to 51, thirteen to a suit, so card(2, 10) is 13 * 2 + 10 = 36. The face is
// not checked: 13 would name the next suit's face 0.
constexpr int card(int suit, int face) { return 13 * suit + face; }
constexpr int16_t N = kNone;

TEST(CardRules, PointsAndStrength) {
    int total = 0;
    for (int c = 0; c < 52; ++c) total += points(c);
    EXPECT_EQ(total, kDeckPoints);
    EXPECT_EQ(points(kMasterCard), 15);
    EXPECT_EQ(points(card(1, 10)), 10);
    // Strength does not follow the face number: face 10 is on top with 13, then face 0 with 12,
    // then face 12 with 11. The trick and computer tables below depend on this order.
    EXPECT_EQ(strength(card(2, 10)), 13);
    EXPECT_EQ(strength(card(2, 0)), 12);
    EXPECT_EQ(strength(card(2, 12)), 11);
}

TEST(CardRules, LegalPlays) {
    struct Case {
        const char* name;
        Hand hand;
        int card;
        bool leads;
        int led;
        bool legal;
    };
    // While the hand holds the led suit, nothing else may follow, not even a face 10. Once void, a
    // face 10 in the hand must be played: card(3, 3) is refused beside card(2, 10) but allowed
    // beside card(2, 4). The first row leads suit 2 although led says 1, so led does not bind the
    // leader.
    const Case cases[] = {
        {"leading: anything", {card(1, 3), card(2, 4), N, N, N}, card(2, 4), true, 1, true},
        {"the led suit", {card(1, 3), card(2, 4), N, N, N}, card(1, 3), false, 1, true},
        {"holding the suit, another card", {card(1, 3), card(2, 4), N, N, N}, card(2, 4), false, 1, false},
        {"holding the suit, a face 10", {card(1, 3), card(2, 10), N, N, N}, card(2, 10), false, 1, false},
        {"void: a face 10", {card(3, 3), card(2, 10), N, N, N}, card(2, 10), false, 1, true},
        {"void with a face 10: another card", {card(3, 3), card(2, 10), N, N, N}, card(3, 3), false, 1, false},
        {"void without a face 10", {card(3, 3), card(2, 4), N, N, N}, card(3, 3), false, 1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(isLegalPlay(c.hand, c.card, c.leads, c.led), c.legal) << c.name;
}

TEST(CardRules, WhoWinsTheTrick) {
    struct Case {
        const char* name;
        int p, c;
        bool leads;
        int led;
        bool playerWins;
    };
    // The rows go down the order of precedence: master card, face 10, led suit, strength. Here
    // card(1, 0) beats card(1, 12) because strength 12 is above 11. The equal pair plays the same
    // card twice, which one deck cannot deal, to show that the player must be strictly stronger.
    const Case cases[] = {
        {"the master card, player", kMasterCard, card(1, 10), false, 1, true},
        {"the master card, computer", card(1, 10), kMasterCard, true, 1, false},
        {"face 10 over a suit card", card(2, 10), card(1, 0), false, 1, true},
        {"two face 10s: the leader, player", card(2, 10), card(3, 10), true, 2, true},
        {"two face 10s: the leader, computer", card(2, 10), card(3, 10), false, 3, false},
        {"the computer's face 10", card(1, 0), card(3, 10), true, 1, false},
        {"player off suit after the computer led", card(2, 0), card(1, 1), false, 1, false},
        {"computer off suit after the player led", card(1, 1), card(2, 0), true, 1, true},
        {"same suit, stronger player", card(1, 0), card(1, 12), false, 1, true},
        {"same suit, equal strength goes to the computer", card(1, 5), card(1, 5), true, 1, false},
        {"same suit, stronger computer", card(1, 2), card(1, 3), true, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(playerWinsTrick(c.p, c.c, c.leads, c.led), c.playerWins) << c.name;
}

TEST(CardRules, TheComputersChoice) {
    struct Case {
        const char* name;
        Hand hand;
        bool leading;
        int led, playerCard;
        int slot;
    };
    // Against card(1, 8) slots 0 and 1 would both win, and slot 0 is taken for its points although
    // face 0 is stronger. Against card(1, 0), with strength 12, none of faces 9, 2 and 3 can win,
    // so the cheapest goes. In the last row faces 3 and 2 cost the same and the weaker one is
    // given up.
    const Case cases[] = {
        {"leads its strongest non-10", {card(1, 3), card(2, 10), card(3, 0), card(0, 12), N}, true, 0, 0, 2},
        {"leads the first of equal strength", {card(1, 3), card(2, 3), N, N, N}, true, 0, 0, 0},
        {"only face 10s: the first slot held", {N, card(2, 10), card(3, 10), N, N}, true, 0, 0, 1},
        {"follows: a stronger card worth the most", {card(1, 9), card(1, 0), card(1, 12), N, N}, false, 1, card(1, 8), 0},
        {"follows: the cheapest of the suit", {card(1, 9), card(1, 2), card(1, 3), N, N}, false, 1, card(1, 0), 1},
        {"void: the first face 10", {card(2, 3), card(3, 10), card(2, 10), N, N}, false, 1, card(1, 4), 1},
        {"void, no 10: the cheapest, then the weaker", {card(2, 9), card(3, 3), card(2, 2), N, N}, false, 1, card(1, 4), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(computerChoice(c.hand, c.leading, c.led, c.playerCard), c.slot) << c.name;
}

// A table that only counts what the game asks of it.
struct CountingTable : CardTable {
    // A card number outside the deck is only counted, so the game runs on and the test can report
    // it with its seed.
    void moveCard(int card, int position) override {
        if (position == 27 || position == 28) ++pileMoves;
        if (card < 0 || card >= 52) ++badCards;
    }
    void gameOver() override { ++overs; }
    int pileMoves = 0, badCards = 0, overs = 0;
};

// The loop drives the game with step() until it reaches state 17, and plays a card for the person
// whenever a step leaves it in state 12.
TEST(CardGames, AThousandSeededGamesPlayOutTheDeck) {
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        testing::Game world(seed);
        GameContext& g = *world.context;
        // Enough cash that no loss is cut short: 125 points at the highest stake here, 199, come
        // to less than 250. The payout can then be compared with the full amount.
        g.changeSupply(kCash, 500);
        g.setWagerStake(6, static_cast<int16_t>(seed % 200));
        CountingTable table;
        CardGame game(table);
        game.shuffle();
        int alarms = 0;
        // The limit turns a game that gets stuck into a failed state check below instead of an
        // endless loop.
        while (game.state != 17 && alarms < 5000) {
            game.step();
            ++alarms;
            if (game.state == 12) {  // the scripted player: its first legal card
                // playerClick() returns false for a card it refuses, and the next slot is tried.
                // The loop stops at the first accepted card, since a turn takes only one.
                for (int16_t c : game.playerHand)
                    if (c != kNone && game.playerClick(c)) break;
            }
        }
        ASSERT_EQ(game.state, 17) << seed;
        EXPECT_EQ(table.pileMoves, 2 * 26) << seed;
        EXPECT_EQ(table.badCards, 0) << seed;
        EXPECT_EQ(table.overs, 1) << seed;
        EXPECT_EQ(game.playerScore + game.computerScore, kDeckPoints) << seed;
        const int cash = g.supply(kCash);
        game.settle(g);
        // amountFor() gets the signed difference but gives a size without a sign, so a loss is
        // negated here. Equal scores give 0 either way.
        const int amount = amountFor(game.playerScore - game.computerScore, g.wagerStake(6));
        const int expected = game.playerScore > game.computerScore ? amount : -amount;
        EXPECT_EQ(g.supply(kCash) - cash, expected) << seed;
        EXPECT_EQ(g.wagerPayout(6), expected) << seed;
        EXPECT_EQ(g.wagerWon(6), game.playerScore > game.computerScore ? 1 : 0) << seed;
    }
}

TEST(CardGames, Settling) {
    struct Case {
        const char* name;
        int player, computer, stake, cash, gold;
        int won, payout, cashAfter, goldAfter;
    };
    // 15 points at 25 cents make 3.75, which becomes 4. A loss of 125 takes the 100 in cash first
    // and then 25 of the gold, leaving 75. With only 30 and 20 to take, the payout records the 50
    // really paid, not the 125 owed.
    const Case cases[] = {
        {"a win", 70, 55, 25, 100, 0, 1, 4, 104, 0},
        {"a loss", 55, 70, 25, 100, 0, 0, -4, 96, 0},
        {"equal scores", 60, 60, 25, 100, 0, 0, 0, 100, 0},
        {"a loss paid partly in gold", 0, 125, 100, 100, 100, 0, -125, 0, 75},
        {"a loss above cash and gold takes both", 0, 125, 100, 30, 20, 0, -50, 0, 0},
    };
    for (const Case& c : cases) {
        testing::Game world;
        GameContext& g = *world.context;
        // The row's amounts are added to the supplies rather than set, so both must be at zero
        // first for the expected values to hold.
        g.changeSupply(kCash, -(g.supply(kCash) + g.supply(kGold)));  // a new game starts with cash
        g.changeSupply(kCash, c.cash);
        g.changeSupply(kGold, c.gold);
        g.setWagerStake(6, static_cast<int16_t>(c.stake));
        CountingTable table;
        CardGame game(table);
        game.playerScore = static_cast<int16_t>(c.player);
        game.computerScore = static_cast<int16_t>(c.computer);
        game.settle(g);
        EXPECT_EQ(g.wagerWon(6), c.won) << c.name;
        EXPECT_EQ(g.wagerPayout(6), c.payout) << c.name;
        EXPECT_EQ(g.supply(kCash), c.cashAfter) << c.name;
        EXPECT_EQ(g.supply(kGold), c.goldAfter) << c.name;
    }
}

TEST(CardGames, TheScoreSheet) {
    const ScoreSheet won = scoreSheet(70, 55, 25);
    EXPECT_EQ(won.first, "Your score: ");
    EXPECT_EQ(won.firstScore, 70);
    EXPECT_EQ(won.second, "- My score: ");
    EXPECT_EQ(won.difference, "15");
    EXPECT_EQ(won.wager, ".25");
    EXPECT_EQ(won.result, "You win: ");
    EXPECT_EQ(won.amount, "$4");
    // The higher score comes first, so a loss opens with the computer's 65. 5 points at 150 cents
    // are 7.50, shown as $8.
    const ScoreSheet lost = scoreSheet(60, 65, 150);
    EXPECT_EQ(lost.first, "    My score: ");
    EXPECT_EQ(lost.firstScore, 65);
    EXPECT_EQ(lost.wager, "1.50");
    EXPECT_EQ(lost.result, "You lose: ");
    EXPECT_EQ(lost.amount, "$8");
    EXPECT_EQ(scoreSheet(1, 1, 5).wager, ".05");
}

// The screens are gone once the run is over, so their destructors leave here what the test reads
// afterwards.
std::vector<int> gPagesAtClose;
int gCardsInHand = -1;

struct RecordingRules : CardRulesScreen {
    explicit RecordingRules(uint16_t value) : CardRulesScreen(value) {}
    ~RecordingRules() override { gPagesAtClose.push_back(page()); }
};

struct RecordingCards : CardGameScreen {
    explicit RecordingCards(uint16_t value) : CardGameScreen(value) {}
    // The base class is still whole while this body runs, so game() can be read here. Each
    // comparison adds 0 or 1.
    ~RecordingCards() override {
        gCardsInHand = 0;
        for (int16_t c : game().playerHand) gCardsInHand += c != kNone;
    }
};

// Runs the program with two screens swapped for recording ones. They must be registered before
// WinMain can open a screen, and are cleared afterwards so that they do not reach later tests.
int cardsEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gPagesAtClose.clear();
    gCardsInHand = -1;
    registerScreenClass(1700, [](uint16_t, uint16_t) -> Screen* {
        gGameContext->setWagerStake(6, 25);
        return new RecordingCards(0);
    });
    registerScreenClass(2000, [](uint16_t value, uint16_t) -> Screen* { return new RecordingRules(value); });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

using CardTableRun = DemoRun;

// At place 4000 the picture sign stands in for the talk that books a game.
// The table after the deal shows both scores on their plates.
TEST_F(CardTableRun, TheDealThenTheRulesPagesByTheirTwoButtons) {
    const std::string dealt = path("dealt.png");
    std::string script = toTheLanding() + pictureSign();
    script += wait(4000);  // the opening sound, then the deal
    script += "shot " + dealt + "\n";
    script += clickAt(550, 68) + wait(500);                             // the rules
    // The waits let one click take effect before the next. Pages count from 0, so two turns end on
    // page 2.
    script += clickAt(255, 352) + wait(300) + clickAt(255, 352) + wait(300);  // More twice: page 2
    script += clickAt(355, 352) + wait(500);                            // Done
    script += quitWithoutSaving();
    run(script, 60000, cardsEntry);
    EXPECT_EQ(gPagesAtClose, (std::vector<int>{2}));
    EXPECT_EQ(gCardsInHand, 5);  // dealt, and nothing played yet
    host::Image image;
    ASSERT_TRUE(host::readPng(dealt, image));
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/card_table.png"));
}

}  // namespace
}  // namespace trail
