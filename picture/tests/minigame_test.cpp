// The scenes' game: its deals drawn with seeded random numbers from
// catalogues that give enough and too little, its data read as far as it is
// sound, and the game on scene 3 (covers, carrying, places, floating).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "picture/minigame.h"
#include "picture/tests/scene_rig.h"
#include "platform/dos/crt.h"

namespace picture {
namespace {

Catalogue Demo(std::array<int16_t, 5> kinds) {
    Catalogue c;
    std::copy(kinds.begin(), kinds.end(), c.kindWeights);
    c.groups[0] = {50, 2, {1, 2}};
    c.groups[1] = {30, 2, {1, 3}};
    c.groups[2] = {20, 2, {2, 3}};
    c.categories = {{{3, 4000}, {3, 4010}, {3, 4020}},
                    {{1, 4100}, {1, 4101}, {1, 4102}, {1, 4103}},
                    {{2, 4110}, {2, 4112}, {2, 4114}, {2, 4116}},
                    {{1, 4120}, {1, 4121}, {1, 4122}}};
    return c;
}

TEST(MiniGameDeal, KindsAndCounts) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        dos::crt::srand(seed);
        int kind = -1;
        // Every kind of a catalogue that has enough deals exactly four at four.
        EXPECT_EQ(DealIds(Demo({40, 25, 20, 15, 0}), 4, kind).size(), 4u) << seed << " kind " << kind;
        const std::vector<int16_t> fixed = DealIds(Demo({0, 0, 0, 100, 0}), 10, kind);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(fixed, (std::vector<int16_t>{4164, 4165, 4166, 4167}));
        EXPECT_TRUE(DealIds(Demo({0, 0, 0, 0, 100}), 8, kind).empty());
        EXPECT_EQ(kind, 4);
    }
}

TEST(MiniGameDeal, PairsDifferByTheVariantCount) {
    for (int count = 4; count <= 10; ++count)
        for (uint32_t seed = 1; seed <= 50; ++seed) {
            dos::crt::srand(seed);
            int kind = -1;
            const std::vector<int16_t> ids = DealIds(Demo({100, 0, 0, 0, 0}), count, kind);
            EXPECT_EQ(kind, 0);
            ASSERT_EQ(ids.size(), static_cast<size_t>(count)) << seed;
            for (size_t i = 0; i + 1 < ids.size(); i += 2) EXPECT_EQ(ids[i + 1] - ids[i], 3) << seed;
            EXPECT_EQ(std::set<int16_t>(ids.begin(), ids.end()).size(), ids.size());
        }
}

TEST(MiniGameDeal, TooFewVariantsOrItemsDealWhatCanBeMade) {
    Catalogue c = Demo({100, 0, 0, 0, 0});
    c.categories[0] = {{1, 4000}};  // one item of one variant: one pair, no B
    int kind = -1;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        dos::crt::srand(seed);
        EXPECT_EQ(DealIds(c, 10, kind), (std::vector<int16_t>{4000, 4001}));
    }
    c.categories[0] = {{2, 4000}, {2, 4010}};  // two variants: no g
    dos::crt::srand(3);
    EXPECT_EQ(DealIds(c, 10, kind).size(), 8u);
    // Two categories of one item each: one item from each.
    Catalogue small = Demo({0, 100, 0, 0, 0});
    small.categories[1] = {{1, 4100}};
    small.categories[2] = {{1, 4110}};
    small.groups[0] = {100, 2, {1, 2}};
    dos::crt::srand(5);
    std::vector<int16_t> ids = DealIds(small, 10, kind);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int16_t>{4100, 4110}));
    // A group draw past the third weight takes the first group; a group with
    // fewer than two sound categories deals nothing.
    small.groups[0] = {0, 2, {1, 2}};
    small.groups[1] = {0, 1, {3}};
    small.groups[2].weight = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        dos::crt::srand(seed);
        EXPECT_EQ(DealIds(small, 4, kind).size(), 2u);
    }
    small.groups[0] = {100, 1, {1}};
    EXPECT_TRUE(DealIds(small, 4, kind).empty());
    EXPECT_TRUE(DealIds(Catalogue{}, 6, kind).empty());
}

