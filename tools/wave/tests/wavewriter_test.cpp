// The WAVE writer read back by the layer's WAVE reader.
#include "tools/wave/wavewriter.h"

#include <gtest/gtest.h>

#include "platform/audio/wave.h"

namespace {

// Length 1 shows that no pad byte follows an odd number of samples, and length 0 that a bare
// header still parses. In the longest case the sample values wrap past 255.
TEST(WaveWriter, ReadsBackAtEveryLength) {
    for (size_t n : {0u, 1u, 2u, 441u}) {
        std::vector<uint8_t> samples(n);
        for (size_t i = 0; i < n; ++i) samples[i] = static_cast<uint8_t>(i * 7);
        for (uint32_t rate : {11025u, 22050u}) {
            const std::vector<uint8_t> w = tools::wave::makeWave(samples, rate);
            EXPECT_EQ(w.size(), 44 + n);
            std::string error;
            const auto parsed = audio::parseWave(w.data(), w.size(), error);
            ASSERT_TRUE(parsed) << error;
            EXPECT_EQ(parsed->format.rate, static_cast<int>(rate));
            EXPECT_EQ(parsed->format.channels, 1);
            EXPECT_EQ(parsed->format.bits, 8);
            // Has to hold before the comparison below, which reads n bytes from the parsed
            // samples.
            ASSERT_EQ(parsed->size, n);
            EXPECT_TRUE(std::equal(samples.begin(), samples.end(), parsed->samples));
        }
    }
}

}  // namespace
