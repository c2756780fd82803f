/*
 * Checks the writer by reading its files back through the player's parser. The tests compare
 * events and times for one and two tracks, try a very long delta, and make sure that demo tunes
 * have enough notes and length.
 */
#include "tools/midi/smfwriter.h"

#include <gtest/gtest.h>

#include "platform/audio/smf.h"

namespace midi {
namespace {

TEST(SmfWriter, RoundTripsThroughTheReader) {
    for (int tracks : {1, 2}) {
        SmfWriter w(96);
        const int t0 = w.addTrack();
        const int t1 = tracks == 2 ? w.addTrack() : t0;
        w.tempo(t0, 0, 250000);  // a quarter = 0.25 s
        w.program(t1, 0, 2, 19);
        w.note(t1, 96, 200, 2, 67, 90);  // 0.25 s, 0.25 + 200/96 * 0.25
        // Added after the note but placed before it at tick 48, so it must come back ahead of the
        // note, at 48 / 96 * 250000 = 125000 us.
        w.controller(t0, 48, 0, 7, 100);
        w.endAt(t0, 960);
        const auto bytes = w.bytes();
        std::string error;
        const auto song = audio::parseSmf(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(song) << error;
        // The tempo change is not among the events; it shows only in the times.
        ASSERT_EQ(song->events.size(), 4u);
        EXPECT_EQ(song->events[0].status, 0xC2);
        EXPECT_EQ(song->events[0].data1, 19);
        EXPECT_EQ(song->events[1].us, 125000u);
        EXPECT_EQ(song->events[1].status, 0xB0);
        EXPECT_EQ(song->events[2].us, 250000u);
        EXPECT_EQ(song->events[2].status, 0x92);
        EXPECT_EQ(song->events[2].data1, 67);
        EXPECT_EQ(song->events[3].us, 250000u + 520833u);
        EXPECT_EQ(song->events[3].status, 0x82);
        EXPECT_EQ(song->lengthUs, 2500000u);
    }
}

TEST(SmfWriter, LongDeltasUseFourByteNumbers) {
    SmfWriter w(96);
    const int t = w.addTrack();
    // Just below 0x0FFFFFFF, the most that four groups of seven bits hold.
    w.note(t, 0x0FFFFFF0, 1, 0, 60, 1);
    const auto bytes = w.bytes();
    std::string error;
    const auto song = audio::parseSmf(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(song) << error;
    ASSERT_EQ(song->events.size(), 2u);
}

}  // namespace
}  // namespace midi

#include "tools/midi/demotunes.h"

namespace midi {
namespace {
TEST(DemoTunes, EveryTuneReadsBackWithNotes) {
    for (uint16_t id : {1000, 2000, 20000}) {
        const auto bytes = demoTune(id);
        std::string error;
        const auto song = audio::parseSmf(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(song) << error;
        // Two programs and twenty notes, on and off, make 42 events.
        EXPECT_GT(song->events.size(), 30u);
        // These ids all get the fastest tempo: eight quarters of 400000 us are 3.2 seconds.
        EXPECT_GT(song->lengthUs, 3000000u);
    }
}
}  // namespace
}  // namespace midi
