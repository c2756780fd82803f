// The maths game's sound: the rates of its effects by measured pitch, the
// scene's priorities between effects, the title's tune that loops, and the
// MIDI error that shows once and saves the music switch off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "math/config.h"
#include "math/qbllib.h"
#include "math/scenes.h"
#include "math/shell.h"
#include "math/sound.h"
#include "math/tests/frimble_run.h"
#include "platform/host/testing/audio.h"

namespace {

using namespace frimble;
using frimble_test::FrimbleRun;

TEST(SoundRates, BySoundId) {
    const std::pair<int16_t, uint32_t> cases[] = {{2300, 11025}, {2301, 7418}, {2698, 7418}, {2699, 11025},
                                                  {2800, 11025}, {2801, 7418}, {2899, 11025}, {1100, 11025}};
    for (auto [id, rate] : cases) EXPECT_EQ(EffectRate(id), rate) << id;
}

// A scene with the game's libraries on the headless mixer, and no window.
struct SceneSound : ::testing::Test {
    struct Scene : CModule {
        Scene() : CModule(600) {}
        void Tick() override {}
        void Message(int, int) override {}
    };
    std::filesystem::path user;
    uint64_t now = 0;
    void SetUp() override {
        win16::mmStartHeadlessForTest();
        user = std::filesystem::temp_directory_path() / ("frimble_sound_" + std::to_string(getpid()));
        std::filesystem::create_directories(user);
        win16::setFileRoots(std::string(CLASSICS_BINARY_DIR) + "/data/frimble", user.string());
        gConfig = new CConfig();
        gSoundLib = new CQUOBLib(2, "sound.qbl", "sndlib");
        ASSERT_EQ(gSoundLib->Status(), kQuobOk);
        ResetSound();
    }
    void TearDown() override {
        ResetSound();
        delete gSoundLib;
        gSoundLib = nullptr;
        delete gConfig;
        gConfig = nullptr;
        win16::mmEndHeadlessForTest();
        win16::setFileRoots("", "");
        std::filesystem::remove_all(user);
    }
    void runFor(uint64_t ms) {
        const uint64_t until = now + ms * 1000;
        while (now < until) {
            now += 10000;
            host::waitUntil(now);
            win16::mmPoll();
        }
    }
    static double pitch(int fromMs, int toMs) { return frimble_test::renderedPitch(fromMs, toMs); }
};

TEST_F(SceneSound, EffectsPlayAtTheirRates) {
    // 2301 holds 440 Hz written for 7,418 samples a second, 1100 880 Hz
    // written for 11,025.
    CSndEffect low(2301);
    ASSERT_EQ(low.Play(), 0);
    EXPECT_TRUE(low.IsPlaying());
    CSndEffect busy(1100);
    EXPECT_EQ(busy.Play(), 3);  // the device is taken
    runFor(500);
    OnWaveDone();
    CSndEffect high(1100);
    ASSERT_EQ(high.Play(), 0);
    runFor(500);
    EXPECT_NEAR(pitch(20, 300), 440, 15);
    EXPECT_NEAR(pitch(520, 800), 880, 15);
}

TEST_F(SceneSound, PrioritiesBetweenEffects) {
    Scene scene;
    scene.PlaySound(2301, 5);
    EXPECT_EQ(CurrentSoundId(), 2301);
    scene.PlaySound(1100, 3);  // lower: dropped
    EXPECT_EQ(CurrentSoundId(), 2301);
    scene.PlaySound(1100, 5);  // equal: stops the first and waits
    EXPECT_EQ(CurrentSoundId(), -1);
    OnWaveDone();
    scene.PlayQueuedSound();
    EXPECT_EQ(CurrentSoundId(), 1100);
    scene.PlayQueuedSound();  // nothing waits any more
    EXPECT_EQ(CurrentSoundId(), 1100);
    // With the sound switched off nothing starts or waits.
    OnWaveDone();
    gConfig->soundFlag = 0;
    Scene quiet;
    quiet.PlaySound(2301, 9);
    EXPECT_EQ(CurrentSoundId(), 1100);
}

// The title's tune is six seconds long; it is heard again after its end.
TEST_F(FrimbleRun, TheTitleTuneLoops) {
    EXPECT_EQ(run("", 6500 + 9000), 124);
    EXPECT_GT(host::testing::renderedRms(6500 + 6500, 6500 + 7500), 50);
    EXPECT_TRUE(win16::messageBoxLog().empty());
}

TEST_F(FrimbleRun, AMidiErrorShowsOnceAndMusicIsSavedOff) {
    std::ofstream(path("600.mid"), std::ios::binary) << "MThd not a tune";
    EXPECT_EQ(run("wait 7000\nkey Enter\nwait 200\nkey Alt+G\nwait 200\nkey M\nwait 200\n", 8000), 124);
    host::endSessionForTest();
    int boxes = 0;
    for (const auto& b : win16::messageBoxLog()) boxes += b.caption == "Midi Error";
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(gConfig->musicAvailable, 0);
    // The switch is saved off through the settings.
    EXPECT_EQ(gConfig->musicFlag, 0);
    EXPECT_NE(file("FRIMBLE.INI").find("MusicFlag=0"), std::string::npos);
}

}  // namespace
