/*
 * Answers one small test at a time about the state of the game, giving 1 or 0. evaluateCondition
 * switches on the opcode, gathers the fact from the game context, the day's event code, the
 * preferences or the screen words, and mostly leaves the argument to the helpers above it. yesNo
 * asks for a fact or its opposite, has and lacks for a numbered thing, threeWay for a graded
 * value. An argument that these helpers do not know makes the test fail, and so does an opcode
 * with no case.
 */
#include "trail/game/condition.h"

#include "platform/crt/crt.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {

// yes/no: arg 1 asks for the fact, arg 2 for its opposite; any other never.
bool yesNo(uint16_t arg, bool fact) { return (arg == 1 && fact) || (arg == 2 && !fact); }

// The equipment slots hold a variant number, not an amount: kEquipmentB equal to 11 is variant 11,
// while the tests for over 0 further down accept whichever variant is there.
bool holds(const GameContext& g, int supplyKind, int variant) { return g.supply(supplyKind) == variant; }

// The things named by arg 100..113: {known, has}.
struct Thing {
    bool known;
    bool has;
};
Thing thing(const GameContext& g, uint16_t arg) {
    switch (arg) {
    case 100: return {true, holds(g, kEquipmentB, 11)};
    case 101: return {true, holds(g, kEquipmentB, 12)};
    case 102: return {true, holds(g, kEquipmentA, 8)};
    case 103: return {true, holds(g, kEquipmentA, 7)};
    case 104: return {true, g.supply(kFood) > 0};
    case 105: return {true, holds(g, kEquipmentB, 10)};
    case 106: return {true, holds(g, kEquipmentA, 9)};
    case 107: return {true, g.supply(3) > 0};
    case 108: return {true, g.supply(4) > 0};
    case 109: return {true, g.supply(6) > 0};
    case 112: return {true, g.talkFlagC() == 1};
    case 113: return {true, g.talkFlagB() == 1};
    default: return {false, false};
    }
}
bool has(const GameContext& g, uint16_t arg) {
    const Thing t = thing(g, arg);
    return t.known && t.has;
}
// Not the plain negation of has: for an unlisted number such as 110, thing gives {false, false},
// and both has and lacks return false.
bool lacks(const GameContext& g, uint16_t arg) {
    const Thing t = thing(g, arg);
    return t.known && !t.has;
}

// The area a place value lies in, or 0.
int areaOf(uint16_t place) {
    // Only whole thousands name an area: 3000 divides to 3 and gives 1000, while 3001 gives 0, as
    // does 7000, which has no case.
    if (place % 1000 != 0) return 0;
    switch (place / 1000) {
    case 1: case 2: case 3: case 4: return 1000;
    case 5: case 6: case 8: return 5000;
    case 9: case 10: case 12: case 13: return 9000;
    case 11: return 11000;
    case 14: case 15: return 14000;
    case 16: case 17: return 16000;
    case 18: return 18000;
    case 19: return 19000;
    case 21: case 22: case 23: case 25: return 21000;
    default: return 0;
    }
}

// Subject 9 needs both equipment slots filled, and the other subjects need all of supplies 3, 4
// and 6. The five subjects listed are false whatever is carried, so for them opcode 6 can hold
// only with arg 2.
bool equipped(const GameContext& g, uint16_t subject) {
    if (subject == 9) return g.supply(kEquipmentA) > 0 && g.supply(kEquipmentB) > 0;
    if (subject == 23 || subject == 28 || subject == 33 || subject == 39 || subject == 57) return false;
    return g.supply(3) > 0 && g.supply(4) > 0 && g.supply(6) > 0;
}

// One matching supply is enough here, where equipped wants the full set. The last shop talk must
// have been with this same subject, or goods from elsewhere would count.
bool boughtHere(const GameContext& g, uint16_t subject) {
    if (g.lastShopTalk() != static_cast<int16_t>(subject)) return false;
    if (subject == 9) return g.supply(kEquipmentA) > 0 || g.supply(kEquipmentB) > 0;
    return g.supply(3) > 0 || g.supply(4) > 0 || g.supply(6) > 0;
}

bool variants(const GameContext& g, uint16_t a, uint16_t b) { return g.goodVariantA() == a && g.goodVariantB() == b; }

