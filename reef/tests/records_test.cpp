// The game and fish records as stored in saved games, and the fish-kind table.
#include <gtest/gtest.h>

#include "reef/data/demokinds.h"
#include "reef/reefinit.h"
#include "reef/reefmgr.h"

namespace reef {
namespace {

// Multi-byte fields are stored low byte first: score 0x01020304 starts at byte 14, so b[14] is 4
// and b[17] is 1, and nextscore -2 begins with 0xFE. The final comparison covers the fields with
// no offset check of their own.
TEST(Records, GameFieldsLandAtTheirOffsets) {
    GAME g;
    g.gamType = 1, g.daynight = 2, g.curFish = 3, g.fishList = {4, 5, 6, 7};
    g.score = 0x01020304, g.nextscore = -2, g.boatState = 6;
    std::snprintf(g.cafName.data(), g.cafName.size(), "Finn");
    g.cafSpeed = 100, g.cafColor = 4, g.cafModelfish = 9;
    uint8_t b[kGameSize] = {};
    WriteGame(g, b);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[12], 7);
    EXPECT_EQ(b[14], 4);
    EXPECT_EQ(b[17], 1);
    EXPECT_EQ(b[18], 0xFE);
    EXPECT_EQ(b[22], 6);
    EXPECT_EQ(b[24], 'F');
    EXPECT_EQ(b[44], 100);
    EXPECT_EQ(b[58], 9);
    EXPECT_EQ(b[62], 4);
    EXPECT_EQ(ReadGame(b), g);
}

TEST(Records, FishRoundTripsAndWritesNoAnimationPointer) {
    FISH_DATA f;
    f.status = 0x100080, f.kind = 42, f.target = 7, f.screen = 4, f.temp = 3, f.next = 9, f.last = 255;
    f.countdown = -1, f.health = 2500, f.energy = 123456;
    f.where = {700, 400}, f.whereto = {1, 2}, f.wherewas = {-3, 944};
    f.animinfo = kBackgroundObject;
    uint8_t b[kFishSize];
    // Filling the buffer with 0xAA exposes any byte WriteFish leaves alone: the four pointer bytes
    // at 44 must be written as zeros, not skipped.
    std::fill(b, b + kFishSize, 0xAA);
    WriteFish(f, b);
    EXPECT_EQ(b[2], 0x10);
    EXPECT_EQ(b[4], 42);
    EXPECT_EQ(b[36], 700 & 0xFF);
    for (int i = 44; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
    const FISH_DATA r = ReadFish(b);
    EXPECT_EQ(r.status, f.status);
    EXPECT_EQ(r.countdown, -1);
    EXPECT_EQ(r.energy, 123456);
    EXPECT_EQ(r.wherewas, f.wherewas);
    EXPECT_EQ(r.animinfo, nullptr);
}

TEST(Records, FishKindTableIsCheckedWhole) {
    const auto kinds = demo::DemoFishKinds();
    auto bytes = WriteFishKinds(kinds);
    ASSERT_EQ(bytes.size(), 82u * 688u);
    std::array<FTYPE_DATA, kNumKinds> back;
    ASSERT_TRUE(ReadFishKinds(bytes, back));
    EXPECT_EQ(back[42].special, kinds[42].special);
    EXPECT_EQ(back[81].food, kinds[81].food);
    // Short, or a comfort zone past 20: refused.
    EXPECT_FALSE(ReadFishKinds(std::span(bytes).first(bytes.size() - 1), back));
    // Byte 658 of record 5 is set to 21, one past the limit. The table has its full length again
    // here, so the value alone must cause the refusal.
    bytes[5 * 688 + 658] = 21;
    EXPECT_FALSE(ReadFishKinds(bytes, back));
}

TEST(Records, RestoreInfoOfANightGameWithCompanions) {
    ASSERT_TRUE(ReefInitFrom(WriteFishKinds(demo::DemoFishKinds())));
    game = GAME{};
    game.daynight = 2;
    ReefMgrInit(14, 2);  // a schooling kind: slot 1 is a companion, not the night cleaner
    ASSERT_EQ(fish[1].kind, 14);
    const int live = num_fish;
    // Stored and read back as a saved game would be: links and pointers are rebuilt.
    std::vector<uint8_t> saved(kNumSlots * kFishSize);
    SaveInfo();
    for (int i = 0; i < kNumSlots; ++i) WriteFish(fish[i], saved.data() + i * kFishSize);
    for (int i = 0; i < kNumSlots; ++i) fish[i] = ReadFish(saved.data() + i * kFishSize);
    // A wrong time is set on purpose, so the 2 expected below can only come from RestoreInfo.
    time_of_day = 1;
    RestoreInfo();
    EXPECT_EQ(time_of_day, 2);
    EXPECT_EQ(num_fish, live);
    EXPECT_EQ(caf_prototype, -1);
    // A Create-A-Fish game with prototype 0 is still one.
    game.gamType = 3;
    // The player's slot carries the prototype number in temp. Since 0 is a real prototype, -1 has
    // to mean none, and GetInfo then falls back to ftype[20].
    fish[0].temp = 0;
    RestoreInfo();
    EXPECT_EQ(caf_prototype, 0);
    EXPECT_EQ(GetInfo(kCreatedFish), &ftype[0]);
    caf_prototype = -1;
    EXPECT_EQ(GetInfo(kCreatedFish), &ftype[20]);
    // These globals outlive the test, so the game record is put back to its defaults.
    game = GAME{};
}

}  // namespace
}  // namespace reef
