// LZHUF against the blocks of the published encoder, round trips, the
// chunked decoder and damaged streams.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "story/engine/lzhuf.h"

namespace story {
namespace {

// A file that can't be opened comes back as an empty vector, not as an error, so a caller that
// needs the bytes has to check the size itself.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Failure is folded into the result: a negative count becomes the two bytes DE AD, so callers can
// compare vectors directly. On success the output shrinks from `capacity` to the decoded count.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& block, size_t capacity) {
    MemorySource src(block.data(), block.size());
    std::vector<uint8_t> out(capacity);
    const long n = LzhufDecode(src, out.data(), out.size());
    if (n < 0) return {0xDE, 0xAD};
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(Lzhuf, FixturesOfThePublishedEncoder) {
    for (const char* name : {"empty", "one", "spaces", "mixed", "page", "max"}) {
        const std::string base = std::string(CLASSICS_SHARED_DIR) + "/fixtures/lzhuf/" + name;
        const auto input = ReadFile(base + ".bin");
        const auto block = ReadFile(base + ".lzh");
        // Stops here if the block is missing or shorter than its four-byte length header.
        ASSERT_GE(block.size(), 4u) << name;
        EXPECT_EQ(Decode(block, 70000), input) << name;
        // The encoder must match byte for byte, not merely decode back, so a different but valid
        // choice of matches fails too.
        EXPECT_EQ(LzhufEncode(input.data(), input.size()), block) << name;
    }
}

TEST(Lzhuf, RandomInputsRoundTrip) {
    std::mt19937 rng(7);
    // The lengths step across 60 and 4096, LZHUF's usual longest match and window size, and end at
    // the largest 16-bit count.
    for (size_t length : {size_t{1}, size_t{2}, size_t{59}, size_t{60}, size_t{61}, size_t{4096}, size_t{4097},
                          size_t{30000}, size_t{65535}}) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<uint8_t> in(length);
            // Noise, a few symbols with runs, and text-like bytes.
            for (auto& b : in) {
                const unsigned v = rng();
                // Kind 1 yields only 0, 60, 120 and 180 (v = 7 gives 3 * 60 = 180); kind 2 stays
                // within 32 to 71.
                b = kind == 0 ? static_cast<uint8_t>(v) : kind == 1 ? static_cast<uint8_t>(v % 4 * 60) : static_cast<uint8_t>(' ' + v % 40);
            }
            const auto block = LzhufEncode(in.data(), in.size());
            ASSERT_FALSE(block.empty());
            // The capacity is exactly the input's length, so the decoder gets no spare byte.
            EXPECT_EQ(Decode(block, length), in) << length << " kind " << kind;
        }
    }
}

TEST(Lzhuf, HeaderOfTheLargestBlock) {
    std::vector<uint8_t> in(65535, 'x');
    const auto block = LzhufEncode(in.data(), in.size());
    ASSERT_GE(block.size(), 4u);
    // The length leads the block in little-endian order: 65535 is FF FF 00 00.
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[1], 0xFF);
    EXPECT_EQ(block[2], 0x00);
    EXPECT_EQ(block[3], 0x00);
    std::vector<uint8_t> big(65536);
    uint8_t out[64];
    EXPECT_EQ(LzhufEncode(big.data(), out, sizeof out, big.size()), -1);
}

TEST(Lzhuf, EncoderAndDecoderKeepToTheirCapacity) {
    std::vector<uint8_t> in(5000);
    std::mt19937 rng(3);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> small(100);
    // Noise hardly compresses, so 5000 bytes of it cannot fit in 100.
    EXPECT_EQ(LzhufEncode(in.data(), small.data(), small.size(), in.size()), -1);
    const auto block = LzhufEncode(in.data(), in.size());
    EXPECT_EQ(Decode(block, 4999), (std::vector<uint8_t>{0xDE, 0xAD}));  // a count past the output
}

