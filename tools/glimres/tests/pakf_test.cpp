// The packed-image encoder against the program's decoder: every line code of
// the format, the decoder's arithmetic on hand-written bytes, and damaged
// bodies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "picture/unpack.h"
#include "tools/glimres/pakf.h"

namespace {

using glimres::PakfWriter;
using Line = std::vector<uint8_t>;

// One body to encode and the lines it must decode to. The number of lines in want also serves as
// the picture's height, so write has to produce exactly that many, each 8 pixels wide.
struct Case {
    std::string name;
    std::function<void(PakfWriter&)> write;
    std::vector<Line> want;
};

// Sixteen colours that include every value of kA and kB, since the mapped codes can only express
// pixels found in the map. kA opens with 10 and 160, the map's first and last entries, so the
// index jumps from 0 to 15.
const Line kMap = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
const Line kA = {10, 160, 20, 20, 20, 150, 10, 90};
const Line kB = {160, 10, 160, 10, 30, 30, 30, 30};

// Builds the table of cases: each mapped code with a range of P and S, then runs, then the codes
// that need a special sequence. Two different lines follow each other in the swept cases, so the
// second also shows that the decoder found the end of the first.
std::vector<Case> cases() {
    std::vector<Case> c;
    for (int p = 2; p <= 7; ++p)
        for (int s = 0; s <= 7; ++s)
            c.push_back({"delta P" + std::to_string(p) + " S" + std::to_string(s),
                         [p, s](PakfWriter& w) { w.defineMap(kMap); w.delta(kA, p, s); w.delta(kB, p, s); }, {kA, kB}});
    for (int p = 1; p <= 7; ++p)
        for (int s = 0; s <= 7; ++s)
            c.push_back({"sum P" + std::to_string(p) + " S" + std::to_string(s),
                         [p, s](PakfWriter& w) { w.defineMap(kMap); w.sum(kA, p, s); w.sum(kB, p, s); }, {kA, kB}});
    // P starts at 4 because indices 0 to 15 need four bits.
    for (int p = 4; p <= 7; ++p)
        for (int s = 0; s <= 7; ++s)
            c.push_back({"indexed P" + std::to_string(p) + " S" + std::to_string(s),
                         [p, s](PakfWriter& w) { w.defineMap(kMap); w.indexed(kA, p, s); w.indexed(kB, p, s); }, {kA, kB}});
    for (int s = 1; s <= 7; ++s)
        c.push_back({"runs S" + std::to_string(s), [s](PakfWriter& w) { w.runs(kA, s); w.runs(kB, s); }, {kA, kB}});
    c.push_back({"raw, fill, copies", [](PakfWriter& w) {
                     w.raw(kA);
                     // Adds no line: six calls stand against five wanted lines.
                     w.nothing();
                     w.fill(7);
                     w.copyLine(0);
                     w.copyLineFar(1);
                     w.copyPrevious();
                 },
                 {kA, Line(8, 7), kA, Line(8, 7), Line(8, 7)}});
    c.push_back({"map recalls", [](PakfWriter& w) {
                     w.defineMap(kMap);
                     w.indexed(kA, 4, 0);
                     w.defineMap({1, 2});
                     w.indexed({1, 2, 1, 2, 1, 2, 1, 2}, 1, 0);
                     // kB needs 160, 10 and 30, which the two-entry map lacks, so this has to
                     // bring back kMap from before it.
                     w.recallMap(2);
                     w.indexed(kB, 4, 1);
                     w.recallMapPart(2, 3);
                     w.sum({10, 20, 20, 10, 10, 10, 20, 20}, 1, 0);
                 },
                 {kA, {1, 2, 1, 2, 1, 2, 1, 2}, kB, {10, 20, 20, 10, 10, 10, 20, 20}}});
    return c;
}

// Encodes each case, decodes it and compares line by line. Then it encodes again to show that the
// bytes depend on the calls alone, and decodes with the last byte missing, which must fail; a
// spare byte at the end of the body would let that pass.
TEST(Pakf, EveryLineCodeRoundTrips) {
    for (const Case& c : cases()) {
        PakfWriter w(8, static_cast<int>(c.want.size()));
        c.write(w);
        const std::vector<uint8_t> body = w.body();
        // No wanted line contains 0xEE, so a pixel the decoder skips shows up as a mismatch.
        std::vector<uint8_t> image(8 * c.want.size(), 0xEE);
        picture::UnpackState state;
        ASSERT_EQ(picture::unpack(body.data(), body.size(), image.data(), 8, static_cast<int>(c.want.size()), 0,
                                  picture::kUnpackMaxLines, state),
                  picture::kUnpackOk)
            << c.name;
        for (size_t y = 0; y < c.want.size(); ++y)
            EXPECT_EQ(Line(image.begin() + y * 8, image.begin() + y * 8 + 8), c.want[y]) << c.name << " line " << y;
        // The same codes give the same bytes, and every byte is needed.
        PakfWriter again(8, static_cast<int>(c.want.size()));
        c.write(again);
        EXPECT_EQ(again.body(), body) << c.name;
        // A fresh state, because maps outlive a call and those of the full decode must not help
        // this one.
        picture::UnpackState cut;
        EXPECT_EQ(picture::unpack(body.data(), body.size() - 1, image.data(), 8, static_cast<int>(c.want.size()), 0,
                                  picture::kUnpackMaxLines, cut),
                  picture::kUnpackBadData)
            << c.name;
    }
}

TEST(Pakf, DecoderArithmeticOnHandWrittenBytes) {
    // Both calls below share this state on purpose: the second body defines no map and reads
    // through the one the first leaves behind.
    picture::UnpackState state;
    // A map of 16, then method 0 with P = 3: 3 (escape) and 1 add 4; then -2
    // and a wrap: 4 - 6 = -2 becomes 14.
    std::vector<uint8_t> body = {2, 0, 1, 0, 0, 0xF0, 16};
    // Entry i holds 100 + i, so each output pixel shows its index directly.
    for (int i = 0; i < 16; ++i) body.push_back(static_cast<uint8_t>(100 + i));
    // Samples 3, 1, escape -4, -2: 011 001 100 110 -> bits little-endian.
    body.push_back(0x00 | 3 << 3 | 0);
    body.push_back(4);
    body.push_back(0);
    body.push_back(0x0B);  // 011, 001, then the low bits of 100
    // Bit 0 is the top bit of 100 and the next three are 110, so 1 + 6 * 2 = 13. Four samples of
    // three bits fill twelve bits of the two bytes.
    body.push_back(0x0D);
    uint8_t out[2] = {};
    ASSERT_EQ(picture::unpack(body.data(), body.size(), out, 2, 1, 0, picture::kUnpackMaxLines, state),
              picture::kUnpackOk);
    EXPECT_EQ(out[0], 104);
    EXPECT_EQ(out[1], 114);
    // Method 2 with P = 4 and S = 0 takes (4 * 5 + 7) / 8 = 3 bytes for five pixels.
    std::vector<uint8_t> m2 = {5, 0, 1, 0, 0, 0x80 | 4 << 3 | 0, 0x21, 0x43, 0x05};
    uint8_t five[5] = {};
    ASSERT_EQ(picture::unpack(m2.data(), m2.size(), five, 5, 1, 0, picture::kUnpackMaxLines, state),
              picture::kUnpackOk);
    EXPECT_EQ(std::vector<uint8_t>(five, five + 5), (std::vector<uint8_t>{101, 102, 103, 104, 105}));
}

// All bodies are decoded as a picture of width 4 and height 2, and each breaks one rule. In "index
// outside the map" the map has one entry, yet the one-bit indices in 0x0F are 1. In "data cut
// short" a raw line brings two bytes where four are due.
TEST(Pakf, DamagedBodiesAreRefused) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> bad = {
        {"width other than the header's", {5, 0, 1, 0, 0, 0xC8, 1}},
        {"more lines than the height", {4, 0, 3, 0, 0, 0xC8, 1, 0xC8, 1, 0xC8, 1}},
        {"copy of a line outside", {4, 0, 2, 0, 0, 0xC8, 1, 0xD0, 9}},
        {"copy before the first line", {4, 0, 1, 0, 0, 0xE0}},
        {"recall of a map never defined", {4, 0, 1, 0, 0, 0xF1, 0, 0x90, 0}},
        {"index outside the map", {4, 0, 1, 0, 0, 0xF0, 1, 9, 0x88, 0x0F}},
        {"a run past its line", {4, 0, 1, 0, 0, 0xE9, 4, 7}},
        {"data cut short", {4, 0, 1, 0, 0, 0xC0, 1, 2}},
        {"sum with no bits", {4, 0, 1, 0, 0, 0x40, 1, 0}},
    };
    for (const auto& [name, body] : bad) {
        // A new state for each body, or a map defined by one could make the recall in another
        // valid.
        picture::UnpackState state;
        std::vector<uint8_t> out(4 * 2, 0);
        EXPECT_EQ(picture::unpack(body.data(), body.size(), out.data(), 4, 2, 0, picture::kUnpackMaxLines, state),
                  picture::kUnpackBadData)
            << name;
    }
}

