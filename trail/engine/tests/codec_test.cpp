// The block codec: the value coders bit for bit, each block mode from
// hand-made bit strings, damaged streams, and the encoder round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "codecs/blockcodec.h"
#include "codecs/pixelops.h"
#include "trail/engine/byteorder.h"
#include "trail/engine/cbmpreader.h"

namespace trail {
namespace {

using namespace codecs;

// Bits written as text ('0' and '1'; anything else is ignored), packed MSB first.
std::vector<uint8_t> bits(const std::string& text) {
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

std::string repeatBits(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string binary(uint32_t v, int width) {
    std::string s;
    for (int i = width - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// A block-coded image: header, optional global palette, then the stream.
std::vector<uint8_t> image(uint32_t pixels, const std::vector<uint8_t>& palette, const std::string& stream) {
    std::vector<uint8_t> img(kBlockImageHeader, 0);
    putLe16(img.data(), kBlockImageHeader);
    img[3] = palette.empty() ? 0 : 1;
    putLe32(img.data() + 8, pixels);
    if (!palette.empty()) {
        img.push_back(static_cast<uint8_t>(palette.size() - 1));
        img.insert(img.end(), palette.begin(), palette.end());
    }
    std::vector<uint8_t> b = bits(stream);
    img.insert(img.end(), b.begin(), b.end());
    return img;
}

struct Collected {
    std::vector<std::vector<uint8_t>> blocks;
};

int collect(void* ctx, const uint8_t* block) {
    static_cast<Collected*>(ctx)->blocks.emplace_back(block, block + 64);
    return 0;
}

Collected decodeAll(const std::vector<uint8_t>& img, int* result = nullptr) {
    Collected c;
    int r = decodeBlocks(img.data(), img.size(), collect, &c);
    if (result) *result = r;
    return c;
}

TEST(BlockCodecValues, EscapeAndPrefixCodes) {
    struct Case {
        const char* name;
        bool prefix;
        int p, q;
        uint8_t limit;
        std::string stream;
        uint8_t value;
        uint64_t bitsUsed;
    };
    const Case cases[] = {
        {"escape chunks add up", false, 2, 2, 200, "11 11 11 01", 10, 8},
        {"escape short value", false, 2, 2, 200, "10", 2, 2},
        {"escape stops at the limit", false, 2, 4, 3, "11 1111", 3, 2},
        {"prefix first class", true, 3, 3, 60, "1 10", 2, 3},
        {"prefix class 0", true, 3, 3, 60, "0 1 0101", 9, 6},
        {"prefix class 1", true, 3, 3, 60, "0 0 1 0000", 20, 7},
        {"prefix last class", true, 3, 3, 60, "0 00 00111", 43, 8},
        {"prefix small limit uses escape", true, 3, 3, 6, "101", 5, 3},
        {"prefix 255 zero bits are legal", true, 1, 3, 3, "0" + std::string(255, '0') + "010", 255, 259},
        {"prefix zero class count", true, 1, 3, 3, "0 000 1 01", 14, 7},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = bits(c.stream);
        data.resize(data.size() + 4, 0);
        BitReader in(data.data(), data.size());
        uint8_t v = c.prefix ? readPrefixValue(in, c.p, c.q, c.limit) : readEscapeValue(in, c.p, c.q, c.limit);
        EXPECT_EQ(v, c.value) << c.name;
        EXPECT_EQ(in.position(), c.bitsUsed) << c.name;
        EXPECT_FALSE(in.failed()) << c.name;
    }
    EXPECT_EQ(prefixClasses(3, 3, 60), 3);
    EXPECT_EQ(prefixClasses(2, 3, 255), 31);
    EXPECT_EQ(prefixClasses(1, 3, 3), 0);
}

TEST(BlockCodecValues, BitsAreReadBigEndianAcrossBytes) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    BitReader in(data, sizeof data);
    EXPECT_EQ(in.read(4), 0x1u);
    EXPECT_EQ(in.read(24), 0x234567u);
    EXPECT_EQ(in.read(8), 0x89u);
    EXPECT_EQ(in.read(5), 0u);  // only 4 bits are left
    EXPECT_TRUE(in.failed());
}

TEST(BlockCodecModes, SolidBlockRepeatsAndIgnoresThePalette) {
    // Three blocks of 5 from one solid block with repeat count 2, although a
    // global palette would map 5 elsewhere.
    auto c = decodeAll(image(3 * 64, {50, 51, 52, 53, 54, 55}, "11 00000101 1 0000000000000010"));
    ASSERT_EQ(c.blocks.size(), 3u);
    for (auto& b : c.blocks) EXPECT_EQ(b, std::vector<uint8_t>(64, 5));
    // A repeat larger than what is left emits only the remaining blocks.
    c = decodeAll(image(2 * 64, {}, "11 00000111 1 0000000000001001"));
    EXPECT_EQ(c.blocks.size(), 2u);
    // The pixel count rounds up to whole blocks.
    c = decodeAll(image(65, {}, "11 00000001 0  11 00000010 0"));
    ASSERT_EQ(c.blocks.size(), 2u);
    EXPECT_EQ(c.blocks[1][0], 2);
}

TEST(BlockCodecModes, PackedValuesOverTheGlobalPalette) {
    // Selector 00 (global), p = 2, q = 1, L = 3: values 0,1,2,3 repeated.
    std::string stream = "00 00 001 000" + repeatBits("00 01 10 11", 16);
    auto c = decodeAll(image(64, {10, 20, 30, 40}, stream));
    ASSERT_EQ(c.blocks.size(), 1u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.blocks[0][i], 10 * (i % 4 + 1)) << i;
}

TEST(BlockCodecModes, WithoutAGlobalPaletteValuesStandForThemselves) {
    // No selector is read; p = 8: values are plain bytes (255 via the escape).
    std::string stream = "00 111 000";
    for (int i = 0; i < 64; ++i) stream += binary(static_cast<uint32_t>(i * 4), 8);
    auto c = decodeAll(image(64, {}, stream));
    ASSERT_EQ(c.blocks.size(), 1u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.blocks[0][i], i * 4);
}

TEST(BlockCodecModes, PrefixCodedValues) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < 61; ++i) palette.push_back(static_cast<uint8_t>(100 + i));  // L = 60
    std::string stream = "01 00 010 010" + repeatBits("1 10  0 1 0101  0 0 1 0000  0 00 00111", 16);
    auto c = decodeAll(image(64, palette, stream));
    ASSERT_EQ(c.blocks.size(), 1u);
    const int expect[4] = {2, 9, 20, 43};
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.blocks[0][i], 100 + expect[i % 4]) << i;
}

TEST(BlockCodecModes, LocalPalettesOfBothKindsAndTheirReuse) {
    std::vector<uint8_t> global;
    for (int i = 0; i < 64; ++i) global.push_back(static_cast<uint8_t>(10 + i));  // L = 63, p = 6: escape
    // Type 1: deltas 1, 2, 4 make entries for 1, 3, 7; values 0, 1, 2 with p = 2.
    std::string type1 = "00 01 000011 101 000 000001 000010 000100  001 000" + repeatBits("00 01 10", 21) + "00";
    // Type 2: 10, 5, 0 (escape), 40, 3 make entries for 10, 15, 40, 43.
    std::string type2 = "00 10 000101 101 000 001010 000101 000000 101000 000011  001 000" +
                        repeatBits("00 01 10 11", 16);
    // Selector 3 takes the type-2 palette again.
    std::string reuse = "00 11 001 000" + repeatBits("11 10 01 00", 16);
    auto c = decodeAll(image(3 * 64, global, type1 + type2 + reuse));
    ASSERT_EQ(c.blocks.size(), 3u);
    const int t1[3] = {11, 13, 17}, t2[4] = {20, 25, 50, 53};
    for (int i = 0; i < 63; ++i) EXPECT_EQ(c.blocks[0][i], t1[i % 3]) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.blocks[1][i], t2[i % 4]) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.blocks[2][i], t2[3 - i % 4]) << i;
}

