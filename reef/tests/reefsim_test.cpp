// The reef simulation: movement, the actions' tables, and long seeded runs
// that check the reef's bookkeeping after every tick.
#include <gtest/gtest.h>

#include <set>

#include "platform/crt/crt.h"
#include "reef/data/demokinds.h"
#include "reef/reefinit.h"
#include "reef/reefmgr.h"

namespace reef {
namespace {

void LoadKinds(const std::array<FTYPE_DATA, kNumKinds>& kinds) {
    ASSERT_TRUE(ReefInitFrom(WriteFishKinds(kinds)));
    game = GAME{};
    caf_prototype = -1;
    current_screen = kNoScreen;
}

// Two fish on an empty reef: slot 1 of kind ka at pa, slot 2 of kind kb at pb.
void TwoFish(int ka, POINT16 pa, int kb, POINT16 pb) {
    fish.fill(FISH_DATA{});
    ClearChains();
    num_fish = 0;
    for (int s = 0; s < kNumSlots; ++s) fish[s].status = kDead;
    auto put = [](int slot, int kind, POINT16 p) {
        FISH_DATA& f = fish[slot];
        f = FISH_DATA{};
        f.kind = static_cast<uint16_t>(kind);
        f.where = f.whereto = f.wherewas = p;
        f.screen = static_cast<uint16_t>(ScreenOf(p.x, p.y));
        f.energy = 8000;
        f.health = 8000;
        f.max_speed = ftype[kind].max_speed, f.cruise_speed = ftype[kind].cruise_speed;
        f.min_speed = ftype[kind].min_speed;
        LinkFish(slot);
        ++num_fish;
    };
    put(1, ka, pa);
    put(2, kb, pb);
}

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
        EXPECT_EQ(fish[1].whereto, FixLoc(r.to));
    }
}

TEST(Movement, ZoneEightIsTheWrappedRectangle) {
    LoadKinds(demo::DemoFishKinds());
    crt::srand(3);
    for (int i = 0; i < 2000; ++i) {
        const POINT16 p = RandZone(8);
        ASSERT_GE(p.x, 170);
        ASSERT_LE(p.x, 723);
        ASSERT_TRUE(InZone(p.x, p.y, 8));
    }
    EXPECT_TRUE(InZone(170, 240, 8));
    EXPECT_TRUE(InZone(723, 746, 8));
    EXPECT_FALSE(InZone(169, 300, 8));
    EXPECT_FALSE(InZone(724, 300, 8));
    // Zone 3 reaches below the reef: its points are clamped at once.
    for (int i = 0; i < 500; ++i) ASSERT_LE(RandZone(3).y, kMaxY);
}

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
        fish[1].health = 7000;
        if (!r.cleanable) fish[1].health = 8000;
        Spend(1, r.effort, r.heal);
        EXPECT_EQ(fish[1].energy, r.energy) << r.met_rate << " " << r.effort;
        EXPECT_EQ(fish[1].health, r.health) << r.met_rate << " " << r.effort;
    }
}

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
        fish[1].status = kEatWhole;
        fish[1].target = 2;
        fish[2].status = kFrozen;
        const int before = num_fish;
        Eat(1, 2);
        EXPECT_EQ(fish[1].energy, r.eaterEnergy) << "code " << r.code;
        EXPECT_EQ(fish[1].status, 0u) << "code " << r.code;
        EXPECT_EQ(fish[2].status, r.preyStatus) << "code " << r.code;
        EXPECT_EQ(num_fish, before - (r.preyDies ? 1 : 0)) << "code " << r.code;
    }
}

TEST(Actions, DeadOfADeadSlotChangesNothing) {
    LoadKinds(demo::DemoFishKinds());
    TwoFish(5, {100, 100}, 6, {110, 100});
    Dead(2);
    const int after = num_fish;
    Dead(2);
    EXPECT_EQ(num_fish, after);
    // A target that names no slot counts as gone.
    fish[1].status = kAttacking;
    fish[1].target = kNone;
    current_screen = kNoScreen;
    UpdateFish(1);
    EXPECT_EQ(fish[1].status & kAttacking, 0u);
}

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
        kinds[5].spec_effect.fill(r.effect);
        kinds[6].cleanable = 1;
        LoadKinds(kinds);
        TwoFish(5, {100, 100}, 6, r.other);
        fish[2].status = kPursuing;
        fish[2].target = 1;
        DoSpecial(1, 2);
        EXPECT_EQ(fish[1].status, kSpecial) << "ability " << r.ability;
        EXPECT_EQ(fish[2].status, r.otherStatus) << "ability " << r.ability;
        EXPECT_EQ(fish[2].status == kDead, r.otherDead) << "ability " << r.ability;
    }
}

