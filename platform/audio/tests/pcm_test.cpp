/*
 * Checks PcmStream through a Mixer, mostly with sample-exact comparisons: when buffers start, how
 * they join, and what pause, restart and reset do. Stream calls are stamped in microseconds while
 * output is counted in frames, so the expected frames come from time x rate / 1,000,000. Output is
 * interleaved stereo, which is why the left sample of frame f is at f * 2.
 */
#include "platform/audio/pcm.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "platform/audio/mixer.h"

namespace audio {
namespace {

std::vector<int16_t> renderAll(Mixer& m, size_t frames, size_t chunk) {
    std::vector<int16_t> out(frames * 2);
    for (size_t at = 0; at < frames; at += chunk) m.render(out.data() + at * 2, std::min(chunk, frames - at));
    return out;
}

// Values wrap at 256, so a long ramp repeats as a sawtooth.
std::vector<uint8_t> ramp(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// A mixer made while the clock runs (a program's first sound a second in)
// starts at that frame: a sound stamped with the present plays at once.
TEST(PcmStream, AMixerMadeLateStartsAtItsFirstFrame) {
    Mixer m(22050, 22050);
    EXPECT_EQ(m.renderedFrames(), 22050u);
    auto s = std::make_shared<PcmStream>(PcmFormat{22050, 1, 8});
    m.add(s);
    const auto a = ramp(100, 10);
    s->queue(1000000, a.data(), a.size());
    const auto out = renderAll(m, 100, 100);
    // 8-bit samples are unsigned around 128: the first value, 10, becomes -118 x 256 = -30208.
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(out[i * 2], (a[i] - 128) << 8) << i;
    EXPECT_EQ(m.renderedFrames(), 22150u);
}

TEST(PcmStream, SameRateBuffersPlayBackToBackFromTheirTime) {
    Mixer m(22050);
    auto s = std::make_shared<PcmStream>(PcmFormat{22050, 1, 8});
    m.add(s);
    const auto a = ramp(100, 10);
    const auto b = ramp(50, 200);
    const uint64_t t0 = 1000000;  // one second: frame 22050
    s->queue(t0, a.data(), a.size());
    // Its time falls while a is still playing, so b must follow a's last sample rather than cut in
    // or mix.
    s->queue(t0 + 10, b.data(), b.size());  // queued behind a, no gap
    const auto out = renderAll(m, 22050 + 200, 22050 + 200);
    for (size_t f = 0; f < 22050; ++f) ASSERT_EQ(out[f * 2], 0) << f;
    for (size_t i = 0; i < 150; ++i) {
        const int v = i < 100 ? a[i] : b[i - 100];
        EXPECT_EQ(out[(22050 + i) * 2], (v - 128) << 8) << i;
        EXPECT_EQ(out[(22050 + i) * 2 + 1], (v - 128) << 8) << i;
    }
    EXPECT_EQ(out[(22050 + 150) * 2], 0);
    EXPECT_EQ(s->played(t0), 0u);
    EXPECT_EQ(s->played(t0 + 1000000), 150u);
}

TEST(PcmStream, OutputDoesNotDependOnHowTheHostChunksRendering) {
    auto run = [](size_t chunk) {
        Mixer m(44100);
        auto s = std::make_shared<PcmStream>(PcmFormat{11025, 1, 8});
        m.add(s);
        const auto a = ramp(3000, 0);
        s->queue(12345, a.data(), a.size());
        s->pause(150000);
        s->restart(170000);
        // The first buffer lasts about 272 ms and is held for 20 ms, so it is still playing at 200
        // ms and this one queues behind it. The reset at 400 ms then cuts the second buffer short.
        s->queue(200000, a.data(), a.size());
        s->reset(400000);
        return renderAll(m, 44100 / 2, chunk);
    };
    const auto whole = run(22050);
    EXPECT_EQ(run(37), whole);
    EXPECT_EQ(run(1), whole);
    // Counts the samples that are not zero, since identical silence would pass the comparisons
    // above.
    EXPECT_NE(std::accumulate(whole.begin(), whole.end(), 0LL, [](long long s, int16_t v) { return s + (v != 0); }), 0);
}

TEST(PcmStream, ResamplesLinearlyToTheMixerRate) {
    Mixer m(44100);
    auto s = std::make_shared<PcmStream>(PcmFormat{22050, 1, 8});
    m.add(s);
    // These stand for 0, 8192 and 16384. At twice the rate each gap gains a midpoint, such as
    // 4096, and the last sample is held for its second frame before silence.
    const std::vector<uint8_t> a = {128, 160, 192};
    s->queue(0, a.data(), a.size());
    const auto out = renderAll(m, 8, 8);
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10], out[12]};
    EXPECT_EQ(left, (std::vector<int16_t>{0, 4096, 8192, 12288, 16384, 16384, 0}));
}

TEST(PcmStream, PauseHoldsThePositionAndSilencesTheOutput) {
    Mixer m(22050);
    auto s = std::make_shared<PcmStream>(PcmFormat{22050, 1, 8});
    m.add(s);
    const std::vector<uint8_t> a(22050, 255);
    s->queue(0, a.data(), a.size());
    s->pause(100000);  // frame 2205
    // The position is asked for before anything is rendered, so it has to follow from the time
    // stamps alone.
    EXPECT_EQ(s->played(100000), 2205u);
    EXPECT_EQ(s->played(900000), 2205u);
    s->restart(200000);  // frame 4410
    // 100,000 us after the restart adds another 2205 frames; the time spent paused adds none.
    EXPECT_EQ(s->played(300000), 2205u + 2205u);
    const auto out = renderAll(m, 6615, 1000);
    EXPECT_NE(out[2204 * 2], 0);
    EXPECT_EQ(out[2205 * 2], 0);
    EXPECT_EQ(out[4409 * 2], 0);
    EXPECT_NE(out[4410 * 2], 0);
}

TEST(PcmStream, ResetDropsWhatIsQueued) {
    Mixer m(22050);
    auto s = std::make_shared<PcmStream>(PcmFormat{22050, 2, 16});
    m.add(s);
    std::vector<uint8_t> a(4 * 1000);
    // Samples are little-endian, so setting each high byte to 0x40 over a zero low byte gives
    // 0x4000.
    for (size_t i = 0; i < a.size(); i += 2) a[i + 1] = 0x40;  // 0x4000 both sides
    s->queue(0, a.data(), a.size() + 0);
    s->reset(10000);  // frame 221 (rounded up from 220.5)
    // Position counts whole frames, so 220.5 gives 220, while the output is cut at frame 221 and
    // frame 220 still sounds.
    EXPECT_EQ(s->played(10000), 220u);
    EXPECT_EQ(s->played(50000), 220u);
    const auto out = renderAll(m, 400, 400);
    EXPECT_EQ(out[220 * 2], 0x4000);
    EXPECT_EQ(out[221 * 2], 0);
}

TEST(PcmStream, SumsOfStreamsClampToSixteenBits) {
    Mixer m(22050);
    const std::vector<uint8_t> loud(10, 255);
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_shared<PcmStream>(PcmFormat{22050, 1, 8});
        m.add(s);
        s->queue(0, loud.data(), loud.size());
    }
    const auto out = renderAll(m, 4, 4);
    // Each stream gives 127 x 256 = 32512; three add up to 97536, which must stop at the 16-bit
    // limit and not wrap.
    EXPECT_EQ(out[0], 32767);
}

}  // namespace
}  // namespace audio
