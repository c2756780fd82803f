// The game record: a new game, lives and answers, and the saved-game file
// with every refusal leaving the record as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/byteorder.h"
#include "math/gamerecord.h"

namespace frimble {
namespace {

// The product name is written into saved games and compared on loading, so it is set before a test
// saves or loads.
struct RecordTest : ::testing::Test {
    void SetUp() override { SetSavedGameProduct("Frimble Trouble Math"); }
};

TEST_F(RecordTest, ANewGameAndItsLives) {
    CFrimGame g;
    g.Reset(300);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.highestLevel, 1);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.gradeLevel, 300);
    EXPECT_EQ(g.calcCountdownLimit, 100);
    EXPECT_EQ(g.calcEnergy, 15);
    EXPECT_EQ(g.goalChoiceA, 0);
    EXPECT_EQ(g.goalChoiceB, -1);

    g.lives = 5;
    g.lifeCharge = 7;
    // Five lives is the most a player holds. AddLife still returns 6, the count it would have
    // reached, while lives stays at 5; the charge is emptied and the sound flagged all the same.
    EXPECT_EQ(g.AddLife(), 6);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.lifeCharge, 0);
    EXPECT_TRUE(g.lifeSoundDue);

    g.Reset(300);
    // Fifty ticks make one life: 3 becomes 4 and the charge starts again from 0.
    for (int i = 0; i < 50; ++i) g.ChargeTick();
    EXPECT_EQ(g.lives, 4);
    EXPECT_EQ(g.lifeCharge, 0);
    g.lives = 5;
    // With five lives a tick adds no charge, so none is stored up for later.
    g.ChargeTick();
    EXPECT_EQ(g.lifeCharge, 0);

    g.Reset(300);
    g.lifeCharge = 4;
    // Draining 10 from a charge of 4 stops at 0 and costs no life; the missing 6 are not carried
    // over. The next drain finds the charge empty and takes a life.
    g.Drain(10);
    EXPECT_EQ(g.lifeCharge, 0);
    EXPECT_EQ(g.lives, 3);
    g.Drain(1);
    EXPECT_EQ(g.lives, 2);
    g.lives = 1;
    EXPECT_EQ(g.LoseLife(), 0);
    EXPECT_TRUE(g.gameOver);

    g.Reset(300);
    // Index 0 of tries and right is the total and the other indexes are single operations, so each
    // answer counts in tries[0] and tries[2]. After the twentieth, rightInBlock reads 0 while the
    // totals stand at 20.
    for (int i = 0; i < 20; ++i) g.RecordAnswer(2, 1, 1);
    EXPECT_EQ(g.tries[0], 20);
    EXPECT_EQ(g.tries[2], 20);
    EXPECT_EQ(g.right[0], 20);
    EXPECT_EQ(g.rightInBlock, 0);
    CFrimGame before = g;
    // With both last arguments 0 the call changes nothing, not even the number of tries.
    g.RecordAnswer(1, 0, 0);
    EXPECT_EQ(g, before);
}

// A record whose fields mostly differ from a new game's, so one lost in saving shows up in the
// comparison. Its values must stay inside the loader's limits, for example a charge below 50 and a
// level below 9, because the tests expect its unpatched image to load.
CFrimGame playedGame() {
    CFrimGame g;
    g.Reset(410);
    std::strcpy(g.name.data(), "Pat");
    g.sceneType = 3;
    g.sceneId = 2000;
    g.level = 4;
    g.highestLevel = 5;
    g.lives = 2;
    g.lifeCharge = 33;
    g.score = 123456;
    g.savedScore = 100;
    g.encounterGate = 7;
    g.biscuitCount = 2;
    g.biscuitPositions[1] = -77;
    // Four different bytes, so a wrong byte order or a cut to 16 bits would change the value.
    g.creaturePositions[44] = 0x12345678;
    g.stuckPositions[11] = 9;
    g.chamberStages = {1, 2, 3};
    g.calcEnergy = 9;
    // The first entry is the total of the other four: 1 + 2 + 1 + 1 = 5.
    g.tries = {5, 1, 2, 1, 1};
    g.gameStarted = 1;
    g.operationKey = '-';
    return g;
}

TEST_F(RecordTest, ASavedGameLoadsBackEqual) {
    const CFrimGame g = playedGame();
    SavedGameImage image = SaveImage(g, 1);
    EXPECT_EQ(image.size(), 684u);
    // Six bytes of signature and then the 20 letters of the product name make the 26 compared.
    EXPECT_EQ(std::memcmp(image.data(), "QUOB\0\0Frimble Trouble Math", 26), 0);
    CFrimGame back;
    back.Reset(300);
    // Starts at 0 so that the 1 expected below can come only from the image.
    int16_t bland = 0;
    std::string message;
    ASSERT_EQ(LoadImage(image.data(), image.size(), back, bland, message), kLoadOk) << message;
    CFrimGame want = g;
    want.encounterGate = 0;  // not kept in the file
    // Copied from the loaded record, which leaves this flag out of the comparison.
    want.lifeSoundDue = back.lifeSoundDue;
    EXPECT_EQ(back, want);
    EXPECT_EQ(bland, 1);
}