TEST(BlockCodecModes, ReferencesAndChainsOfReferences) {
    // Block 0 at bit 0; block 1 refers to it; block 2 refers to block 1's
    // reference (a chain); block 3 is solid after them.
    std::string clean;
    for (char ch : "00 001 000" + repeatBits("00 01", 32))  // p = 2: values 0 and 1
        if (ch == '0' || ch == '1') clean += ch;
    const uint32_t b1pos = static_cast<uint32_t>(clean.size());
    std::string stream = clean + "10" + binary(0, 24) + "10" + binary(b1pos, 24) + "11 00001001 0";
    auto c = decodeAll(image(4 * 64, {}, stream));
    ASSERT_EQ(c.blocks.size(), 4u);
    EXPECT_EQ(c.blocks[1], c.blocks[0]);
    EXPECT_EQ(c.blocks[2], c.blocks[0]);
    EXPECT_EQ(c.blocks[3], std::vector<uint8_t>(64, 9));
    // A reference to a solid block with a repeat count does not repeat.
    c = decodeAll(image(4 * 64, {}, "11 00000011 1 0000000000000001  10" + binary(0, 24) + "11 00000100 0"));
    ASSERT_EQ(c.blocks.size(), 4u);
    EXPECT_EQ(c.blocks[2][0], 3);
    EXPECT_EQ(c.blocks[3][0], 4);
}

