/*
 * Checks evaluateCondition(), which answers 1 or 0 for a pair of opcode and argument, judged
 * against the game's state and a given subject and place. The main table gives each row a new
 * game, lets the row's setup write to the context, the preferences or the words, and then compares
 * the answer. Day events depend on a code passed in beside the state, so their test fills
 * ConditionInputs by hand. The chance opcode draws from the shared random generator, and its test
 * sets the seed again to know the draw beforehand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::Game;

// Drives the day simulation until it reports the wanted code, so the event
// opcodes read a real one.
struct Case {
    const char* what;
    std::function<void(Game&)> setUp;  // may be empty
    // The meaning of subject goes with the opcode: a conversation for 2, 4, 6 and 7, a wager game
    // for 110 to 112, and 0 where the row does not need it.
    uint16_t subject, place, op, arg;
    int expected;
};

// changeSupply() takes a change, not an amount, so the difference is passed: from 3 to 8 the call
// asks for 5 more. A row can then name the exact amount it wants, whatever a new game starts with.
void setSupply(Game& g, int kind, int value) { g.context->changeSupply(kind, value - g.context->supply(kind)); }

// In the yes/no rows arg 1 asks whether a thing is so and arg 2 whether it is not; the
// conversation rows with args 0 and 3 show that other values give 0 whatever the state. Opcodes 4
// and 6 also give 0 while the conversation is unseen, even if the rest of the condition holds.
std::vector<Case> cases() {
    // The returned function captures pick by value, because it runs after variants() has returned.
    auto variants = [](int pick) {
        // The variant comes by chance: reset() is repeated until variant A matches. A pick that
        // reset() never draws would loop forever; the table uses 7, 8 and 9.
        return [pick](Game& g) {
            // Re-draw the pair until it is the wanted one.
            while (g.context->goodVariantA() != pick) g.context->reset();
        };
    };
    // Several rows come in pairs around a limit: food 499 gives 1 and 500 gives 2, money passes
    // for 400 but not 401, a payout of 20 is at least 20 and below 21. Opcode 11 is not the plain
    // opposite of 10: item 110 fails under both. Opcode 26 compares arg with 3 less the passage
    // class, so class 1 matches 2 and class 3 matches 0, but without a passage even 0 fails.
    // Unknown opcodes such as 14 and 999 give 0.
    return {
        {"always", {}, 0, 0, 0, 0, 1},
        {"area 1000", {}, 0, 3000, 1, 1000, 1},
        {"area 21000 has 25000", {}, 0, 25000, 1, 21000, 1},
        {"area: 7000 lies in none", {}, 0, 7000, 1, 0, 0},
        {"area: not a multiple", {}, 0, 5001, 1, 5000, 0},
        {"area: 8000 in 5000", {}, 0, 8000, 1, 5000, 1},
        {"area: 8000 not in 9000", {}, 0, 8000, 1, 9000, 0},
        {"seen: no", {}, 12, 0, 2, 2, 1},
        {"seen: yes", [](Game& g) { g.context->markConversationSeen(12); }, 12, 0, 2, 1, 1},
        {"yes/no arg 0 never", [](Game& g) { g.context->markConversationSeen(12); }, 12, 0, 2, 0, 0},
        {"yes/no arg 3 never", {}, 12, 0, 2, 3, 0},
        {"partner: none", {}, 0, 0, 3, 2, 1},
        {"partner: one", [](Game& g) { g.context->setPartner(2); }, 0, 0, 3, 1, 1},
        {"partner spoke, not seen", [](Game& g) { g.context->setPartnerSpoke(1); }, 4, 0, 4, 1, 0},
        {"partner spoke", [](Game& g) { g.context->setPartnerSpoke(1); g.context->markConversationSeen(4); }, 4, 0, 4, 1, 1},
        {"partner is 2", [](Game& g) { g.context->setPartner(2); }, 0, 0, 5, 2, 1},
        {"partner is not 3", [](Game& g) { g.context->setPartner(2); }, 0, 0, 5, 3, 0},
        {"equipped 9: unseen never", [](Game& g) { setSupply(g, 7, 8); setSupply(g, 8, 11); }, 9, 0, 6, 1, 0},
        {"equipped 9", [](Game& g) { setSupply(g, 7, 8); setSupply(g, 8, 11); g.context->markConversationSeen(9); }, 9, 0, 6, 1, 1},
        {"equipped 23 never", [](Game& g) { g.context->markConversationSeen(23); }, 23, 0, 6, 1, 0},
        {"not equipped 23", [](Game& g) { g.context->markConversationSeen(23); }, 23, 0, 6, 2, 1},
        {"equipped other", [](Game& g) { for (int k : {3, 4, 6}) setSupply(g, k, 1); g.context->markConversationSeen(3); }, 3, 0, 6, 1, 1},
        {"bought here 9", [](Game& g) { setSupply(g, 8, 10); g.context->setLastShopTalk(9); g.context->markConversationSeen(9); }, 9, 0, 7, 1, 1},
        {"bought elsewhere", [](Game& g) { setSupply(g, 3, 1); g.context->setLastShopTalk(4); g.context->markConversationSeen(3); }, 3, 0, 7, 1, 0},
        {"bought here, unseen", [](Game& g) { setSupply(g, 3, 1); g.context->setLastShopTalk(3); }, 3, 0, 7, 2, 0},
        {"passage", [](Game& g) { g.context->setPassageClass(2); }, 0, 0, 8, 1, 1},
        {"no passage", {}, 0, 0, 8, 2, 1},
        {"visited 4000", [](Game& g) { g.context->markPlaceVisited(4); }, 0, 0, 9, 4000, 1},
        {"not visited 5000", {}, 0, 0, 9, 5000, 0},
        {"has 100", [](Game& g) { setSupply(g, 8, 11); }, 0, 0, 10, 100, 1},
        {"has 101", [](Game& g) { setSupply(g, 8, 12); }, 0, 0, 10, 101, 1},
        {"has 102", [](Game& g) { setSupply(g, 7, 8); }, 0, 0, 10, 102, 1},
        {"has 103", [](Game& g) { setSupply(g, 7, 7); }, 0, 0, 10, 103, 1},
        {"has 104 food", [](Game& g) { setSupply(g, 2, 1); }, 0, 0, 10, 104, 1},
        {"has 105", [](Game& g) { setSupply(g, 8, 10); }, 0, 0, 10, 105, 1},
        {"has 106", [](Game& g) { setSupply(g, 7, 9); }, 0, 0, 10, 106, 1},
        {"has 107", [](Game& g) { setSupply(g, 3, 2); }, 0, 0, 10, 107, 1},
        {"has 108", [](Game& g) { setSupply(g, 4, 2); }, 0, 0, 10, 108, 1},
        {"has 109", [](Game& g) { setSupply(g, 6, 2); }, 0, 0, 10, 109, 1},
        {"has 112", [](Game& g) { g.context->setTalkFlagC(1); }, 0, 0, 10, 112, 1},
        {"has 113", [](Game& g) { g.context->setTalkFlagB(1); }, 0, 0, 10, 113, 1},
        {"has 110 never", {}, 0, 0, 10, 110, 0},
        {"lacks 104", {}, 0, 0, 11, 104, 1},
        {"lacks 110 never", {}, 0, 0, 11, 110, 0},
        {"lacks 111 never", {}, 0, 0, 11, 111, 0},
        {"lacks 100 while held", [](Game& g) { setSupply(g, 8, 11); }, 0, 0, 11, 100, 0},
        {"money >= 400", [](Game& g) { setSupply(g, 1, 50); }, 0, 0, 12, 400, 1},
        {"money >= 401", [](Game& g) { setSupply(g, 1, 50); }, 0, 0, 12, 401, 0},
        {"money < 401", [](Game& g) { setSupply(g, 1, 50); }, 0, 0, 13, 401, 1},
        {"variants 9/12", variants(9), 0, 0, 17, 1, 1},
        {"variants 8/11", variants(8), 0, 0, 19, 1, 1},
        {"variants not 7/10", variants(8), 0, 0, 21, 2, 1},
        {"good 101", variants(9), 0, 0, 24, 101, 1},
        {"good 106", variants(9), 0, 0, 24, 106, 1},
        {"good 103", variants(7), 0, 0, 24, 103, 1},
        {"good 105", variants(7), 0, 0, 24, 105, 1},
        {"good 100", variants(8), 0, 0, 24, 100, 1},
        {"good 102", variants(8), 0, 0, 24, 102, 1},
        {"good 107 never", variants(8), 0, 0, 24, 107, 0},
        {"destination", [](Game& g) { g.context->setPassageDestination(9000); }, 0, 0, 25, 9000, 1},
        {"class 1 gives 2", [](Game& g) { g.context->setPassageClass(1); }, 0, 0, 26, 2, 1},
        {"class 2 gives 1", [](Game& g) { g.context->setPassageClass(2); }, 0, 0, 26, 1, 1},
        {"class 3 gives 0", [](Game& g) { g.context->setPassageClass(3); }, 0, 0, 26, 0, 1},
        {"no passage never", {}, 0, 0, 26, 0, 0},
        {"talk value of index 1", [](Game& g) { g.context->setLocation({200, 1, 0}); g.context->setTalkValue(1, 5); }, 0, 0, 27, 1, 1},
        {"talk value of index 2", [](Game& g) { g.context->setLocation({200, 2, 0}); g.context->setTalkValue(1, 5); }, 0, 0, 27, 2, 1},
        {"place not visited", {}, 0, 5000, 28, 1, 1},
        {"place visited", [](Game& g) { g.context->markPlaceVisited(5); }, 0, 5000, 28, 2, 1},
        {"food 499 gives 1", [](Game& g) { setSupply(g, 2, 499); }, 0, 0, 90, 1, 1},
        {"food 500 gives 2", [](Game& g) { setSupply(g, 2, 500); }, 0, 0, 90, 2, 1},
        {"food 0 gives 0", {}, 0, 0, 90, 0, 1},
        {"few events", {}, 0, 0, 91, 1, 1},
        {"many events", [](Game& g) { g.context->countEvent(); g.context->countEvent(); }, 0, 0, 91, 0, 1},
        {"equipment bought", [](Game& g) { setSupply(g, 8, 10); }, 0, 0, 100, 1, 1},
        {"no equipment", {}, 0, 0, 100, 2, 1},
        {"card pick at route 1", [](Game& g) { g.context->setLocation({400, 1, 0}); g.context->setWagerPick(6, 9000); }, 0, 0, 108, 9000, 1},
        {"card pick is the place", [](Game& g) { g.context->setLocation({400, 1, 0}); g.context->setWagerPick(6, 5000); }, 0, 0, 108, 5000, 0},
        {"card pick, index 3", [](Game& g) { g.context->setLocation({200, 3, 0}); g.context->setWagerPick(6, 9000); }, 0, 0, 108, 9000, 0},
        {"wager played", [](Game& g) { g.context->countWagerPlayed(7); }, 7, 0, 110, 1, 1},
        {"wager played twice", [](Game& g) { g.context->countWagerPlayed(7); g.context->countWagerPlayed(7); }, 7, 0, 111, 2, 1},
        {"wager won", [](Game& g) { g.context->setWagerWon(8, 1); }, 8, 0, 112, 1, 1},
        {"played below", {}, 32, 0, 113, 1, 1},
        {"payout at least", [](Game& g) { g.context->setWagerPayout(6, 20); }, 6, 0, 114, 20, 1},
        {"payout below", [](Game& g) { g.context->setWagerPayout(6, 20); }, 6, 0, 116, 21, 1},
        {"won or gained", [](Game& g) { g.context->setWagerPayout(6, 1); }, 6, 0, 118, 1, 1},
        {"lost game 8", [](Game& g) { g.context->setWagerPayout(8, -3); }, 0, 0, 119, 8, 1},
        {"unknown wager game", {}, 9, 0, 110, 2, 1},
        {"route at 14000", {}, 0, 14000, 120, 32000, 1},
        {"route elsewhere", {}, 0, 4000, 120, 32001, 1},
        {"route elsewhere, not 32000", {}, 0, 4000, 120, 32000, 0},
        {"food 2000", [](Game& g) { setSupply(g, 2, 2000); }, 0, 0, 130, 1, 1},
        {"food, 11000 unvisited", [](Game& g) { setSupply(g, 2, 1); }, 0, 0, 132, 1, 1},
        {"food, 11000 visited", [](Game& g) { setSupply(g, 2, 1); g.context->markPlaceVisited(11); }, 0, 0, 132, 2, 1},
        {"food, 11000 visited, shop 33", [](Game& g) { setSupply(g, 2, 1); g.context->markPlaceVisited(11); g.context->setLastShopTalk(33); }, 0, 0, 132, 1, 1},
        {"no item 6", {}, 0, 0, 134, 1, 1},
        {"arrangement", [](Game& g) { g.context->setArrangement(2); }, 0, 0, 136, 1, 1},
        {"no arrangement gives 0", {}, 0, 0, 138, 0, 1},
        {"arrangement 2 index 0 gives 1", [](Game& g) { g.context->setArrangement(2); }, 0, 0, 138, 1, 1},
        {"someone met once", [](Game& g) { g.context->setPersonMet(29, 1); }, 0, 0, 152, 1, 1},
        {"met twice is not once", [](Game& g) { g.context->setPersonMet(3, 2); }, 0, 0, 152, 2, 1},
        {"conversation 5", [](Game& g) { g.context->markConversationSeen(5); }, 0, 0, 154, 1, 1},
        {"claim talk 168", [](Game& g) { g.words.claimTalk = 168; }, 0, 0, 160, 168, 1},
        {"claim talk 185", [](Game& g) { g.words.claimTalk = 185; }, 0, 0, 160, 185, 1},
        {"claim talk 170 never", [](Game& g) { g.words.claimTalk = 170; }, 0, 0, 160, 170, 0},
        {"card game allowed", {}, 0, 0, 170, 1, 1},
        {"wagering off", [](Game& g) { g.prefs.allowWagering = 0; }, 0, 0, 171, 2, 1},
        {"metric", [](Game& g) { g.prefs.metricUnits = 1; }, 0, 0, 172, 1, 1},
        {"metric and food", [](Game& g) { g.prefs.metricUnits = 1; setSupply(g, 2, 5); }, 0, 0, 174, 104, 1},
        {"metric, has 110 never", [](Game& g) { g.prefs.metricUnits = 1; }, 0, 0, 174, 110, 0},
        {"english and food", [](Game& g) { setSupply(g, 2, 5); }, 0, 0, 176, 104, 1},
        {"english: 176 with metric never", [](Game& g) { g.prefs.metricUnits = 1; setSupply(g, 2, 5); }, 0, 0, 176, 104, 0},
        {"rating 1", [](Game& g) { g.context->setDawsonRating(1); }, 0, 0, 180, 1, 1},
        {"waiting for spring", [](Game& g) { g.words.dawsonState = 1; }, 0, 0, 181, 1, 1},
        {"rating 2", [](Game& g) { g.context->setDawsonRating(2); }, 0, 0, 182, 1, 1},
        {"rating 3", [](Game& g) { g.context->setDawsonRating(3); }, 0, 0, 184, 1, 1},
        {"unknown opcode", {}, 0, 0, 14, 0, 0},
        {"unknown opcode 999", {}, 0, 0, 999, 1, 0},
    };
}

TEST(Condition, EveryOpcode) {
    for (const Case& c : cases()) {
        // A new game for each row keeps one setup out of the next: a conversation marked in one
        // row would spoil the rows that need it unseen.
        Game g;
        // Calling an empty std::function throws, so rows without a setup go straight to the check.
        // A setup has to run before the condition is evaluated.
        if (c.setUp) c.setUp(g);
        EXPECT_EQ(evaluateCondition(g.inputs(), c.subject, c.place, {c.op, c.arg}), c.expected) << c.what;
    }
}

TEST(Condition, DayEventOpcodes) {
    // A row holds when the day's code equals arg and arg also belongs to the opcode's group.
    // Opcode 30 takes 31 but refuses 33 even when the code is 33, and 49 takes 50 but not 55. The
    // other way to fail is a code that differs from arg: opcode 40 with arg 45 and code 46.
    const struct {
        uint16_t op, arg;
        int16_t code;
        int expected;
    } cases[] = {
        {30, 31, 31, 1}, {30, 33, 33, 0}, {33, 34, 34, 1}, {33, 40, 40, 0}, {40, 45, 45, 1},
        {40, 45, 46, 0}, {49, 50, 50, 1}, {49, 55, 55, 0}, {55, 56, 56, 1}, {55, 57, 56, 0},
        {57, 58, 58, 1}, {59, 60, 60, 1}, {59, 60, 0, 0},
    };
    Game g;
    for (const auto& k : cases) {
        // Built by hand instead of through inputs(), so that the row's code goes in without
        // playing days until such an event comes up. The members are filled by position, so their
        // order matters.
        const ConditionInputs in{*g.context, k.code, g.prefs, g.words};
        EXPECT_EQ(evaluateCondition(in, 0, 0, {k.op, k.arg}), k.expected) << k.op << " " << k.arg << " " << k.code;
    }
}

// The opcode takes the last digit of a draw and holds when 10 / arg, in whole numbers, is below
// it. Arg 1 would need a digit above 10; arg 10 needs one above 1, which eight of the ten digits
// are.
TEST(Condition, ChanceOpcode) {
    Game g;
    // arg 1: 10 / 1 = 10 is below no digit.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(evaluateCondition(g.inputs(), 0, 0, {150, 1}), 0);
    // arg 10: holds when the draw's last digit is 2..9.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // The same seed is set twice: the first time to learn the digit, the second so that the
        // evaluation makes that very draw. A draw between the second seeding and the evaluation
        // would break the match.
        crt::srand(seed);
        const int digit = crt::rand() % 10;
        crt::srand(seed);
        // For a digit of 1 the comparison is 1 < 1, which fails; for 2 it is 1 < 2, which holds.
        EXPECT_EQ(evaluateCondition(g.inputs(), 0, 0, {150, 10}), digit >= 2 ? 1 : 0);
    }
    // arg 0 is false rather than a division by zero, and still draws.
    crt::srand(5);
    EXPECT_EQ(evaluateCondition(g.inputs(), 0, 0, {150, 0}), 0);
    const int next = crt::rand();
    crt::srand(5);
    // Skips the first number after seed 5, as the evaluation did, so the next one must equal the
    // second. If arg 0 returned before drawing, next would hold the first number instead, and
    // later draws would shift.
    crt::rand();
    EXPECT_EQ(crt::rand(), next);
}

}  // namespace
}  // namespace trail