TEST_F(RecordTest, BadFilesLeaveTheRecordAsItWas) {
    const SavedGameImage good = SaveImage(playedGame(), 0);
    // One change to a good image and the answer expected. Each case breaks a single thing, so a
    // refusal can be traced to one check.
    struct Case {
        const char* name;
        size_t at;       // offset patched (SIZE_MAX: none)
        int bytes;       // 1, 2 or 4
        int32_t value;
        size_t size;     // bytes handed to the loader
        int result;
        const char* message;
    };
    // Offset 0 is patched by the signature case, so it can't stand for no patch here.
    const size_t none = SIZE_MAX;
    // Many cases sit one step past a limit: lives 6 where 5 is the most, charge 50 where the
    // fiftieth unit becomes a life, energy 16 where a new game has 15. Grade 305 lies between the
    // accepted 300 and 410, so grades are not a plain range. Byte 72 is the third character of the
    // version text at 70.
    const Case cases[] = {
        {"short", none, 0, 0, 600, kLoadUnreadable, kUnreadableMessage},
        {"long", none, 0, 0, 685, kLoadUnreadable, kUnreadableMessage},
        {"foreign signature", 0, 1, 'X', 684, kLoadUnreadable, kUnreadableMessage},
        {"another product", 6, 1, 'G', 684, kLoadForeign, kForeignMessage},
        {"newer version", 72, 1, '1', 684, kLoadNewer, kNewerMessage},
        {"level 0", 616, 2, 0, 684, kLoadUnreadable, kUnreadableMessage},
        {"level 9", 616, 2, 9, 684, kLoadUnreadable, kUnreadableMessage},
        {"highest level 10", 614, 2, 10, 684, kLoadUnreadable, kUnreadableMessage},
        {"lives 6", 610, 2, 6, 684, kLoadUnreadable, kUnreadableMessage},
        {"charge 50", 612, 2, 50, 684, kLoadUnreadable, kUnreadableMessage},
        {"grade 95", 604, 2, 95, 684, kLoadUnreadable, kUnreadableMessage},
        {"grade 305", 604, 2, 305, 684, kLoadUnreadable, kUnreadableMessage},
        {"grade 700", 604, 2, 700, 684, kLoadUnreadable, kUnreadableMessage},
        {"scene type 9", 582, 2, 9, 684, kLoadUnreadable, kUnreadableMessage},
        {"scene id 2500", 608, 2, 2500, 684, kLoadUnreadable, kUnreadableMessage},
        {"energy 16", 578, 4, 16, 684, kLoadUnreadable, kUnreadableMessage},
        {"countdown 101", 574, 4, 101, 684, kLoadUnreadable, kUnreadableMessage},
        {"countdown -1", 574, 4, -1, 684, kLoadUnreadable, kUnreadableMessage},
        {"biscuits 51", 620, 2, 51, 684, kLoadUnreadable, kUnreadableMessage},
        {"chamber stage 4", 664, 2, 4, 684, kLoadUnreadable, kUnreadableMessage},
        // A score or count the next right answer would carry past its end.
        {"score -1", 554, 4, -1, 684, kLoadUnreadable, kUnreadableMessage},
        {"score 2,000,000,001", 554, 4, 2000000001, 684, kLoadUnreadable, kUnreadableMessage},
        {"saved score -5", 558, 4, -5, 684, kLoadUnreadable, kUnreadableMessage},
        {"tries -1", 584, 2, -1, 684, kLoadUnreadable, kUnreadableMessage},
        {"division tries -2", 592, 2, -2, 684, kLoadUnreadable, kUnreadableMessage},
        {"right -1", 594, 2, -1, 684, kLoadUnreadable, kUnreadableMessage},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.end());
        // The buffer never shrinks. The short case keeps 684 bytes and just tells the loader 600,
        // while the long one gains a zero byte.
        bytes.resize(std::max<size_t>(c.size, bytes.size()), 0);
        if (c.at != none) {
            if (c.bytes == 1) bytes[c.at] = static_cast<uint8_t>(c.value);
            if (c.bytes == 2) codecs::putLe16(bytes.data() + c.at, static_cast<uint16_t>(c.value));
            if (c.bytes == 4) codecs::putLe32(bytes.data() + c.at, static_cast<uint32_t>(c.value));
        }
        CFrimGame record;
        record.Reset(300);
        // A score a new game never has, so a loader that reset the record before refusing would be
        // caught.
        record.score = 42;
        const CFrimGame before = record;
        // Neither 0 nor 1, the values the tests save, so a write to it on a refused load would be
        // seen.
        int16_t bland = 5;
        std::string message;
        EXPECT_EQ(LoadImage(bytes.data(), c.size, record, bland, message), c.result) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(record, before) << c.name;
        EXPECT_EQ(bland, 5) << c.name;
    }
    // An older version loads.
    std::vector<uint8_t> older(good.begin(), good.end());
    // Replaces the three version characters at 70 to 72 and leaves the byte after them alone. Just
    // the result is checked here, not the record's contents.
    std::memcpy(older.data() + 70, "0.9", 3);
    CFrimGame record;
    int16_t bland = 0;
    std::string message;
    EXPECT_EQ(LoadImage(older.data(), older.size(), record, bland, message), kLoadOk);
}

}  // namespace
}  // namespace frimble