TEST(BlockCodecModes, DamagedStreamsStopWithAnError) {
    struct Case {
        const char* name;
        uint32_t pixels;
        std::string stream;
        int result;
        size_t blocksBefore;
    };
    const Case cases[] = {
        {"reference past the stream", 2 * 64, "11 00000001 0  10" + binary(0xFFFFFF, 24), kDecodeBadReference, 1},
        {"reference to itself", 2 * 64, "11 00000001 0  10" + binary(11, 24), kDecodeBadReference, 1},
        {"two references to each other", 3 * 64,
         "11 00000001 0  10" + binary(37, 24) + "10" + binary(11, 24), kDecodeBadReference, 1},
        {"stream ends inside a block", 2 * 64, "11 00000001 0  00 000 000 0101", kDecodeTruncated, 1},
        {"stream ends with blocks left", 5 * 64, "11 00000001 0", kDecodeTruncated, 1},
        {"huge pixel count, short stream", 0xFFFFFFFF, "11 00000001 1 1111111111111111", kDecodeTruncated, 65536},
    };
    for (const Case& c : cases) {
        int r = -1;
        auto got = decodeAll(image(c.pixels, {}, c.stream), &r);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(got.blocks.size(), c.blocksBefore) << c.name;
    }
    // Headers and palettes that do not fit.
    std::vector<uint8_t> shortHeader(8, 0);
    EXPECT_EQ(decodeBlocks(shortHeader.data(), shortHeader.size(), collect, nullptr), kDecodeTruncated);
    std::vector<uint8_t> img = image(64, {1, 2, 3}, "");
    img[kBlockImageHeader] = 200;  // claims 201 palette entries
    EXPECT_EQ(decodeBlocks(img.data(), img.size(), collect, nullptr), kDecodeTruncated);
    img = image(64, {}, "11 00000001 0");
    putLe16(img.data(), 0x7000);  // coded data past the end
    EXPECT_EQ(decodeBlocks(img.data(), img.size(), collect, nullptr), kDecodeTruncated);
}

