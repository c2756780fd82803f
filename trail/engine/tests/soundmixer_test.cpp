/*
 * Drives a SoundMixer over a headless wave device and checks the bytes it sends out. The fixture
 * copies each buffer the mixer writes and moves the clock in fixed steps, pumping after each, so
 * the mixer's work falls at repeatable times. The SoundMixerMix tests use no device: they add
 * voices to a mixer that was never started and call mixBuffer themselves. Samples are unsigned
 * 8-bit values with silence at 128, and a buffer holds 8192 of them.
 */
#include "trail/engine/soundmixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/mmsystem.h"

namespace trail {
namespace {

// A sine around the silence value 128. The amplitude may be 127 at most, which gives 1 to 255; a
// larger one would wrap round in the cast to a byte.
std::vector<uint8_t> wave(uint32_t n, double step, int amplitude) {
    std::vector<uint8_t> s(n);
    for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(128 + std::lround(amplitude * std::sin(i * step)));
    return s;
}

class SoundMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless device has to be there before the mixer starts on it, and TearDown undoes
        // the two in reverse order. The observer copies the bytes, so later writes cannot change
        // what was recorded.
        win16::mmStartHeadlessForTest();
        mixer.startMixer(win16::HWND());
        mixer.setWriteObserver([this](const uint8_t* p, uint32_t n) { written.emplace_back(p, p + n); });
    }
    void TearDown() override {
        mixer.shutdownMixer();
        win16::mmEndHeadlessForTest();
    }
    // The main loop: the clock moves on in steps of 10 ms, pumping each time.
    void runUntil(uint64_t us) {
        // The target is an absolute time, not a duration: a target already reached does nothing,
        // and 15000 would stop at 20000, the next whole step.
        while (now < us) {
            now += 10000;
            host::waitUntil(now);
            mixer.pump();
        }
    }

    SoundMixer mixer;
    std::vector<std::vector<uint8_t>> written;
    uint64_t now = 0;
};

// The callback voice's refill: a ramp, five times, then the end.
struct RampSource {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(2048);
    int refills = 0;
    static uint32_t refill(void* self) {
        auto* r = static_cast<RampSource*>(self);
        // Returns the number of samples now in the buffer, or 0 for the end. The count shifts the
        // ramp by one each time, so the refills differ: the first begins at 65, the second at 66,
        // all within 64 to 191.
        if (++r->refills > 5) return 0;
        for (size_t i = 0; i < r->buffer.size(); ++i) r->buffer[i] = static_cast<uint8_t>(64 + (i + r->refills) % 128);
        return static_cast<uint32_t>(r->buffer.size());
    }
};

