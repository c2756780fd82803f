// datatool reslist, run as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "tools/datatool/testing.h"

using classics::testing::runDatatool;

TEST(Reslist, ListsFontLibraryInTableOrder) {
    const auto r = runDatatool(std::string("reslist ") + CLASSICS_SHARED_DIR + "/fixtures/ne/fonttest.fon",
                               classics::testing::Errors::kDropped);
    ASSERT_EQ(r.status, 0);
    // Each line holds type, name and size; a textual name is quoted, a number is not.
    EXPECT_EQ(r.output, "7 \"FONTDIR\" 272\n8 80 5104\n8 81 8160\n");
}

TEST(Reslist, BadFileGivesMessageAndFailure) {
    // The argument is an existing text file, so the failure must come from its contents and not
    // from a missing path.
    const auto r = runDatatool(std::string("reslist ") + CLASSICS_SOURCE_DIR + "/CMakeLists.txt");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("not an executable"), std::string::npos) << r.output;
}
