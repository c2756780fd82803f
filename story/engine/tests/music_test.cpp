// The story maker's music: the mood files of each device heard, stopped at
// once, the page turn and effect 0 leaving a playing tune alone, and no
// music at all without a device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/testing/audio.h"
#include "story/engine/app.h"
#include "story/engine/display.h"
#include "story/engine/events.h"
#include "story/engine/music.h"
#include "story/engine/tests/own_machine.h"

namespace story {
namespace {

namespace fs = std::filesystem;

fs::path Root(const char* what) {
    return fs::temp_directory_path() / (std::string("fablor-music-") + what + "-" + std::to_string(::getpid()));
}

// The timer and the kit's tick on a machine of the test's own, the demo
// data in the program's directory.
class Sound {
public:
    Sound(const char* what, uint8_t device, void (*configure)(dos::MachineConfig&) = nullptr) : m(Root(what), "", configure) {
        app() = AppState{};
        app().programPath = "C:\\FABLOR.EXE";
        app().soundDevice = device;
        MakeDevices(false);
        InstallTimer();
        SetMusicTick(MusicTick);
    }
    ~Sound() {
        ShutdownMusic();
        ShutdownDisplay();
    }
    double Rms(int fromMs, int toMs) { return host::testing::renderedRms(fromMs, toMs); }
    OwnMachine m;
};

TEST(FablorMusic, MoodThreeOnEachDevice) {
    for (uint8_t device : {kDeviceSpeaker, kDeviceTandy, kDeviceAdLib, kDeviceMpu}) {
        Sound s("mood", device);
        PlayMoodMusic(3);
        ASSERT_TRUE(MusicPlaying()) << int{device};
        s.m.run(1500);
        EXPECT_GT(s.Rms(200, 1500), 100) << int{device};
        // The page turn and effect 0 change nothing while a tune plays.
        PlayPageTurn();
        PlayEffect(0);
        EXPECT_TRUE(MusicPlaying());
        StopMusic();
        EXPECT_FALSE(MusicPlaying());
        s.m.run(500);
        EXPECT_LT(s.Rms(device == kDeviceMpu ? 1700 : 1520, 2000), 30) << int{device};  // the synthesiser's reverb dies away
        // An effect stops nothing that is not playing and sounds.
        PlayEffect(7);
        EXPECT_TRUE(MusicPlaying());
    }
}

TEST(FablorMusic, NoDeviceReadsAndPlaysNothing) {
    // Code 16 has no music files: nothing is read, so a directory without
    // them does not matter.
    Sound s("none", kDeviceOther);
    app().programPath = "C:\\NOWHERE\\FABLOR.EXE";
    PlayMoodMusic(3);
    PlayPageTurn();
    PlayEffect(4);
    LoadOpeningMusic();
    PlayMusic(0, true);
    EXPECT_FALSE(MusicPlaying());
}

TEST(FablorMusic, AnAbsentCardPlaysNothing) {
    Sound s("absent", kDeviceAdLib, [](dos::MachineConfig& c) { c.fm = false; });
    PlayMoodMusic(3);
    EXPECT_FALSE(MusicPlaying());
    s.m.run(500);
    EXPECT_LT(s.Rms(0, 500), 5);
}

}  // namespace
}  // namespace story
