// datatool reslist, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int run(const std::string& command, std::string& out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p);
}

}  // namespace

TEST(Reslist, ListsFontLibraryInTableOrder) {
    std::string out;
    ASSERT_EQ(run(std::string(CLASSICS_BINARY_DIR) + "/bin/datatool reslist " + CLASSICS_SHARED_DIR +
                      "/fixtures/ne/fonttest.fon",
                  out),
              0);
    EXPECT_EQ(out, "7 \"FONTDIR\" 272\n8 80 5104\n8 81 8160\n");
}

TEST(Reslist, BadFileGivesMessageAndFailure) {
    std::string out;
    const int rc = run(std::string(CLASSICS_BINARY_DIR) + "/bin/datatool reslist " + CLASSICS_SOURCE_DIR +
                           "/CMakeLists.txt 2>&1",
                       out);
    EXPECT_NE(rc, 0);
    EXPECT_NE(out.find("not an executable"), std::string::npos) << out;
}
