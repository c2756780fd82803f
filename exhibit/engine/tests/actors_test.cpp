/*
 * Checks the actor and zone pools, the animation stepper, the random range and the zone hit test.
 * Scenes are arrays of records ended by an actorKind of 0xFF; StartScene takes the routine tables,
 * and a later AddScene runs on those same tables. The pools and the current pointers are globals,
 * so a test calls ResetActors before it fills them.
 */
#include "exhibit/engine/actors.h"
#include "exhibit/engine/tests/test_support.h"
#include "platform/crt/crt.h"

namespace exhibit {
namespace {

int g_zoneInits = 0;
void ZoneInit() { ++g_zoneInits; }

SceneTables Tables() {
    // Static, because SceneTables keeps pointers to these arrays after the return.
    static const Routine none[4] = {nullptr, nullptr, nullptr, nullptr};
    static const Routine zoneInit[4] = {nullptr, ZoneInit, nullptr, nullptr};
    return SceneTables{none, none, none, zoneInit, none, none};
}

TEST(Actors, PoolsFillAndReuseFreedSlots) {
    ResetActors();
    std::vector<SceneRecord> script(52);
    for (auto& r : script) r.actorKind = 1;
    script.back().actorKind = 0xFF;
    StartScene(script.data(), Tables());
    EXPECT_EQ(ActorCount, 50);  // the 51st creation failed and stopped the scene

    ResetActors();
    SceneRecord five[6];
    for (int i = 0; i < 5; ++i) five[i].actorKind = 1;
    five[5].actorKind = 0xFF;
    StartScene(five, Tables());
    FreeActor(3);
    // ActorCount is one past the highest slot in use, not the number of live actors: freeing slot
    // 3 of 0 to 4 leaves 5, while freeing slot 4 below gives 4.
    EXPECT_EQ(ActorCount, 5);
    SceneRecord one[2];
    one[0].actorKind = 2;
    one[1].actorKind = 0xFF;
    AddScene(one);
    EXPECT_EQ(Actors[3].kind, 2);
    FreeActor(4);
    EXPECT_EQ(ActorCount, 4);

    g_zoneInits = 0;
    SceneRecord zones[3];
    zones[0].flags = 0x8000;  // a zone of kind 0: no init
    zones[1].flags = 0x8000;
    zones[1].zoneKind = 1;
    zones[2].actorKind = 0xFF;
    AddScene(zones);
    EXPECT_EQ(ZoneCount, 2);
    EXPECT_EQ(g_zoneInits, 1);
}

TEST(Actors, AnimationLoopsAndStops) {
    Actor a;
    // The position counts 1/256 frames, so 0x100 moves one frame a call. The second wrap from 3 to
    // 0 uses up the loops and zeroes the speed, which ends the recording after eight frames.
    a.animSpeed = 0x100;
    a.loops = 2;
    std::vector<int> frames;
    for (int i = 0; i < 10 && a.animSpeed; ++i) {
        frames.push_back(a.animPos >> 8);
        AdvanceAnimation(a, 4);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(a.animPos, 0);
    Actor back;
    back.animSpeed = -0x100;
    back.loops = 1;
    AdvanceAnimation(back, 4);
    EXPECT_EQ(back.animPos >> 8, 3);
    EXPECT_EQ(back.animSpeed, 0);
}

TEST(Actors, RandomAndZoneEdges) {
    crt::srand(1);
    EXPECT_EQ(Random(5, 5), 5);
    EXPECT_EQ(Random(0, 5000), 4095);
    for (int i = 0; i < 200; ++i) {
        int r = Random(0, 10);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 10);
    }
    ResetActors();
    SceneRecord rec[2];
    rec[0].actorKind = 1;
    rec[0].flags = 0x0840;  // owns a wall, body mode
    rec[0].wallX = 10;
    rec[0].wallY = 10;
    rec[0].wallW = 5;
    rec[0].wallH = 5;
    rec[1].actorKind = 0xFF;
    StartScene(rec, Tables());
    CurrentActor = &Actors[0];
    Zone z;
    z.x = 15;  // touches the body's right edge
    z.y = 10;
    z.width = 3;
    z.height = 3;
    CurrentZone = &z;
    EXPECT_EQ(ZoneHit(), 1);
    z.x = 7;  // Z.x + Z.w = B.x: no hit
    EXPECT_EQ(ZoneHit(), 0);
}

}  // namespace
}  // namespace exhibit
