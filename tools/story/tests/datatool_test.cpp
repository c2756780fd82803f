// datatool lzhuf, act and pic, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/datatool/testing.h"
#include "tools/story/writers.h"

namespace {

namespace fs = std::filesystem;

// The tool's text is added to out, not put in its place, so a test that compares the whole text
// clears out before the next run. PicAndLzhuf lets it pile up, since there it only serves as the
// failure message.
int Datatool(const std::string& args, std::string& out) {
    const auto r = classics::testing::runDatatool(args);
    out += r.output;
    return r.status;
}

// The stream is a temporary and closes at the end of the statement, so the bytes are on disk
// before the tool is started on the file.
void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, so output the tool failed to write shows up as a
// mismatch.
std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoryDatatool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run side by side out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("story-datatool-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StoryDatatool, ActListsAndDrawsSprites) {
    // Width 3 is stored in rows of 4, so the eight bytes are "1 2 ." and ". . 4", each with one
    // byte of padding.
    const auto a = storytools::MakeSprite(3, 2, {1, 2, 0, 0, 0, 0, 4, 0}, 16, 7);
    const auto b = storytools::MakeSprite(1, 1, {9, 0});
    Write(dir / "S.ACT", storytools::WriteSpriteSet("UNCS", {a, b}));
    Write(dir / "L.ACT", storytools::WriteSpriteSet("LZSP", {a, b}));
    std::string out;
    ASSERT_EQ(Datatool("act " + (dir / "S.ACT").string(), out), 0) << out;
    // The last number is the sprite's offset in the file: 10 for the first, then 10 + 20 of header
    // + 4 of codes + 3 of pixels = 37. The LZSP listing below lacks it, as its sprites lie inside
    // a compressed block.
    EXPECT_EQ(out, "0 3 2 0 2 0 1 16 7 4 3 10\n1 1 1 0 0 0 0 0 0 2 1 37\n");
    out.clear();
    ASSERT_EQ(Datatool("act " + (dir / "L.ACT").string(), out), 0) << out;
    EXPECT_EQ(out, "0 3 2 0 2 0 1 16 7 4 3\n1 1 1 0 0 0 0 0 0 2 1\n");
    out.clear();
    ASSERT_EQ(Datatool("act " + (dir / "L.ACT").string() + " 0 " + (dir / "s0.bin").string(), out), 0) << out;
    // Two drawings of 3 x 2 without row padding, first straight and then mirrored; 255 stands
    // where the sprite is transparent.
    EXPECT_EQ(Read(dir / "s0.bin"), (std::vector<uint8_t>{1, 2, 255, 255, 255, 4, 255, 2, 1, 4, 255, 255}));
}

TEST_F(StoryDatatool, PicAndLzhuf) {
    storytools::PictureIn p{2, 2, std::vector<uint8_t>(768, 5), {1, 2, 3, 4}};
    Write(dir / "Q.PIC", storytools::WritePictureFile("LZPX", {p}));
    std::string out;
    ASSERT_EQ(Datatool("pic " + (dir / "Q.PIC").string() + " 0 " + (dir / "p.bin").string(), out), 0) << out;
    const auto bytes = Read(dir / "p.bin");
    // Two 16-bit sizes, the palette of 768 bytes, then the four pixels.
    ASSERT_EQ(bytes.size(), 4u + 768 + 4);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(bytes[4 + 768 + 3], 4);
    Write(dir / "in.bin", std::vector<uint8_t>(1000, 'q'));
    ASSERT_EQ(Datatool("lzhuf e " + (dir / "in.bin").string() + " " + (dir / "b.lzh").string(), out), 0) << out;
    ASSERT_EQ(Datatool("lzhuf d " + (dir / "b.lzh").string() + " " + (dir / "out.bin").string(), out), 0) << out;
    EXPECT_EQ(Read(dir / "out.bin"), std::vector<uint8_t>(1000, 'q'));
}

TEST_F(StoryDatatool, BadInputGivesAMessageAndFailure) {
    Write(dir / "BAD.ACT", {'A', 'B', 'C', 'D', 1, 0, 0, 0, 0, 0});
    Write(dir / "cut.lzh", {200, 0, 0, 0, 1});
    // BAD.ACT with picture number "x" expects the complaint about the number, so a bad number has
    // to be reported ahead of the unknown header.
    const std::pair<std::string, std::string> cases[] = {
        {"act " + (dir / "BAD.ACT").string(), "Unrecognized header in"},
        {"act " + (dir / "NONE.ACT").string(), "cannot read"},
        {"pic " + (dir / "BAD.ACT").string() + " 0 " + (dir / "x").string(), "Unrecognized header in"},
        {"pic " + (dir / "BAD.ACT").string() + " x " + (dir / "x").string(), "not a picture number"},
        {"lzhuf d " + (dir / "cut.lzh").string() + " " + (dir / "x").string(), "not a whole LZHUF block"},
        {"lzhuf q a b", "usage"},
    };
    for (const auto& [args, message] : cases) {
        std::string out;
        EXPECT_NE(Datatool(args, out), 0) << args;
        EXPECT_NE(out.find(message), std::string::npos) << args << ": " << out;
    }
}

}  // namespace
