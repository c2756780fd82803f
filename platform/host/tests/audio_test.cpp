/*
 * Checks that the headless back end renders audio by its virtual clock: the right number of
 * frames, in order, whatever the size of the steps. The fixture tests start a session, set a
 * source, move the clock with waitUntil and then read renderedAudio. The last test goes through
 * runProgram instead and examines the WAV file it leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/host.h"

namespace {

namespace fs = std::filesystem;

class HeadlessAudio : public testing::Test {
protected:
    // Runs after a failed assertion too, so a source that captures a test's locals by reference
    // doesn't stay set once they are gone.
    void TearDown() override { host::endSessionForTest(); }
};

TEST_F(HeadlessAudio, FramesFollowTheClockExactly) {
    host::startHeadlessForTest({}, "");
    ASSERT_EQ(host::audioRate(), 44100);
    size_t asked = 0;
    int16_t next = 0;
    host::setAudioSource([&](int16_t* stereo, size_t frames) {
        asked += frames;
        for (size_t i = 0; i < frames; ++i) {
            stereo[2 * i] = next;
            // The right channel is the left one negated, so swapped or shifted channels would
            // show.
            stereo[2 * i + 1] = static_cast<int16_t>(-next);
            ++next;
        }
    });
    // Odd steps: no rounding may pile up.
    uint64_t t = 0;
    // Steps run 1, 8, 57, 400, 775 and so on, never above 1013 us, and the min makes the last one
    // end exactly on the second.
    for (uint64_t step = 1; t < 1'000'000; step = step * 7 % 1013 + 1) {
        t = std::min<uint64_t>(t + step, 1'000'000);
        host::waitUntil(t);
        host::pumpAudio();
        // Whole frames only, rounded down: at t = 66 us, 66 * 44100 / 1000000 is 2, so 4 samples
        // are expected.
        ASSERT_EQ(host::renderedAudio().size(), 2 * (t * 44100 / 1'000'000)) << t;
    }
    EXPECT_EQ(asked, 44100u);
    const std::vector<int16_t>& audio = host::renderedAudio();
    ASSERT_EQ(audio.size(), 2u * 44100);
    for (size_t i = 0; i < 44100; i += 997) {
        // The counter wraps like the cast: frame 32901 holds -32635.
        EXPECT_EQ(audio[2 * i], static_cast<int16_t>(i));  // in order, none lost or repeated
        EXPECT_EQ(audio[2 * i + 1], static_cast<int16_t>(-static_cast<int16_t>(i)));
    }
}

TEST_F(HeadlessAudio, UnkeptAudioIsRenderedAndLetGo) {
    host::Options o;
    o.keepAudio = false;  // as a program's run without --audio-out
    host::startHeadlessForTest(o, "");
    size_t asked = 0;
    host::setAudioSource([&](int16_t* stereo, size_t frames) {
        asked += frames;
        for (size_t i = 0; i < frames * 2; ++i) stereo[i] = 7;
    });
    host::waitUntil(60'000'000);  // a minute
    host::pumpAudio();
    EXPECT_EQ(asked, 60u * 44100);  // the sources still run: sounds end when they would
    EXPECT_TRUE(host::renderedAudio().empty());
}

TEST_F(HeadlessAudio, FramesBeforeTheSourceAreSilence) {
    host::startHeadlessForTest({}, "");
    host::waitUntil(10'000);  // 441 frames with no source
    host::setAudioSource([](int16_t* stereo, size_t frames) {
        for (size_t i = 0; i < frames * 2; ++i) stereo[i] = 1000;
    });
    // No pumpAudio here: waiting alone must render up to the new time. Frame 440 is the last one
    // before the source was set, 441 the first one after.
    host::waitUntil(20'000);
    const std::vector<int16_t>& audio = host::renderedAudio();
    ASSERT_EQ(audio.size(), 2u * 882);
    EXPECT_EQ(audio[2 * 440], 0);
    EXPECT_EQ(audio[2 * 441], 1000);
    // The next session lets go of the kept audio, its memory too.
    host::startHeadlessForTest({}, "");
    // Clearing the vector would keep its capacity, so 0 shows that the memory itself was released.
    EXPECT_EQ(host::renderedAudio().capacity(), 0u);
}

TEST(HeadlessAudioOut, RunWritesAWavOfTheWholeRun) {
    const fs::path dir = fs::path(testing::TempDir()) / "host_audio";
    fs::create_directories(dir);
    const std::string wav = (dir / "run.wav").string();
    std::vector<std::string> args = {"tone", "--headless", "--user", (dir / "u").string(), "--run-ms", "100",
                                     "--audio-out", wav};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged while runProgram uses
    // them.
    for (auto& a : args) argv.push_back(a.data());
    const int code = host::runProgram(static_cast<int>(argv.size()), argv.data(), [](const std::vector<std::string>&) {
        host::setAudioSource([](int16_t* stereo, size_t frames) {
            for (size_t i = 0; i < frames * 2; ++i) stereo[i] = 0x1234;
        });
        // Never returns by itself; the 100 ms limit ends the run, with code 124. Steps of 3333 us
        // don't divide 100 ms, so the limit falls inside a wait.
        for (;;) host::waitUntil(host::nowUs() + 3333);
        return 0;
    });
    EXPECT_EQ(code, 124);
    std::ifstream in(wav, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 100 ms at 44100 Hz: 4410 frames of 4 bytes, cut exactly at the limit.
    ASSERT_EQ(bytes.size(), 44u + 4410 * 4);
    // The top byte is made unsigned first, so that shifting it by 24 can't run into an int's sign
    // bit.
    auto le32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // RIFF counts the bytes after its first 8, hence 36 and not 44.
    EXPECT_EQ(le32(4), 36u + 4410 * 4);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(24), 44100u);  // rate
    EXPECT_EQ(bytes[22], 2);      // channels
    EXPECT_EQ(bytes[34], 16);     // bits
    EXPECT_EQ(le32(40), 4410u * 4);
    // Samples are stored low byte first, so 0x1234 reads 0x34, 0x12.
    EXPECT_EQ(bytes[44], 0x34);
    EXPECT_EQ(bytes[45], 0x12);
}

}  // namespace
