// The palette lookup of a presented frame, over lengths that take the wide
// path (64 pixels at a time, where the processor has it) and its tail.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/host_internal.h"

TEST(Present, ArgbLookupOfEveryIndexMatchesTheTable) {
    // Every byte of every word differs, so a byte taken from the wrong plane,
    // pixel or entry shows.
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 0x9E3779B9u) ^ (i << 24) ^ 0x5A00A55Au;
    std::vector<uint8_t> src(64 * 5 + 23);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    for (size_t count : {size_t{0}, size_t{63}, size_t{64}, size_t{200}, src.size()}) {
        std::vector<uint32_t> out(count + 1, 0xDEADBEEF);
        host::detail::indicesToArgb(src.data(), count, table, out.data());
        int wrong = 0;
        for (size_t i = 0; i < count; ++i) wrong += out[i] != table[src[i]];
        EXPECT_EQ(wrong, 0) << count << " pixels";
        EXPECT_EQ(out[count], 0xDEADBEEF) << "written past " << count << " pixels";
    }
}

TEST(Present, RgbLookupWritesThreeBytesAPixelAndNoMore) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = ((i * 0x9E3779B9u) ^ 0x00A55A00u) & 0xFFFFFF;
    std::vector<uint8_t> src(64 * 5 + 23);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    for (size_t count : {size_t{1}, size_t{64}, size_t{65}, size_t{200}, src.size()}) {
        std::vector<uint8_t> out(3 * count + 1, 0xEE);
        host::detail::indicesToRgb(src.data(), count, table, out.data());
        int wrong = 0;
        for (size_t i = 0; i < count; ++i)
            for (int b = 0; b < 3; ++b) wrong += out[3 * i + b] != static_cast<uint8_t>(table[src[i]] >> (8 * b));
        EXPECT_EQ(wrong, 0) << count << " pixels";
        EXPECT_EQ(out[3 * count], 0xEE) << "written past " << count << " pixels";
    }
}
