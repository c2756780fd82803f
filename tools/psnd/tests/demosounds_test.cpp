/*
 * Decodes each encoded opening sound with the engine's stream and compares it with the generator's
 * own output, then checks the tune's cue bytes.
 */
#include "tools/psnd/demosounds.h"

#include <gtest/gtest.h>

#include <memory>

#include "trail/engine/psnd.h"

namespace psnd {
namespace {

TEST(DemoSounds, OpeningSoundsDecodeToTheirSamplesWithCuesInside) {
    const auto sounds = openingSounds({7001});
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].id, 36010);
    EXPECT_EQ(sounds[1].id, 50002);
    EXPECT_EQ(sounds[2].id, 7001);
    // These arguments repeat the ones openingSounds uses: the first speech has seed 1, and id 7001
    // lasts 2.5 s.
    const std::vector<std::vector<uint8_t>> samples = {titleChime(), loopingTune(2.0, 4.0), speechWarble(1, 2.5)};
    for (size_t i = 0; i < sounds.size(); ++i) {
        trail::ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(
            sounds[i].psnd.data(), static_cast<uint32_t>(sounds[i].psnd.size())));
        ASSERT_EQ(s.status(), 0);
        std::vector<uint8_t> out(s.sampleCount());
        uint32_t n = static_cast<uint32_t>(out.size());
        // Asking for exactly the whole sound must already report the end.
        EXPECT_EQ(s.read(out.data(), n), trail::kStreamEnd);
        EXPECT_EQ(out, samples[i]) << i;
    }
    ASSERT_TRUE(sounds[1].sndq);
    ASSERT_EQ(sounds[1].sndq->size(), 24u);
    const uint8_t* q = sounds[1].sndq->data();
    EXPECT_EQ(q[4], 1);
    // Two bytes suffice, as 44100 fits in 16 bits.
    EXPECT_EQ(q[8] | (q[9] << 8), 44100);  // cue 2 after the two-second intro
    EXPECT_EQ(q[12], 2);
    EXPECT_EQ(q[20], 3);
}

}  // namespace
}  // namespace psnd