TEST(BlockCodecRows, TilesGoDownColumnsAndStayInTheDestination) {
    // A 13 x 10 cel: 2 x 2 tiles; the second row of tiles copies 2 rows each.
    std::string stream;
    for (int t = 0; t < 4; ++t) stream += "11 " + binary(static_cast<uint32_t>(t + 1), 8) + " 0";
    auto img = image(4 * 64, {}, stream);
    std::vector<uint8_t> pixels(16 * 16, 0xEE);
    EXPECT_EQ(decodeToRows(img.data(), img.size(), 13, 10, pixels.data(), 16, 16), kDecodeOk);
    auto at = [&](int x, int y) { return pixels[y * 16 + x]; };
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(7, 7), 1);
    EXPECT_EQ(at(0, 8), 2);
    EXPECT_EQ(at(7, 9), 2);
    EXPECT_EQ(at(0, 10), 0xEE);  // rows below the height stay untouched
    EXPECT_EQ(at(8, 0), 3);
    EXPECT_EQ(at(15, 9), 4);
    EXPECT_EQ(at(15, 10), 0xEE);

    // More blocks than the destination's columns hold: an error, no overrun.
    auto big = image(9 * 64, {}, "11 00000001 1 0000000000001000");
    std::vector<uint8_t> small(16 * 8 + 16, 0xEE);
    EXPECT_EQ(decodeToRows(big.data(), big.size(), 16, 8, small.data(), 16, 8), kDecodeTooBig);
    EXPECT_EQ(small[16 * 8], 0xEE);
}

TEST(BlockCodecRows, CbmpCelsAreRemappedAndIndexed) {
    // One cel 8 x 8 whose values include reserved ones.
    std::string stream = "00 111 000";
    const uint8_t values[8] = {0, 1, 9, 10, 120, 244, 245, 255};
    for (int i = 0; i < 64; ++i) stream += binary(values[i % 8] == 255 ? 255 : values[i % 8], 8);
    auto img = image(64, {}, stream);
    std::vector<uint8_t> cbmp(2 + 12, 0);
    putLe16(cbmp.data(), 1);
    putLe16(cbmp.data() + 2, 8);
    putLe16(cbmp.data() + 4, 8);
    putLe32(cbmp.data() + 6, static_cast<uint32_t>(cbmp.size()));
    cbmp.insert(cbmp.end(), img.begin(), img.end());
    CbmpReader reader(cbmp.data(), cbmp.size());
    ASSERT_EQ(reader.cbmpCount(), 1);
    int w = 0, h = 0;
    EXPECT_EQ(reader.cbmpCelSize(0, w, h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(reader.cbmpCelSize(1, w, h), 2);
    EXPECT_EQ(reader.cbmpCelSize(-1, w, h), 2);
    std::vector<uint8_t> pixels(64, 0);
    EXPECT_EQ(reader.decodeCel(0, pixels.data(), 8, 8, 8), 0);
    const uint8_t expect[8] = {0, 120, 120, 10, 120, 244, 120, 120};
    for (int i = 0; i < 64; ++i) EXPECT_EQ(pixels[i], expect[i % 8]) << i;
    // A count larger than the entries present, and a missing resource.
    putLe16(cbmp.data(), 500);
    EXPECT_EQ(CbmpReader(cbmp.data(), 14).cbmpCount(), 1);
    EXPECT_EQ(CbmpReader(nullptr, 0).cbmpCount(), 0);
    EXPECT_EQ(CbmpReader(nullptr, 0).cbmpCelSize(0, w, h), 1);
}

TEST(BlockCodecRoundTrip, EncodeThenDecodeIsPixelExact) {
    std::mt19937 rng(1234);
    const int sizes[][2] = {{1, 1}, {13, 10}, {7, 9}, {31, 17}, {65, 3}, {100, 77}, {9, 64}};
    int kind = 0;
    for (auto [w, h] : sizes) {
        for (int variant = 0; variant < 3; ++variant, ++kind) {
            tavikres::Pixels pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
            // Variants: full noise, few colours (local palettes), flat areas
            // with repeated tiles (solid runs and references).
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t v;
                    if (variant == 0)
                        v = static_cast<uint8_t>(rng());
                    else if (variant == 1)
                        v = static_cast<uint8_t>(10 + rng() % 5 + (x / 8) * 7);
                    else
                        v = (x / 8 + y / 8) % 3 == 0 ? 50 : static_cast<uint8_t>((x % 8) * 8 + y % 8 + 60);
                    pic.data[static_cast<size_t>(y) * w + x] = v;
                }
            }
            tavikres::Bytes img = tavikres::encodeBlockImage(pic);
            const int rowLength = (w + 7) / 8 * 8, rows = (h + 7) / 8 * 8;
            std::vector<uint8_t> out(static_cast<size_t>(rowLength) * rows, 0);
            img.resize(img.size() + 4, 0);
            ASSERT_EQ(decodeToRows(img.data(), img.size() - 4, w, h, out.data(), rowLength, rows), kDecodeOk)
                << w << "x" << h << " variant " << variant;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(out[static_cast<size_t>(y) * rowLength + x], pic.data[static_cast<size_t>(y) * w + x])
                        << w << "x" << h << " variant " << variant << " at " << x << "," << y;
        }
    }
}

