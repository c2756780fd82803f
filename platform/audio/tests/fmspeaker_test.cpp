/*
 * Plays the speaker and the OPL chip through a real Mixer and checks that timed changes are heard
 * at their frames. Loudness is measured over frame windows on either side of each change, and the
 * OPL output must also match sample for sample when rendered in smaller blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/audio/mixer.h"
#include "platform/audio/opl.h"
#include "platform/audio/speaker.h"
#include "platform/host/testing/audio.h"

namespace audio {
namespace {

using host::testing::rmsFrames;

std::vector<int16_t> run(Mixer& m, size_t frames, size_t chunk) {
    std::vector<int16_t> out(frames * 2);
    // The last block is cut short so that it ends exactly at the buffer's end.
    for (size_t at = 0; at < frames; at += chunk) m.render(out.data() + at * 2, std::min(chunk, frames - at));
    return out;
}

TEST(Speaker, SquareWaveAtTheTimerFrequencyWhileOn) {
    Mixer m(44100);
    auto s = std::make_shared<Speaker>();
    m.add(s);
    s->setDivisor(0, static_cast<uint16_t>(Speaker::kTimerHz / 441));  // 441 Hz: 100 frames a period
    // At 44100 Hz, 100,000 us is frame 4410 and 200,000 us is frame 8820, the window edges below.
    s->setOn(100000, true);
    s->setOn(200000, false);
    const auto out = run(m, 13230, 1000);
    EXPECT_EQ(rmsFrames(out, 0, 4410), 0.0);
    EXPECT_GT(rmsFrames(out, 4410, 8820), 5000.0);
    EXPECT_EQ(rmsFrames(out, 8820, 13230), 0.0);
    int crossings = 0;
    for (size_t f = 4411; f < 8820; ++f) crossings += (out[f * 2] > 0) != (out[f * 2 - 2] > 0);
    EXPECT_NEAR(crossings, 88, 2);  // two a period, 44 periods
}

TEST(OplChip, RegisterWritesSoundAtTheirTime) {
    auto play = [](size_t chunk) {
        Mixer m(44100);
        auto chip = std::make_shared<OplChip>();
        m.add(chip);
        // A plain sine-like voice on channel 0, keyed on at 50 ms, off at 150 ms.
        const uint8_t setup[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0},
                                    {0x63, 0xF0}, {0x80, 0x77}, {0x83, 0x77}, {0xA0, 0x98}};
        for (auto& r : setup) chip->write(0, r[0], r[1]);
        chip->write(50000, 0xB0, 0x31);
        chip->write(150000, 0xB0, 0x11);
        return run(m, 11025, chunk);
    };
    const auto out = play(11025);
    // Key-on at 50 ms is frame 2205; the windows stop just before it and start a little after.
    EXPECT_LT(rmsFrames(out, 0, 2200), 1.0);
    EXPECT_GT(rmsFrames(out, 2300, 6000), 100.0);
    EXPECT_EQ(play(333), out);
}

}  // namespace
}  // namespace audio
