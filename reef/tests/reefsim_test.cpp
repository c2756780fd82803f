// The reef simulation: movement, the actions' tables, and long seeded runs
// that check the reef's bookkeeping after every tick.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/crt/crt.h"
#include "reef/data/demokinds.h"
#include "reef/reefinit.h"
#include "reef/reefmgr.h"
#include "reef/swim.h"

namespace reef {
namespace {

// The table goes through the same write and check as real data, so a crafted kind must still pass
// ReefInitFrom. Resetting the globals keeps one row's created fish or shown screen from reaching
// the next; callers that want a screen shown or a time of day must set it after this call.
void LoadKinds(const std::array<FTYPE_DATA, kNumKinds>& kinds) {
    ASSERT_TRUE(ReefInitFrom(WriteFishKinds(kinds)));
    game = GAME{};
    caf_prototype = -1;
    current_screen = kNoScreen;
}

// Two fish on an empty reef: slot 1 of kind ka at pa, slot 2 of kind kb at pb.
void TwoFish(int ka, POINT16 pa, int kb, POINT16 pb) {
    // Records, chains and count are cleared together because they describe the same fish. Every
    // slot is then marked dead, so that slots 1 and 2 are the only living ones once put has run.
    fish.fill(FISH_DATA{});
    ClearChains();
    num_fish = 0;
    for (int s = 0; s < kNumSlots; ++s) fish[s].status = kDead;
    auto put = [](int slot, int kind, POINT16 p) {
        FISH_DATA& f = fish[slot];
        f = FISH_DATA{};
        f.kind = static_cast<uint16_t>(kind);
        f.where = f.whereto = f.wherewas = p;
        // The screen must be set before LinkFish, because the chains are kept per screen and a
        // fish's screen field has to match the chain it hangs in.
        f.screen = static_cast<uint16_t>(ScreenOf(p.x, p.y));
        f.energy = 8000;
        f.health = 8000;
        f.max_speed = ftype[kind].max_speed, f.cruise_speed = ftype[kind].cruise_speed;
        f.min_speed = ftype[kind].min_speed;
        LinkFish(slot);
        // The count is raised by hand next to the link, keeping num_fish equal to the number of
        // linked fish, which is the rule CheckReef tests.
        ++num_fish;
    };
    put(1, ka, pa);
    put(2, kb, pb);
}

// A negative step goes toward the goal and a positive one away from it. The step is scaled by the
// larger of the two axis distances: from (100, 100) to (200, 150) that is 100, so a step of -32
// adds 32 to x and 50 * 32 / 100 = 16 to y. With a step of -1 the y part is 50 / 100, which
// whole-number division drops. In the last row 5 - 20 falls below zero and comes back in on the
// far side as 1522.
TEST(Movement, GoToFromComputesInThirtyTwoBits) {
    LoadKinds(demo::DemoFishKinds());
    struct Row {
        POINT16 from, to;
        int step;
        POINT16 expect;
    } rows[] = {
        {{100, 100}, {200, 150}, -1, {101, 100}},
        {{100, 100}, {200, 150}, -32, {132, 116}},
        {{100, 100}, {200, 150}, -50, {150, 125}},  // 16-bit products would overflow here
        {{100, 100}, {200, 150}, 50, {50, 75}},
        {{100, 100}, {103, 100}, -50, {103, 100}},  // the step is cut to the distance
        {{100, 100}, {100, 100}, 5, {100, 100}},    // d = 0: the step is cut to 0 first
        {{5, 100}, {600, 100}, 20, {1522, 100}},    // wraps round the reef
    };
    for (const Row& r : rows) {
        TwoFish(5, r.from, 5, {900, 900});
        GoToFrom(1, r.to, r.step);
        EXPECT_EQ(fish[1].where, r.expect) << r.step;
        // The goal is remembered even when the fish moves away from it, after FixLoc has brought
        // it into the reef.
        EXPECT_EQ(fish[1].whereto, FixLoc(r.to));
    }
}

TEST(Movement, ZoneEightIsTheWrappedRectangle) {
    LoadKinds(demo::DemoFishKinds());
    // The fixed seed makes the 2000 random points the same on each run, so a failure can be
    // repeated.
    crt::srand(3);
    for (int i = 0; i < 2000; ++i) {
        const POINT16 p = RandZone(8);
        ASSERT_GE(p.x, 170);
        ASSERT_LE(p.x, 723);
        ASSERT_TRUE(InZone(p.x, p.y, 8));
    }
    // Both corners belong to the zone, and one step outside on either side in x does not: the
    // bounds are inclusive, matching the 170 to 723 range asserted for the random points.
    EXPECT_TRUE(InZone(170, 240, 8));
    EXPECT_TRUE(InZone(723, 746, 8));
    EXPECT_FALSE(InZone(169, 300, 8));
    EXPECT_FALSE(InZone(724, 300, 8));
    // Zone 3 reaches below the reef: its points are clamped at once.
    for (int i = 0; i < 500; ++i) ASSERT_LE(RandZone(3).y, kMaxY);
}

// The rows separate effort from the resting cost. Effort 3 costs 3 at rate 1 but 4 at rate 3, and
// rate 3 costs 1 even without effort. Health moves only for a cleanable kind: it loses 1 in an
// ordinary call (7000 to 6999) and gains 266 when healing (7000 to 7266).
TEST(Movement, SpendByEffortAndRate) {
    auto kinds = demo::DemoFishKinds();
    struct Row {
        int met_rate, cleanable, effort;
        bool heal;
        int32_t energy;
        int16_t health;
    } rows[] = {
        {0, 0, 0, false, 8000, 8000}, {3, 0, 0, false, 7999, 8000}, {1, 0, 3, false, 7997, 8000},
        {3, 0, 3, false, 7996, 8000}, {2, 1, 1, false, 7999, 6999}, {2, 1, 1, true, 7999, 7266},
    };
    for (const Row& r : rows) {
        kinds[5].met_rate = static_cast<uint16_t>(r.met_rate);
        kinds[5].cleanable = static_cast<uint16_t>(r.cleanable);
        LoadKinds(kinds);
        TwoFish(5, {100, 100}, 6, {900, 900});
        // A cleanable fish starts at 7000 so that healing has room to show below 8000. The others
        // start at 8000 and must stay there.
        fish[1].health = 7000;
        if (!r.cleanable) fish[1].health = 8000;
        Spend(1, r.effort, r.heal);
        EXPECT_EQ(fish[1].energy, r.energy) << r.met_rate << " " << r.effort;
        EXPECT_EQ(fish[1].health, r.health) << r.met_rate << " " << r.effort;
    }
}

// The code is read from the eater's food table at the prey's kind. Code 1 pays 450 per point of
// food value, here 8000 + 6 * 450 = 10700, and kills; code 11 pays 50 per point, giving 8300, and
// the prey flees. Codes 5 and 15 both leave the eater 6500, and 6 and 16 leave it 4000, but the
// higher code of each pair spares the prey. Codes 2 and 12 only release it from its freeze, while
// 13 and 18 leave it frozen.
TEST(Actions, EatByFoodCode) {
    struct Row {
        uint16_t code;
        int32_t eaterEnergy;
        bool preyDies;
        uint32_t preyStatus;
    } rows[] = {
        {1, 8000 + 6 * 450, true, kDead},  {5, 6500, true, kDead},   {6, 4000, true, kDead},
        {7, 0, true, kDead},               {10, 8000, true, kDead},  {11, 8000 + 6 * 50, false, kFleeing},
        {13, 8000, false, kFrozen},        {15, 6500, false, kFleeing}, {16, 4000, false, kFleeing},
        {2, 8000, false, 0},               {12, 8000, false, 0},     {18, 8000, false, kFrozen},
    };
    for (const Row& r : rows) {
        auto kinds = demo::DemoFishKinds();
        kinds[5].food[6] = r.code;
        kinds[6].food_value = 6;
        LoadKinds(kinds);
        TwoFish(5, {100, 100}, 6, {110, 100});
        // This is the state an attack on the shown screen leaves behind: the eater in kEatWhole
        // and its prey frozen. Eat has to clear the eater's status whatever the code, so that it
        // can decide anew on its next update.
        fish[1].status = kEatWhole;
        fish[1].target = 2;
        fish[2].status = kFrozen;
        const int before = num_fish;
        Eat(1, 2);
        EXPECT_EQ(fish[1].energy, r.eaterEnergy) << "code " << r.code;
        EXPECT_EQ(fish[1].status, 0u) << "code " << r.code;
        EXPECT_EQ(fish[2].status, r.preyStatus) << "code " << r.code;
        // The count must drop exactly when the prey dies; a spared prey stays linked and counted.
        EXPECT_EQ(num_fish, before - (r.preyDies ? 1 : 0)) << "code " << r.code;
    }
}

// Two hunters can end up with the same prey, so Dead has to tolerate a slot that is already dead.
// A second decrement would leave num_fish below the number of linked fish.
TEST(Actions, DeadOfADeadSlotChangesNothing) {
    LoadKinds(demo::DemoFishKinds());
    TwoFish(5, {100, 100}, 6, {110, 100});
    Dead(2);
    const int after = num_fish;
    Dead(2);
    EXPECT_EQ(num_fish, after);
    // A target that names no slot counts as gone.
    fish[1].status = kAttacking;
    // kNone is no index into fish, so UpdateFish has to recognise it before looking the target up.
    fish[1].target = kNone;
    current_screen = kNoScreen;
    UpdateFish(1);
    // Only the attack bit is tested, because the fish may pick another activity in the same
    // update.
    EXPECT_EQ(fish[1].status & kAttacking, 0u);
}

// Reach and effect both depend on the ability. The blade touches a fish 10 away but not one 30
// away, the electric ability reaches 20 and the sonic blast 24. Puffing up works on a hunter 50
// away but not on one 150 away. With the blade, effect 4 kills, while 7 and 3 make the victim
// flee.
TEST(Actions, DoSpecialByAbility) {
    struct Row {
        uint16_t ability, effect;
        POINT16 other;
        uint32_t otherStatus;  // of slot 2 afterwards
        bool otherDead;
    } rows[] = {
        {0, 4, {105, 100}, kPursuing, false},  // no ability: nobody is touched
        {1, 7, {110, 100}, kFleeing, false},   // blade: stung, flees
        {1, 4, {110, 100}, kDead, true},       // blade: killed
        {1, 7, {130, 100}, kPursuing, false},  // out of reach
        {1, 3, {110, 100}, kFleeing, false},   // blade: confused
        {1, 1, {110, 100}, kPursuing, false},  // blade: effect 1 is not its to confuse
        {2, 1, {120, 100}, kFleeing, false},   // electric: confused
        {11, 4, {124, 100}, kDead, true},      // sonic blast at 24
        {4, 4, {150, 100}, kDead, true},       // snap at whoever hunts on the screen
        {5, 1, {150, 100}, kFleeing, false},   // puff up frightens a hunter within 100
        {5, 1, {250, 100}, kPursuing, false},
        {7, 0, {150, 100}, kLured, false},     // cleaner station lures the cleanable
        {8, 6, {150, 100}, kLured, false},
    };
    for (const Row& r : rows) {
        auto kinds = demo::DemoFishKinds();
        kinds[5].special = r.ability;
        // The effect is set for every kind, so the row's value applies whichever entry DoSpecial
        // looks up for the other fish.
        kinds[5].spec_effect.fill(r.effect);
        kinds[6].cleanable = 1;
        LoadKinds(kinds);
        TwoFish(5, {100, 100}, 6, r.other);
        // Slot 2 is made a hunter of slot 1 because the snap and the puff answer a hunter. A
        // status still at kPursuing afterwards also shows that the special did not touch it.
        fish[2].status = kPursuing;
        fish[2].target = 1;
        DoSpecial(1, 2);
        // The user ends in kSpecial in every row, even when it has no ability or nobody is in
        // reach; a later update ends that state.
        EXPECT_EQ(fish[1].status, kSpecial) << "ability " << r.ability;
        EXPECT_EQ(fish[2].status, r.otherStatus) << "ability " << r.ability;
        EXPECT_EQ(fish[2].status == kDead, r.otherDead) << "ability " << r.ability;
    }
}

// One fish deciding, a row per deciding step: slot 1 of the row's kind (5, a
// tier-3 hunter of the demo data, unless named) at (100, 100) heading for
// (400, 400), slot 2 of another kind; the row's setup then adjusts both.
// Rows of slot 0 make slot 1 the player's fish first.
void MakePlayer() {
    // Slot 1 is unlinked first, while its neighbours' links still fit. Only then is the record
    // copied to slot 0 and linked there. Copying first would carry chain links that the unlinking
    // makes stale.
    UnlinkFish(1);
    fish[0] = fish[1];
    fish[0].status = kPlayer;
    fish[1] = FISH_DATA{};
    // A blank record does not count as dead by itself, so the vacated slot needs the mark.
    fish[1].status = kDead;
    LinkFish(0);
    // Fish that were aimed at slot 1 must follow the move, or a hunter would be left with a dead
    // target.
    for (auto& f : fish)
        if (f.target == 1) f.target = 0;
}

// A click on a background spot sends the player's fish there; the spot's
// kind names its target when a slot of that kind lives, else the old stays.
TEST(Actions, AimingAtABackgroundSpot) {
    LoadKinds(demo::DemoFishKinds());
    struct Row {
        const char* what;
        int spot;
        int algae;  // slot 2's kind: algae or a fish
        uint32_t status;
        uint16_t target;
    } rows[] = {
        {"algae spot with algae", 19, kAlgae, kPursuing | kAtSpot, 2},
        {"algae spot with no algae", 19, 5, kPursuing | kAtSpot, 7},
        {"spot kind 23", 23, kAlgae, kPursuing | kAtSpot, 7},
        {"spot kind 22 is ignored", 22, kAlgae, kPlayer, 7},
    };
    for (const Row& r : rows) {
        TwoFish(5, {100, 100}, r.algae, {300, 200});
        MakePlayer();
        // Slot 7 holds no living fish here, so a target still at 7 shows that the old one was
        // kept, and a 2 shows that the algae in slot 2 was found.
        fish[0].target = 7;
        UserFishAttackBackground({300, 200}, r.spot);
        EXPECT_EQ(fish[0].status, r.status) << r.what;
        EXPECT_EQ(fish[0].target, r.target) << r.what;
        // A spot that is ignored starts no pursuit, so there is no destination to compare in that
        // row.
        if (r.status != kPlayer) {
            EXPECT_EQ(fish[0].whereto, (POINT16{300, 200})) << r.what;
        }
    }
}

// Each row starts on a freshly built two-fish reef, puts it in one situation and runs a single
// update. The expected status is compared whole, so a leftover flag fails the row as surely as a
// wrong decision. The rows follow the order in which the steps are tried, which is why a row for a
// late step must avoid triggering an earlier one.
TEST(Decisions, UpdateFishByStep) {
    using Setup = std::function<void(FISH_DATA& a, FISH_DATA& b)>;
    using Check = std::function<bool(const FISH_DATA& a, const FISH_DATA& b)>;
    struct Row {
        const char* what;
        int kind, otherKind;
        POINT16 other;
        Setup setup;
        uint32_t expect;
        // The check receives slots 1 and 2 even in the player rows, where slot 1 has been emptied,
        // so those rows read fish[0] or cause_death directly.
        Check check = nullptr;
        // Rows whose setup calls MakePlayer must name slot 0 here, since slot 1 is dead by the
        // time of the update.
        int slot = 1;
    };
    // At this distance slot 2 is out of sight of slot 1, so it is neither food nor threat nor
    // cleaner, and the decision rests on slot 1's own state.
    const POINT16 far{900, 900};
    // clang-format off
    const Row rows[] = {
        // 1, 2: frozen or dead; starving or sick.
        {"frozen does nothing", 5, 6, far, [](auto& a, auto&) { a.status = kFrozen; }, kFrozen},
        {"dead does nothing", 5, 6, far, [](auto& a, auto&) { a.status = kDead; }, kDead},
        {"starved off screen dies", 5, 6, far, [](auto& a, auto&) { a.energy = 0; }, kDead},
        {"sick on the shown screen swims to the next", 5, 6, far,
         [](auto& a, auto&) { a.health = 0, current_screen = 0; }, kGoElsewhere,
         [](auto& a, auto&) { return a.target == 1; }},
        // 3, 4: the player's fish.
        {"the player's uncleanable fish keeps full health", 12, 6, far,
         [](auto&, auto&) { MakePlayer(), fish[0].health = 100; }, kPlayer,
         [](auto&, auto&) { return fish[0].health == 8000; }, 0},
        {"the player's fish starves", 10, 6, far, [](auto&, auto&) { MakePlayer(), fish[0].energy = -1; }, kDead,
         [](auto&, auto&) { return cause_death == 28; }, 0},
        {"the player's fish sickens", 10, 6, far, [](auto&, auto&) { MakePlayer(), fish[0].health = -1; }, kDead,
         [](auto&, auto&) { return cause_death == 29; }, 0},
        {"the player's special is used", 10, 6, far,
         [](auto&, auto&) { MakePlayer(), fish[0].status = kPlayer | kSpecial; }, kSpecial, nullptr, 0},
        // 5: a special with nobody to answer it ends.
        {"a special in use ends", 5, 6, far, [](auto& a, auto&) { a.status = kSpecial; }, 0},
        // 6: off the shown screen a fish keeps its course while counting down.
        {"counting down off screen keeps attacking", 5, 10, {300, 100},
         [](auto& a, auto&) { a.status = kAttacking, a.target = 2, a.countdown = 3; }, kAttacking,
         [](auto& a, auto&) { return a.where.x > 100 && a.countdown == 2; }},
        {"counting down off screen keeps going", 5, 6, far,
         [](auto& a, auto&) { a.status = kGoElsewhere, a.whereto = {110, 100}, a.countdown = 3; }, kGoElsewhere},
        {"on the shown screen it decides at once", 5, 6, far,
         [](auto& a, auto&) { a.status = kGoElsewhere, a.whereto = {110, 100}, a.countdown = 3, current_screen = 0; },
         0},
        // 7, 8: eating.
        {"finished eating eats", 5, 10, {110, 100},
         [](auto& a, auto& b) { a.status = kAteDone | kEatWhole, a.target = 2, b.status = kFrozen; }, 0,
         [](auto&, auto& b) { return b.status == kDead; }},
        {"another fish waits while eating", 5, 10, {110, 100},
         [](auto& a, auto&) { a.status = kEatWhole, a.target = 2; }, kEatWhole,
         [](auto& a, auto&) { return a.where == POINT16{100, 100}; }},
        // 9, 10, 11: fleeing, being cleaned, cleaning.
        {"flees while far from its flee point", 5, 6, far, [](auto& a, auto&) { a.status = kFleeing; }, kFleeing},
        {"stops fleeing within 75 of its flee point", 5, 6, far,
         [](auto& a, auto&) { a.status = kFleeing, a.whereto = {170, 100}; }, 0},
        {"being cleaned heals", 5, 6, far, [](auto& a, auto&) { a.status = kBeingCleaned, a.health = 5000; },
         kBeingCleaned, [](auto& a, auto&) { return a.health == 5266; }},
        {"clean at full health stops", 5, 6, far, [](auto& a, auto&) { a.status = kBeingCleaned; }, 0},
        {"cleaning feeds the cleaner", 2, 5, {110, 100},
         [](auto& a, auto& b) { a.status = kCleaning, a.target = 2, b.status = kBeingCleaned; }, kCleaning,
         [](auto& a, auto&) { return a.energy == 9050; }},
        {"cleaning ends when the other leaves", 2, 5, {110, 100},
         [](auto& a, auto&) { a.status = kCleaning, a.target = 2; }, 0},
        // 12, 14: danger close and seen.
        {"a hunter closing in is fled", 5, 1, {150, 100},
         [](auto&, auto& b) { b.status = kPursuing, b.target = 1; }, kFleeing,
         [](auto& a, auto&) { return a.target == 2; }},
        {"a hunter in sight is fled", 5, 1, {250, 100}, nullptr, kFleeing},
        {"a hunter in sight is overlooked one time in twenty", 5, 1, {250, 100},
         [](auto&, auto&) { crt::srand(1); }, kHangOut},
        {"a small fish hides from a hunter in sight", 12, 10, {250, 100}, nullptr, kGoHide},
        // 13: hungry.
        {"hungry with no food leaves the screen", 5, 6, far, [](auto& a, auto&) { a.energy = 4000; }, kGoElsewhere},
        {"hungry with food in sight pursues it", 5, 10, {130, 100}, [](auto& a, auto&) { a.energy = 4000; },
         kPursuing},
        // 15: going elsewhere.
        {"goes on to another screen", 5, 6, far, [](auto& a, auto&) { a.status = kGoElsewhere; }, kGoElsewhere,
         [](auto& a, auto&) { return a.where.x > 100 && a.where.y > 100; }},
        // 16: pursuing.
        {"pursuit of a spot turns into attack within 100", 5, 6, far,
         [](auto& a, auto&) { a.status = kPursuing | kAtSpot, a.whereto = {150, 100}; }, kAttacking | kAtSpot},
        {"pursuit of a far target goes on", 5, 10, {300, 100},
         [](auto& a, auto&) { a.status = kPursuing, a.target = 2; }, kPursuing},
        {"pursuit within 100 turns into attack", 5, 10, {150, 100},
         [](auto& a, auto&) { a.status = kPursuing, a.target = 2; }, kAttacking},
        {"pursuit of a hidden target ends", 5, 10, {150, 100},
         [](auto& a, auto& b) { a.status = kPursuing, a.target = 2, b.status = kHiding; }, 0},
        {"pursuit of a dead target ends", 5, 10, {150, 100},
         [](auto& a, auto&) { a.status = kPursuing, a.target = kNone; }, 0},
        // 17: attacking.
        {"an attack off screen eats at once", 5, 10, {110, 100},
         [](auto& a, auto&) { a.status = kAttacking, a.target = 2; }, 0,
         [](auto&, auto& b) { return b.status == kDead; }},
        {"an attack on the shown screen freezes the prey", 5, 10, {110, 100},
         [](auto& a, auto&) { a.status = kAttacking, a.target = 2, current_screen = 0; }, kEatWhole,
         [](auto&, auto& b) { return b.status == kFrozen; }},
        {"a big prey is bitten", 1, 5, {110, 100},
         [](auto& a, auto&) { a.status = kAttacking, a.target = 2, current_screen = 0; }, kBite},
        {"an attack not landing yet goes on", 5, 10, {200, 100},
         [](auto& a, auto&) { a.status = kAttacking, a.target = 2; }, kAttacking},
        {"an attack on a hiding target ends", 5, 10, {110, 100},
         [](auto& a, auto& b) { a.status = kAttacking, a.target = 2, b.status = kHiding; }, 0},
        // 18, 19: hiding.
        {"goes on hiding while its threat can see it", 5, 10, {150, 100},
         [](auto& a, auto&) { a.status = kGoHide, a.target = 2; }, kGoHide},
        {"stops going to hide once out of sight", 5, 10, far,
         [](auto& a, auto&) { a.status = kGoHide, a.target = 2; }, 0},
        {"stops going to hide once its threat hides", 5, 10, {150, 100},
         [](auto& a, auto& b) { a.status = kGoHide, a.target = 2, b.status = kHiding; }, 0},
        {"hides on reaching its hiding place", 5, 10, far,
         [](auto& a, auto&) { a.status = kGoHide, a.target = 2, a.whereto = {150, 150}; }, kHiding,
         [](auto& a, auto&) { return a.whereto == a.where && a.countdown == 0; }},
        {"stays hidden while a hunter comes close", 5, 1, {150, 100},
         [](auto& a, auto& b) { a.status = kHiding, b.status = kPursuing, b.target = 1; }, kHiding,
         [](auto& a, auto&) { return a.whereto == a.where; }},
        // 20, 21: lured, looking for a cleaner.
        {"swims to its lure", 5, kLureFish, {200, 100}, [](auto& a, auto&) { a.status = kLured, a.target = 2; },
         kLured},
        {"stops at its lure", 5, kLureFish, {110, 100}, [](auto& a, auto&) { a.status = kLured, a.target = 2; }, 0},
        {"swims to its cleaner", 5, kDayCleaner, {200, 100},
         [](auto& a, auto&) { a.status = kLookForCleaner, a.target = 2; }, kLookForCleaner},
        {"is cleaned when the cleaner is ready", 5, kDayCleaner, {105, 100},
         [](auto& a, auto& b) { a.status = kLookForCleaner, a.target = 2, b.target = 1; }, kBeingCleaned,
         [](auto&, auto& b) { return b.status == kCleaning && b.target == 1; }},
        // 22: the anemonefish.
        {"an anemonefish without its anemone leaves", kAnemonefish, 6, far, nullptr, kGoElsewhere},
        {"an anemonefish swims to its anemone", kAnemonefish, kAnemone, {150, 100}, nullptr, kSchooling,
         [](auto& a, auto&) { return a.countdown == 10; }},
        {"an anemonefish at its anemone rests", kAnemonefish, kAnemone, {103, 100}, nullptr, 0},
        // 23, 24, 25: schooling, moving in to clean, a dirty fish nearby.
        {"a schooler near its leader rests", 5, 5, {150, 100},
         [](auto& a, auto&) { a.status = kSchooling, a.target = 2; }, 0},
        {"a cleaner moving in cleans", kDayCleaner, 5, {110, 100},
         [](auto& a, auto&) { a.status = kMoveToClean, a.target = 2; }, kCleaning,
         [](auto&, auto& b) { return b.status == kBeingCleaned; }},
        {"a cleaner moves in", kDayCleaner, 5, {200, 100},
         [](auto& a, auto&) { a.status = kMoveToClean, a.target = 2; }, kMoveToClean},
        {"a cleaner whose fish died stops", kDayCleaner, 5, {200, 100},
         [](auto& a, auto&) { a.status = kMoveToClean, a.target = kNone; }, 0},
        {"a cleaner goes to a dirty fish", kDayCleaner, 5, {120, 100}, [](auto&, auto& b) { b.health = 5000; },
         kMoveToClean, [](auto& a, auto&) { return a.target == 2; }},
        // 26, 27: a meal in sight, a cleaner wanted.
        {"not yet full with food in sight pursues it", 5, 10, {200, 100}, [](auto& a, auto&) { a.energy = 7000; },
         kPursuing},
        {"a sick fish with no cleaner leaves", 5, 6, far, [](auto& a, auto&) { a.health = 2000; }, kGoElsewhere},
        {"a sick fish goes to a cleaner", 5, kDayCleaner, {200, 100}, [](auto& a, auto&) { a.health = 2000; },
         kLookForCleaner},
        // 28: nothing else to do.
        {"nothing to do hangs out", 5, 6, far, nullptr, kHangOut},
        {"a schooler follows its leader", 14, 14, {300, 100}, nullptr, kSchooling,
         [](auto& a, auto&) { return a.countdown == 10; }},
        {"a schooler alone leaves", 14, 6, far, nullptr, kGoElsewhere},
    };
    // clang-format on
    for (const Row& r : rows) {
        // Reloading also hides all screens again, so a row runs off screen unless its setup sets
        // current_screen. The difference matters: an attack off screen eats at once, while on the
        // shown screen it freezes the prey and waits for the eating to finish.
        LoadKinds(demo::DemoFishKinds());
        TwoFish(r.kind, {100, 100}, r.otherKind, r.other);
        // TwoFish gives 8000; at 9000 the fish is not tempted by food in sight. Rows about meals
        // lower it themselves, to 7000 for a fish that is not yet full and to 4000 for a hungry
        // one.
        fish[1].energy = 9000;
        fish[1].whereto = {400, 400};
        // With a countdown running, a fish off screen would keep its course instead of deciding,
        // and most rows would test nothing.
        fish[1].countdown = 0;
        // Cleared for each row, so that 28 or 29 can only have been set by this row's update.
        cause_death = 0;
        // The seed is set before the setup runs, so that a setup can replace it. The row in which
        // a hunter is overlooked relies on this: it needs seed 1, while with seed 2 the same
        // situation ends in flight.
        crt::srand(2);
        if (r.setup) r.setup(fish[1], fish[2]);
        UpdateFish(r.slot);
        EXPECT_EQ(fish[static_cast<size_t>(r.slot)].status, r.expect) << r.what;
        if (r.check) {
            EXPECT_TRUE(r.check(fish[1], fish[2])) << r.what;
        }
    }
}

// --- Long runs --------------------------------------------------------------

void CheckReef(int tick) {
    // Every linked slot is collected here. The set catches a fish hanging in two chains, and it
    // also ends the walk if a chain runs in a circle, since the repeated slot fails the insertion.
    std::set<int> seen;
    for (int s = 0; s < 9; ++s) {
        uint16_t prev = kNone;
        for (uint16_t c = screen_list[s]; c != kNone; c = fish[c].next) {
            // This comes first because the lines below use c as an index.
            ASSERT_LT(c, kNumSlots) << "tick " << tick;
            ASSERT_TRUE(seen.insert(c).second) << "slot " << c << " twice, tick " << tick;
            // The backward link must name the slot just visited, and kNone for the head of a
            // chain; unlinking from the middle depends on it.
            ASSERT_EQ(fish[c].last, prev) << "slot " << c << " tick " << tick;
            ASSERT_EQ(fish[c].screen, s) << "slot " << c << " tick " << tick;
            ASSERT_NE(fish[c].status, kDead) << "slot " << c << " tick " << tick;
            ASSERT_GE(fish[c].where.x, 0);
            ASSERT_LT(fish[c].where.x, kReefWidth);
            ASSERT_GE(fish[c].where.y, 0);
            // The limits differ by axis: x wraps round, so kReefWidth itself is out of range,
            // while y is clamped and may equal kMaxY.
            ASSERT_LE(fish[c].where.y, kMaxY);
            // A fish that swims over a screen's edge has to be moved to the new screen's chain
            // within the same tick, or its position and its chain disagree here.
            ASSERT_EQ(ScreenOf(fish[c].where.x, fish[c].where.y), s) << "slot " << c << " tick " << tick;
            prev = c;
        }
    }
    ASSERT_EQ(static_cast<int>(seen.size()), num_fish) << "tick " << tick;
    for (int i = 0; i < kNumSlots; ++i)
        if (!seen.count(i)) {
            // A slot outside all chains must be dead or of kind 0. A living fish here would have
            // been lost from its screen.
            ASSERT_TRUE(fish[i].status == kDead || fish[i].kind == 0) << "slot " << i;
        }
}

// Runs a reef for 20000 ticks, checking its bookkeeping after each and
// `check` after the first generation and then every 100 ticks.
void RunReef(const std::array<FTYPE_DATA, kNumKinds>& kinds, int kind, int time, int shown, unsigned seed,
             const std::function<void(int tick)>& check = nullptr) {
    LoadKinds(kinds);
    crt::srand(seed);
    // LoadKinds has just replaced the game record, so the time of day can be set only now.
    game.daynight = static_cast<int16_t>(time);
    ReefMgrInit(kind, time);
    fish[0].status = kPlayer;
    CheckReef(0);
    if (check) check(0);
    for (int t = 1; t <= 20000; ++t) {
        // Only the sign of shown counts: negative shows no screen, anything else follows the
        // player's fish. The screen is read again each tick because that fish can cross into
        // another one.
        current_screen = shown < 0 ? kNoScreen : fish[0].screen;
        ReefMgrMain();
        // The eating animation of fish on the shown screen ends at once.
        for (auto& f : fish)
            if (f.screen == current_screen && (f.status & (kEatWhole | kBite))) f.status |= kAteDone;
        // A dead player's fish is replaced before the check, so each check sees a reef with a
        // player in slot 0. The record is blanked first so that nothing of the dead fish carries
        // over, and the status is set last, after NewFish has filled the slot.
        if (fish[0].status == kDead) {  // the next fish
            fish[0] = FISH_DATA{};
            NewFish(0, kind);
            fish[0].status = kPlayer;
        }
        CheckReef(t);
        if (check && t % 100 == 0) check(t);
        // A failed ASSERT leaves only the function it stands in, so without this test the loop
        // would run on through the remaining ticks and repeat the failure.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The day run shows no screen and the night run follows the player, so both ways of eating are
// used over a long run: at once off screen, and through the freeze and kAteDone on the shown one.
TEST(Simulation, DemoReefByDayAndNight) {
    RunReef(demo::DemoFishKinds(), demo::kPracticeKind, 1, -1, 7);
    RunReef(demo::DemoFishKinds(), demo::kPracticeKind, 2, 0, 8);
}

TEST(Simulation, FirstGenerationFillsTheReef) {
    for (int time : {1, 2}) {
        LoadKinds(demo::DemoFishKinds());
        crt::srand(static_cast<unsigned>(time));
        ReefMgrInit(demo::kPracticeKind, time);
        int swimmers = 0;
        // The player's slot 0 is part of this count, and the stationary slots from
        // kFirstStationary on are not.
        for (int i = 0; i < kFirstStationary; ++i) swimmers += fish[i].status != kDead;
        EXPECT_EQ(swimmers, 50) << "time " << time;
        // Slot 1 goes to the cleaner that suits the time of day, as the practice kind brings no
        // companion to take that slot.
        EXPECT_EQ(fish[1].kind, time == 1 ? kDayCleaner : kNightCleaner);
        EXPECT_LE(num_fish, kNumSlots);
    }
}

// However a reef's links were made, no walk of a screen's fish goes round
// for ever: a chain closed into a circle is walked once per look.
TEST(Simulation, AChainInACircleEndsEveryWalk) {
    LoadKinds(demo::DemoFishKinds());
    crt::srand(4);
    ReefMgrInit(demo::kPracticeKind, 1);
    fish[0].status = kPlayer;
    // The search wants a screen with at least three linked fish, so that the circle made below
    // passes through several slots rather than one fish pointing at itself.
    int screen = -1;
    for (int s = 0; s < 9 && screen < 0; ++s)
        if (screen_list[s] != kNone && fish[screen_list[s]].next != kNone &&
            fish[fish[screen_list[s]].next].next != kNone)
            screen = s;
    ASSERT_GE(screen, 0);
    const uint16_t first = screen_list[screen];
    uint16_t last = first;
    while (fish[last].next != kNone) last = fish[last].next;
    // Only the forward link is bent; the first fish's backward link stays as it was. CheckReef is
    // not used in this test because it would rightly reject such a chain.
    fish[last].next = first;  // the end links back to the start
    // Showing the damaged screen makes the updates below treat its fish as visible ones.
    current_screen = screen;
    InVicinity(first);
    for (int t = 0; t < 50; ++t) ReefMgrMain();
    // The failure this guards against is a walk that never returns, so reaching this line is the
    // whole result.
    SUCCEED();
}

// Codes 1 and 11 are the two that raise the eater's energy in EatByFoodCode, the first by killing
// the prey and the second by a bite it survives.
bool Eats(const FTYPE_DATA& t, int kind) { return t.food[kind] == 1 || t.food[kind] == 11; }

TEST(Simulation, CraftedTables) {
    constexpr int kPlayerKind = demo::kPracticeKind;
    // Every kind that eats the player's kind is active only by night: a day
    // reef holds no swimmer that hunts the player, first or regrown.
    auto nightHunters = demo::DemoFishKinds();
    int hunters = 0;
    for (auto& t : nightHunters)
        if (Eats(t, kPlayerKind) && t.movement != 2) t.nocturnal = 2, ++hunters;
    // Without at least one such hunter in the demo table, the run below would pass without proving
    // anything.
    ASSERT_GT(hunters, 0);
    RunReef(nightHunters, kPlayerKind, 1, 0, 11, [](int tick) {
        for (int i = 1; i < kFirstStationary; ++i)
            if (fish[i].status != kDead) {
                // The check repeats every 100 ticks, so it covers fish that replace eaten or
                // starved ones as well as the first generation. The loop starts at 1 to leave out
                // the player's own fish.
                ASSERT_FALSE(Eats(ftype[fish[i].kind], kPlayerKind)) << "slot " << i << " tick " << tick;
            }
    });
    // No kind qualifies as a further swimmer (none spends energy) and none
    // eats another, so no predator or prey comes either: the reef stays
    // short of its 50 swimmers, and neither filling it nor refilling it goes
    // on for ever.
    auto noKind = demo::DemoFishKinds();
    // Code 2 neither feeds the eater nor kills the prey, so filling the tables with it removes all
    // hunting.
    for (auto& t : noKind) t.met_rate = 0, t.food.fill(2);
    RunReef(noKind, kPlayerKind, 2, -1, 12, [](int tick) {
        int swimmers = 0;
        for (int i = 0; i < kFirstStationary; ++i) swimmers += fish[i].status != kDead;
        // The unchanged demo table gives exactly 50 here, so a smaller count shows that filling
        // gave up instead of settling for unsuitable kinds.
        ASSERT_LT(swimmers, 50) << "tick " << tick;
    });
    // Stationary life beyond the 69 slots: placing stops at the last slot,
    // every stationary slot filled and none written past the array.
    auto crowded = demo::DemoFishKinds();
    // Six kinds at 30 each ask for 180 places, far more than the whole array has.
    for (int k : {8, 21, 29, 32, 44, 46}) crowded[k].number = 30;
    RunReef(crowded, kPlayerKind, 1, 0, 13, [](int tick) {
        // Only the first placing is of interest here, because stationary life may be eaten later;
        // RunReef still checks the chains after each tick.
        if (tick != 0) return;
        EXPECT_EQ(num_fish, kNumSlots);
        for (int i = kFirstStationary; i < kNumSlots; ++i) ASSERT_NE(fish[i].status, kDead) << "slot " << i;
    });
}

}  // namespace
}  // namespace reef