TEST(PixelRoutines, CopiesSkipZeroAndMirror) {
    const uint8_t src[2][6] = {{1, 0, 2, 0, 0, 3}, {0, 4, 0, 5, 6, 0}};
    uint8_t dest[2][6];
    std::memset(dest, 9, sizeof dest);
    transparentCopy(&src[0][0], 6, &dest[0][0], 6, 6, 2);
    const uint8_t t[2][6] = {{1, 9, 2, 9, 9, 3}, {9, 4, 9, 5, 6, 9}};
    EXPECT_EQ(0, std::memcmp(dest, t, sizeof t));
    std::memset(dest, 9, sizeof dest);
    mirroredTransparentCopy(&src[0][5], 6, &dest[0][0], 6, 6, 2);
    const uint8_t m[2][6] = {{3, 9, 9, 2, 9, 1}, {9, 6, 5, 9, 4, 9}};
    EXPECT_EQ(0, std::memcmp(dest, m, sizeof m));
    fillPixels(&dest[0][1], 6, 3, 2, 7);
    EXPECT_EQ(dest[1][3], 7);
    EXPECT_EQ(dest[1][4], 4);
    opaqueCopy(&src[0][0], 6, &dest[0][0], 6, 0, 2);  // empty: nothing
    EXPECT_EQ(dest[0][0], 3);
    opaqueCopy(&src[0][0], 6, &dest[0][0], 6, 6, 2);
    EXPECT_EQ(0, std::memcmp(dest, src, sizeof src));
}

// Rows wider than a word: whole words that are transparent, opaque or mixed
// (zeros next to 0x80 and 0x01, whose bits a word test could confuse), and
// the bytes past the last whole word, against a byte-by-byte copy.
TEST(PixelRoutines, TransparentCopyOfWideRowsMatchesByteByByte) {
    const uint8_t kinds[] = {0, 1, 0x7F, 0x80, 0x81, 0xFF};
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int width : {7, 8, 9, 16, 23, 40}) {
        std::vector<uint8_t> src(static_cast<size_t>(width) * 3), dest(src.size()), want(src.size());
        for (int round = 0; round < 50; ++round) {
            for (size_t i = 0; i < src.size(); ++i) {
                // Rounds 0 and 1: all transparent and all opaque words.
                src[i] = round == 0 ? 0 : round == 1 ? 0x80 : kinds[(next() >> 16) % 6];
                dest[i] = want[i] = static_cast<uint8_t>(next() >> 20);
                if (src[i]) want[i] = src[i];
            }
            transparentCopy(src.data(), width, dest.data(), width, width, 3);
            EXPECT_EQ(dest, want) << width << " " << round;
        }
    }
}

}  // namespace
}  // namespace trail
