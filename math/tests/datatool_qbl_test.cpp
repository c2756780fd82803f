// datatool qbl over the generated demo data: the directory in table order,
// pictures and cels decoded exactly as drawn, and clear refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "math/gamerecord.h"
#include "tools/datatool/testing.h"
#include "math/data/frimbledata.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(CLASSICS_BINARY_DIR) + "/data/frimble";

int run(const std::string& args, std::string* out = nullptr) {
    const auto r = classics::testing::runDatatool("qbl " + args, classics::testing::Errors::kDropped);
    if (out) *out = r.output;
    return r.status;
}

// Binary mode keeps each byte as written. A file that cannot be opened gives an empty vector, so a
// missing output shows up as a mismatch in the comparison.
std::vector<uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(DatatoolQbl, ListsDecodesAndRefuses) {
    std::string out;
    ASSERT_EQ(run("list " + kData + "/data.qbl", &out), 0);
    // Types by the tag read little-endian: STR5 (5), GSUB (B), GRAD (D),
    // ACEL (L), CBMP (PM), STRP (PR), ASEQ (Q), RLES (S).
    EXPECT_EQ(out.rfind("STR5 2301 ", 0), 0u) << out;
    // Each search starts at the beginning of the listing, so it finds a type's first match, and
    // that must lie beyond the previous one. STR5 holds position 0, which is why GSUB must come
    // after 0.
    size_t at = 0;
    for (const char* first : {"GSUB 100 ", "GRAD 100 ", "ACEL 601 10\n", "CBMP 600 ", "STRP 1001 ", "ASEQ 601 ",
                              "RLES 601 "}) {
        const size_t next = out.find(first);
        EXPECT_NE(next, std::string::npos) << first;
        EXPECT_LT(at, next) << first;
        at = next;
    }
    ASSERT_EQ(run("list " + kData + "/sound.qbl", &out), 0);
    // With a start position of 0, rfind can match only at the very beginning, so this is a test of
    // the prefix.
    EXPECT_EQ(out.rfind("RSND ", 0), 0u);
    EXPECT_NE(out.find("RSND 1035 "), std::string::npos);
    EXPECT_NE(out.find("RSND 1100 "), std::string::npos);

    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    const fs::path tmp = fs::temp_directory_path() / ("qbltool_" + std::to_string(getpid()));
    ASSERT_EQ(run("cbmp " + kData + "/data.qbl 600 0 " + tmp.string()), 0);
    EXPECT_EQ(slurp(tmp), frimbledata::titlePicture().data);
    ASSERT_EQ(run("rles " + kData + "/data.qbl 608 3 " + tmp.string()), 0);
    EXPECT_EQ(slurp(tmp), frimbledata::celSet(608)[3].data);
    fs::remove(tmp);

    // A saved game of level 8 that the game reads back.
    ASSERT_EQ(run("game " + tmp.string() + " 8 Pip 100"), 0);
    const std::vector<uint8_t> saved = slurp(tmp);
    frimble::SetSavedGameProduct("Frimble Trouble Math");
    frimble::CFrimGame g;
    int16_t bland = 0;
    std::string message;
    // LoadImage returns 0 on success. The message matters only for the failure report, and bland
    // is passed because the call needs somewhere to put it.
    ASSERT_EQ(frimble::LoadImage(saved.data(), saved.size(), g, bland, message), 0) << message;
    EXPECT_EQ(g.level, 8);
    EXPECT_EQ(g.sceneId, 5000);
    EXPECT_STREQ(g.name.data(), "Pip");
    EXPECT_EQ(g.gradeLevel, 100);
    fs::remove(tmp);

    // Several entries are one step away from a command accepted above: picture 600 has index 0 but
    // not 1, and level 8 with grade 100 passes while 95 and 700 do not. Output goes to /dev/null,
    // so a command accepted by mistake leaves no file behind.
    for (const std::string& bad : {"cbmp " + kData + "/data.qbl 601 0 /dev/null",
                                   "cbmp " + kData + "/data.qbl 600 1 /dev/null",
                                   "rles " + kData + "/data.qbl 601 2 /dev/null",
                                   "rles " + kData + "/data.qbl x 0 /dev/null", "list " + kData + "/none.qbl",
                                   "list " + kData + "/600.mid", std::string("game /dev/null 9 Pip"), std::string("game /dev/null 8 Pip 95"),
                                   std::string("game /dev/null 8 Pip 700"), std::string("frob")}) {
        // The status must be exactly 1, so a crash or another exit code fails too.
        EXPECT_EQ(run(bad), 1) << bad;
    }
}

}  // namespace