// The range keeps each opcode to its own group of event codes: with 34 to 39, arg 36 matches code
// 36, but arg 41 fails even on a day whose code is 41.
bool eventCodeIs(int16_t code, uint16_t arg, int low, int high) {
    return arg >= low && arg <= high && code == static_cast<int16_t>(arg);
}

// A negative value stands for no answer and matches no argument.
int threeWay(uint16_t arg, int value) { return value >= 0 && arg == value; }

}  // namespace

int evaluateCondition(const ConditionInputs& in, uint16_t subject, uint16_t place, Condition c) {
    const GameContext& g = in.game;
    const uint16_t arg = c.arg;
    const int32_t money = static_cast<int32_t>(g.supply(kCash)) + g.supply(kGold);
    switch (c.op) {
    case 0: return 1;
    // The test against 0 keeps a place outside the areas from matching an arg of 0.
    case 1: return areaOf(place) != 0 && areaOf(place) == arg;
    case 2: return yesNo(arg, g.conversationSeen(subject) != 0);
    case 3: return yesNo(arg, g.partner() != -1);
    // The seen test stands outside yesNo, so before the first talk with the subject both arg 1 and
    // arg 2 fail. Opcodes 6 and 7 work the same way.
    case 4: return g.conversationSeen(subject) != 0 && yesNo(arg, g.partnerSpoke() != 0);
    // Read as signed, an arg of 65535 becomes -1, the value that opcode 3 takes as having no
    // partner.
    case 5: return g.partner() == static_cast<int16_t>(arg);
    case 6: return g.conversationSeen(subject) != 0 && yesNo(arg, equipped(g, subject));
    case 7: return g.conversationSeen(subject) != 0 && yesNo(arg, boughtHere(g, subject));
    case 8: return yesNo(arg, g.passageClass() != 0);
    // The arg is a place value, and the visited marks go by its thousands: 11000 asks about mark
    // 11.
    case 9: return g.placeVisited(arg / 1000) != 0;
    case 10: return has(g, arg);
    case 11: return lacks(g, arg);
    case 12: return money >= arg;
    case 13: return money < arg;
    case 17: return yesNo(arg, variants(g, 9, 12));
    case 19: return yesNo(arg, variants(g, 8, 11));
    case 21: return yesNo(arg, variants(g, 7, 10));
    // Uses the same numbers as thing for the equipment, but reads the good variants rather than
    // the supplies carried. The supply numbers, such as 104, fall to the default.
    case 24:
        switch (arg) {
        case 100: return g.goodVariantB() == 11;
        case 101: return g.goodVariantB() == 12;
        case 105: return g.goodVariantB() == 10;
        case 102: return g.goodVariantA() == 8;
        case 103: return g.goodVariantA() == 7;
        case 106: return g.goodVariantA() == 9;
        default: return 0;
        }
    case 25: return g.passageDestination() == arg;
    case 26: {
        const int cls = g.passageClass();
        // The scale runs against the class: class 1 answers to arg 2, class 2 to arg 1 and class 3
        // to arg 0. Any other class gives -1, which threeWay refuses.
        return threeWay(arg, cls == 1 ? 2 : cls == 2 ? 1 : cls == 3 ? 0 : -1);
    }
    case 27: return yesNo(arg, g.talkValue(g.location().index) > 0);
    case 28: return yesNo(arg, g.placeVisited(place / 1000) == 0);
    case 30: return eventCodeIs(in.dayEventCode, arg, 30, 32);
    case 33: return eventCodeIs(in.dayEventCode, arg, 34, 39);
    case 40: return eventCodeIs(in.dayEventCode, arg, 41, 48);
    case 49: return eventCodeIs(in.dayEventCode, arg, 50, 54);
    case 55: return eventCodeIs(in.dayEventCode, arg, 56, 56);
    case 57: return eventCodeIs(in.dayEventCode, arg, 58, 58);
    case 59: return eventCodeIs(in.dayEventCode, arg, 60, 60);
    case 90: {
        const int food = g.supply(kFood);
        // Food of 0 answers to arg 0, 1 to 499 to arg 1, and 500 or more to arg 2.
        return threeWay(arg, food <= 0 ? 0 : food < 500 ? 1 : 2);
    }
    // Unlike yesNo, the opposite is asked with arg 0 here: arg 1 wants fewer than two events, arg
    // 0 two or more, and arg 2 fails.
    case 91: return (g.eventCount() < 2 && arg == 1) || (g.eventCount() >= 2 && arg == 0);
    case 100: return yesNo(arg, g.supply(kEquipmentA) > 0 || g.supply(kEquipmentB) > 0);
    case 108: {
        static constexpr uint16_t kPlaceOf[] = {0, 5000, 9000, 0, 0, 0, 0, 21000};
        const uint16_t index = g.location().index;
        // Only these three locations have a place in kPlaceOf, and the early return also keeps a
        // larger index from reading past its eight entries.
        if (index != 1 && index != 2 && index != 7) return 0;
        // The pick must lie elsewhere: at index 1 an arg of 5000 fails even when it is the pick.
        return arg != kPlaceOf[index] && static_cast<int16_t>(arg) == g.wagerPick(6);
    }
    case 110: return yesNo(arg, g.wagerPlayed(subject) > 0);
    case 111: return g.wagerPlayed(subject) == static_cast<int16_t>(arg);
    case 112: return yesNo(arg, g.wagerWon(subject) != 0);
    case 113: return g.wagerPlayed(subject) < static_cast<int16_t>(arg);
    case 114: return g.wagerPayout(subject) >= static_cast<int16_t>(arg);
    case 116: return g.wagerPayout(subject) < static_cast<int16_t>(arg);
    case 118: return yesNo(arg, g.wagerWon(subject) != 0 || g.wagerPayout(subject) > 0);
    // Here the arg is the key of the wager looked up, not the subject as in the opcodes around it.
    case 119: return g.wagerPayout(arg) < 0;
    case 120:
        // The answer hangs on the place alone: 14000 and 11000 accept arg 32000, all other places
        // 32001.
        if (place == 14000 || place == 11000) return arg == 32000;
        return arg == 32001;
    case 130: return yesNo(arg, g.supply(kFood) >= 2000);
    case 132: return yesNo(arg, g.supply(kFood) > 0 && (g.placeVisited(11) == 0 || g.lastShopTalk() == 33));
    case 134: return yesNo(arg, g.supply(6) == 0);
    case 136: return yesNo(arg, g.arrangement() != 0);
    // Without an arrangement the index is not looked at and the grade is 0; with one, index 0
    // grades as 1 and any other index as 2.
    case 138: return threeWay(arg, g.arrangement() < 1 ? 0 : g.arrangementIndex() == 0 ? 1 : 2);
    case 150: {
        const int d = crt::rand() % 10;
        // A chance of "one in zero" never comes up rather than dividing by it.
        if (arg == 0) return 0;
        return 10 / arg < d;
    }
    case 152:
        for (int i = 0; i < static_cast<int>(ctx::kPeople); ++i)
            if (g.personMet(i) == 1) return yesNo(arg, true);
        return yesNo(arg, false);
    case 154: return yesNo(arg, g.conversationSeen(5) != 0);
    // The list of args comes first, so a claimTalk outside it, such as 0, cannot be matched by an
    // equal arg.
    case 160: return ((arg >= 161 && arg <= 169) || arg == 185) && in.words.claimTalk == arg;
    case 170: return yesNo(arg, in.prefs.allowCardGame != 0);
    // Opcodes 174 and 176 split one question by the units preference, so for the same arg at most
    // one of them holds.
    case 171: return yesNo(arg, in.prefs.allowWagering != 0);
    case 172: return yesNo(arg, in.prefs.metricUnits != 0);
    case 174: return in.prefs.metricUnits != 0 && has(g, arg);
    case 176: return in.prefs.metricUnits == 0 && has(g, arg);
    case 180: return yesNo(arg, g.dawsonRating() == 1);
    case 181: return yesNo(arg, in.words.dawsonState == 1);
    case 182: return yesNo(arg, g.dawsonRating() == 2);
    case 184: return yesNo(arg, g.dawsonRating() == 3);
    default: return 0;
    }
}

}  // namespace trail
