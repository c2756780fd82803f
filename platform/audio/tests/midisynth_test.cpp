/*
 * Plays a two-note song through SongPlayer and checks its sound, its clock and its handling of a
 * missing SoundFont. The tests that need sound skip themselves when a probe player reports that it
 * is not ok.
 */
#include "platform/audio/midisynth.h"
#include "platform/host/testing/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace audio {
namespace {

// Two quarter notes at 120 a minute: one second of music.
std::shared_ptr<Song> twoNotes() {
    auto s = std::make_shared<Song>();
    s->events = {{0, 0xC0, 0, 0}, {0, 0x90, 60, 110}, {500000, 0x80, 60, 0}, {500000, 0x90, 64, 110},
                 {1000000, 0x80, 64, 0}};
    s->lengthUs = 1000000;
    return s;
}

using host::testing::rmsFrames;

std::vector<int16_t> run(size_t chunk, bool stopEarly) {
    Mixer m(22050);
    auto p = std::make_shared<SongPlayer>(twoNotes());
    m.add(p);
    p->play(100000, 0);
    if (stopEarly) p->stop(400000);
    // Two seconds of stereo at 22050 Hz: 44100 frames of two samples.
    std::vector<int16_t> out(22050 * 2 * 2);
    for (size_t at = 0; at < 44100; at += chunk) m.render(out.data() + at * 2, std::min(chunk, 44100 - at));
    return out;
}

TEST(SongPlayer, RendersTheSongOnTheClockWhateverTheChunking) {
    SongPlayer probe(twoNotes());
    if (!probe.ok()) GTEST_SKIP() << "no SoundFont";
    const auto whole = run(44100, false);
    // Playback starts at 100,000 us, which is frame 2205.
    EXPECT_EQ(rmsFrames(whole, 0, 2200), 0.0);       // before the play time
    EXPECT_GT(rmsFrames(whole, 2300, 11000), 300.0);  // the first note sounds
    EXPECT_EQ(run(441, false), whole);
    // 44100 is not a multiple of 1000, so this run also ends on a short block.
    EXPECT_EQ(run(1000, false), whole);
}

TEST(SongPlayer, StopSilencesAndKeepsThePosition) {
    SongPlayer probe(twoNotes());
    if (!probe.ok()) GTEST_SKIP() << "no SoundFont";
    const auto stopped = run(512, true);
    const auto full = run(512, false);
    EXPECT_GT(rmsFrames(full, 13000, 20000), 300.0);
    // The stop at 400,000 us is frame 8820; the window opens about 0.19 s later, and the level
    // there need only be a tenth of the full run's.
    EXPECT_LT(rmsFrames(stopped, 13000, 20000), rmsFrames(full, 13000, 20000) / 10);

    SongPlayer p(twoNotes());
    p.play(1000, 0);
    EXPECT_TRUE(p.playing(500000));
    EXPECT_EQ(p.position(501000), 500000u);
    p.stop(301000);
    EXPECT_FALSE(p.playing(600000));
    EXPECT_EQ(p.position(900000), 300000u);
    // Resuming from 300,000 us leaves 700,000 us of the song, hence the end at 2,700,000. The end
    // time itself already counts as not playing.
    p.play(2000000, p.position(2000000));
    EXPECT_EQ(p.endsAtUs(), 2700000u);
    EXPECT_FALSE(p.playing(2700000));
}

TEST(SongPlayer, MissingSoundFontIsReported) {
    SongPlayer p(twoNotes(), "/nonexistent/none.sf2");
    EXPECT_FALSE(p.ok());
}

}  // namespace
}  // namespace audio