TEST(MiniGameData, ReadAsFarAsSound) {
    std::vector<uint8_t> bytes(46 + 58, 0);
    auto put = [&](size_t at, int v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put(0, 100);
    put(12, 4);   // group 0: four categories ...
    put(14, 0);   // ... 0 is there,
    put(16, 9);   // 9 is past the eighth,
    put(18, 1);   // 1 is not in the resource,
    put(20, -1);  // nor -1
    put(46, 40);  // a category of 40 items holds 14
    Catalogue c;
    ASSERT_TRUE(ReadCatalogue(bytes.data(), static_cast<uint32_t>(bytes.size()), c));
    ASSERT_EQ(c.categories.size(), 1u);
    EXPECT_EQ(c.categories[0].size(), 14u);
    EXPECT_EQ(c.groups[0].count, 1);
    EXPECT_FALSE(ReadCatalogue(bytes.data(), 45, c));
    // Item facts: the record of 4105 is word 1 plus 5; frame counts 1 to 3 only.
    std::vector<uint8_t> facts(40 + 7 * 8, 0);
    facts[2] = 2;
    facts[40 + 7 * 7] = 3;
    facts[40 + 7 * 7 + 1 + 5] = 77;  // screen 8
    int frames = 0, sound = 0;
    EXPECT_TRUE(ItemFacts(facts.data(), static_cast<uint32_t>(facts.size()), 4105, 8, frames, sound));
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(sound, 77);
    EXPECT_FALSE(ItemFacts(facts.data(), static_cast<uint32_t>(facts.size()), 4106, 8, frames, sound));
    EXPECT_FALSE(ItemFacts(facts.data(), static_cast<uint32_t>(facts.size()), 4000, 3, frames, sound));  // 0 frames
    EXPECT_FALSE(ItemFacts(facts.data(), static_cast<uint32_t>(facts.size()), 4200, 3, frames, sound));
    EXPECT_FALSE(ItemFacts(facts.data(), static_cast<uint32_t>(facts.size()), 6000, 3, frames, sound));
}

TEST(MiniGameDeal, OnTheSceneBySize) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SceneRig four(3, 4, seed);
        EXPECT_EQ(MiniGameCount(), 4) << seed;
    }
    std::set<int> counts;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SceneRig ten(3, 10, seed);
        EXPECT_GE(MiniGameCount(), 4);
        EXPECT_LE(MiniGameCount(), 10);
        counts.insert(MiniGameCount());
    }
    EXPECT_GT(counts.size(), 2u);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

constexpr Rect kPlace2{59, 75, 78, 114};  // scene 3's third place, open from the start

// Scene 3 dealt with ten items (the first seed that gives ten).
struct TenItems {
    std::unique_ptr<SceneRig> rig;
    TenItems() {
        for (uint32_t seed = 1; seed < 60 && (!rig || MiniGameCount() < 10); ++seed) {
            rig.reset();
            rig = std::make_unique<SceneRig>(3, 10, seed);
        }
        EXPECT_EQ(MiniGameCount(), 10);
        rig->tick();
    }
    // Lifts item i's cover and carries it into the place.
    void putAway(int i) {
        rig->clickSpot(MiniGameItemSpot(i));
        rig->clickSpot(MiniGameItemSpot(i));
        EXPECT_EQ(MiniGameHeld(), i);
        kits::graphics::setMousePosition(90, 68);
        rig->tick();
        rig->click(68, 90);
        EXPECT_EQ(MiniGameHeld(), -1);
        EXPECT_TRUE(MiniGameBusy()) << "flying";
        rig->tick(7);
        EXPECT_FALSE(MiniGameBusy());
    }
};

