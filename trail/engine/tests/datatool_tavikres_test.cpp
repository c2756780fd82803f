// datatool tavikres on the generated demo library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/datatool/testing.h"
#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/cbmpreader.h"

namespace trail {
namespace {

// Each call overwrites status, so a test must check it before the next call; the return value is
// the captured output.
std::string run(const std::string& args, int& status) {
    const auto r = classics::testing::runDatatool("tavikres " + args, classics::testing::Errors::kDropped);
    status = r.status;
    return r.output;
}

const std::string kLibrary = std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES";

TEST(DatatoolTavikres, ListsStringsAndCels) {
    if (!classics::testing::datatoolBuilt()) GTEST_SKIP() << "no datatool";
    int status = -1;
    std::string list = run("list " + kLibrary, status);
    EXPECT_EQ(status, 0);
    // Adding 1 keeps the newline in the compared text. Output with no newline at all makes npos +
    // 1 wrap to 0, so the empty string fails the comparison.
    EXPECT_EQ(list.substr(0, list.find('\n') + 1), "VERS 1 2\n");
    // The leading newline ties the match to the start of a line, and the trailing space keeps 500
    // from matching a longer number such as 5001.
    EXPECT_NE(list.find("\nCSTR 500 "), std::string::npos);
    EXPECT_NE(list.find("\nASEQ 37500 "), std::string::npos);

    std::string strings = run("strings " + kLibrary + " 500", status);
    EXPECT_EQ(status, 0);
    std::string expect;
    for (const auto& s : tavikdata::stringLists()[0].strings) expect += s + "\n";
    EXPECT_EQ(strings, expect);

    const std::string out = std::string(CLASSICS_BINARY_DIR) + "/datatool_cel_test.raw";
    run("cel " + kLibrary + " 37500 2 " + out, status);
    EXPECT_EQ(status, 0);
    std::ifstream f(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto& def = tavikdata::animations()[0];
    auto cels = tavikdata::drawAnimationCels(def);
    // This must stop the test on a size mismatch: std::equal below is given only the end of want
    // and would read past a shorter bytes.
    ASSERT_EQ(bytes.size(), cels[2].data.size());
    std::vector<uint8_t> want = cels[2].data;
    // The drawn cel gets the reserved-colour remap first, because the file is expected to hold
    // remapped pixels.
    remapReservedColours(want.data(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const uint8_t*>(bytes.data())));
    std::filesystem::remove(out);

    run("list /nonexistent/TAVIKRES", status);
    EXPECT_NE(status, 0);
    run("cel " + kLibrary + " 37500 99 " + out, status);
    EXPECT_NE(status, 0);
    run("strings " + kLibrary, status);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace trail
