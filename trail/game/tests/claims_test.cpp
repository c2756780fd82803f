// The gold fields' rules without a screen: the claims other stampeders take,
// the remembered claims, the mines and their value, the 'CLMN' texts, and
// `datatool tavikres mine` on the demo's mines and on hand-made ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "tools/datatool/testing.h"
#include "tools/tavikres/tavikres.h"
#include "trail/engine/celsource.h"
#include "trail/engine/picture.h"
#include "trail/engine/resourcefile.h"
#include "trail/game/claims.h"
#include "trail/game/game_context.h"
#include "trail/game/le_bytes.h"

namespace trail {
namespace {

using namespace claims;

std::set<int> takenClaims(const GameContext& g) {
    std::set<int> taken;
    for (int i = 0; i < kClaims; ++i)
        if (g.claimState(i) == kTaken) taken.insert(i);
    return taken;
}

std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

// A fresh context has no staked claim, so takeClaims() treats the visit as the first and goes by
// the date. The draws depend on the generator, so three seeds are tried and the counts are checked
// as bounds, not as exact numbers.
TEST(ClaimTaking, FirstVisitByDate) {
    struct Case {
        uint16_t day, month;
        std::set<int> always;  // taken whatever the dice say
        int lowDraws, highDraws;  // at most this many more among 0-10 and 11-24
    };
    std::set<int> lowExceptEight = range(0, 10);
    lowExceptEight.erase(8);
    std::set<int> allExceptEight = range(0, 24);
    allExceptEight.erase(8);
    // On 1 and 10 July the claims from 0 to 10 except 8 are certain, which leaves no low claim to
    // draw, while up to seven fall among 11 to 24. A later date need not mean more: 5 August takes
    // nothing, and 11 August takes all up to 24 but claim 8.
    const Case cases[] = {
        {20, 6, {}, 5, 7},
        {1, 7, lowExceptEight, 0, 7},
        {10, 7, lowExceptEight, 0, 7},
        {5, 8, {}, 0, 0},
        {11, 8, allExceptEight, 0, 0},
        {3, 10, {}, 0, 0},
        {29, 5, {}, 0, 0},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 99u}) {
            GameContext g;
            GameContext::Record record{};
            writeLe16(record, ctx::day, c.day);
            writeLe16(record, ctx::month, c.month);
            g.replaceRecord(record);
            crt::srand(seed);
            takeClaims(g);
            const std::set<int> taken = takenClaims(g);
            const std::string what = std::to_string(c.day) + "/" + std::to_string(c.month);
            EXPECT_EQ(taken.count(8), 0u) << what;
            for (int i : c.always) EXPECT_EQ(taken.count(i), 1u) << what << " claim " << i;
            int low = 0, high = 0;
            for (int i : taken) {
                // Certain claims are left out, so low and high count only what the draws added.
                if (c.always.count(i)) continue;
                EXPECT_LE(i, 24) << what;
                (i <= 10 ? low : high) += 1;
            }
            EXPECT_LE(low, c.lowDraws) << what;
            EXPECT_LE(high, c.highDraws) << what;
            if (c.highDraws) {
                EXPECT_GE(high, 1) << what;
            }
        }
    }
}

