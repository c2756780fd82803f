// Every archive id the game names is in the demo archive's index: the ids
// written in the sources of the engine, the shared routines, the hub and
// the exhibits (texts, sprite sets, fonts, drivers, banks, songs, effects),
// and the ranges they count through (the companion's nine hints of a view
// from its first id, the hub's story pages, the remarks 102 ... 105).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kIndex = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/vestro.NDX";
const fs::path kSources = fs::path(CLASSICS_SOURCE_DIR) / "exhibit";

std::set<int> IndexIds() {
    std::ifstream in(kIndex, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::set<int> ids;
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16)
        ids.insert(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    return ids;
}

// The ids named in the program's sources (not its tests or its demo data).
std::set<int> NamedIds() {
    std::set<int> ids;
    const std::regex literal(R"(\b(19[0-9]{3}|20[0-9]{3}|28[0-9]{3}|320[0-3][0-9])\b)");
    const std::regex hints(R"(SetViewHints\((\d+)\))");
    for (const char* dir : {"engine", "game", "hub", "exhibit4", "exhibit5"}) {
        if (!fs::exists(kSources / dir)) continue;
        for (const fs::directory_entry& f : fs::directory_iterator(kSources / dir)) {
            std::string ext = f.path().extension().string();
            if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(f.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                ids.insert(std::stoi((*it)[1]));
            for (std::sregex_iterator it(text.begin(), text.end(), hints), end; it != end; ++it)
                for (int i = 0; i < 9; ++i) ids.insert(std::stoi((*it)[1]) + i);
        }
    }
    return ids;
}

TEST(ArchiveIds, EveryIdTheGameNamesIsInTheDemoIndex) {
    if (!fs::exists(kIndex)) GTEST_SKIP() << "demo data not built";
    std::set<int> named = NamedIds();
    // Counted through rather than written out.
    struct Range {
        int first, last;
    } ranges[] = {{100, 106}, {28129, 28140}, {20100, 20162}, {20000, 20002}, {32009, 32032}};
    for (const Range& r : ranges)
        for (int id = r.first; id <= r.last; ++id) named.insert(id);
    // The sprite sets: each is three resources from its id.
    for (int set : {0, 20000, 28000})
        for (int i = 0; i < 3; ++i) named.insert(set + i);
    ASSERT_GT(named.size(), 130u);
    std::set<int> index = IndexIds();
    std::vector<int> missing;
    for (int id : named)
        if (!index.count(id)) missing.push_back(id);
    EXPECT_EQ(missing, std::vector<int>{});
}

}  // namespace