TEST_F(SoundMixerTest, FourVoicesWithVolumeShiftsMatchTheStoredBuffers) {
    const auto a = wave(40000, 0.05, 100);
    const auto c = wave(30000, 0.4, 120);
    const auto d = wave(20000, 0.9, 127);
    RampSource ramp;
    // The voice starts on a buffer that is already full. This call counts as the first of the
    // five, which leaves four for the mixer: 5 * 2048 = 10240 samples in all.
    RampSource::refill(&ramp);

    // The first voice starts the device: two buffers of it alone go out at once.
    const int32_t v1 = mixer.playBlock(a.data(), static_cast<uint32_t>(a.size()));
    EXPECT_EQ(mixer.state(), SoundMixer::kPlaying);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(std::equal(written[0].begin(), written[0].end(), a.begin()));
    EXPECT_TRUE(std::equal(written[1].begin(), written[1].end(), a.begin() + 8192));
    const int32_t v2 = mixer.playCallback(ramp.buffer.data(), 2048, &RampSource::refill, &ramp);
    mixer.setVoiceVolume(v2, 150);
    runUntil(100000);
    const int32_t v3 = mixer.playBlock(c.data(), static_cast<uint32_t>(c.size()));
    mixer.setVoiceVolume(v3, 40);
    runUntil(150000);
    const int32_t v4 = mixer.playBlock(d.data(), static_cast<uint32_t>(d.size()));
    mixer.setVoiceVolume(v4, 2);
    EXPECT_EQ(mixer.playBlock(a.data(), 100), -1);  // a fifth voice is refused
    runUntil(500000);
    mixer.setVoiceVolume(v1, 60);
    runUntil(900000);
    mixer.stopVoice(v3);
    runUntil(3000000);
    EXPECT_EQ(mixer.voiceStatus(v1), 0);
    EXPECT_EQ(mixer.voiceStatus(v4), 0);

    std::vector<uint8_t> all;
    for (const auto& b : written) all.insert(all.end(), b.begin(), b.end());
    // The longest voice has 40000 samples: five buffers, then the device
    // runs dry and no more buffers go out.
    EXPECT_EQ(written.size(), 5u);
    const std::string golden = std::string(CLASSICS_TEST_DIR) + "/golden/soundmixer_four_voices.bin";
    // Setting the variable to any value stores the present output as the new golden file. The
    // comparison below then reads back what was just written, so such a run proves nothing about
    // the sound.
    if (std::getenv("CLASSICS_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(all == stored) << "buffers differ from " << golden;
}

TEST_F(SoundMixerTest, PositionFollowsTheClockAndVoicesEndByTheirIds) {
    const std::vector<uint8_t> block(22050, 200);
    int32_t ids[4];
    for (int32_t& id : ids) id = mixer.playBlock(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[3], 4);
    EXPECT_EQ(mixer.playBlock(block.data(), 10), -1);
    // Played time moves with the clock: 200 ms later, 200 ms further.
    const int32_t before = mixer.voicePosition(ids[0]);
    runUntil(200000);
    EXPECT_NEAR(mixer.voicePosition(ids[0]) - before, 200, 1);
    EXPECT_EQ(mixer.voicePosition(12345), 0);
    mixer.stopVoice(ids[1]);
    EXPECT_EQ(mixer.voiceStatus(ids[1]), 0);
    const int32_t again = mixer.playBlock(block.data(), 10);
    // The refused call above used up no id, so the next one is 5.
    EXPECT_EQ(again, 5);
    EXPECT_EQ(mixer.voiceStatus(ids[1]), 0);  // its old voice plays another id now
    EXPECT_EQ(mixer.voiceStatus(again), 1);
    EXPECT_GT(mixer.outputLevel(), 0);
}

TEST_F(SoundMixerTest, PausedOutputKeepsItsVoicesAndGoesOnAfterResume) {
    const std::vector<uint8_t> block(100000, 190);
    const int32_t v = mixer.playBlock(block.data(), static_cast<uint32_t>(block.size()));
    runUntil(400000);
    mixer.pauseOutput();
    EXPECT_EQ(mixer.state(), SoundMixer::kPaused);
    const size_t before = written.size();
    runUntil(2000000);
    EXPECT_EQ(written.size(), before);
    EXPECT_EQ(mixer.voiceStatus(v), 1);
    const int32_t late = mixer.playBlock(block.data(), 50);  // waits in the list
    EXPECT_EQ(mixer.voiceStatus(late), 1);
    mixer.resumeOutput();
    EXPECT_EQ(mixer.state(), SoundMixer::kPlaying);
    EXPECT_EQ(written.size(), before + 2);
    // The late voice has only 50 samples and is over within the first buffer after the resume. The
    // second holds the long block alone, 190 - 128 = 62 above silence; both together would give
    // 252.
    EXPECT_EQ(written.back()[0], 128 + 62);
}

// Mixing alone, on a mixer that was never started (no device).
TEST(SoundMixerMix, SumsClampAndShifts) {
    struct Case {
        std::vector<uint8_t> samples;
        std::vector<int> volumes;
        uint8_t expected;
    };
    // Each sample is taken relative to 128, shifted right by its volume's shift, summed and
    // clamped to -128..127. Two of 255 make 127 + 127 = 254, clamped to 127, so 255 comes out; 228
    // at volume 100 makes 100 >> 1 = 50, so 178.
    const std::vector<Case> cases = {
        {{255}, {255}, 255},
        {{255, 255}, {255, 255}, 255},
        {{0, 0}, {255, 255}, 0},
        {{0}, {2}, 127},    // shift 8: a sample below 128 gives -1
        {{255}, {2}, 128},  // ... and one above gives 0
        {{228}, {100}, 178},
        {{28}, {40}, 115},  // -100 >> 3 is -13
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SoundMixer m;
        std::vector<std::vector<uint8_t>> data;
        for (size_t v = 0; v < cases[k].samples.size(); ++v) {
            // Growing the outer vector moves the inner ones without moving their samples, so
            // pointers given to the mixer earlier stay valid.
            data.emplace_back(8192, cases[k].samples[v]);
            m.setVoiceVolume(m.playBlock(data.back().data(), 8192), cases[k].volumes[v]);
        }
        std::vector<uint8_t> out(8192);
        m.mixBuffer(out.data());
        EXPECT_EQ(out[0], cases[k].expected) << k;
        EXPECT_EQ(out[8191], cases[k].expected) << k;
    }
    EXPECT_EQ(SoundMixer::shiftFor(192), 0);
    EXPECT_EQ(SoundMixer::shiftFor(191), 1);
    EXPECT_EQ(SoundMixer::shiftFor(3), 7);
    EXPECT_EQ(SoundMixer::shiftFor(0), 8);
}

TEST(SoundMixerMix, CallbackVoiceEndsWhenItsDataIsUsedUp) {
    SoundMixer m;
    std::vector<uint8_t> data(100, 200);
    // The refill has nothing to give, so the voice ends inside this one mix: samples 0 to 99 are
    // its data, the rest silence.
    const int32_t id = m.playCallback(data.data(), 100, [](void*) -> uint32_t { return 0; }, nullptr);
    std::vector<uint8_t> out(8192);
    m.mixBuffer(out.data());
    EXPECT_EQ(out[99], 200);
    EXPECT_EQ(out[100], 128);
    EXPECT_EQ(m.voiceStatus(id), 0);
}

}  // namespace
}  // namespace trail
