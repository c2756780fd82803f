#include "trail/engine/psnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trail {
namespace {

// Bits written most significant first from a string of '0' and '1'.
std::vector<uint8_t> bits(const std::string& s) {
    std::vector<uint8_t> out((s.size() + 7) / 8 + 4, 0);
    size_t i = 0;
    for (char c : s) {
        if (c == ' ') continue;
        if (c == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        ++i;
    }
    return out;
}

TEST(SoundCodec, PaletteMapsCodesToDifferencesAroundTheMiddle) {
    SoundCodecContext ctx;
    EXPECT_EQ(ctx.palette[0], 128);
    EXPECT_EQ(ctx.palette[1], 127);
    EXPECT_EQ(ctx.palette[2], 129);
    EXPECT_EQ(ctx.palette[254], 255);
    EXPECT_EQ(ctx.palette[255], 0);
}

TEST(SoundCodec, SolidBlockWithRepeatIsNotPaletteMapped) {
    SoundCodecContext ctx;
    const auto b = bits("11 00000101 1 0000000000000010");
    uint8_t out[64];
    uint32_t bit = 0, repeat = 0;
    ASSERT_TRUE(decodeSoundBlock(ctx, b.data(), static_cast<uint32_t>(b.size()), bit, out, repeat));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[63], 5);
    EXPECT_EQ(repeat, 2u);
    EXPECT_EQ(bit, 27u);
}

TEST(SoundCodec, PackedAndPrefixBlocksThroughTheGlobalPalette) {
    // Mode 0, selector 00 (global), p = 2, q = 2: value 3 + chunk 1 = 4, then
    // 63 values of code 2 ('10').
    std::string s = "00 00 001 001 11 01";
    for (int i = 0; i < 63; ++i) s += " 10";
    SoundCodecContext ctx;
    auto b = bits(s);
    uint8_t out[64];
    uint32_t bit = 0, repeat = 0;
    ASSERT_TRUE(decodeSoundBlock(ctx, b.data(), static_cast<uint32_t>(b.size()), bit, out, repeat));
    EXPECT_EQ(out[0], ctx.palette[4]);
    EXPECT_EQ(out[1], ctx.palette[2]);
    // Mode 1 with p = 3, q = 3 against limit 255: k = 2, m = 4; '1 10' is 2.
    s = "01 00 010 010";
    for (int i = 0; i < 64; ++i) s += " 110";
    b = bits(s);
    bit = 0;
    ASSERT_TRUE(decodeSoundBlock(ctx, b.data(), static_cast<uint32_t>(b.size()), bit, out, repeat));
    EXPECT_EQ(out[5], ctx.palette[2]);
}

TEST(SoundCodec, LocalPaletteTypeTwoAndReferences) {
    // Selector 10: n = 5, p = 8, q = 1: prefix with limit 255 >> 8 == 0, so
    // escape codes of 8 bits: 10, 5, 0, 40, 3 give entries 10, 15, 40, 43.
    // Selector 10 (type 2): n = 5, p = 8, q = 1: against limit 255 the
    // prefix code falls back to 8-bit escape codes: 10, 5, 0, 40, 3 give the
    // entries of codes 10, 15, 40, 43. The block's values then use p = 2,
    // q = 1 against limit 3: '00' is 0, '11' is 3 and reads no chunk.
    std::string s = "00 10 000101 111 000 00001010 00000101 00000000 00101000 00000011 001 000";
    for (int i = 0; i < 64; ++i) s += i % 4 == 3 ? " 11" : " 00";
    SoundCodecContext ctx;
    auto b = bits(s);
    uint8_t out[64];
    uint32_t bit = 0, repeat = 0;
    ASSERT_TRUE(decodeSoundBlock(ctx, b.data(), static_cast<uint32_t>(b.size()), bit, out, repeat));
    EXPECT_EQ(ctx.localSize, 4);
    EXPECT_EQ(out[0], ctx.palette[10]);
    EXPECT_EQ(out[3], ctx.palette[43]);
    // A reference to bit 0 decodes that block again; its repeat is dropped.
    auto r = bits("11 00000111 1 0000000000000011 10 000000000000000000000000");
    bit = 27;
    ASSERT_TRUE(decodeSoundBlock(ctx, r.data(), static_cast<uint32_t>(r.size()), bit, out, repeat));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(repeat, 0u);
    EXPECT_EQ(bit, 27u + 26u);
}

TEST(SoundCodec, BadBlocksFailInsteadOfReadingOutside) {
    const std::vector<std::string> bad = {
        "11 0000",                         // solid block cut short
        "00 11",                           // selector 3 with no local palette yet
        "10 000000000000000000000000",     // a reference to itself
        "10 111111111111111111111111",     // a reference beyond the data
    };
    for (const auto& s : bad) {
        SoundCodecContext ctx;
        auto b = bits(s);
        b.resize((s.size() + 7) / 8);  // no slack
        uint8_t out[64];
        uint32_t bit = 0, repeat = 0;
        EXPECT_FALSE(decodeSoundBlock(ctx, b.data(), static_cast<uint32_t>(b.size()), bit, out, repeat)) << s;
    }
}

// A hand-made resource: format chunk, end chunk, header, solid blocks.
std::vector<uint8_t> tinyResource(uint32_t samples, uint8_t order) {
    std::vector<uint8_t> r = {1, 0, 12, 0, 0, 0, 1, 8, 22, 0, order, 0,  // format
                              0, 0, 6, 0, 0, 0,                          // end
                              12, 0, 0, 0, 27, 0, 0, 0};
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(samples >> (8 * i)));
    const auto b = bits("11 10000000 1 1111111111111111");  // 128 repeated
    r.insert(r.end(), b.begin(), b.begin() + 4);
    return r;
}