TEST(MiniGamePlay, CoversPlacesAndTheLastOneBack) {
    TenItems game;
    SceneRig& rig = *game.rig;
    AnimActor* first = MiniGameItems()[0].actor;
    EXPECT_FALSE(first->visible);
    EXPECT_TRUE(MiniGameCover(0)->visible);
    for (int i = 0; i < 10; ++i) game.putAway(i);
    EXPECT_EQ(PlaceItems(2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(MiniGameCover(0)->visible) << "the lifted cover is gone";
    // The place gives back the last one put in, which flies to the pointer and is held.
    rig.clickRect(kPlace2);
    rig.tick(8);
    EXPECT_EQ(MiniGameHeld(), 9);
    EXPECT_EQ(PlaceItems(2).size(), 9u);
    EXPECT_TRUE(MiniGameItems()[9].actor->visible);
    // Dropped on open ground with the lever at rest, it stays where it is.
    kits::graphics::setMousePosition(200, 150);
    rig.tick();
    rig.click(150, 200);
    EXPECT_EQ(MiniGameHeld(), -1);
    const Rect rest = MiniGameItemSpot(9)->rect;
    rig.tick(40);
    EXPECT_EQ(MiniGameItemSpot(9)->rect.top, rest.top);
}

TEST(MiniGamePlay, DroppedItemsRiseAndSinkToTheirSlotsEdge) {
    TenItems game;
    SceneRig& rig = *game.rig;
    rig.clickSpot(MiniGameItemSpot(0));
    rig.clickSpot(MiniGameItemSpot(0));
    kits::graphics::setMousePosition(200, 120);
    rig.tick();
    rig.click(120, 200);
    // The lever pulled up: the item rises, faster and faster, to the top of
    // its slot (5 in the demo), where it stops.
    rig.clickSpot(LeverSpot());
    kits::graphics::setMousePosition(310, 20);
    rig.tick();
    ASSERT_EQ(LeverDirection(), -1);
    const int before = MiniGameItemSpot(0)->rect.top;
    rig.tick(10);
    const int after10 = MiniGameItemSpot(0)->rect.top;
    EXPECT_LT(after10, before);
    // Sound 41 sounds once, on the tick the item comes to its slot's edge.
    int edgeSounds = 0, stoppedAt = -1, soundAt = -1, tick = 0;
    SetSoundTrace([&](uint16_t n) {
        if (n == 41) ++edgeSounds, soundAt = tick;
    });
    for (tick = 1; tick <= 400; ++tick) {
        rig.tick();
        if (stoppedAt < 0 && MiniGameItems()[0].direction == 0) stoppedAt = tick;
    }
    SetSoundTrace(nullptr);
    EXPECT_EQ(MiniGameItemSpot(0)->rect.top, 5);
    EXPECT_EQ(MiniGameItems()[0].direction, 0);
    EXPECT_EQ(edgeSounds, 1);
    EXPECT_GT(stoppedAt, 0);
    EXPECT_EQ(soundAt, stoppedAt);
    // Down: it sinks to the slot's bottom.
    kits::graphics::setMousePosition(310, 170);
    rig.tick();
    ASSERT_EQ(LeverDirection(), 1);
    rig.tick(400);
    EXPECT_EQ(MiniGameItemSpot(0)->rect.bottom, 181);
    // In the middle band the items rest.
    kits::graphics::setMousePosition(310, 95);
    rig.tick();
    EXPECT_EQ(LeverDirection(), 0);
    rig.click(95, 310);
    EXPECT_FALSE(LeverDragging());
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

// A held item follows the pointer on the display too, not only its hot
// spot: where the pointer takes it, the picture changes.
TEST(MiniGamePlay, AHeldItemIsDrawnWhereThePointerTakesIt) {
    SceneRig rig(3);
    rig.tick();
    const Rect there{59, 81, 77, 107};
    auto shown = [&] {
        std::vector<uint8_t> pixels;
        for (int y = there.top; y <= there.bottom; ++y)
            for (int x = there.left; x <= there.right; ++x) pixels.push_back(kits::graphics::displayPixel(x, y));
        return pixels;
    };
    const std::vector<uint8_t> before = shown();
    rig.clickSpot(MiniGameItemSpot(0));
    rig.tick(5);
    rig.clickSpot(MiniGameItemSpot(0));
    ASSERT_EQ(MiniGameHeld(), 0);
    kits::graphics::setMousePosition(94, 68);
    rig.tick(3);
    const AnimActor* a = MiniGameItems()[0].actor;
    EXPECT_EQ(a->h, 81);
    EXPECT_EQ(a->v, 59);
    EXPECT_NE(shown(), before);
}

}  // namespace
}  // namespace picture
