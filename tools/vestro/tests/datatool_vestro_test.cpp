/*
 * Runs datatool's vestro commands on archives built on the spot and compares the printed text,
 * exit status and extracted file with what went in. Each test works in a temporary directory named
 * after the process id, so that runs side by side stay apart; it is cleared before use and removed
 * at the end. Both tests go on to damaged or missing resources, where a non-zero exit is expected.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/datatool/testing.h"
#include "exhibit/engine/tests/font_support.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/itemlist_writer.h"

namespace {

namespace fs = std::filesystem;

// The status comes back through a pointer so that a call can stand inside a comparison of its
// output; the status is checked in the statement after it.
std::string RunDatatool(const std::string& args, int* status) {
    const auto r = classics::testing::runDatatool("vestro " + args);
    *status = r.status;
    return r.output;
}

TEST(DatatoolVestro, ListAndExtract) {
    fs::path dir = fs::temp_directory_path() / ("datatool_vestro_test_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    vestro::ArchiveWriter w;
    // More than one 32 KB chunk, so the packed resource has a second chunk of 7232 bytes and
    // extraction has to join them.
    std::vector<uint8_t> big(40000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 / 13);
    w.add(32033, big, true);
    // Added second but listed first, since the archive keeps its entries in a map ordered by id.
    w.add(5, {1, 2, 3}, false);
    std::string error;
    std::string name = (dir / "game.v1").string();  // a dot in the name is kept
    ASSERT_TRUE(w.write(name, error)) << error;

    int status = 0;
    EXPECT_EQ(RunDatatool("list " + name, &status), "5 plain 3\n32033 packed 40000\n");
    EXPECT_EQ(status, 0);

    std::string out = (dir / "font.bin").string();
    RunDatatool("extract " + name + " 32033 " + out, &status);
    EXPECT_EQ(status, 0);
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, big);

    // Resource 6 was never added. The output gets a name of its own, as font.bin already exists
    // and would hide whether a file was made.
    RunDatatool("extract " + name + " 6 " + out + "x", &status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(out + "x"));

    // A damaged data file: a message and a non-zero exit, no output file.
    fs::resize_file(name + ".RES", 100);
    // The index is still whole here, so the resource is found and the failure comes from its data.
    std::string msg = RunDatatool("extract " + name + " 32033 " + out + "y", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(msg.find("Damaged Resource"), std::string::npos);
    EXPECT_FALSE(fs::exists(out + "y"));
    // The index is cut last, because the extraction above needs it.
    fs::resize_file(name + ".NDX", 20);
    RunDatatool("list " + name, &status);
    EXPECT_NE(status, 0);
    fs::remove_all(dir);
}

TEST(DatatoolVestro, TextLaysOutAListAsTheGame) {
    fs::path dir = fs::temp_directory_path() / ("datatool_vestro_text_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    vestro::ArchiveWriter w;
    w.add(32033, vestro::BuildFont(exhibit::testing::TestFont()), true);
    w.add(100, vestro::BuildItemList({{255, 0, "abc def"}, {253, 1, "OK"}}), false);
    w.add(101, vestro::BuildItemList({{3, 0, "with an icon"}}), false);
    // Written by hand, since BuildItemList adds the closing zero and the end record that this case
    // must lack.
    w.add(102, {255, 0, 'a', 'b'}, false);            // the text runs past the resource
    // The tag is right, but six bytes are far short of the 405 that BuildFont writes before the
    // first row.
    w.add(103, {'F', 'O', 'N', 'T', 0, 0}, false);   // a damaged font
    std::string error;
    std::string name = (dir / "vestro").string();
    ASSERT_TRUE(w.write(name, error)) << error;

    int status = 0;
    // The picture at the end of the output is 32 columns wide and 16 rows high, with all its rows
    // alike.
    std::string row = "..#####.#####.#####.............\n";
    std::string rows;
    for (int i = 0; i < 16; ++i) rows += row;
    EXPECT_EQ(RunDatatool("text " + name + " 32033 100 32", &status), "32 16\n255 2 0 32 16\n253 2 16\n" + rows);
    EXPECT_EQ(status, 0);

    // Each case pairs the arguments after the archive's name with a part of the message to expect.
    // Widths 0 and 321 lie just outside the accepted range of 1 to 320.
    struct Case {
        std::string args;
        std::string message;
    } failures[] = {
        {"32033 101 32", "icon"},
        {"32033 102 32", "Bad text file"},
        {"103 100 32", "Bad font file"},
        {"32033 999 32", "no resource 999"},
        {"32033 100 0", "WIDTH 1-320"},
        {"32033 100 321", "WIDTH 1-320"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.args);
        std::string out = RunDatatool("text " + name + " " + c.args, &status);
        EXPECT_NE(status, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
