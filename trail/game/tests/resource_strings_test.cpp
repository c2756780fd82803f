/*
 * Checks how ResourceStrings looks up a text by list id and index. One list is encoded by the
 * library writer and stored as a loose file in a temporary folder. The NOLIBRARY path is never
 * created there, so that file is the only source for the texts expected.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tools/tavikres/tavikres.h"
#include "trail/game/resource_strings.h"
#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

TEST(ResourceStrings, ReadsTheLibrarysLists) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.dir() / "cstr");
    const auto stored = tavikres::LibraryWriter::toStored(makeTag("CSTR"), tavikres::makeCstr({"Storm.", "Calm."}));
    // The stream is a temporary, so the file is flushed and closed at this statement's end, before
    // openPath runs.
    std::ofstream(dir.dir() / "cstr" / "2000.cst", std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    auto file = ResourceFile::openPath(dir.dir() / "NOLIBRARY", dir.dir());
    registerStandardTemplates(*file);

    ResourceStrings strings(file.get());
    EXPECT_EQ(strings.getString(2000, 0), "Storm.");
    EXPECT_EQ(strings.getString(2000, 1), "Calm.");
    EXPECT_EQ(strings.getString(2000, 2), "");  // past the list
    EXPECT_EQ(strings.getString(2001, 0), "");  // a list the library lacks
}

}  // namespace
}  // namespace trail
