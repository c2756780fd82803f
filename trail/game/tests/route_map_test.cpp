// Route records and rapids maps read within their resource, the checkpoint
// search, and datatool's route and world listings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/datatool/testing.h"
#include "tools/tavikres/tavikres.h"
#include "trail/game/route_map.h"

namespace trail {
namespace {

std::vector<uint8_t> words(const std::vector<uint16_t>& w) {
    std::vector<uint8_t> b;
    for (uint16_t v : w) b.push_back(static_cast<uint8_t>(v & 0xFF)), b.push_back(static_cast<uint8_t>(v >> 8));
    return b;
}

TEST(RouteMap, ReadsOnlyRecordsTheCountAndTheDataHold) {
    struct Case {
        std::vector<uint16_t> data;
        int words;
        int16_t count;
    };
    const Case cases[] = {
        {{2, 1, 2, 3, 4, 5, 6}, 3, 2},         // exact
        {{5, 1, 2, 3, 4, 5, 6, 7}, 3, 2},      // count beyond the data
        {{1, 1, 2, 3, 4, 5, 6}, 3, 1},         // data beyond the count
        {{3, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, 1},
        {{}, 3, 0},
        {{0xFFFF}, 5, 0},
    };
    for (const Case& c : cases) {
        RouteMap map(words(c.data), c.words);
        EXPECT_EQ(map.count(), c.count) << c.data.size();
        for (int i = 0; i < map.count(); ++i)
            for (int w = 0; w < c.words; ++w) EXPECT_EQ(map.word(i, w), c.data[1 + i * c.words + w]);
        EXPECT_EQ(map.word(map.count(), 0), 0);
        EXPECT_EQ(map.word(-1, 0), 0);
    }
    std::vector<uint8_t> odd = words({1, 7, 8});
    odd.push_back(9);  // a stray byte after a short record
    EXPECT_EQ(RouteMap(odd, 3).count(), 0);
}

// A map of the given size whose cells are all water but those listed.
std::vector<uint8_t> world(uint16_t cols, uint16_t rows, std::vector<std::array<int, 3>> set) {
    std::vector<uint16_t> w{cols, rows};
    w.resize(2 + static_cast<size_t>(cols) * rows, 0);
    for (auto [c, r, v] : set) w[2 + static_cast<size_t>(r) * cols + c] = static_cast<uint16_t>(v);
    return words(w);
}

TEST(WorldGrid, RefusesShortMapsAndCountsOutsideAsLand) {
    EXPECT_EQ(WorldGrid(words({3, 3, 0, 0})).error(), WorldGrid::Error::kTooShort);
    EXPECT_EQ(WorldGrid(words({0, 3})).error(), WorldGrid::Error::kNoCells);
    EXPECT_EQ(WorldGrid(words({3})).error(), WorldGrid::Error::kNoCells);
    WorldGrid g(world(4, 3, {{1, 2, 37}}));
    ASSERT_TRUE(g.valid());
    EXPECT_EQ(g.cell(1, 2), 37);
    EXPECT_EQ(g.cell(-1, 0), worldcell::kFirstLand);
    EXPECT_EQ(g.cell(4, 0), worldcell::kFirstLand);
    EXPECT_EQ(g.cell(0, 3), worldcell::kFirstLand);
}

TEST(WorldGrid, FindCheckpoint) {
    // Checkpoints at rows 10 (cols 2 and 5), 6 (col 3), 1 (never searched).
    WorldGrid g(world(8, 12, {{2, 10, 37}, {5, 10, 37}, {3, 6, 37}, {4, 1, 37}}));
    struct Case {
        int y;
        int cx, cy;
    };
    const Case cases[] = {
        {32767, 2 * 16 + 8, 10 * 16 + 8},  // lowest: the first met from the bottom
        {10 * 16, 5 * 16 + 8, 10 * 16 + 8},
        {8 * 16, 5 * 16 + 8, 10 * 16 + 8},  // nearest at or below
        {6 * 16 + 3, 3 * 16 + 8, 6 * 16 + 8},
        {2 * 16, 3 * 16 + 8, 6 * 16 + 8},  // above all: the highest searched
        {0, 3 * 16 + 8, 6 * 16 + 8},
    };
    for (const Case& c : cases) {
        auto r = g.findCheckpoint(0, c.y);
        ASSERT_TRUE(r) << c.y;
        EXPECT_EQ(r->x, c.cx) << c.y;
        EXPECT_EQ(r->y, c.cy) << c.y;
    }
    // Only one below the boat, several above in one row: the leftmost of the lowest row above.
    WorldGrid h(world(8, 12, {{1, 4, 37}, {6, 4, 37}}));
    EXPECT_EQ(h.findCheckpoint(0, 10 * 16)->x, 1 * 16 + 8);
    EXPECT_FALSE(WorldGrid(world(8, 12, {{4, 1, 37}})).findCheckpoint(0, 32767));
}

std::string runDatatool(const std::string& args, int& status) {
    const auto r = classics::testing::runDatatool("tavikres " + args);
    status = r.status;
    return r.output;
}

TEST(DatatoolRoutes, ListsRoutesAndMaps) {
    if (!classics::testing::datatoolBuilt()) GTEST_SKIP() << "no datatool";
    int status = -1;
    const std::string demo = std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES";
    std::string ship = runDatatool("route " + demo + " SMAP 31000", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ship.substr(0, ship.find('\n')), "0 14 0 0");
    EXPECT_NE(ship.find("\n11 170 0 2\n"), std::string::npos);
    std::string map = runDatatool("world " + demo + " 39000", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(map.substr(0, 6), "38 50\n");
    EXPECT_NE(map.find("\ncheckpoint 296 712\n"), std::string::npos);

    // Hand-made: a foot route whose count says more than it holds, a map
    // without checkpoints, a short map and one without cells.
    const auto dir = std::filesystem::temp_directory_path() / ("route_map_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    tavikres::LibraryWriter lib;
    lib.add(makeTag("FMAP"), 7, words({9, 399, 1, 2, 0, 0, 200, 4, 3, 65535, 2}));
    lib.add(makeTag("SMAP"), 7, words({1, 5, 6, 7, 8, 9}));
    lib.add(makeTag("WRLD"), 1, world(3, 2, {{0, 0, 38}, {2, 1, 7}}));
    lib.add(makeTag("WRLD"), 2, words({4, 4, 0}));
    lib.add(makeTag("WRLD"), 3, words({0, 9}));
    ASSERT_TRUE(lib.write(dir / "LIB"));
    const std::string file = (dir / "LIB").string();
    EXPECT_EQ(runDatatool("route " + file + " FMAP 7", status), "0 399 1 2 0 0\n1 200 4 3 65535 2\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runDatatool("route " + file + " SMAP 7", status), "0 5 6 7\n");
    EXPECT_EQ(runDatatool("world " + file + " 1", status), "3 2\n38 0 0\n0 0 7\ncheckpoint none\n");
    EXPECT_EQ(status, 0);
    runDatatool("world " + file + " 2", status);
    EXPECT_NE(status, 0);
    runDatatool("world " + file + " 3", status);
    EXPECT_NE(status, 0);
    runDatatool("route " + file + " FMAP 8", status);
    EXPECT_NE(status, 0);
    runDatatool("route " + file + " XMAP 7", status);
    EXPECT_NE(status, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace trail