// One fish deciding: slot 1 is kind 5 (a tier-3 hunter of the demo data),
// slot 2 is set up per row.
TEST(Decisions, UpdateFishByStep) {
    struct Row {
        const char* what;
        uint32_t status;
        int32_t energy;
        int16_t health;
        int otherKind;
        POINT16 other;
        uint16_t target;
        uint32_t expect;
    } rows[] = {
        {"frozen does nothing", kFrozen, 8000, 8000, 6, {900, 900}, kNone, kFrozen},
        {"starved off screen dies", 0, 0, 8000, 6, {900, 900}, kNone, kDead},
        {"flees while far from its flee point", kFleeing, 9000, 8000, 6, {900, 900}, kNone, kFleeing},
        {"hungry with no food leaves the screen", 0, 4000, 8000, 6, {900, 900}, kNone, kGoElsewhere},
        {"hungry with food in sight pursues it", 0, 4000, 8000, 10, {130, 100}, kNone, kPursuing},
        {"pursuit within 100 turns into attack", kPursuing, 9000, 8000, 10, {150, 100}, 2, kAttacking},
        {"pursuit of a hidden target ends", kPursuing, 9000, 8000, 10, {150, 100}, 2, 0},
        {"being cleaned heals", kBeingCleaned, 9000, 5000, 6, {900, 900}, kNone, kBeingCleaned},
        {"nothing to do hangs out", 0, 9000, 8000, 6, {900, 900}, kNone, kHangOut},
    };
    for (const Row& r : rows) {
        LoadKinds(demo::DemoFishKinds());
        TwoFish(5, {100, 100}, r.otherKind, r.other);
        fish[1].status = r.status;
        fish[1].energy = r.energy;
        fish[1].health = r.health;
        fish[1].target = r.target;
        fish[1].whereto = {400, 400};
        fish[1].countdown = 0;
        if (std::string(r.what).find("hidden") != std::string::npos) fish[2].status = kHiding;
        crt::srand(1);
        UpdateFish(1);
        EXPECT_EQ(fish[1].status & ~kAtSpot, r.expect) << r.what;
    }
}

// --- Long runs --------------------------------------------------------------

void CheckReef(int tick) {
    std::set<int> seen;
    for (int s = 0; s < 9; ++s) {
        uint16_t prev = kNone;
        for (uint16_t c = screen_list[s]; c != kNone; c = fish[c].next) {
            ASSERT_LT(c, kNumSlots) << "tick " << tick;
            ASSERT_TRUE(seen.insert(c).second) << "slot " << c << " twice, tick " << tick;
            ASSERT_EQ(fish[c].last, prev) << "slot " << c << " tick " << tick;
            ASSERT_EQ(fish[c].screen, s) << "slot " << c << " tick " << tick;
            ASSERT_NE(fish[c].status, kDead) << "slot " << c << " tick " << tick;
            ASSERT_GE(fish[c].where.x, 0);
            ASSERT_LT(fish[c].where.x, kReefWidth);
            ASSERT_GE(fish[c].where.y, 0);
            ASSERT_LE(fish[c].where.y, kMaxY);
            ASSERT_EQ(ScreenOf(fish[c].where.x, fish[c].where.y), s) << "slot " << c << " tick " << tick;
            prev = c;
        }
    }
    ASSERT_EQ(static_cast<int>(seen.size()), num_fish) << "tick " << tick;
    for (int i = 0; i < kNumSlots; ++i)
        if (!seen.count(i)) {
            ASSERT_TRUE(fish[i].status == kDead || fish[i].kind == 0) << "slot " << i;
        }
}

void RunReef(const std::array<FTYPE_DATA, kNumKinds>& kinds, int kind, int time, int shown, unsigned seed) {
    LoadKinds(kinds);
    crt::srand(seed);
    game.daynight = static_cast<int16_t>(time);
    ReefMgrInit(kind, time);
    fish[0].status = kPlayer;
    CheckReef(0);
    for (int t = 1; t <= 20000; ++t) {
        current_screen = shown < 0 ? kNoScreen : fish[0].screen;
        ReefMgrMain();
        // The eating animation of fish on the shown screen ends at once.
        for (auto& f : fish)
            if (f.screen == current_screen && (f.status & (kEatWhole | kBite))) f.status |= kAteDone;
        if (fish[0].status == kDead) {  // the next fish
            fish[0] = FISH_DATA{};
            NewFish(0, kind);
            fish[0].status = kPlayer;
        }
        CheckReef(t);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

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
        for (int i = 0; i < kFirstStationary; ++i) swimmers += fish[i].status != kDead;
        EXPECT_EQ(swimmers, 50) << "time " << time;
        EXPECT_EQ(fish[1].kind, time == 1 ? kDayCleaner : kNightCleaner);
        EXPECT_LE(num_fish, kNumSlots);
    }
}

TEST(Simulation, CraftedTables) {
    // No predator of the player's kind is active.
    auto noPredator = demo::DemoFishKinds();
    for (auto& t : noPredator) t.food[demo::kPracticeKind] = 2;
    RunReef(noPredator, demo::kPracticeKind, 1, 0, 11);
    // No kind qualifies as a further swimmer: the reef stays short.
    auto noKind = demo::DemoFishKinds();
    for (int k = 1; k < kNumKinds; ++k) noKind[k].met_rate = 0;
    RunReef(noKind, demo::kPracticeKind, 2, -1, 12);
    // Stationary life beyond the 69 slots: placing stops at the last slot.
    auto crowded = demo::DemoFishKinds();
    for (int k : {8, 21, 29, 32, 44, 46}) crowded[k].number = 30;
    RunReef(crowded, demo::kPracticeKind, 1, 0, 13);
}

}  // namespace
}  // namespace reef
