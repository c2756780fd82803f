// The demo data through the tools a user has: every image of MCGA.RES as
// datatool glimres image gives it is the picture as drawn.
#include <gtest/gtest.h>
#include <unistd.h>


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/datatool/testing.h"
#include "picture/data/glimmrpd_demo.h"
#include "picture/tests/rig.h"

namespace picture::testing {
namespace {

int Datatool(const std::string& args, std::string* out) {
    const auto r = classics::testing::runDatatool(args);
    *out += r.output;
    return r.status;
}

TEST(DemoData, EveryImageAsDrawn) {
    const fs::path dir = fs::temp_directory_path() / ("glimmrpd_images_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string mcga = DemoData() + "/MCGA.RES";
    int packed = 0;
    for (const auto& [id, picture] : glimmrpd_demo::Pictures()) {
        std::string out;
        const fs::path raw = dir / std::to_string(id);
        ASSERT_EQ(Datatool("glimres image " + mcga + " " + std::to_string(id) + " " + raw.string(), &out), 0) << out;
        EXPECT_EQ(out, std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n") << id;
        EXPECT_EQ(ReadBytes(raw), picture.pixels) << id;
        packed += glimmrpd_demo::Packed(id);
    }
    // Both image formats are in the set.
    EXPECT_GT(packed, 0);
    EXPECT_LT(packed, static_cast<int>(glimmrpd_demo::Pictures().size()));
    std::string list;
    ASSERT_EQ(Datatool("glimres list " + mcga, &list), 0);
    EXPECT_NE(list.find("BTMP 1010 "), std::string::npos);
    EXPECT_NE(list.find("PAKF 2000 "), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace picture::testing
