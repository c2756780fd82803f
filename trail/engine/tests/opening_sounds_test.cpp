// The opening's sounds in the demo libraries, and the background music the
// main window's shell starts: a cued tune heard on the mixer's buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/mmsystem.h"
#include "tools/psnd/demosounds.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/psnd.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/soundmixer.h"

namespace trail {
namespace {

namespace fs = std::filesystem;

class OpeningSounds : public ::testing::Test {
protected:
    void SetUp() override {
        win16::mmStartHeadlessForTest();
        soundMixer().setWriteObserver([this](const uint8_t* p, uint32_t n) { out.insert(out.end(), p, p + n); });
    }
    void TearDown() override {
        shell.setSoundManager(nullptr);
        manager.reset();
        sounds.reset();
        closeResourceLibrary();
        libraryPlaces() = LibraryPlaces{};
        soundMixer().setWriteObserver(nullptr);
        win16::mmEndHeadlessForTest();
    }
    // Opens the demo library of one edition with its sound manager.
    bool open(const char* dirName) {
        libraryPlaces() = LibraryPlaces{{fs::path(CLASSICS_BINARY_DIR) / "data" / dirName}, {}, nullptr};
        if (openResourceLibrary() != 1) return false;
        sounds = std::make_unique<LibrarySounds>(*gResourceFile);
        manager = std::make_unique<SoundManager>(sounds.get(), gEdition == 2);
        shell.setSoundManager(manager.get());
        return true;
    }
    void runFor(uint64_t us) {
        const uint64_t until = now + us;
        while (now < until) {
            now += 10000;
            host::waitUntil(now);
            soundMixer().pump();
        }
    }

    MainWindowShell shell;
    std::unique_ptr<LibrarySounds> sounds;
    std::unique_ptr<SoundManager> manager;
    std::vector<uint8_t> out;
    uint64_t now = 0;
};

// The full edition speaks every line of the opening; the speech-less one has
// no speech at all.
TEST_F(OpeningSounds, FullEditionHoldsEveryLineOfSpeechAndTheOtherNone) {
    ASSERT_TRUE(open("tavik"));
    EXPECT_FALSE(shell.speechless());
    for (uint16_t id : tavikdata::openingSpeechIds()) {
        // The sound manager makes it as a line of speech, read whole...
        CachedObject* speech = manager->acquire(soundKey(kSoundSpeech, id));
        EXPECT_TRUE(dynamic_cast<MemoryStreamedClip*>(speech)) << id;
        if (speech) releaseCached(speech);
        // ...and it decodes to a second or more of sound.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(sounds->readSound(id, bytes)) << id;
        ChunkedSoundStream stream(std::make_unique<MemoryStream>(bytes.data(), static_cast<uint32_t>(bytes.size())));
        ASSERT_EQ(stream.status(), 0) << id;
        std::vector<uint8_t> samples(stream.sampleCount());
        uint32_t n = static_cast<uint32_t>(samples.size());
        EXPECT_EQ(stream.read(samples.data(), n), kStreamEnd) << id;
        EXPECT_GE(samples.size(), 22050u) << id;
        int loud = 0;
        for (uint8_t v : samples) loud += v < 100 || v > 156;
        EXPECT_GT(loud, 2000) << id << " is silent";
    }
    shell.setSoundManager(nullptr);
    manager.reset();
    sounds.reset();
    closeResourceLibrary();

    ASSERT_TRUE(open("tavik-nospeech"));
    EXPECT_TRUE(shell.speechless());
    for (uint16_t id : tavikdata::openingSpeechIds()) EXPECT_FALSE(gResourceFile->exists(makeTag("PSND"), id)) << id;
}

// The opening's tune (music index 2, a loop field of 1) plays its intro once
// and then loops its cue range, sample for sample.
TEST_F(OpeningSounds, ShellStartsTheCuedTuneAndStopsIt) {
    ASSERT_TRUE(open("tavik"));
    shell.startMusic(50002, true);
    EXPECT_TRUE(shell.musicPlaying());
    runFor(9000000);
    const std::vector<uint8_t> tune = psnd::loopingTune(2.0, 4.0);
    const size_t loopStart = 44100;
    ASSERT_GT(out.size(), tune.size() + 44100);
    std::vector<uint8_t> want(tune.begin(), tune.end());
    while (want.size() < out.size()) want.insert(want.end(), tune.begin() + loopStart, tune.end());
    want.resize(out.size());
    EXPECT_TRUE(out == want);

    shell.stopMusic();
    EXPECT_FALSE(shell.musicPlaying());
    out.clear();
    runFor(500000);
    for (uint8_t s : out) ASSERT_EQ(s, 128);
    shell.releaseMusic();
    EXPECT_FALSE(shell.musicPlaying());

    // A tune the library does not hold plays nothing.
    shell.startMusic(59999, true);
    EXPECT_FALSE(shell.musicPlaying());
}

}  // namespace
}  // namespace trail