TEST(ChunkedSoundStream, SampleCountNotAMultipleOfTheBlockAndOrderOne) {
    const auto r = tinyResource(100, 1);
    ChunkedSoundStream s(std::make_unique<MemoryStream>(r.data(), static_cast<uint32_t>(r.size())));
    ASSERT_EQ(s.status(), 0);
    std::vector<uint8_t> out(300);
    uint32_t n = 300;
    EXPECT_EQ(s.read(out.data(), n), kStreamEnd);
    EXPECT_EQ(n, 100u);
    // Differences of 128 at order 1 keep the output at the first history byte.
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(out[i], 128);
}

TEST(ChunkedSoundStream, BadResourcesAreUnusable) {
    auto base = tinyResource(100, 1);
    std::vector<std::vector<uint8_t>> bad;
    auto zeroChunk = base;
    zeroChunk[2] = 0;  // a zero-length chunk would never move on
    bad.push_back(zeroChunk);
    auto longChunk = base;
    longChunk[4] = 1;  // beyond the resource
    bad.push_back(longChunk);
    auto shortFormat = base;
    shortFormat[2] = 8;
    bad.push_back(shortFormat);
    bad.push_back({2, 0, 10, 0, 0, 0, 0, 0, 9, 0});  // markers counted beyond the chunk
    auto noEnd = base;
    noEnd.resize(12);
    bad.push_back(noEnd);
    auto codedTooLong = base;
    codedTooLong[22] = 0xFF;  // coded bits beyond the resource
    bad.push_back(codedTooLong);
    auto table = base;
    table[18] = 22;
    table[21] = 2;  // a seek table of one entry at a sample that is no block start
    table.insert(table.begin() + 30, {1, 0, 5, 0, 0, 0, 1, 0, 0, 0});
    bad.push_back(table);
    for (size_t i = 0; i < bad.size(); ++i) {
        ChunkedSoundStream s(std::make_unique<MemoryStream>(bad[i].data(), static_cast<uint32_t>(bad[i].size())));
        EXPECT_EQ(s.status(), kStreamUnusable) << i;
        uint8_t buf[16];
        uint32_t n = sizeof buf;
        EXPECT_EQ(s.read(buf, n), kStreamUnusable);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(s.seek(5), kStreamUnusable);
    }
}

TEST(ChunkedSoundStream, TruncatedCodedDataEndsTheReadWithAnError) {
    // Header promises 1000 samples of packed blocks; the data holds one solid block.
    auto r = tinyResource(1000, 0);
    r[34 - 12 + 0] = 0;
    const auto b = bits("11 10000000 0");
    r.resize(r.size() - 4);
    r.insert(r.end(), b.begin(), b.begin() + 2);
    r[22] = 11;  // coded bits
    ChunkedSoundStream s(std::make_unique<MemoryStream>(r.data(), static_cast<uint32_t>(r.size())));
    ASSERT_EQ(s.status(), 0);
    std::vector<uint8_t> out(1000);
    uint32_t n = 1000;
    EXPECT_EQ(s.read(out.data(), n), kStreamError);
    EXPECT_EQ(n, 64u);
    n = 1000;
    EXPECT_EQ(s.read(out.data(), n), kStreamError);
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace trail