TEST(ClaimTaking, LaterVisitsByFreeClaims) {
    // Claim 8 is staked by the player, so a staked claim makes every visit a later one.
    auto withFree = [](std::vector<int> free) {
        GameContext g;
        g.clearRecord();
        // The order matters: all claims are taken first, then claim 8 is staked and the listed
        // claims are freed over that.
        for (int i = 0; i < kClaims; ++i) g.setClaimState(i, kTaken);
        g.setClaimState(8, kStaked);
        for (int i : free) g.setClaimState(i, kFree);
        return g;
    };
    {
        GameContext g = withFree({30});
        takeClaims(g);
        EXPECT_EQ(g.claimState(30), kFree);  // one free claim: none taken
    }
    {
        GameContext g = withFree({3, 12, 20, 27, 33});
        takeClaims(g);
        EXPECT_EQ(g.claimState(3), kTaken);  // the lowest of five
        for (int i : {12, 20, 27, 33}) EXPECT_EQ(g.claimState(i), kFree) << i;
    }
    // Which two go depends on the seed, so only their number is checked. Over 200 seeds, drawing
    // the same claim twice would show up as a count of 1.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const std::vector<int> free = {0, 4, 9, 15, 22, 34};
        GameContext g = withFree(free);
        crt::srand(seed);
        takeClaims(g);
        int taken = 0;
        for (int i : free) taken += g.claimState(i) == kTaken;
        EXPECT_EQ(taken, 2) << "seed " << seed;  // six free: always two
        EXPECT_EQ(g.claimState(8), kStaked);
    }
    // A taken claim 8 is set free again.
    GameContext g = withFree({1, 2});
    g.setClaimState(8, kTaken);
    // Claim 8 no longer stands as staked, so another claim has to be, or the visit would count as
    // a first one.
    g.setClaimState(5, kStaked);
    takeClaims(g);
    EXPECT_EQ(g.claimState(8), kFree);
}

TEST(ClaimSlots, TheFourthClaimRetiresTheFirst) {
    GameContext g;
    g.clearRecord();
    bool reopened = true;
    std::vector<int> slots;
    // New claims go to slots 1, 2, 0 and then 1 again: the count of opened claims, this one
    // included, modulo 3, so 1, 2, 3 and 4 give 1, 2, 0 and 1. The current claim is read from the
    // staked id, which is therefore set before the call.
    for (int claim : {0, 5, 9}) {
        g.setStakedClaimId(static_cast<uint16_t>(kFirstMineId + claim));
        g.setClaimState(claim, kStaked);
        slots.push_back(openClaimSlot(g, reopened));
        EXPECT_FALSE(reopened);
        g.setClaimCell(slots.back(), 2, 3, 4);
    }
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 0}));
    // Back to the second: its old slot, nothing retired.
    g.setStakedClaimId(kFirstMineId + 5);
    EXPECT_EQ(openClaimSlot(g, reopened), 2);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(g.claimsOpened(), 3);
    // A fourth claim takes the first one's slot: the first is given up.
    g.setStakedClaimId(kFirstMineId + 20);
    EXPECT_EQ(openClaimSlot(g, reopened), 1);
    EXPECT_FALSE(reopened);
    // The claim that loses its slot passes from staked to taken. Its cells are cleared for the
    // newcomer, while slot 2 keeps the mark set above.
    EXPECT_EQ(g.claimState(0), kTaken);
    EXPECT_EQ(g.claimCell(1, 2, 3), 0);
    EXPECT_EQ(g.claimCell(2, 2, 3), 4);
    EXPECT_EQ(g.claimSlot(1), kFirstMineId + 20);
    EXPECT_EQ(g.claimsOpened(), 4);
}

std::vector<uint8_t> mineBytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> b(2 * words.size());
    for (size_t i = 0; i < words.size(); ++i) writeLe16(b, 2 * i, words[i]);
    return b;
}

// Word 0 is not a place; row r, column c sits at word 1 + 8 * r + c, so row 2, column 3 is word
// 20. Yields 1 to 4 are worth 10, 1000, 10000 and 50000, and the 9 in row 4, column 0 adds
// nothing.
TEST(Mines, ValueSumsAllFortyPlaces) {
    std::vector<uint16_t> words(41, 0);
    words[1] = 1;   // row 0, column 0
    words[8] = 2;   // row 0, column 7
    words[20] = 3;  // row 2, column 3
    words[40] = 4;  // row 4, column 7
    words[33] = 9;  // not a yield: worth nothing
    const Mine m = Mine::parse(mineBytes(words));
    EXPECT_EQ(m.yield(4, 7), 4);
    EXPECT_EQ(m.yield(5, 0), 0);
    EXPECT_EQ(mineValue(m), 10u + 1000 + 10000 + 50000);
    // A short resource: the places it lacks yield nothing.
    EXPECT_EQ(mineValue(Mine::parse(mineBytes({0, 4, 4}))), 100000u);
    EXPECT_EQ(mineValue(Mine::parse({})), 0u);
}

