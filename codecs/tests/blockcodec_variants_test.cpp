// The block codec's two variants of prefix-code arithmetic, its bottom-up
// tile placement, and the encoder's output read back exactly by both.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codecs/blockcodec.h"
#include "codecs/byteorder.h"
#include "tools/tavikres/tavikres.h"

namespace codecs {
namespace {

constexpr PrefixArithmetic kBoth[] = {PrefixArithmetic::Wide, PrefixArithmetic::Signed8};

const char* nameOf(PrefixArithmetic a) { return a == PrefixArithmetic::Wide ? "wide" : "signed 8-bit"; }

// Bits written as text ('0' and '1'; anything else is ignored), packed MSB
// first, with four spare zero bytes for the reader's look-ahead.
std::vector<uint8_t> bits(const std::string& text) {
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    out.resize(out.size() + 4, 0);
    return out;
}

struct ValueCase {
    const char* name;
    bool prefix;
    int p, q;
    uint8_t limit;
    std::string stream;
    uint8_t value[2];      // wide, signed 8-bit
    uint64_t bitsUsed[2];  // wide, signed 8-bit
};

TEST(BlockCodecVariants, ValueCodesInBothArithmetics) {
    const std::string zeros30(30, '0');
    const ValueCase cases[] = {
        // The trail game's vectors: both variants read them alike.
        {"escape chunks add up", false, 2, 2, 200, "11 11 11 01", {10, 10}, {8, 8}},
        {"escape stops at the limit", false, 2, 4, 3, "11 1111", {3, 3}, {2, 2}},
        {"prefix first class", true, 3, 3, 60, "1 10", {2, 2}, {3, 3}},
        {"prefix class 1", true, 3, 3, 60, "0 0 1 0000", {20, 20}, {7, 7}},
        {"prefix last class", true, 3, 3, 60, "0 00 00111", {43, 43}, {8, 8}},
        {"prefix small limit uses escape", true, 3, 3, 6, "101", {5, 5}, {3, 3}},
        {"prefix zero class count", true, 1, 3, 3, "0 000 1 01", {14, 14}, {7, 7}},
        // Where they part: 31 classes against 32.
        {"p 2 q 3 limit 255", true, 2, 3, 255, "0" + zeros30 + "1000", {250, 242}, {35, 35}},
        // p = 8, limit 200: the escape code against the prefix code.
        {"p 8 limit 200", true, 8, 1, 200, "1 0000101", {133, 5}, {8, 8}},
        {"p 8 limit 100", true, 8, 1, 100, "01100100", {100, 100}, {8, 8}},
    };
    for (const ValueCase& c : cases) {
        for (int v = 0; v < 2; ++v) {
            std::vector<uint8_t> data = bits(c.stream);
            BitReader in(data.data(), data.size());
            uint8_t got = c.prefix ? readPrefixValue(in, c.p, c.q, c.limit, kBoth[v])
                                   : readEscapeValue(in, c.p, c.q, c.limit);
            EXPECT_EQ(got, c.value[v]) << c.name << ", " << nameOf(kBoth[v]);
            EXPECT_EQ(in.position(), c.bitsUsed[v]) << c.name << ", " << nameOf(kBoth[v]);
        }
    }
    EXPECT_EQ(prefixClasses(2, 3, 255, PrefixArithmetic::Wide), 31);
    EXPECT_EQ(prefixClasses(2, 3, 255, PrefixArithmetic::Signed8), -1);  // taken as 32
    EXPECT_EQ(prefixClasses(3, 3, 60, PrefixArithmetic::Signed8), 3);
}

// An image without a global palette; blocks as given.
std::vector<uint8_t> image(uint32_t pixels, const std::string& stream) {
    std::vector<uint8_t> img(kBlockImageHeader, 0);
    putLe16(img.data(), kBlockImageHeader);
    putLe32(img.data() + 8, pixels);
    std::vector<uint8_t> b = bits(stream);
    img.insert(img.end(), b.begin(), b.end());
    return img;
}

std::string binary(uint32_t v, int width) {
    std::string s;
    for (int i = width - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

std::string solid(uint8_t v) { return "11 " + binary(v, 8) + " 0 "; }

TEST(BlockCodecVariants, BottomUpTilesGoDownColumns) {
    // 13 x 10, row length 16: tile (0,0) holds 0..63, the others are solid.
    std::string stream = "00 111 000";
    for (int i = 0; i < 64; ++i) stream += binary(static_cast<uint32_t>(i), 8);
    stream += solid(200) + solid(150) + solid(100);
    std::vector<uint8_t> img = image(4 * 64, stream);
    std::vector<uint8_t> dib(16 * 10, 0xEE);
    ASSERT_EQ(decodeToRowsUp(img.data(), img.size(), 10, dib.data(), 16, PrefixArithmetic::Signed8), kDecodeOk);
    auto at = [&](int x, int imageRow) { return dib[static_cast<size_t>(9 - imageRow) * 16 + x]; };
    EXPECT_EQ(dib[9 * 16 + 0], 0);   // image row 0 is the last row
    EXPECT_EQ(dib[0 * 16 + 0], 200);  // image row 9 is the first
    EXPECT_EQ(dib[9 * 16 + 8], 150);  // the second column of tiles
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, r), r * 8 + x) << x << "," << r;
    EXPECT_EQ(at(8, 9), 100);
    // A destination narrower than the tiles stops the decoder.
    std::vector<uint8_t> narrow(8 * 10, 0);
    EXPECT_EQ(decodeToRowsUp(img.data(), img.size(), 10, narrow.data(), 8, PrefixArithmetic::Signed8),
              kDecodeTooBig);
}

TEST(BlockCodecVariants, EncoderOutputDecodesExactlyInBoth) {
    std::mt19937 rng(99);
    const int sizes[][2] = {{1, 1}, {13, 10}, {31, 17}, {100, 77}};
    for (auto [w, h] : sizes) {
        // Noise, few colours per tile over a small palette, and few colours per
        // tile over a palette of more than 128 values.
        for (int kind = 0; kind < 3; ++kind) {
            tavikres::Pixels pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t v = kind == 0   ? static_cast<uint8_t>(rng())
                                : kind == 1 ? static_cast<uint8_t>(10 + rng() % 5 + (x / 8) * 7)
                                            : static_cast<uint8_t>(((x / 8) * 37 + (y / 8) * 11 + rng() % 3) % 250);
                    pic.data[static_cast<size_t>(y) * w + x] = v;
                }
            }
            if (kind == 2) {
                for (int i = 0; i < 200 && i < w * h; ++i) pic.data[i] = static_cast<uint8_t>(i + 40);
            }
            tavikres::Bytes img = tavikres::encodeBlockImage(pic);
            const size_t size = img.size();
            img.resize(size + 4, 0);
            const int rowLength = (w + 7) / 8 * 8, rows = (h + 7) / 8 * 8;
            std::vector<uint8_t> down(static_cast<size_t>(rowLength) * rows, 0);
            ASSERT_EQ(decodeToRows(img.data(), size, w, h, down.data(), rowLength, rows), kDecodeOk);
            std::vector<uint8_t> up(static_cast<size_t>(rowLength) * h, 0);
            ASSERT_EQ(decodeToRowsUp(img.data(), size, h, up.data(), rowLength, PrefixArithmetic::Signed8), kDecodeOk);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t want = pic.data[static_cast<size_t>(y) * w + x];
                    ASSERT_EQ(down[static_cast<size_t>(y) * rowLength + x], want) << w << "x" << h << " kind " << kind;
                    ASSERT_EQ(up[static_cast<size_t>(h - 1 - y) * rowLength + x], want)
                        << w << "x" << h << " kind " << kind << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace codecs
