// Encounters: the creature list, formations, how a frimbulation is shared
// out over the groups, the groups' steering, and placing groups on the edges
// of the view.
#include <gtest/gtest.h>

#include "math/actors.h"
#include "math/encounters.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/shell.h"
#include "math/spriteworld.h"
#include "math/tests/world_library.h"
#include "platform/crt/crt.h"

namespace frimble {
namespace {

using frimble_test::solidCel;

TEST(CreatureList, PushFrontAndRemoveAt) {
    CList list;
    CSprite a, b, c;
    list.PushFront(&a);
    list.PushFront(&b);
    list.PushFront(&c);
    EXPECT_EQ(list.At(1), &c);
    EXPECT_EQ(list.At(3), &a);
    EXPECT_EQ(list.At(4), nullptr);
    list.RemoveAt(3);
    EXPECT_EQ(list.At(2), &b);
    EXPECT_EQ(list.At(3), nullptr);
    list.RemoveAt(1);
    EXPECT_EQ(list.At(1), &b);
    list.RemoveAt(5);  // past the end: nothing
    EXPECT_EQ(list.At(1), &b);
}

TEST(Formations, Offsets) {
    struct Case {
        int count, j;
        Offset want;
    } cases[] = {{2, 2, {16, 16}},   {3, 1, {-32, -32}}, {4, 2, {32, -32}}, {5, 3, {0, 0}},  {6, 4, {32, 0}},
                 {7, 4, {0, 0}},     {8, 7, {0, 32}},    {9, 5, {0, 0}},    {9, 9, {32, 32}}, {10, 1, {-48, -32}},
                 {10, 10, {0, 64}},  {1, 1, {0, 0}},     {11, 3, {0, 0}},   {4, 5, {0, 0}}};
    for (const Case& c : cases) {
        const Offset o = FormationOffset(c.count, c.j);
        EXPECT_EQ(o.dx, c.want.dx) << c.count << "/" << c.j;
        EXPECT_EQ(o.dy, c.want.dy) << c.count << "/" << c.j;
    }
}

struct Encounter : frimble_test::WorldLibrary {
    std::unique_ptr<CSpriteWorld> world;
    std::unique_ptr<CWorldMap> map;
    void SetUp() override {
        gSpriteHooks = {};
        program().game = std::make_unique<CFrimGame>();
        crt::srand(3);
        std::vector<qbl::Sequence> seqs;
        std::vector<qbl::Frame> frames;
        for (int16_t s = 0; s <= 30; ++s) {
            seqs.push_back({s, 0, 1, 1});
            frames.push_back({0, 4, 0, 0, 0});
        }
        addCelSet(11, {solidCel(16, 16, 11)}, {{8, 8}}, seqs, frames);
        open();
        world = std::make_unique<CSpriteWorld>(win16::HWND{}, CelRect{0, 0, 512, 448}, CelRect{0, 0, 392, 310});
        map = std::make_unique<CWorldMap>(1000, std::vector<uint8_t>(kMapColumns * kMapRows, 0));
        world->SetMap(map.get());
    }
    void TearDown() override {
        world.reset();
        map.reset();
        program().game.reset();
        WorldLibrary::TearDown();
    }
};

TEST_F(Encounter, FrimbulateSharesOutOverTheGroups) {
    CEncounter e(*world, {400, 200, 792, 510});
    ASSERT_TRUE(e.AddGroup(11, 2, 3));
    ASSERT_TRUE(e.AddGroup(11, 2, 4));
    EXPECT_EQ(program().game->encounterActive, 1);
    EXPECT_EQ(e.Frimbulate(0), 7);
    EXPECT_EQ(e.Frimbulate(8), -1);
    EXPECT_EQ(e.TotalCount(), 7);
    // 5 of 3 + 4: two from each (share 5 / 2), then the last from the first,
    // which is then empty and gone.
    EXPECT_EQ(e.Frimbulate(5), 7);  // the total it started from, less what was left over
    ASSERT_EQ(e.groupCount(), 1);
    EXPECT_EQ(e.group(0)->count(), 2);
    EXPECT_EQ(e.group(0)->counter(), -20);
}

TEST_F(Encounter, GroupsHoldThenFollowTheDogInFormation) {
    CEncounter e(*world, {400, 200, 792, 510});
    ASSERT_TRUE(e.AddGroup(11, 2, 10));
    CFrimGrp* g = e.group(0);
    const int x0 = g->creature(1)->x, y0 = g->creature(1)->y;
    for (int i = 0; i < 14; ++i) g->Steer(600, 300, true);
    EXPECT_EQ(g->creature(1)->targetX, x0);  // still at the spawn point
    EXPECT_EQ(g->creature(1)->targetY, y0);
    g->Steer(200, 300, true);
    // Creature 10 of 10 stands 64 below the group's target.
    EXPECT_EQ(g->creature(10)->targetX, 200);
    EXPECT_EQ(g->creature(10)->targetY, 364);
    // One within 32 pixels of the dog makes straight for it.
    g->creature(3)->x = 210;
    g->creature(3)->y = 290;
    g->Steer(200, 300, true);
    EXPECT_EQ(g->creature(3)->targetX, 200);
    EXPECT_EQ(g->creature(3)->targetY, 300);
    // Disarmed, every creature stops where it is.
    g->Steer(200, 300, false);
    EXPECT_EQ(g->creature(1)->targetX, g->creature(1)->x);
}

TEST_F(Encounter, OnlyPlacedCreaturesCount) {
    // A view whose four edges are all blocked: no group is placed.
    for (int c = 0; c < kMapColumns; ++c)
        for (int r = 0; r < kMapRows; ++r) map->SetCell(c * 16, r * 16, kScenery);
    CEncounter e(*world, {400, 200, 792, 510});
    EXPECT_FALSE(e.AddGroup(11, 2, 4));
    EXPECT_EQ(e.TotalCount(), 0);
    EXPECT_EQ(e.Frimbulate(4), -1);
    for (int i = 0; i < 6; ++i) map->SetCell(400 + 392 - 16, 200 + 16 * i, kFree);
    EXPECT_TRUE(e.AddGroup(11, 2, 4));
    for (int i = 0; i < 5; ++i) e.AddGroup(11, 2, 1);
    EXPECT_EQ(e.groupCount(), CEncounter::kMaxGroups);
}

TEST_F(Encounter, ACreatureTheWorldDeletesLeavesItsGroup) {
    CEncounter e(*world, {400, 200, 792, 510});
    ASSERT_TRUE(e.AddGroup(11, 2, 3));
    world->Remove(e.group(0)->creature(2));
    EXPECT_EQ(e.TotalCount(), 2);
    for (int i = 0; i < 20; ++i) e.SteerAll(300, 300);
    EXPECT_EQ(e.Frimbulate(2), 2);
    EXPECT_EQ(e.groupCount(), 0);
}

TEST(Encounters, KindsByLevel) {
    struct Case {
        int level, highest, kind;
    } cases[] = {{1, 1, 11}, {2, 2, 14}, {3, 3, 17}, {4, 4, 20}, {4, 5, 21}, {5, 5, 18}, {6, 6, 15}, {7, 7, 12}};
    for (const Case& c : cases) EXPECT_EQ(CEncounter::KindForLevel(c.level, c.highest), c.kind);
    for (int i = 0; i < 20; ++i) {
        const int k = CEncounter::KindForLevel(8, 9);
        EXPECT_TRUE(IsCreatureKind(k) && k != 21) << k;
    }
}

}  // namespace
}  // namespace frimble
