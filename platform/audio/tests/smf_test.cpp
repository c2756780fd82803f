#include "platform/audio/smf.h"

#include <gtest/gtest.h>

#include <vector>

namespace audio {
namespace {

std::vector<uint8_t> file(const std::vector<uint8_t>& track, uint16_t division = 96) {
    const uint32_t n = static_cast<uint32_t>(track.size());
    const uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<uint8_t>(division >> 8),
                            static_cast<uint8_t>(division), 'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24),
                            static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    std::vector<uint8_t> f;
    f.reserve(sizeof head + n);
    for (uint8_t b : head) f.push_back(b);
    for (uint8_t b : track) f.push_back(b);
    return f;
}

TEST(Smf, ReadsEventsRunningStatusAndTempo) {
    // 96 ticks a quarter, default tempo: 96 ticks = 0.5 s; then tempo 1 s a quarter.
    const auto f = file({0x00, 0x90, 60, 100,            // note on at 0
                         0x60, 60, 0,                    // running status: note off at 96
                         0x00, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,  // tempo 1,000,000
                         0x81, 0x40, 0xC1, 5,            // program change at 96 + 192
                         0x00, 0xF0, 2, 1, 2,            // system exclusive, skipped
                         0x30, 0xFF, 0x2F, 0x00});
    std::string error;
    const auto song = parseSmf(f.data(), f.size(), error);
    ASSERT_TRUE(song) << error;
    ASSERT_EQ(song->events.size(), 3u);
    EXPECT_EQ(song->events[0].us, 0u);
    EXPECT_EQ(song->events[1].us, 500000u);
    EXPECT_EQ(song->events[1].status, 0x90);
    EXPECT_EQ(song->events[1].data2, 0);
    EXPECT_EQ(song->events[2].us, 2500000u);
    EXPECT_EQ(song->events[2].status, 0xC1);
    EXPECT_EQ(song->events[2].data1, 5);
    EXPECT_EQ(song->lengthUs, 3000000u);
}

TEST(Smf, RejectsBadFilesWithAMessage) {
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
        file({0x00, 0x90, 60}),                           // truncated event
        file({0x00, 60, 100}),                            // data without a status
        file({0x00, 0xFF, 0x51, 0x7F, 1}),                // meta longer than the track
        file({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1}), // five-byte delta
        file({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F}),       // huge system exclusive
        file({0x00, 0x90, 0x80, 1}),                      // data byte with the top bit
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        std::string error;
        EXPECT_FALSE(parseSmf(bad[i].data(), bad[i].size(), error)) << i;
        EXPECT_FALSE(error.empty()) << i;
    }
    auto f = file({0x00, 0xFF, 0x2F, 0x00});
    f[21] = 0x7F;  // track length beyond the file
    std::string error;
    EXPECT_FALSE(parseSmf(f.data(), f.size(), error));
}

}  // namespace
}  // namespace audio
