/*
 * These tests run the sound manager and mixer without a real audio device and compare the bytes
 * the mixer writes with samples decoded straight from a stored tune. A fake library hands out that
 * tune for any id but 404, either as a range inside a larger file or as a whole copy, and counts
 * how often a range is released. The fixture captures written bytes through an observer and moves
 * time forward in fixed steps, pumping the mixer after each, so playback advances only when a test
 * asks for it.
 */
#include "trail/engine/soundmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/mmsystem.h"
#include "trail/engine/psnd.h"
#include "trail/engine/soundmixer.h"

namespace trail {
namespace {

std::vector<uint8_t> fixture(const char* name) {
    std::ifstream in(std::string(CLASSICS_TEST_DIR) + "/golden/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The library: every 'PSND' id is the stored tune, inside a bigger file.
class TuneLibrary : public SoundResources {
public:
    TuneLibrary() : tune(fixture("tune.psnd")) {
        // The 1000 filler bytes put the tune at a nonzero offset, so a reader that forgot to add
        // the start would fetch filler instead of sound.
        file.assign(1000, 0xEE);
        file.insert(file.end(), tune.begin(), tune.end());
    }
    bool locateSound(uint16_t id, ResourceRange& out) override {
        if (id == 404) return false;
        // Offsets count from the start of the whole file, not of the tune. A read past the end
        // fails with -1, and one that crosses it is cut short: 4096 bytes asked for 100 before the
        // end return 100. The callback holds a pointer to this library, which must therefore
        // outlive any stream using it.
        out.reader = [this](uint32_t off, uint8_t* dst, uint32_t n) -> int32_t {
            if (off > file.size()) return -1;
            const uint32_t k = std::min<uint32_t>(n, static_cast<uint32_t>(file.size()) - off);
            std::memcpy(dst, file.data() + off, k);
            return static_cast<int32_t>(k);
        };
        out.start = 1000;
        out.length = static_cast<uint32_t>(tune.size());
        out.release = [this] { ++released; };
        return true;
    }
    bool readSound(uint16_t id, std::vector<uint8_t>& out) override {
        if (id == 404) return false;
        out = tune;
        return true;
    }
    std::vector<uint8_t> tune, file;
    int released = 0;
};

// Decodes the whole tune in one read, as the reference for output that the mixer produces buffer
// by buffer.
std::vector<uint8_t> decoded(const std::vector<uint8_t>& tune) {
    ChunkedSoundStream s(std::make_unique<MemoryStream>(tune.data(), static_cast<uint32_t>(tune.size())));
    std::vector<uint8_t> out(s.sampleCount());
    uint32_t n = static_cast<uint32_t>(out.size());
    s.read(out.data(), n);
    return out;
}

// Packs each entry as two 32-bit little-endian numbers, position then cue. The entry {1000, 1}
// becomes E8 03 00 00 01 00 00 00.
std::vector<uint8_t> cueTable(std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
    std::vector<uint8_t> t;
    for (auto [position, cue] : entries)
        for (uint32_t v : {position, cue})
            for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return t;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        win16::mmStartHeadlessForTest();
        manager = std::make_unique<SoundManager>(&library, false);
        soundMixer().setWriteObserver([this](const uint8_t* p, uint32_t n) { out.insert(out.end(), p, p + n); });
    }
    void TearDown() override {
        // The manager goes first, while the mixer and the headless device still exist. The
        // observer must be removed too, as it points into this fixture.
        manager.reset();
        soundMixer().setWriteObserver(nullptr);
        win16::mmEndHeadlessForTest();
    }
    // Time is absolute and carries over between calls, so a second call with the same target does
    // nothing. From 0, a target of 500000 takes 50 pumps.
    void runUntil(uint64_t us) {
        while (now < us) {
            now += 10000;
            host::waitUntil(now);
            soundMixer().pump();
        }
    }
    MediaObject* acquire(uint16_t kind, uint16_t id) {
        return static_cast<MediaObject*>(manager->acquire(soundKey(kind, id)));
    }

    TuneLibrary library;
    std::unique_ptr<SoundManager> manager;
    std::vector<uint8_t> out;
    uint64_t now = 0;
};

TEST_F(SoundManagerTest, CuedTunePlaysItsIntroOnceThenLoopsExactly) {
    const auto samples = decoded(library.tune);
    for (bool loopField : {true, false}) {
        out.clear();
        MediaObject* music = acquire(kSoundMusic, 12);
        ASSERT_NE(music, nullptr);
        startTune(*music, cueTable({{1000, 1}, {7000, 2}, {30001, 3}}), loopField, 255);
        runUntil(now + 4000000);
        ASSERT_GT(out.size(), 80000u);
        // Cues 1, 2, 3: intro from cue 1, loop from cue 2 to cue 3. Cues 1, 1, 2:
        // the region from cue 1 to cue 2, looped whole.
        const uint32_t start = 1000, loop = loopField ? 7000 : 1000, end = loopField ? 30001 : 7000;
        // With the loop field set, the intro is 29001 samples (1000 up to 30001) and the repeated
        // part 23001 (7000 up to 30001), so 80000 bytes cover more than two repeats. Without it,
        // the 6000 samples from 1000 up to 7000 repeat from the start.
        std::vector<uint8_t> want(samples.begin() + start, samples.begin() + end);
        while (want.size() < out.size()) want.insert(want.end(), samples.begin() + loop, samples.begin() + end);
        want.resize(out.size());
        EXPECT_TRUE(out == want) << "loop field " << loopField;
        EXPECT_EQ(music->state(), kMediaBusy);
        releaseCached(music);
        // The count runs on over both passes: one release for each music object let go.
        EXPECT_EQ(library.released, loopField ? 1 : 2);
    }
}

TEST_F(SoundManagerTest, SoundsPlayOnceAndReportTheirState) {
    const auto samples = decoded(library.tune);
    MediaObject* effect = acquire(kSoundEffect, 3);
    MediaObject* speech = acquire(kSoundSpeech, 4);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(speech, nullptr);
    effect->setVolume(100);  // not playing: ignored
    EXPECT_EQ(effect->volume(), 255);
    EXPECT_EQ(effect->play(false), kMediaPlaying);
    EXPECT_EQ(speech->play(false), kMediaPlaying);
    speech->setVolume(100);
    EXPECT_EQ(speech->volume(), 100);
    EXPECT_EQ(effect->state(), kMediaBusy);
    EXPECT_EQ(effect->getLevel(), speech->getLevel());
    // Waiting playback is refused while the sound is already playing.
    EXPECT_EQ(effect->playAndWait(), kMediaCannot);
    runUntil(3000000);
    EXPECT_EQ(effect->state(), kMediaIdle);
    EXPECT_EQ(speech->state(), kMediaIdle);
    EXPECT_EQ(effect->stop(), kMediaDone);
    // The effect started the device: its first two buffers went out alone.
    ASSERT_GE(out.size(), 16384u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16384, samples.begin()));
    releaseCached(effect);
    releaseCached(speech);
    EXPECT_EQ(acquire(kSoundEffect, 404), nullptr);
    EXPECT_EQ(acquire(kSoundSpeech, 404), nullptr);
    EXPECT_EQ(acquire(1234, 1), nullptr);
}

// Asking twice for the same key gives two objects with separate streams and voices. Starting them
// at different times shows that neither moves the other's read position, and releasing one must
// leave the other playing.
TEST_F(SoundManagerTest, TwoHoldersOfOneKeyPlayTheirOwnVoices) {
    MediaObject* a = acquire(kSoundEffect, 3);
    MediaObject* b = acquire(kSoundEffect, 3);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->play(true), kMediaPlaying);
    runUntil(500000);
    EXPECT_EQ(b->play(true), kMediaPlaying);
    const int32_t va = static_cast<SoundClip*>(a)->voiceId();
    const int32_t vb = static_cast<SoundClip*>(b)->voiceId();
    EXPECT_NE(va, vb);
    runUntil(1000000);
    releaseCached(a);  // stops a's voice only
    EXPECT_EQ(soundMixer().voiceStatus(va), 0);
    EXPECT_EQ(soundMixer().voiceStatus(vb), 1);
    runUntil(2000000);  // b's voice still refills from its own stream
    EXPECT_EQ(soundMixer().voiceStatus(vb), 1);
    releaseCached(b);
    EXPECT_EQ(soundMixer().voiceStatus(vb), 0);
    EXPECT_EQ(library.released, 2);
}

TEST_F(SoundManagerTest, FifthSoundCannotPlayAndPausedMixerStillStartsVoices) {
    std::vector<MediaObject*> held;
    for (int i = 0; i < 5; ++i) held.push_back(acquire(kSoundSpeech, static_cast<uint16_t>(10 + i)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(held[i]->play(false), kMediaPlaying);
    // Four voices are in use, so the fifth sound is refused; after the four are stopped, the same
    // object can play.
    EXPECT_EQ(held[4]->play(false), kMediaCannot);
    for (int i = 0; i < 4; ++i) held[i]->stop();
    manager->pauseAll();
    EXPECT_EQ(soundMixer().state(), SoundMixer::kPaused);
    EXPECT_EQ(held[4]->play(false), kMediaPlaying);
    const size_t before = out.size();
    runUntil(1000000);
    EXPECT_EQ(out.size(), before);  // heard only after the mixer resumes
    manager->resumeAll();
    // No pump runs between the resume and this check, so resuming must itself write the waiting
    // sound.
    EXPECT_GT(out.size(), before);
    for (MediaObject* m : held) releaseCached(m);
}

}  // namespace
}  // namespace trail
