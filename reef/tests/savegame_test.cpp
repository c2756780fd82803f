// Saved games: a game saved, loaded and saved again is the same file; a
// damaged file is refused whole with the game as it was; datatool reef game
// prints what the loader accepts.
#include "reef/savegame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/crt/crt.h"
#include "platform/win16/testing.h"
#include "reef/bytes.h"
#include "reef/data/demokinds.h"
#include "reef/reefmgr.h"

namespace reef {
namespace {

namespace fs = std::filesystem;

// Each test runs in a directory named after the process id, so test processes running at once
// don't touch each other's files. SetUp leaves a started practice game in the globals game and
// fish, which the tests save, spoil and compare. TearDown runs even when an ASSERT in SetUp fails.
struct SavedGames : ::testing::Test {
    fs::path dir = fs::path(CLASSICS_BINARY_DIR) / ("savegame_test_" + std::to_string(getpid()));
    void SetUp() override {
        win16::test::useVirtualBackend();
        fs::create_directories(dir / "user");
        win16::setFileRoots((dir / "data").string(), (dir / "user").string());
        ASSERT_TRUE(ReefInitFrom(WriteFishKinds(demo::DemoFishKinds())));
        caf_prototype = -1;
        // Reset whole, then filled with non-zero values, so a field lost in saving or loading
        // differs from the zeroed GAME the round trip starts from.
        game = GAME{};
        game.gamType = 1;
        game.daynight = 2;
        game.curFish = 2;
        game.fishList = {3, 9, 10, 13};
        game.score = 12345;
        game.nextscore = 25000;
        // Seeded before the reef is filled, so that whatever is drawn from this generator repeats
        // from run to run.
        crt::srand(3);
        ReefMgrInit(demo::kPracticeKind, 2);
        fish[0].status = kPlayer;
    }
    void TearDown() override {
        ReefMgrEnd();
        win16::resetForTest();
        fs::remove_all(dir);
    }
    // The file is the game header followed by one fixed-size record per slot. Slot 0 starts at
    // kGameSize, slot 2 at kGameSize + 2 * kFishSize.
    static size_t Record(int slot) { return kGameSize + static_cast<size_t>(slot) * kFishSize; }
    // Gives -1 when no live fish has the kind. The coral row passes the result straight to Record,
    // so it needs the practice reef to hold a live coral.
    static int FirstOf(uint16_t kind) {
        for (int i = 0; i < kNumSlots; ++i)
            if (fish[static_cast<size_t>(i)].kind == kind && LiveRecord(fish[static_cast<size_t>(i)])) return i;
        return -1;
    }
    // A missing file reads as an empty vector, not as an error, so callers must check the size or
    // the contents.
    std::vector<uint8_t> File(const std::string& name) const {
        std::ifstream in(dir / "user" / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Opening for output truncates, so BAD.GAM can be rewritten for row after row, even with fewer
    // bytes.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir / "user" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(SavedGames, SaveLoadSaveIsTheSameFile) {
    ASSERT_TRUE(PopFileWrite("REEF1.GAM"));
    const std::vector<uint8_t> first = File("REEF1.GAM");
    // Without this check, two files that were never written would both read as empty and pass the
    // last comparison.
    ASSERT_EQ(first.size(), kSavedGameSize);
    const GAME saved = game;
    const int live = num_fish;
    game = GAME{};
    // The reef is started again with other arguments, so the checks below can't pass on state left
    // over from before the save.
    ReefMgrInit(5, 1);
    // Written in capitals and read in small letters: the name must be found whatever its case.
    ASSERT_TRUE(PopFileRead("reef1.gam"));
    EXPECT_EQ(game, saved);
    EXPECT_EQ(num_fish, live);
    EXPECT_EQ(time_of_day, 2);
    ASSERT_TRUE(PopFileWrite("REEF2.GAM"));
    // Comparing bytes also covers the fish records, of which the checks above look only at the
    // number.
    EXPECT_EQ(File("REEF2.GAM"), first);
}

TEST_F(SavedGames, DamagedFilesAreRefusedWithTheGameUnchanged) {
    const std::vector<uint8_t> good = WriteSavedGame(game, fish);
    // A live slot to spoil: the player's fish.
    const size_t slot0 = kGameSize;
    // Offsets count bytes in the saved file. The header starts with three 16-bit values at 0, 2
    // and 4, then the four list numbers from 6, so 8 is the second of them and the 32-bit score
    // follows at 6 + 4 * 2 = 14. Within a fish record, status is at 0, kind at 4, target at 6,
    // screen at 8 and link at 12.
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } rows[] = {
        {"short", [](auto& b) { b.resize(b.size() - 1); }},
        {"long", [](auto& b) { b.push_back(0); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"game type 7", [](auto& b) { putLe16(b.data(), 7); }},
        {"time of day 3", [](auto& b) { putLe16(b.data() + 2, 3); }},
        {"fifth fish of a challenge", [](auto& b) { putLe16(b.data() + 4, 5); }},
        {"list number 104", [](auto& b) { putLe16(b.data() + 8, 104); }},
        {"unterminated name", [](auto& b) { std::fill_n(b.begin() + 24, 20, 'A'); }},
        {"kind 90", [slot0](auto& b) { putLe16(b.data() + slot0 + 4, 90); }},
        {"created fish outside Create-A-Fish",
         [slot0](auto& b) { putLe16(b.data() + slot0 + 4, kCreatedFish); }},
        {"link 200", [slot0](auto& b) { putLe16(b.data() + slot0 + 12, 200); }},
        {"target 119", [slot0](auto& b) { putLe16(b.data() + slot0 + 6, 119); }},
        {"screen 9", [slot0](auto& b) { putLe16(b.data() + slot0 + 8, 9); }},
        {"created fish too fast", [](auto& b) { putLe16(b.data(), 3), putLe16(b.data() + 44, 550); }},
        {"created fish with an unknown ability",
         [](auto& b) { putLe16(b.data(), 3), putLe16(b.data() + 56, 5); }},
        // Damage that play would turn into a reef walking in circles.
        {"a coral's status 401h", [](auto& b) { putLe32(b.data() + Record(FirstOf(kCoral)), 0x401); }},
        {"status 400h with another bit", [slot0](auto& b) { putLe32(b.data() + slot0, 0x100400); }},
        {"status bit 10000h", [slot0](auto& b) { putLe32(b.data() + slot0, 0x110000); }},
        {"a meal naming a never-used slot",
         [](auto& b) {
             // The last slot is zeroed first to make it never used; then slot 1 is set to eat it.
             // A target that merely died is accepted further down.
             std::fill_n(b.begin() + static_cast<long>(Record(kLastSlot)), kFishSize, 0);
             putLe32(b.data() + Record(1), kEatWhole);
             putLe16(b.data() + Record(1) + 6, kLastSlot);
         }},
        {"no player's fish", [](auto& b) { std::fill_n(b.begin() + static_cast<long>(Record(0)), kFishSize, 0); }},
        {"score 7FFFFFFFh", [](auto& b) { putLe32(b.data() + 14, 0x7FFFFFFF); }},
        {"negative score", [](auto& b) { putLe32(b.data() + 14, 0xFFFFFFFF); }},
    };
    // Taken once and never restored between rows, so a refused load that changes the game fails
    // its own row.
    const GAME before = game;
    const auto fishBefore = fish;
    for (const Row& r : rows) {
        // A fresh copy for each row keeps the damage of one from hiding whether the next is
        // caught.
        std::vector<uint8_t> bytes = good;
        r.spoil(bytes);
        std::string reason;
        // Checked twice: here on the bytes alone, where a reason must be given, then through a
        // file, the path that could overwrite the running game.
        EXPECT_FALSE(ReadSavedGame(bytes, &reason)) << r.what;
        EXPECT_FALSE(reason.empty()) << r.what;
        Put("BAD.GAM", bytes);
        EXPECT_FALSE(PopFileRead("BAD.GAM")) << r.what;
        EXPECT_EQ(game, before) << r.what;
        EXPECT_TRUE(std::equal(fish.begin(), fish.end(), fishBefore.begin(),
                               [](const auto& a, const auto& b) {
                                   return a.status == b.status && a.kind == b.kind && a.where == b.where &&
                                          a.next == b.next;
                               }))
            << r.what;
    }
    EXPECT_FALSE(PopFileRead("NONE.GAM"));
    // A record never used (all zero) is no damage; nor are the targets the
    // program's own saves hold: a fish that died since, a screen to go to.
    std::vector<uint8_t> bytes = good;
    // Slot 100 may be empty; the same zeroes in slot 0 are refused above, because the player's
    // fish must be there.
    std::fill_n(bytes.begin() + static_cast<long>(kGameSize + 100 * kFishSize), kFishSize, 0);
    EXPECT_TRUE(ReadSavedGame(bytes));
    bytes = good;
    // Slot 2 is marked dead but keeps the rest of its record, so slot 1 may still name it as its
    // target.
    putLe32(bytes.data() + Record(2), kDead);
    putLe32(bytes.data() + Record(1), kPursuing);
    putLe16(bytes.data() + Record(1) + 6, 2);
    // With this status the field at offset 6 holds a screen, not a slot, and 8 is accepted there.
    putLe32(bytes.data() + Record(3), kGoElsewhere);
    putLe16(bytes.data() + Record(3) + 6, 8);
    std::string reason;
    EXPECT_TRUE(ReadSavedGame(bytes, &reason)) << reason;
}

TEST_F(SavedGames, DatatoolPrintsTheGameAndItsLiveSlots) {
    const std::string tool = std::string(CLASSICS_BINARY_DIR) + "/bin/datatool";
    if (!fs::exists(tool)) GTEST_SKIP() << "no datatool";
    ASSERT_TRUE(PopFileWrite("REEF.GAM"));
    auto run = [&](const std::string& file, std::string& out) {
        // Error output is joined to the normal output, so the refusal message checked at the end
        // lands in out, and a stray warning would break the exact comparison.
        std::FILE* p = popen((tool + " reef game " + file + " 2>&1").c_str(), "r");
        char buf[4096];
        size_t n;
        out.clear();
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        return WEXITSTATUS(pclose(p));
    };
    std::string out;
    ASSERT_EQ(run((dir / "user" / "REEF.GAM").string(), out), 0) << out;
    // Game type, time of day, current fish, score and next score, as SetUp set them.
    std::string expect = "1 2 2 12345 25000\n";
    for (int i = 0; i < kNumSlots; ++i) {
        const FISH_DATA& f = fish[static_cast<size_t>(i)];
        if (!LiveRecord(f)) continue;
        char line[80];
        // Status is printed in hexadecimal without a prefix, the other fields in decimal.
        std::snprintf(line, sizeof line, "%d %u %u %d %d %x\n", i, f.kind, f.screen, f.where.x, f.where.y,
                      f.status);
        expect += line;
    }
    EXPECT_EQ(out, expect);
    // The leading newline ties the match to the start of a line: slot 0, kind 0.
    EXPECT_NE(out.find("\n0 0 "), std::string::npos);     // the player's fish
    EXPECT_NE(out.find(" 100000\n"), std::string::npos);  // its status in hexadecimal
    std::vector<uint8_t> bytes = File("REEF.GAM");
    // The same damage as the loader's first header row, so the tool must refuse it too, with exit
    // code 1 and the bad value in its message.
    putLe16(bytes.data(), 7);
    Put("BAD.GAM", bytes);
    EXPECT_EQ(run((dir / "user" / "BAD.GAM").string(), out), 1);
    EXPECT_NE(out.find("game type 7"), std::string::npos) << out;
}

}  // namespace
}  // namespace reef
