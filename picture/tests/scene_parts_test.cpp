// The scenes' props in-process: the far-memory gates at their bytes, the
// props' timings, the replay, and the scene left for the album.
#include <gtest/gtest.h>

#include <cstring>

#include "picture/tests/scene_rig.h"

namespace picture {
namespace {

TEST(Scene8, FarMemoryGatesAtTheirBytes) {
    struct Case {
        uint32_t free;
        bool player, companion;
    } cases[] = {{5000, false, false}, {5001, true, false}, {10000, true, false}, {10001, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        SceneRig rig(8);
        SceneObject* props = Scene8Props();
        rig.tick();
        const Rect spot = SceneRig::sceneSpot(8, 0);
        dos::crt::setFarCoreLeftForTest(c.free);
        rig.clickRect(spot);
        EXPECT_EQ(props[1].loaded != 0, c.player);
        EXPECT_EQ(props[0].loaded != 0, c.companion);
        dos::crt::setFarCoreLeftForTest(400000);
    }
    for (uint32_t free : {4000u, 4001u}) {
        SceneRig rig(8);
        const Rect spot = SceneRig::sceneSpot(8, 7);
        dos::crt::setFarCoreLeftForTest(free);
        rig.clickRect(spot);
        EXPECT_EQ(Scene8Props()[12].state != 0, free > 4000) << free;
        dos::crt::setFarCoreLeftForTest(400000);
    }
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

// Ticks until prop `p` is idle again (-1: not within `limit`).
int TicksUntilIdle(SceneRig& rig, const SceneObject& p, int limit) {
    for (int n = 1; n <= limit; ++n) {
        rig.tick();
        if (p.state == 0) return n;
    }
    return -1;
}

TEST(Scene3, PropTimings) {
    SceneRig rig(3);
    SceneObject* props = Scene3Props();
    rig.tick();
    // The blinker runs 65 ticks, and a click while it blinks starts it again.
    rig.clickScene(3, 0);
    const int run = TicksUntilIdle(rig, props[0], 200);
    EXPECT_GE(run, 65);
    EXPECT_LE(run, 68);
    rig.clickScene(3, 0);
    rig.tick(30);
    rig.clickScene(3, 0);
    const int restarted = TicksUntilIdle(rig, props[0], 200);
    EXPECT_GE(restarted, 65);
    EXPECT_LE(restarted, 68);
    // The walker: out to the far end (hot spot 2 does nothing at home), then back.
    AnimActor* walker = props[1].actor;
    rig.clickScene(3, 2);
    rig.tick(5);
    EXPECT_EQ(walker->h, 72);
    rig.clickScene(3, 1);
    rig.tick(80);
    EXPECT_EQ(walker->h, 248);
    EXPECT_EQ(walker->v, 41);
    rig.clickScene(3, 1);
    rig.clickScene(3, 2);
    rig.tick(80);
    EXPECT_EQ(walker->h, 72);
    EXPECT_EQ(walker->v, 22);
}

TEST(Scene3, TogglingAPlaceTwiceLeavesItAsItWas) {
    SceneRig rig(3);
    SceneObject* props = Scene3Props();
    rig.tick();
    EXPECT_FALSE(props[9].loaded);
    rig.clickScene(3, 6);
    EXPECT_TRUE(props[9].loaded);
    EXPECT_TRUE(props[12].actor->visible);
    rig.clickScene(3, 6);
    EXPECT_FALSE(props[9].loaded);
    EXPECT_FALSE(props[12].actor->visible);
}

TEST(Scene3, TheReplayWaitsForThePropsAndDealsANewGame) {
    SceneRig rig(3, 10, 7);
    SceneObject* props = Scene3Props();
    rig.tick();
    std::vector<int16_t> before;
    for (int i = 0; i < MiniGameCount(); ++i) before.push_back(MiniGameItems()[i].id);
    rig.clickScene(3, 8);  // 93 ticks of random frames
    rig.click(189, 210);   // the replay button
    EXPECT_TRUE(ReplayRunning());
    EXPECT_GT(BusyCount(), 0);
    rig.tick(50);
    EXPECT_TRUE(ReplayRunning());
    rig.tick(50);
    EXPECT_EQ(props[11].state, 0);
    EXPECT_FALSE(ReplayRunning());
    EXPECT_EQ(BusyCount(), 0);
    std::vector<int16_t> after;
    for (int i = 0; i < MiniGameCount(); ++i) after.push_back(MiniGameItems()[i].id);
    EXPECT_NE(before, after);
}

TEST(Scene3, TheGuideFlipsEvery300Ticks) {
    SceneRig rig(3);
    rig.tick();
    const bool first = GuideVisible();
    int flips = 0, last = first;
    for (int n = 0; n < 905; ++n) {
        rig.tick();
        if (GuideVisible() != (last != 0)) {
            ++flips;
            last = GuideVisible();
        }
    }
    // The hidden setting flips every 300 ticks; the guide takes it at its next blink.
    EXPECT_GE(flips, 1);
    EXPECT_LE(flips, 4);
}

TEST(Scene8, AReplayStopsTheLoopingPlayer) {
    SceneRig rig(8);
    SceneObject* props = Scene8Props();
    rig.tick();
    rig.clickScene(8, 8);
    rig.tick(3);
    EXPECT_NE(props[13].state, 0);
    rig.click(189, 210);
    rig.tick(3);
    EXPECT_EQ(props[13].state, 0);
    EXPECT_FALSE(ReplayRunning());
    EXPECT_EQ(BusyCount(), 0);
    EXPECT_FALSE(props[13].actor->visible);
}

TEST(PaletteCycle, AStepCountOfThreeChangesThePaletteThreeTimesAfterTheFirst) {
    SceneRig rig(8);
    CycleEntry table[4] = {{12, 63, 14, 9}, {13, 63, 10, 25}, {14, 63, 6, 44}, {15, 63, 0, 63}};
    StartPaletteCycleFor(table, 4, 1, 3);
    uint8_t last[768];
    kits::graphics::getPalette(last);
    EXPECT_EQ(last[12 * 3 + 1], 14);
    int changes = 0;
    for (int n = 0; n < 10; ++n) {
        pDoJobs(2);
        uint8_t now[768];
        kits::graphics::getPalette(now);
        if (std::memcmp(now, last, sizeof now) != 0) ++changes;
        std::memcpy(last, now, sizeof now);
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(last[15 * 3 + 1], 14) << "the first colour ran three slots along";
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

TEST(Scene6, GatesColourRunAndTheExitWalk) {
    for (uint32_t free : {4000u, 4001u}) {
        SceneRig rig(6);
        rig.tick();
        const Rect spot = SceneRig::sceneSpot(6, 1);
        dos::crt::setFarCoreLeftForTest(free);
        rig.clickRect(spot);
        EXPECT_EQ(Scene6Props()[0].state != 0, free > 4000) << free;
        dos::crt::setFarCoreLeftForTest(400000);
    }
    {
        SceneRig rig(6);
        rig.tick();
        const Rect spot = SceneRig::sceneSpot(6, 4);
        dos::crt::setFarCoreLeftForTest(5120);
        rig.clickRect(spot);
        EXPECT_TRUE(Scene6Props()[4].loaded) << "still closed";
        dos::crt::setFarCoreLeftForTest(400000);
        rig.clickRect(spot);
        EXPECT_TRUE(Scene6Props()[3].loaded) << "open";
        EXPECT_FALSE(Scene6Props()[4].loaded);
    }
    SceneRig rig(6);
    rig.tick();
    // The colour run: a second start goes on from the colours as they stand.
    rig.clickScene(6, 7);
    uint8_t first[768];
    kits::graphics::getPalette(first);
    rig.tick(7);
    rig.clickScene(6, 7);
    uint8_t again[768];
    kits::graphics::getPalette(again);
    EXPECT_NE(std::memcmp(first + 36, again + 36, 12), 0) << "not back at the first colours";
    // The exit walker takes 80 steps; the screen changes 80 ticks after it vanished.
    SceneObject* props = Scene6Props();
    AnimActor* walker = props[6].actor;
    rig.click(189, 25);  // the exit button
    int steps = 0;
    while (props[6].state != 0 && steps < 200) {
        rig.tick();
        ++steps;
    }
    EXPECT_GE(steps, 80);
    EXPECT_LE(steps, 84);
    EXPECT_FALSE(walker->visible);
    rig.tick();
    EXPECT_EQ(GetJobMode(1), 3);
    EXPECT_EQ(JobSlot(pFindJob(1)).period, 80);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

TEST(Scene7, FliersStartByThemselvesOnTheirOwnClocks) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SceneRig rig(7, 6, seed);
        SceneObject* props = Scene7Props();
        int first[2] = {-1, -1}, second[2] = {-1, -1};
        bool was[2] = {false, false};
        for (int n = 1; n <= 1100; ++n) {
            rig.tick();
            for (int f = 0; f < 2; ++f) {
                const bool now = props[9 + f].state != 0;
                if (now && !was[f]) (first[f] < 0 ? first[f] : second[f] < 0 ? second[f] : n) = n;
                was[f] = now;
            }
        }
        for (int f = 0; f < 2; ++f) {
            EXPECT_GE(first[f], 300) << seed;
            EXPECT_LE(first[f], 551) << seed;
            EXPECT_GE(second[f] - first[f], 300) << seed;
            EXPECT_LE(second[f] - first[f], 501) << seed;
        }
    }
}

TEST(Scene7, TheExitWaitsForThePropsAndTheCycleStopsWhenLeft) {
    SceneRig rig(7);
    SceneObject* props = Scene7Props();
    rig.tick();
    EXPECT_EQ(GetJobMode(5), 4) << "the colour cycle runs";
    rig.clickScene(7, 3);  // a chatterer, 60 ticks
    rig.tick(5);
    rig.click(189, 25);  // the exit button
    rig.tick(20);
    EXPECT_FALSE(props[0].loaded) << "the exit waits";
    rig.tick(50);
    EXPECT_TRUE(props[0].loaded) << "then the scene clears and the exit plays";
    EXPECT_EQ(MiniGameCount(), 0);
    rig.leaveScene();
    // Left (here as for the album), the cycle no longer runs.
    EXPECT_EQ(JobSlot(pFindJob(5)).jobClass, 0);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

TEST(Scene4, EveryClickNeeds6000BytesAndAReplayHidesTheLitRow) {
    for (uint32_t free : {5999u, 6000u}) {
        SceneRig rig(4);
        rig.tick();
        const Rect spot = SceneRig::sceneSpot(4, 8);
        dos::crt::setFarCoreLeftForTest(free);
        rig.clickRect(spot);
        EXPECT_EQ(Scene4Props()[9].state != 0, free >= 6000) << free;
        dos::crt::setFarCoreLeftForTest(400000);
    }
    SceneRig rig(4);
    SceneObject* props = Scene4Props();
    rig.tick();
    for (int id = 8; id <= 19; ++id) rig.clickScene(4, id);
    rig.tick(2);
    for (int p = 9; p <= 20; ++p) EXPECT_TRUE(props[p].actor && props[p].actor->visible) << p;
    rig.click(189, 210);  // the replay button
    rig.tick();
    for (int p = 9; p <= 20; ++p) EXPECT_EQ(props[p].state, 0) << p;
    rig.tick();
    EXPECT_FALSE(ReplayRunning());
    // The first click on hot spot 1 hides the other look and keeps the first.
    rig.clickScene(4, 1);
    EXPECT_TRUE(props[5].actor->visible);
    EXPECT_FALSE(props[25].actor->visible);
    rig.clickScene(4, 1);
    EXPECT_FALSE(props[5].actor->visible);
    EXPECT_TRUE(props[25].actor->visible);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

// The walker's cycle, tick by tick: out from home to the far end along its
// nine five-step legs (a tick to set out, 45 of legs, one to see the last
// point reached, one to rest), and back (the first leg starts on the tick
// after the turn, as it already stands on the far point).
TEST(Scene3, TheWalkersCycle) {
    SceneRig rig(3);
    AnimActor* walker = Scene3Props()[1].actor;
    ASSERT_NE(walker, nullptr);
    rig.tick();
    struct Leg {
        int spot, ticks, firstFrame, h, v;
    } legs[] = {{1, 48, 3, 248, 41}, {2, 47, 5, 72, 22}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.spot);
        // The other hot spot does nothing where the walker stands.
        rig.clickScene(3, leg.spot == 1 ? 2 : 1);
        rig.tick(3);
        EXPECT_LE(walker->currentFrame, 2) << "still resting";
        rig.clickScene(3, leg.spot);
        int n = 0, last = -1, changes = 0;
        while (++n <= 200) {
            rig.tick();
            if (walker->currentFrame <= 2) break;  // a rest frame: arrived
            EXPECT_TRUE(walker->currentFrame == leg.firstFrame || walker->currentFrame == leg.firstFrame + 1)
                << walker->currentFrame;
            if (last >= 0 && walker->currentFrame != last) ++changes;
            last = walker->currentFrame;
        }
        EXPECT_EQ(n, leg.ticks);
        // Two walking frames in turn, a change every other tick.
        EXPECT_NEAR(changes, (leg.ticks - 2) / 2, 1);
        EXPECT_EQ(walker->h, leg.h);
        EXPECT_EQ(walker->v, leg.v);
    }
}

// Scene 5's shared deadline, its riser and its companion.
TEST(Scene5, SparklersRiserAndCompanion) {
    SceneRig rig(5);
    SceneObject* props = Scene5Props();
    rig.tick();
    // Prop 10 started 10 ticks after prop 6: both end 30 ticks after the second start.
    rig.clickScene(5, 2);
    rig.tick(10);
    rig.clickScene(5, 6);
    int ended[2] = {-1, -1};
    for (int n = 1; n <= 60; ++n) {
        rig.tick();
        for (int k = 0; k < 2; ++k)
            if (ended[k] < 0 && props[k == 0 ? 6 : 10].state == 0) ended[k] = n;
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(ended[k], 30) << k;
        EXPECT_LE(ended[k], 33) << k;
    }
    // The riser from hot spot 4; hot spot 5 meanwhile does nothing.
    const Rect four = SceneRig::sceneSpot(5, 4), five = SceneRig::sceneSpot(5, 5);
    rig.clickRect(four);
    AnimActor* riser = props[8].actor;
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(riser->h, four.left);
    EXPECT_EQ(riser->v, four.top);
    rig.tick(3);
    const int16_t h = riser->h, v = riser->v;
    rig.clickRect(five);
    EXPECT_EQ(riser->h, h);
    EXPECT_EQ(riser->v, v);
    int n = 0;
    while (props[8].state != 0 && ++n < 200) rig.tick();
    ASSERT_EQ(props[8].state, 0);
    // Landed, hot spot 5 starts it from its own corner.
    rig.clickRect(five);
    ASSERT_NE(props[8].actor, nullptr);
    EXPECT_EQ(props[8].actor->h, five.left);
    EXPECT_EQ(props[8].actor->v, five.top);
    // Hot spot 1 while the companion plays switches prop 9 on again, not off.
    rig.clickScene(5, 1);
    EXPECT_TRUE(props[9].loaded);
    rig.tick(10);
    ASSERT_NE(props[3].state, 0);
    rig.clickScene(5, 1);
    EXPECT_TRUE(props[9].loaded);
    EXPECT_TRUE(props[9].actor->visible);
    n = 0;
    while (props[3].loaded && ++n < 200) rig.tick();
    ASSERT_FALSE(props[3].loaded);
    rig.clickScene(5, 1);
    EXPECT_FALSE(props[9].loaded) << "the companion done, the click switches it off";
}

// Scene 7's colours run through slots 12 to 15: only its band of sky has
// them; props, items, the guide and the panel keep colours of their own.
TEST(Scene7, OnlyTheBandRunsItsColours) {
    SceneRig rig(7, 10);
    SceneObject* props = Scene7Props();
    rig.tick();
    for (int id : {0, 2, 3, 4, 5, 7, 8, 9, 10, 11}) rig.clickScene(7, id);
    for (int n = 0; n < 40; ++n) {
        rig.tick();
        if (n % 10 != 5) continue;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t c = kits::graphics::displayPixel(x, y);
                if (c >= 12 && c <= 15) {
                    ASSERT_TRUE(y >= 88 && y <= 99) << x << "," << y << " colour " << int(c);
                }
            }
    }
    EXPECT_TRUE(props[20].loaded || props[22].loaded);
}

}  // namespace
}  // namespace picture
