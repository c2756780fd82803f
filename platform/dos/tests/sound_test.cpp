// The machine's sound devices: the speaker and the FM chip, heard through
// the platform's mixer.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dos/fm.h"
#include "platform/dos/mpu401.h"
#include "platform/dos/pit.h"
#include "platform/dos/speaker.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/host/testing/audio.h"

namespace dos {
namespace {

// Plays the part of a DOS program writing to sound ports, then judges the devices by their status
// bytes and by the audio the host mixer rendered. Start builds the machine and has to come first.
// The tests then move the clock with waitUntil, in microseconds, and measure windows of the
// rendered audio in milliseconds, so a wait until 100000 ends at window mark 100. The last test
// stands apart from the fixture and runs a whole program whose sound is read back from a WAV file.
class SoundTest : public testing::DosFixture {
protected:
    static double Rms(int fromMs, int toMs) { return host::testing::renderedRms(fromMs, toMs); }
    // Counts sign changes in the left channel; a tone makes two per period, so 441 Hz over 100 ms
    // gives about 88. The clock must already have passed toMs, because the samples are indexed
    // directly.
    static int Crossings(int fromMs, int toMs) {
        const auto& a = host::renderedAudio();
        int n = 0;
        // At 44100 frames a second, 100 ms is frame 4410. Starting one frame late keeps the look
        // back at the previous frame inside the window, and inside the buffer when fromMs is 0.
        for (size_t f = static_cast<size_t>(fromMs) * 441 / 10 + 1; f < static_cast<size_t>(toMs) * 441 / 10; ++f)
            n += (a[f * 2] > 0) != (a[f * 2 - 2] > 0);
        return n;
    }
    void FmWrite(uint8_t reg, uint8_t value) {
        // Port 388h selects the register and 389h takes its value, so the order can't be swapped.
        machine->outb(0x388, reg);
        machine->outb(0x389, value);
    }
    // The usual AdLib detection: timer 1 from FFh, polled `polls` times.
    bool DetectFm(int polls) {
        // 60h stops and masks both timers, and 80h then clears their flags, so the first status
        // read starts from zero.
        FmWrite(0x04, 0x60);
        FmWrite(0x04, 0x80);
        const uint8_t s1 = machine->inb(0x388);
        FmWrite(0x02, 0xFF);
        // Starts timer 1 and keeps timer 2 masked. Loaded with FFh it is one 80 us step from
        // running out.
        FmWrite(0x04, 0x21);
        uint8_t s2 = 0;
        // Each status read moves chip time on by about 1 us, so the number of polls is the waiting
        // time. Only the last reading counts.
        for (int i = 0; i < polls; ++i) s2 = machine->inb(0x388);
        FmWrite(0x04, 0x60);
        FmWrite(0x04, 0x80);
        // C0h is the common flag plus the timer 1 flag, with timer 2's flag clear. With no chip
        // the port reads FFh, so the first test already fails.
        return (s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0;
    }
};

TEST_F(SoundTest, SpeakerSoundsTheChannel2ToneWhileGateAndDataAreOn) {
    Start();
    PitDevice pit(*machine);  // a program's own timer keeps channels 0 and 1
    // Selects channel 2, low byte then high byte, square wave.
    machine->outb(0x43, 0xB6);
    // 1193182 / 441 is cut to 2705, or A91h, so 91h goes out first and then 0Ah.
    const uint16_t divisor = Pit::kInputHz / 441;
    machine->outb(0x42, divisor & 0xFF);
    machine->outb(0x42, divisor >> 8);
    EXPECT_EQ(machine->speaker()->divisor(), divisor);
    EXPECT_EQ(pit.pit().reload(0), 65536u);  // channel 0 untouched
    machine->waitUntil(100000);
    // Bit 0 is the timer gate and bit 1 the speaker data. Reading the port first leaves its other
    // bits alone.
    machine->outb(0x61, machine->inb(0x61) | 3);
    EXPECT_TRUE(machine->speaker()->sounding());
    machine->waitUntil(200000);
    machine->outb(0x61, machine->inb(0x61) & 0xFC);
    machine->waitUntil(300000);
    EXPECT_EQ(Rms(0, 100), 0.0);
    EXPECT_GT(Rms(100, 200), 3000.0);
    EXPECT_NEAR(Crossings(100, 200), 88, 2);  // 441 Hz
    EXPECT_EQ(Rms(200, 300), 0.0);
}

TEST_F(SoundTest, Port61ReadsBackWithTheRefreshBitToggling) {
    Start();
    machine->outb(0x61, 0x0C);
    const uint8_t a = machine->inb(0x61), b = machine->inb(0x61);
    EXPECT_EQ(a & 0x0F, 0x0C);
    EXPECT_EQ(b & 0x0F, 0x0C);
    // Bit 4 flips from one read to the next even though the clock stands still, so a program that
    // waits for it to change gets on.
    EXPECT_NE(a & 0x10, b & 0x10);
    EXPECT_FALSE(machine->speaker()->sounding());
}

TEST_F(SoundTest, FmDetectionWorksOnAFrozenClock) {
    Start();
    const uint64_t before = machine->nowUs();
    EXPECT_TRUE(DetectFm(100));  // 100 polls: 100 us of chip time, timer 1 runs out at 80
    // The polling moved only the chip's own time, not the machine's clock.
    EXPECT_EQ(machine->nowUs(), before);
    EXPECT_FALSE(DetectFm(50));  // too few polls for 80 us
}

TEST_F(SoundTest, FmTimersFlagsMasksAndReset) {
    Start();
    FmDevice& fm = *machine->fm();
    struct Case {
        uint8_t count, control;
        int polls;
        uint8_t status;
    } cases[] = {
        {0xFF, 0x01, 100, 0xC0},   // timer 1 runs out
        {0xFF, 0x02, 100, 0x00},   // timer 2 counts 320 us steps
        {0xFF, 0x02, 400, 0xA0},
        {0xFF, 0x41, 100, 0x00},   // timer 1 masked
        {0xFE, 0x01, 100, 0x00},   // two steps: 160 us
        {0xFE, 0x01, 200, 0xC0},
        {0xFF, 0x00, 1000, 0x00},  // not started
    };
    for (const Case& c : cases) {
        // Stops the timers and clears the flags of the previous case, which would otherwise show
        // up in this one's status.
        FmWrite(0x04, 0x60);
        FmWrite(0x04, 0x80);
        FmWrite(0x02, c.count);
        // Both timers get the same count and the control byte decides which one runs. A count of
        // FEh leaves 256 - 254 = 2 steps, hence 160 us on timer 1.
        FmWrite(0x03, c.count);
        FmWrite(0x04, c.control);
        uint8_t s = 0;
        for (int i = 0; i < c.polls; ++i) s = machine->inb(0x388);
        EXPECT_EQ(s & 0xE0, c.status) << int(c.count) << " " << int(c.control) << " " << c.polls;
    }
    EXPECT_EQ(fm.status() & 0x1F, 0x06);  // an OPL2
    FmWrite(0x04, 0x80);
    EXPECT_EQ(fm.status() & 0xE0, 0);
    // Chip time keeps up with the clock.
    machine->waitUntil(machine->nowUs() + 5000);
    machine->inb(0x388);
    // The cases above polled about 2000 times, some 2000 us of chip time, so after a 5000 us wait
    // this holds only if the chip caught up with the clock.
    EXPECT_GE(fm.chipUs(), machine->nowUs());
}

TEST_F(SoundTest, FmRegisterWritesSoundAtTheirTime) {
    Start();
    // Sets up the two operators of the first FM channel, at offsets 0 and 3, and the low byte of
    // its frequency number. Nothing sounds until the key-on bit is set.
    const uint8_t setup[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0},
                                {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x98}};
    for (auto& r : setup) FmWrite(r[0], r[1]);
    machine->waitUntil(50000);
    // 31h holds the key bit, block 4 and the top frequency bits, making number 198h, about 310 Hz.
    // The 11h written later drops only the key bit, so the release keeps its pitch.
    FmWrite(0xB0, 0x31);  // key on
    machine->waitUntil(150000);
    FmWrite(0xB0, 0x11);  // key off
    machine->waitUntil(400000);
    // The windows stop short of the key changes by a millisecond or more, so the edges of the note
    // don't blur the result.
    EXPECT_LT(Rms(0, 49), 1.0);
    EXPECT_GT(Rms(52, 148), 100.0);
    EXPECT_LT(Rms(350, 400), 1.0);
}

// The usual MPU-401 probe: reset, wait for data, read the acknowledgement.
bool ProbeMpu(Machine& m) {
    m.outb(0x331, 0xFF);
    // Bit 7 stays set while no byte is waiting. The limit of 100 polls ends the probe when no
    // device answers.
    for (int i = 0; i < 100 && (m.inb(0x331) & 0x80); ++i) {
    }
    if (m.inb(0x331) & 0x80) return false;
    return m.inb(0x330) == 0xFE;
}

TEST_F(SoundTest, Mpu401AnswersItsProbeAndPlaysMidiInUartMode) {
    Start();
    ASSERT_TRUE(ProbeMpu(*machine));
    EXPECT_EQ(machine->inb(0x331) & 0xC0, 0x80);  // nothing waiting, ready to receive
    // Switches to UART mode. The command is acknowledged with FEh like the reset, and that byte is
    // read before any MIDI is sent.
    machine->outb(0x331, 0x3F);
    EXPECT_EQ(machine->inb(0x330), 0xFE);
    EXPECT_TRUE(machine->mpu401()->uartMode());
    // A note with running status and a real-time byte in the middle.
    const uint8_t on[] = {0xC0, 0x00, 0x90, 60, 0xF8, 100, 64, 100};
    // F8h falls between note 60 and its velocity and must not break the message; 64, 100 then
    // starts a second note under the same 90h status.
    for (uint8_t b : on) machine->outb(0x330, b);
    machine->waitUntil(300000);
    for (uint8_t b : {uint8_t{0x80}, uint8_t{60}, uint8_t{0}, uint8_t{64}, uint8_t{0}}) machine->outb(0x330, b);
    machine->waitUntil(400000);
    EXPECT_GT(Rms(20, 300), 50.0);
}

// 8Eh carries the low four bits of the divider and 0Fh the upper six, giving 0FEh = 254; 90h sets
// voice 0 to no attenuation.
TEST_F(SoundTest, TandyChipTonesAndNoise) {
    Start();
    // Voice 0 at divider 254 (about 440 Hz), loudest; then silence; then white noise.
    for (uint8_t b : {uint8_t{0x8E}, uint8_t{0x0F}, uint8_t{0x90}}) machine->outb(0xC0, b);
    machine->waitUntil(100000);
    // Attenuation 15 turns voice 0 off; FFh below does the same for the noise voice.
    machine->outb(0xC0, 0x9F);
    machine->waitUntil(200000);
    machine->outb(0xC0, 0xE4);
    machine->outb(0xC0, 0xF0);
    machine->waitUntil(300000);
    machine->outb(0xC0, 0xFF);
    machine->waitUntil(400000);
    EXPECT_GT(Rms(0, 100), 2000.0);
    EXPECT_NEAR(Crossings(0, 100), 88, 3);
    EXPECT_EQ(Rms(101, 200), 0.0);
    EXPECT_GT(Rms(201, 300), 1000.0);
    EXPECT_GT(Crossings(201, 300), 200);  // noise crosses often
    EXPECT_EQ(Rms(301, 400), 0.0);
}

TEST_F(SoundTest, AMachineWithoutSoundDevices) {
    Start("", "", [](MachineConfig& c) {
        c.speaker = false;
        c.fm = false;
        c.mpu401 = false;
        c.tandy = false;
    });
    EXPECT_EQ(machine->speaker(), nullptr);
    EXPECT_EQ(machine->fm(), nullptr);
    EXPECT_FALSE(ProbeMpu(*machine));
    machine->outb(0xC0, 0x90);
    // A port that no device answers reads as FFh, which is what makes both probes fail.
    EXPECT_EQ(machine->inb(0x388), 0xFF);
    EXPECT_FALSE(DetectFm(200));
    machine->outb(0x61, 3);
    machine->waitUntil(100000);
    EXPECT_EQ(Rms(0, 100), 0.0);
}

TEST(DosAudioOut, AProgramsSoundReachesTheWavFile) {
    const fs::path dir = testing::FreshDir("dos-audio");
    const std::string wav = (dir / "run.wav").string();
    std::vector<std::string> args = {"beep", "--headless", "--user", (dir / "u").string(), "--data",
                                     (dir / "d").string(), "--audio-out", wav};
    fs::create_directories(dir / "d");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away while the program
    // runs.
    for (auto& a : args) argv.push_back(a.data());
    const int code = runDosProgram(static_cast<int>(argv.size()), argv.data(), "BEEP", [](const std::vector<std::string>&) {
        Machine& m = machine();
        m.outb(0x43, 0xB6);
        m.outb(0x42, 0x00);
        m.outb(0x42, 0x10);  // 1000h: about 291 Hz
        m.outb(0x61, 3);
        m.waitUntil(100000);
        m.outb(0x61, 0);
        return 0;
    });
    EXPECT_EQ(code, 0);
    const std::string bytes = testing::ReadText(wav);
    // The WAV header takes 44 bytes and each stereo frame 4. The 100 ms tone alone is 4410 frames,
    // so 4000 leaves some slack.
    ASSERT_GT(bytes.size(), 44u + 4000 * 4);
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Samples are stored low byte first. Each char is made unsigned before joining, or a low
        // byte of 80h and up would spread its sign over the high byte.
        const auto v = static_cast<int16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        loud += std::abs(v) > 1000;
    }
    EXPECT_GT(loud, 4000 * 2);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dos