TEST(Mines, GridPlacesAndLayout) {
    struct Case {
        int x, y, row, column;
    };
    // Places are 75 wide and 30 high from y 120, and a right or lower edge belongs to the place
    // before it: x 75 is column 0 and 76 column 1, y 150 is row 0 and 151 row 1. The outer edges
    // 600 and 270 therefore still hit.
    const Case cases[] = {{0, 120, 0, 0}, {75, 150, 0, 0}, {76, 151, 1, 1}, {599, 270, 4, 7}, {600, 269, 4, 7}};
    for (const Case& c : cases) {
        int row = -1, column = -1;
        EXPECT_TRUE(gridPlaceAt(c.x, c.y, row, column)) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
    int row = 0, column = 0;
    EXPECT_FALSE(gridPlaceAt(300, 119, row, column));
    EXPECT_FALSE(gridPlaceAt(300, 271, row, column));
    EXPECT_FALSE(gridPlaceAt(601, 200, row, column));
    EXPECT_EQ(layoutAt(0, 6), 0);    // the place to the left is dug
    EXPECT_EQ(layoutAt(1, 5), -1);   // the place to the right
    EXPECT_EQ(layoutAt(3, 3), 30);
}

TEST(ClaimNamesAndAreas, TextsEndAtTheirFieldsAndTheData) {
    // Names take 38 bytes each from offset 6, area labels 25 each from 1355. The size leaves room
    // for labels 0 to 2 only.
    std::vector<uint8_t> bytes(1355 + 25 * 3, 0);
    const std::string full(38, 'A');  // a name filling its field without a zero byte
    std::copy(full.begin(), full.end(), bytes.begin() + 6 + 38 * 2);
    // Follows the full name directly: a read that ran past the field would give 39 characters.
    bytes[6 + 38 * 3] = 'B';
    const std::string label = "Bonanza Creek";
    std::copy(label.begin(), label.end(), bytes.begin() + 1355 + 25 * 1);
    // This label fills the last bytes of the data, so reading on for a zero byte would leave the
    // buffer.
    const std::string longLabel(25, 'L');
    std::copy(longLabel.begin(), longLabel.end(), bytes.begin() + 1355 + 25 * 2);
    const ClaimNames names(bytes);
    EXPECT_EQ(names.claimName(2), full);
    EXPECT_EQ(names.claimName(3), "B");
    EXPECT_EQ(names.claimName(35), "");
    EXPECT_EQ(names.claimName(-1), "");
    EXPECT_EQ(names.areaLabel(1), "Bonanza Creek");
    EXPECT_EQ(names.areaLabel(2), longLabel);
    EXPECT_EQ(names.areaLabel(3), "");  // past the data
    EXPECT_EQ(names.areaLabel(60000), "");
    EXPECT_EQ(claimIndexOf(42040), 0);
    EXPECT_EQ(claimIndexOf(42074), 34);
    for (uint16_t outside : {0, 42039, 42075, 42089}) EXPECT_EQ(claimIndexOf(outside), -1) << outside;

    // The words 1 to 5 behind the all-zero record must not turn into a second area.
    const auto areas = parseMapAreas(mineBytes({2, 10, 20, 10, 20, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(areas.size(), 1u);  // the list ends at the all-zero record
    EXPECT_EQ(areas[0].id, 23);
    EXPECT_TRUE(areaAt(areas, 15, 15));
    EXPECT_FALSE(areaAt(areas, 10, 15));  // edges are outside
}

// The claim's picture keeps its digging grid inside its frame: where the
// figures stand past the stage's left and right edges, the frame alone shows.
TEST(ClaimPicture, TheGridStaysInsideTheFrame) {
    auto file = ResourceFile::openPath(std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES");
    ASSERT_TRUE(file && file->hasLibrary());
    registerStandardTemplates(*file);
    ResourceBlock block(makeTag("CBMP"), 43000, file.get());
    CbmpCelGroup cels(block, 43000);
    Rect r;
    Picture* picture = cels.celPicture(0, r);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width(), 600);
    const uint8_t* px = picture->lockPixels();
    ASSERT_NE(px, nullptr);
    // The top left pixel serves as the frame's colour, so the checks need no fixed palette index.
    const uint8_t frame = px[0];
    int outside = 0, grid = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < 600; ++x) {
            const uint8_t p = px[static_cast<ptrdiff_t>(y) * picture->rowLength + x];
            if ((x < 10 || x >= 590) && p != frame) ++outside;
            // Without this count a picture in one flat colour would pass. Row 150 has 580 pixels
            // between the side strips, and more than 500 of them must differ from the frame.
            if (y == 150 && x >= 10 && x < 590 && p != frame) ++grid;  // a row of the grid, inside
        }
    picture->unlockPixels();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(grid, 500);
}

TEST(SeasonGold, PerDayAndTheSupply) {
    struct Case {
        uint32_t value;
        int16_t partner;
        uint16_t perDay;
    };
    // The value is divided by a number that goes with the partner, 110 for 1, 90 for 2 and 100 for
    // 4, dropping the remainder, so 99 gives 0. Partners 0 and 5 give 0. In the last row 7208960 /
    // 100 is 72089, and 72089 - 65536 = 6553.
    const Case cases[] = {{110000, 1, 1000}, {90000, 2, 1000}, {105, 3, 1}, {100, 4, 1}, {99, 4, 0},
                          {50000, 0, 0},     {50000, 5, 0},    {7208960, 4, 6553}};  // the low 16 bits of 72089
    for (const Case& c : cases) EXPECT_EQ(goldPerDay(c.value, c.partner), c.perDay) << c.value << " " << c.partner;
    EXPECT_EQ(goldSupplyOf(450), 450);
    EXPECT_EQ(goldSupplyOf(32767), 32767);
    EXPECT_EQ(goldSupplyOf(32768), 32767);  // saturates rather than wrapping negative
    EXPECT_EQ(goldSupplyOf(4000000000u), 32767);
}

TEST(MineDatatool, PrintsTheDemoMinesAndRefusesBadOnes) {
    if (!classics::testing::datatoolBuilt()) GTEST_SKIP() << "no datatool";
    const std::string demo = std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES";
    std::set<unsigned> yieldsSeen;
    for (int i = 0; i < kClaims; ++i) {
        const auto r = classics::testing::runDatatool("tavikres mine " + demo + " " + std::to_string(kFirstMineId + i));
        ASSERT_EQ(r.status, 0) << r.output;
        std::istringstream in(r.output);
        // Added up again from the printed yields, so the value line is checked against the grid
        // above it.
        uint32_t sum = 0;
        for (int row = 0; row < kRows; ++row) {
            std::string line;
            std::getline(in, line);
            std::istringstream words(line);
            unsigned y = 0;
            int n = 0;
            // Reads to the end of the line, so a row with too few or too many numbers shows in n.
            while (words >> y) {
                ++n;
                yieldsSeen.insert(y);
                sum += yieldValue(static_cast<uint16_t>(y));
            }
            EXPECT_EQ(n, kColumns) << line;
        }
        std::string last;
        std::getline(in, last);
        EXPECT_EQ(last, "value " + std::to_string(sum));
    }
    EXPECT_EQ(yieldsSeen, (std::set<unsigned>{0, 1, 2, 3, 4}));

    const auto dir = std::filesystem::temp_directory_path() / ("mine_datatool_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    tavikres::LibraryWriter lib;
    lib.add(makeTag("VERS"), 1, tavikres::makeVers(1));
    // The first word is not printed. The 5 is printed as it stands but is worth nothing, and the
    // places the data lacks print as 0, so the value is 10 + 1000 + 10000 + 50000 = 61010.
    lib.add(makeTag("CMIN"), 42040, mineBytes({7, 1, 2, 3, 4, 5}));  // short, with a yield above 4
    ASSERT_TRUE(lib.write(dir / "LIB"));
    const std::string file = (dir / "LIB").string();
    const auto r = classics::testing::runDatatool("tavikres mine " + file + " 42040");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "1 2 3 4 5 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\nvalue 61010\n");
    EXPECT_EQ(classics::testing::runDatatool("tavikres mine " + file + " 42041").status, 1);
    EXPECT_EQ(classics::testing::runDatatool("tavikres mine " + file).status, 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace trail
