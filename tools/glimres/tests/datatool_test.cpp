// datatool pcx and glimres, run as a user runs them.
#include <gtest/gtest.h>
#include <unistd.h>


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/datatool/testing.h"
#include "platform/host/host.h"
#include "tools/glimres/pakf.h"
#include "tools/glimres/pcx.h"
#include "tools/glimres/resfile.h"

namespace {

namespace fs = std::filesystem;

// Returns the exit status. Output is appended to *out, so a caller that uses one string twice has
// to clear it in between.
int run(const std::string& args, std::string* out = nullptr) {
    const auto r = classics::testing::runDatatool(args);
    if (out) *out += r.output;
    return r.status;
}

// A file that cannot be opened reads as an empty vector, not as an error.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The process id in the name keeps test programs running at the same time apart. Tests within one
// process share the name, so each removes the directory and the next starts with an empty one.
struct Scratch : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("glimres_datatool_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Scratch, PcxFixturesBecomeTheirRgbTwins) {
    for (const char* name : {"odd", "stripes"}) {
        const std::string base = std::string(CLASSICS_SHARED_DIR) + "/fixtures/pcx/" + name;
        const fs::path png = dir / (std::string(name) + ".png");
        // A failed conversion ends the test here, before the PNG it should have written is read.
        ASSERT_EQ(run("pcx " + base + ".pcx " + png.string()), 0) << name;
        host::Image image;
        ASSERT_TRUE(host::readPng(png.string(), image)) << name;
        EXPECT_EQ(image.rgb, readFile(base + ".rgb")) << name;
    }
}

TEST_F(Scratch, BadInputGivesAMessageAndNoOutput) {
    std::vector<uint8_t> pcx = readFile(std::string(CLASSICS_SHARED_DIR) + "/fixtures/pcx/stripes.pcx");
    // Keeps the 128-byte header whole and 172 bytes behind it, so the damage shows only past the
    // header.
    pcx.resize(300);
    writeFile(dir / "cut.pcx", pcx);
    writeFile(dir / "junk.res", {1, 2, 3});
    const std::vector<std::string> commands = {
        "pcx " + (dir / "cut.pcx").string() + " " + (dir / "out").string(),
        "pcx " + (dir / "missing.pcx").string() + " " + (dir / "out").string(),
        "glimres list " + (dir / "junk.res").string(),
        "glimres image " + (dir / "junk.res").string() + " 1 " + (dir / "out").string(),
    };
    // The commands that write share the name "out", and it is checked after each one, so a file
    // left behind is reported with the command that made it.
    for (const std::string& c : commands) {
        std::string out;
        EXPECT_NE(run(c, &out), 0) << c;
        EXPECT_FALSE(out.empty()) << c;
        EXPECT_FALSE(fs::exists(dir / "out")) << c;
    }
}

TEST_F(Scratch, ListAndImagesOfAResourceFile) {
    std::vector<uint8_t> palette(768, 0), pixels(6 * 4);
    // Values run 0, 3, 6 up to 69 and none repeats, so a pixel out of place changes the result.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 3);
    // The reversed picture differs from the first, which tells the packed image and the PCX of id
    // 9 apart.
    std::vector<uint8_t> other(pixels.rbegin(), pixels.rend());
    glimres::ResFileWriter w;
    w.add("PCXF", 7, glimres::WritePcx(6, 4, pixels, palette));
    w.add("PAKF", 9, glimres::PackImage(6, 4, other));
    // Added after the PAKF entry but grouped with the first PCXF, so the list has to show it
    // before PAKF 9.
    w.add("PCXF", 9, glimres::WritePcx(6, 4, pixels, palette));
    writeFile(dir / "MCGA.RES", w.bytes());
    std::string out;
    ASSERT_EQ(run("glimres list " + (dir / "MCGA.RES").string(), &out), 0);
    const std::vector<uint8_t> file = w.bytes();
    // Types in the table's order, entries in theirs.
    EXPECT_EQ(out.substr(0, 5), "PCXF ");
    EXPECT_NE(out.find("PCXF 9 "), std::string::npos);
    EXPECT_GT(out.find("PAKF 9 "), out.find("PCXF 9 "));
    // run() appends, and the next comparison wants the picture's size alone.
    out.clear();
    ASSERT_EQ(run("glimres image " + (dir / "MCGA.RES").string() + " 7 " + (dir / "seven").string(), &out), 0);
    EXPECT_EQ(out, "6 4\n");
    // The output file is bare palette indices, one byte a pixel, without header or palette.
    EXPECT_EQ(readFile(dir / "seven"), pixels);
    // The packed image wins over the PCX of the same id.
    ASSERT_EQ(run("glimres image " + (dir / "MCGA.RES").string() + " 9 " + (dir / "nine").string()), 0);
    // Had the PCX been taken, the file would hold pixels instead of their reverse.
    EXPECT_EQ(readFile(dir / "nine"), other);
}

}  // namespace