TEST(Lzhuf, TruncatedAndDamagedStreamsFailCleanly) {
    std::vector<uint8_t> in(3000);
    // The pattern repeats every 251 bytes, which gives the encoder long matches to use.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 % 251);
    const auto block = LzhufEncode(in.data(), in.size());
    // Cuts at 0 and 3 end inside the header, 4 leaves the header with no codes, and the last one
    // loses a single byte.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{10}, block.size() / 2, block.size() - 1}) {
        std::vector<uint8_t> part(block.begin(), block.begin() + static_cast<long>(cut));
        EXPECT_EQ(Decode(part, 3000), (std::vector<uint8_t>{0xDE, 0xAD})) << cut;
    }
    // A count far beyond the bits: fails at the end of the stream.
    std::vector<uint8_t> lying = block;
    // Byte 2 is worth 65536, so the count goes from 3000 to 68536. That is still under the 200000
    // capacity, which leaves the short stream as the reason to fail.
    lying[2] = 1;
    EXPECT_EQ(Decode(lying, 200000), (std::vector<uint8_t>{0xDE, 0xAD}));
    // Flipped bits decode to something of the right size or fail; never more.
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = block;
        // The offset starts at 4 to spare the header: the count stays 3000, so a result has either
        // that size or the marker's two bytes.
        bad[4 + rng() % (bad.size() - 4)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        const auto out = Decode(bad, 3000);
        EXPECT_TRUE(out.size() == 3000 || out.size() == 2);
    }
}

TEST(Lzhuf, ChunkedDecodingInThreeCalls) {
    std::vector<uint8_t> in(150000);
    std::mt19937 rng(5);
    for (auto& b : in) b = static_cast<uint8_t>('a' + rng() % 5);
    const auto block = LzhufEncodeLong(in.data(), in.size());
    MemorySource src(block.data(), block.size());
    // The decoder and its source carry the position in the stream from call to call, so one pair
    // must serve the whole block.
    LzhufDecodeChunked d;
    std::vector<uint8_t> area(LzhufDecodeChunked::kChunkArea + LzhufDecodeChunked::kChunkSlack);
    std::vector<uint8_t> all;
    std::vector<long> pieces;
    size_t kept = 0;
    while (!d.finished()) {
        const long n = d.next(src, area.data(), area.size(), kept);
        ASSERT_GT(n, 0);
        pieces.push_back(n);
        // `n` is taken as an end position in the area, so the new bytes run from `kept` to `n`.
        all.insert(all.end(), area.begin() + static_cast<long>(kept), area.begin() + n);
        // Also bounds the loop, should the decoder never report that it is finished.
        ASSERT_LE(pieces.size(), 3u);
    }
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_GE(pieces[0], 60000);
    // A match begun just before 60000 is written out whole, so a piece may overrun by up to 59
    // bytes.
    EXPECT_LE(pieces[0], 60059);
    EXPECT_GE(pieces[1], 60000);
    EXPECT_EQ(pieces[0] + pieces[1] + pieces[2], 150000);
    EXPECT_EQ(d.total(), 150000u);
    EXPECT_EQ(all, in);
}

TEST(Lzhuf, ChunkedDecodingWithBytesKept) {
    std::vector<uint8_t> in(130000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 31 % 97);
    const auto block = LzhufEncodeLong(in.data(), in.size());
    MemorySource src(block.data(), block.size());
    LzhufDecodeChunked d;
    std::vector<uint8_t> area(LzhufDecodeChunked::kChunkArea + LzhufDecodeChunked::kChunkSlack);
    const long first = d.next(src, area.data(), area.size(), 0);
    ASSERT_GE(first, 60000);
    // The last 100 bytes move to the front, as a sprite header across the edge does.
    std::copy(area.begin() + first - 100, area.begin() + first, area.begin());
    // The 100 tells the decoder to write behind the kept bytes instead of over them.
    const long second = d.next(src, area.data(), area.size(), 100);
    ASSERT_GE(second, 60000);
    // With first = 60000 the area starts at input byte 59900, and the newly decoded bytes follow
    // from area[100] without a gap.
    EXPECT_TRUE(std::equal(area.begin(), area.begin() + second, in.begin() + first - 100));
    // Roughly 10000 bytes are still to come, far more than 50.
    EXPECT_EQ(d.next(src, area.data(), 50, 0), -1);  // a piece past a small area
}

}  // namespace
}  // namespace story
