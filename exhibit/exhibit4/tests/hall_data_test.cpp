// Every archive id the machine hall names is in the demo archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/tests/test_support.h"

namespace exhibit {
namespace {

const std::string kDemo = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";

TEST(HallData, EveryIdTheHallNamesIsInTheDemoArchive) {
    if (!std::filesystem::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::MemoryRig memory(0x8000, 0);
    SetFileOpener([](const std::string& name) -> std::unique_ptr<ByteFile> { return HostFile::open(kDemo + name); });
    OpenArchive("vestro");
    // The sprite set S4, the view and spot texts, the gauges', first visits',
    // cart's and parts' texts, the closing text, item names, the companion's
    // introduction and hints, and the effects the hall cues.
    std::vector<uint16_t> ids = {19000, 19001, 19002, 19141, 19142, 19143, 32009, 32016, 32017, 32032};
    for (uint16_t id = 19100; id <= 19107; ++id) ids.push_back(id);
    for (uint16_t id = 19111; id <= 19138; ++id) ids.push_back(id);
    ids.push_back(19140);
    for (uint16_t id = 19144; id <= 19179; ++id) ids.push_back(id);
    for (uint16_t id : ids) EXPECT_NE(FindResource(id), kNotFound) << id;
    EXPECT_EQ(FindResource(19139), kNotFound);  // a text the hall never shows
    CloseArchive();
    SetFileOpener(nullptr);
}

}  // namespace
}  // namespace exhibit
