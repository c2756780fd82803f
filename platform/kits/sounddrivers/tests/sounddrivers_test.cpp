// The native sound drivers heard through the machine's devices and the mixer.
#include "platform/kits/sounddrivers/sounddrivers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/dos/tests/dos_fixture.h"
#include "platform/host/testing/audio.h"
#include "tools/midi/smfwriter.h"

namespace sounddrivers {
namespace {

// Sound can be measured only after Finish, because stopping the session is what renders it. Times
// given to Rms are milliseconds of that session.
class DriverTest : public dos::testing::DosFixture {
protected:
    static double Rms(int fromMs, int toMs) { return host::testing::renderedRms(fromMs, toMs); }
    // Moves the machine's clock on, which makes the driver's due events happen.
    void Wait(int ms) { machine->waitUntil(machine->nowUs() + static_cast<uint64_t>(ms) * 1000); }
    // Renders the session's audio (it ends the session).
    void Finish() {
        Stop();
    }
};

// An organ-like voice in our 48-byte layout.
std::vector<uint8_t> Instrument() {
    // The head fills five modulator bytes, five carrier bytes and the 0xC0 value. The zeros after
    // it mean no fixed note and no transposition.
    std::vector<uint8_t> i(kInstrumentSize, 0);
    const uint8_t head[] = {0x01, 0x10, 0xF0, 0x7F, 0x00, 0x01, 0x00, 0xF0, 0x7F, 0x00, 0x00};
    std::copy(std::begin(head), std::end(head), i.begin());
    return i;
}

// A 400 ms song: one note of 300 ms, program 5.
std::vector<uint8_t> Song() {
    // With 96 ticks to 500 ms, the note's 58 ticks last about 302 ms and the end at tick 77 falls
    // at about 401 ms.
    midi::SmfWriter w(96);
    int t = w.addTrack();
    w.tempo(t, 0, 500000);  // 96 ticks = 500 ms
    w.program(t, 0, 0, 5);
    w.note(t, 0, 58, 0, 69, 127);
    w.endAt(t, 77);
    return w.bytes();
}

// Settings go in before function 16, which judges them. This puts four calls in the log, a number
// the logging test counts on.
std::unique_ptr<SoundDriver> Started(uint16_t image, uint16_t port = 0x220, uint16_t irq = 7, uint16_t dma = 1) {
    auto d = SoundDriver::ForImage(image);
    d->Call(12, {port});
    d->Call(14, {dma});
    d->Call(13, {irq});
    EXPECT_EQ(d->Call(16, {}), 0u);
    return d;
}

// The cases take values from the edges of each card's lists and, one at a time, a port, interrupt
// line or DMA channel outside them. AdLib and the speaker must start with anything.
TEST_F(DriverTest, StartAnswersForTheSettingsTheSetUpOffers) {
    Start();
    struct Case {
        uint16_t image, port, irq, dma;
        bool ok;
    } cases[] = {
        {32001, 0x210, 2, 1, true},  {32001, 0x260, 7, 1, true},  {32001, 0x270, 7, 1, false},
        {32001, 0x220, 10, 1, false}, {32002, 0x220, 10, 3, true}, {32002, 0x240, 5, 0, true},
        {32002, 0x300, 5, 1, false}, {32002, 0x220, 3, 1, false}, {32002, 0x220, 5, 2, false},
        {32000, 0x300, 9, 9, true},  {32003, 0x000, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image) + " " + std::to_string(c.port));
        auto d = SoundDriver::ForImage(c.image);
        d->Call(12, {c.port});
        d->Call(14, {c.dma});
        d->Call(13, {c.irq});
        uint32_t r = d->Call(16, {});
        // Looks only at the low 16 bits, which are all ones in kFailed.
        EXPECT_EQ((r & 0xFFFF) == 0xFFFF, !c.ok);
    }
    EXPECT_EQ(SoundDriver::ForImage(31999), nullptr);
    EXPECT_EQ(SoundDriver::ForImage(32004), nullptr);
}

TEST_F(DriverTest, SongsPlayOnTheFmChipAndRepeatUntilStopped) {
    for (uint16_t image : {32000, 32001, 32002, 32003}) {
        SCOPED_TRACE(image);
        Start();
        std::vector<uint8_t> ins = Instrument(), song = Song();
        auto d = Started(image);
        for (uint16_t p = 0; p < 256; ++p) d->Call(15, {p}, FarData{ins.data(), ins.size()});
        EXPECT_EQ(d->Call(18, {}, FarData{song.data(), song.size()}), 0u);
        // The plays begin at about 0, 401 and 802 ms, so the stop at 1000 ms falls inside the
        // third note and has something to silence.
        Wait(1000);  // the song twice and a half
        d->Call(19, {});
        Wait(300);
        // The driver goes before the session does, because its destructor still writes to the
        // machine's ports and removes its device there.
        d.reset();
        Finish();
        EXPECT_GT(Rms(50, 250), 100.0);   // the note
        // The gap between the note's end near 302 ms and the repeat near 401 ms.
        EXPECT_LT(Rms(360, 395), 50.0);   // between the plays
        EXPECT_GT(Rms(450, 650), 100.0);  // again
        EXPECT_LT(Rms(1100, 1300), 1.0);  // stopped
    }
}

TEST_F(DriverTest, EffectsPlayTheirSamplesRepeatedExceptOnTheAdlib) {
    for (uint16_t image : {32000, 32001, 32002, 32003}) {
        SCOPED_TRACE(image);
        Start();
        std::vector<uint8_t> samples(1102);  // 100 ms at 11025 Hz, a square wave
        // Each half wave is 25 samples, so the tone is 11025 / 50 = 220.5 Hz, swinging 72 either
        // side of the middle value 128.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 25) % 2 ? 200 : 56;
        auto d = Started(image);
        // Two plays of 100 ms end at 200 ms: the check at 150 falls in the second, the one at 450
        // well after it.
        d->Call(50, {static_cast<uint16_t>(samples.size()), 11025, 2}, FarData{samples.data(), samples.size()});
        Wait(150);  // 150
        bool adlib = image == 32000;
        EXPECT_EQ(d->Call(55, {}) == kFailed, adlib);  // still sounding: the second play
        Wait(300);  // 450
        EXPECT_EQ(d->Call(55, {}), kFailed);
        d->Call(50, {static_cast<uint16_t>(samples.size()), 11025, 1}, FarData{samples.data(), samples.size()});
        Wait(50);  // 500
        // Stops at 500 ms an effect that began at 450 and would have run to 550, so the silence
        // measured from 505 is due to the stop.
        d->Call(51, {});  // stopped at once
        EXPECT_EQ(d->Call(55, {}), kFailed);
        Wait(500);
        d.reset();
        Finish();
        // Comparing with !adlib checks both ways: the other cards must be heard, and AdLib must
        // not.
        EXPECT_EQ(Rms(20, 180) > 1000.0, !adlib);
        EXPECT_LT(Rms(210, 440), 1.0);
        EXPECT_EQ(Rms(455, 495) > 1000.0, !adlib);
        EXPECT_LT(Rms(505, 900), 1.0);
    }
}

TEST_F(DriverTest, EveryCallIsLoggedAndAnEndedDriverIsSilent) {
    Start();
    // The log is shared by the process and still holds the calls of earlier tests.
    CallLog().clear();
    // Declared outside the block so the instrument's memory outlives the driver that points to it.
    std::vector<uint8_t> ins = Instrument(), song = Song();
    {
        auto d = Started(32002);
        d->Call(15, {0}, FarData{ins.data(), ins.size()});
        d->Call(18, {}, FarData{song.data(), song.size()});
        Wait(100);
        // Dropped without a stop: the driver goes silent with it.
    }
    Wait(400);
    Finish();
    // Four calls from Started and two made here. Destroying the driver adds none, as it does not
    // go through Call.
    ASSERT_EQ(CallLog().size(), 6u);
    EXPECT_EQ(CallLog()[0], (DriverCall{12, {0x220}}));
    EXPECT_EQ(CallLog()[3], (DriverCall{16, {}}));
    EXPECT_EQ(CallLog()[4], (DriverCall{15, {0}}));
    // The note would have lasted to about 302 ms, so quiet from 150 shows that the destructor
    // ended it.
    EXPECT_LT(Rms(150, 400), 1.0);
}

TEST_F(DriverTest, StoppingASongLeavesNoReleaseTail) {
    // The speaker is left out because it has no envelope and so no release.
    for (uint16_t image : {32000, 32001, 32002}) {
        SCOPED_TRACE(image);
        Start();
        // A voice whose release would ring for seconds after its key-off.
        std::vector<uint8_t> ins = Instrument(), song = Song();
        // Bytes 3 and 8 are the sustain and release values of modulator and carrier; a low half of
        // 1 is a very slow release.
        ins[3] = 0x01;
        ins[8] = 0x01;
        auto d = Started(image);
        for (uint16_t p = 0; p < 128; ++p) d->Call(15, {p}, FarData{ins.data(), ins.size()});
        d->Call(18, {}, FarData{song.data(), song.size()});
        Wait(100);
        d->Call(19, {});
        Wait(400);
        d.reset();
        Finish();
        EXPECT_GT(Rms(20, 90), 100.0);
        // Starts only 10 ms after the stop at 100 ms, so a plain key-off with this instrument
        // would still be heard here.
        EXPECT_LT(Rms(110, 480), 1.0);
    }
}

}  // namespace
}  // namespace sounddrivers
