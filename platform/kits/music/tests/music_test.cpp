// The music kit on each device: a song heard through the mixer, stopped at
// once, repeated, and nothing at all from a device that is not there or
// from data that does not hold together.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/tests/dos_fixture.h"
#include "platform/host/testing/audio.h"
#include "platform/kits/music/music.h"

namespace music {
namespace {

// One tune: `tracks` per voice, the data as the kit reads it.
std::vector<uint8_t> Song(uint16_t format, const std::vector<std::vector<uint8_t>>& tracks, uint16_t speed = 16) {
    std::vector<uint8_t> d = {'Q', 'M', 'U', 'S', 1, 0, static_cast<uint8_t>(format), static_cast<uint8_t>(format >> 8), 12, 0, 0, 0};
    const auto put = [&](uint16_t w) {
        d.push_back(static_cast<uint8_t>(w));
        d.push_back(static_cast<uint8_t>(w >> 8));
    };
    const uint16_t voices = static_cast<uint16_t>(tracks.size());
    const uint16_t table = 22, starts = static_cast<uint16_t>(table + 2 * voices);
    put(voices);
    put(table);
    put(speed);
    put(0);
    put(starts);
    uint16_t at = static_cast<uint16_t>(starts + 2 * voices);
    for (const auto& t : tracks) {
        put(at);
        at = static_cast<uint16_t>(at + t.size());
    }
    for (size_t v = 0; v < tracks.size(); ++v) put(static_cast<uint16_t>(0x6400 | (v * 20)));  // volume 100
    for (const auto& t : tracks) d.insert(d.end(), t.begin(), t.end());
    return d;
}

// A tune of half a second: notes 60, 64, 67, 72 each for 6 ticks.
std::vector<uint8_t> Arpeggio() {
    return {kNoteOn, 60, 6, kNoteOn, 64, 6, kNoteOn, 67, 6, kNoteOn, 72, 6, kNoteOff, 1, kEnd, 0};
}

class MusicKit : public dos::testing::DosFixture {
protected:
    void TearDown() override {
        Shutdown();
        DosFixture::TearDown();
    }
    // Runs the clock for `ms`, ticking the kit 50 times a second.
    void Run(int ms) {
        for (int t = 0; t < ms / 20; ++t) {
            machine->waitUntil(machine->nowUs() + 20000);
            Tick();
        }
    }
    static double Rms(int fromMs, int toMs) { return host::testing::renderedRms(fromMs, toMs); }
};

TEST_F(MusicKit, EachDevicePlaysAndStops) {
    struct Case {
        int device;
        uint16_t format;
    } cases[] = {{kSpeaker, 2}, {kTandy, 1}, {kAdLib, 0}, {kMpu401, 3}};
    for (const Case& c : cases) {
        Start();
        const auto song = Song(c.format, {Arpeggio(), {kInstrument, 40, 0, kNoteOn, 48, 30, kEnd, 0}});
        ASSERT_TRUE(Load(song.data(), song.size(), c.device)) << c.device;
        Run(100);
        EXPECT_LT(Rms(0, 100), 5) << c.device;
        Play(0);
        EXPECT_TRUE(IsPlaying());
        Run(300);
        EXPECT_GT(Rms(150, 400), 100) << c.device;
        music::Stop();
        EXPECT_FALSE(IsPlaying());
        Run(600);
        // Silent within a tick.
        EXPECT_LT(Rms(430, 1000), 30) << c.device;
        music::Stop();
        Shutdown();
        TearDown();
        SetUp();
    }
}

TEST_F(MusicKit, ATuneEndsOrRepeats) {
    Start();
    const auto song = Song(1, {Arpeggio()});
    ASSERT_TRUE(Load(song.data(), song.size(), kTandy));
    Play(0);
    Run(1000);
    EXPECT_FALSE(IsPlaying());
    Play(0, true);
    Run(2000);
    EXPECT_TRUE(IsPlaying());
    EXPECT_GT(Rms(2800, 3000), 100);
    // Speed 32 doubles every delay.
    const auto slow = Song(1, {Arpeggio()}, 32);
    ASSERT_TRUE(Load(slow.data(), slow.size(), kTandy));
    Play(0);
    Run(800);
    EXPECT_TRUE(IsPlaying());
    Run(400);
    EXPECT_FALSE(IsPlaying());
}

TEST_F(MusicKit, AbsentDevicesAndBadDataPlayNothing) {
    Start("", "", [](dos::MachineConfig& c) {
        c.fm = false;
        c.mpu401 = false;
    });
    const auto song = Song(0, {Arpeggio()});
    EXPECT_FALSE(Load(song.data(), song.size(), kAdLib));
    EXPECT_FALSE(Load(song.data(), song.size(), kMpu401));
    EXPECT_FALSE(Load(song.data(), song.size(), kOther));
    EXPECT_FALSE(Load(song.data(), song.size(), kNoDevice));
    Play(0);
    EXPECT_FALSE(IsPlaying());
    // References past the data, tunes past the table, tracks that run out.
    std::vector<uint8_t> bad = song;
    bad[8] = 0xF0;
    bad[10] = 0x40;  // tune 0 far beyond the data
    ASSERT_TRUE(Load(bad.data(), bad.size(), kTandy));
    Play(0);
    EXPECT_FALSE(IsPlaying());
    Play(5);
    EXPECT_FALSE(IsPlaying());
    std::vector<uint8_t> cut = Song(1, {{kNoteOn, 60, 2, kNoteOn}});
    ASSERT_TRUE(Load(cut.data(), cut.size(), kTandy));
    Play(0);
    Run(200);
    EXPECT_FALSE(IsPlaying());
    Run(100);
    EXPECT_LT(Rms(250, 300), 5);
}

}  // namespace
}  // namespace music