TEST(Pakf, PackImageChoosesCodesThatDecodeToThePicture) {
    const int w = 40, h = 30;
    std::vector<uint8_t> pixels(w * h);
    // Three kinds of line give the encoder different codes to choose from: flat ones at the top, a
    // slope with no repeats at 7, 14, 21 and 28, and blocks of eight equal pixels elsewhere. The
    // largest value is 39 * 5 + 28 = 223, so nothing wraps.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = y < 5 ? 3 : y % 7 == 0 ? static_cast<uint8_t>(x * 5 + y) : static_cast<uint8_t>((x / 8) * 16);
    std::vector<uint8_t> packed = glimres::PackImage(w, h, pixels);
    int pw = 0, ph = 0;
    ASSERT_TRUE(picture::imageHeaderSize(packed.data(), packed.size(), pw, ph));
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    std::vector<uint8_t> out(w * h);
    // The packed body starts behind a 128-byte header, which unpack does not take.
    EXPECT_EQ(picture::unpack(packed.data() + 128, packed.size() - 128, out.data(), w, h), picture::kUnpackOk);
    EXPECT_EQ(out, pixels);
    // The header counts too: 1200 pixels have to fit in fewer than 600 bytes.
    EXPECT_LT(packed.size(), pixels.size() / 2);
}

}  // namespace
