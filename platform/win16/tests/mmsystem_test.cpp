/*
 * Exercises wave output, the MCI sequencer and sndPlaySound on a virtual clock, without a real
 * sound device. Notifications go to a test window whose procedure stamps them with the virtual
 * time and stores them in globals, while the sound itself is collected as rendered samples. A test
 * starts something, moves time on with runUntil, then checks both the stored messages and the
 * loudness of a stretch of audio. Messages are seen only while runUntil dispatches them, so time
 * has to be advanced before they are looked for.
 */
#include "platform/win16/mmsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/midisynth.h"
#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

// `atUs` is the time at which the window procedure handled the message, so it can be later than
// the moment the sound ended. The tests therefore allow a margin above the exact time.
struct Posted {
    uint64_t atUs;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Posted> gPosted;
bool gLoopOnSuccess = false;

LRESULT recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range takes in the MCI notification and the wave output messages for open, close and
    // done; everything else gets default handling.
    if (message >= MM_MCINOTIFY && message <= MM_WOM_DONE) {
        gPosted.push_back({host::nowUs(), message, wParam, lParam});
        // What the trail game's MCI window does: a play that ended starts over.
        if (message == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL && gLoopOnSuccess) {
            // For a notification, lParam holds the device id, which is all that is needed to start
            // the same device again. Only a successful end gets here, so a play cut short by a
            // stop is not restarted.
            MCI_PLAY_PARMS p;
            p.dwCallback = hwnd.value;
            mciSendCommand(static_cast<MCIDEVICEID>(lParam), MCI_PLAY, MCI_FROM | MCI_NOTIFY,
                           reinterpret_cast<DWORD_PTR>(&p));
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class MmsystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        mmStartHeadlessForTest();
        // The process id keeps test runs going on at the same time out of each other's
        // directories.
        base = fs::temp_directory_path() / ("mmsystem_test_" + std::to_string(::getpid()));
        fs::create_directories(base / "data");
        fs::create_directories(base / "user");
        setFileRoots((base / "data").string(), (base / "user").string());
        WNDCLASS wc;
        wc.lpfnWndProc = &recorder;
        wc.hInstance = programInstance();
        wc.lpszClassName = "MmTestClass";
        RegisterClass(&wc);
        window = CreateWindow("MmTestClass", "", 0, 0, 0, 0, 0, HWND(), HMENU(), programInstance(), nullptr);
        // Both globals outlive a test, so they are cleared here, after window creation.
        gPosted.clear();
        gLoopOnSuccess = false;
    }
    void TearDown() override {
        // Sound is reset while its callback window still exists; the window, its class and the
        // headless mode go afterwards.
        mmResetForTest();
        DestroyWindow(window);
        UnregisterClass("MmTestClass", programInstance());
        mmEndHeadlessForTest();
        fs::remove_all(base);
    }
    // A message loop on the virtual clock, 5 ms a step.
    void runUntil(uint64_t us) {
        // The last step is shortened to land on `us`: from 0 to 12000 the waits end at 5000, 10000
        // and 12000. Messages are dispatched after each step, so their time stamps are close to
        // when they became due.
        for (uint64_t t = host::nowUs(); t < us;) {
            t = std::min(us, t + 5000);
            host::waitUntil(t);
            MSG msg;
            while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
        host::pumpAudio();
    }
    std::vector<Posted> posted(UINT message) const {
        std::vector<Posted> out;
        for (const Posted& p : gPosted)
            if (p.message == message) out.push_back(p);
        return out;
    }
    // Samples are interleaved in pairs, hence the factor 2: at a rate of 44100, 100000 us is frame
    // 4410 and index 8820. The end is clamped to what has been rendered, and an empty range gives
    // 0.0, the same as silence.
    double rms(uint64_t fromUs, uint64_t toUs) const {
        const auto& a = host::renderedAudio();
        const size_t rate = static_cast<size_t>(host::audioRate());
        const size_t from = static_cast<size_t>(fromUs * rate / 1000000) * 2;
        const size_t to = std::min(a.size(), static_cast<size_t>(toUs * rate / 1000000) * 2);
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(a[i]) * a[i];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    }

    fs::path base;
    HWND window;
};

// One channel of 8 bits makes a sample one byte, so byte counts and sample counts are equal in the
// tests below.
PCMWAVEFORMAT format22() {
    PCMWAVEFORMAT f;
    f.wf.wFormatTag = WAVE_FORMAT_PCM;
    f.wf.nChannels = 1;
    f.wf.nSamplesPerSec = 22050;
    f.wf.nAvgBytesPerSec = 22050;
    f.wf.nBlockAlign = 1;
    f.wBitsPerSample = 8;
    return f;
}

TEST_F(MmsystemTest, WaveBuffersComeBackDoneByTheClock) {
    const PCMWAVEFORMAT f = format22();
    HWAVEOUT h;
    ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f.wf, window.value, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    // 2205 bytes at 22050 a second last 100 ms. Unsigned 8-bit sound rests at 128, so the two
    // buffers hold levels 72 above and 68 below it.
    std::vector<char> a(2205, static_cast<char>(200)), b(2205, static_cast<char>(60));
    WAVEHDR ha, hb;
    ha.lpData = a.data();
    ha.dwBufferLength = 2205;
    hb.lpData = b.data();
    hb.dwBufferLength = 2205;
    EXPECT_EQ(waveOutWrite(h, &ha, sizeof ha), WAVERR_UNPREPARED);
    waveOutPrepareHeader(h, &ha, sizeof ha);
    waveOutPrepareHeader(h, &hb, sizeof hb);
    ASSERT_EQ(waveOutWrite(h, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &hb, sizeof hb), MMSYSERR_NOERROR);
    // A header still in the queue cannot be unprepared, because the device is still using its
    // buffer.
    EXPECT_EQ(waveOutUnprepareHeader(h, &ha, sizeof ha), WAVERR_STILLPLAYING);
    runUntil(50000);
    MMTIME t;
    t.wType = TIME_BYTES;
    waveOutGetPosition(h, &t, sizeof t);
    // The position follows the clock (an idle peek lets a little time pass).
    EXPECT_EQ(t.u.cb, static_cast<DWORD>(host::nowUs() * 22050 / 1000000));
    // 50 ms is 1102.5 bytes, rounded down.
    EXPECT_GE(t.u.cb, 1102u);
    EXPECT_TRUE(posted(MM_WOM_DONE).empty());
    runUntil(300000);
    const auto done = posted(MM_WOM_DONE);
    ASSERT_EQ(done.size(), 2u);
    // lParam is the address of the finished header, which shows that the buffers come back in the
    // order they were written.
    EXPECT_EQ(done[0].lParam, reinterpret_cast<LPARAM>(&ha));
    EXPECT_GE(done[0].atUs, 100000u);
    EXPECT_LT(done[0].atUs, 160000u);  // within a system tick
    EXPECT_GE(done[1].atUs, 200000u);
    EXPECT_LT(done[1].atUs, 260000u);
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    t.wType = TIME_SAMPLES;
    waveOutGetPosition(h, &t, sizeof t);
    // Two buffers of 2205 samples; the 100 ms of clock after them do not count.
    EXPECT_EQ(t.u.sample, 4410u);  // stops where the queue ran dry
    EXPECT_EQ(posted(MM_WOM_OPEN).size(), 1u);
    EXPECT_GT(rms(0, 200000), 5000.0);
    // Both buffers end at 200 ms; measuring starts 5 ms later to keep clear of the edge.
    EXPECT_EQ(rms(205000, 300000), 0.0);
    // Reset hands back what is queued, done, and the position starts again.
    waveOutWrite(h, &ha, sizeof ha);
    runUntil(350000);
    // The buffer written at about 300 ms lasts until about 400 ms, so at 350 ms the device is
    // still busy and refuses to close.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    runUntil(355000);
    // Two from the first round and one from the reset. The short run before this lets the message
    // be dispatched.
    EXPECT_EQ(posted(MM_WOM_DONE).size(), 3u);
    waveOutGetPosition(h, &t, sizeof t);
    EXPECT_EQ(t.u.sample, 0u);
    EXPECT_EQ(waveOutUnprepareHeader(h, &ha, sizeof ha), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
    PCMWAVEFORMAT bad = f;
    bad.wBitsPerSample = 12;
    EXPECT_EQ(waveOutOpen(&h, 0, &bad.wf, 0, 0, 0), WAVERR_BADFORMAT);
}

// Half a second: one note, then the end of the track.
std::vector<char> shortSong() {
    // There is no tempo event, so the MIDI default of 500000 us a quarter note applies, and with
    // 96 ticks to the quarter the note lasts 0.5 s. The track length 15 is the sum of its events,
    // 3 + 4 + 4 + 4, and must be changed along with them.
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 15,
                                   0x00, 0xC0, 0x00,        // piano
                                   0x00, 0x90, 60, 110,     // note on
                                   0x60, 0x80, 60, 0,       // off at 96 ticks = 0.5 s
                                   0x00, 0xFF, 0x2F, 0x00};  // end
    return std::vector<char>(bytes, bytes + sizeof bytes);
}

TEST_F(MmsystemTest, SequencerPlaysLoopsOnSuccessAndStops) {
    // Even a player for an empty song is not ok without a SoundFont, so this probe skips the test
    // before any file is written.
    if (!audio::SongPlayer(std::make_shared<audio::Song>()).ok()) GTEST_SKIP() << "no SoundFont";
    const auto song = shortSong();
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the sequencer opens it.
    std::ofstream(base / "data" / "1000.mid", std::ios::binary).write(song.data(), static_cast<std::streamsize>(song.size()));
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = "1000.mid";
    ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    const MCIDEVICEID id = open.wDeviceID;
    ASSERT_NE(id, 0u);
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_SEQ_STATUS_PORT;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&st)), 0u);
    EXPECT_EQ(st.dwReturn, MIDI_MAPPER);
    st.dwItem = MCI_STATUS_LENGTH;
    mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&st));
    EXPECT_EQ(st.dwReturn, 500u);

    gLoopOnSuccess = true;
    MCI_PLAY_PARMS play;
    play.dwCallback = window.value;
    play.dwFrom = 0;
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    st.dwItem = MCI_STATUS_MODE;
    mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&st));
    EXPECT_EQ(st.dwReturn, MCI_MODE_PLAY);
    // Plays end at about 0.5 s and 1.0 s, and a third would end near 1.5 s. Stopping the clock at
    // 1.3 s gives exactly two notifications and leaves the third play running for the stop below.
    runUntil(1300000);
    const auto notes = posted(MM_MCINOTIFY);
    ASSERT_EQ(notes.size(), 2u);  // ended at 0.5 s and 1.0 s, restarted each time
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes[0].lParam, static_cast<LPARAM>(id));
    EXPECT_GE(notes[0].atUs, 500000u);
    EXPECT_LT(notes[0].atUs, 560000u);
    EXPECT_GE(notes[1].atUs, 1000000u);
    EXPECT_GT(rms(50000, 450000), 200.0);
    EXPECT_GT(rms(notes[1].atUs + 50000, 1300000), 200.0);  // the loop sounds again

    MCI_GENERIC_PARMS stop;
    EXPECT_EQ(mciSendCommand(id, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&stop)), 0u);
    mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&st));
    EXPECT_EQ(st.dwReturn, MCI_MODE_STOP);
    runUntil(3000000);
    const auto after = posted(MM_MCINOTIFY);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].wParam, MCI_NOTIFY_ABORTED);  // the stop does not restart it
    // Measuring starts 0.7 s after the stop, and the limit is slightly above zero, which leaves
    // room for the note to die away.
    EXPECT_LT(rms(2000000, 3000000), 5.0);
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&stop)), 0u);
    EXPECT_EQ(mciSendCommand(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)), MCIERR_INVALID_DEVICE_ID);
}

// The sequencer opened by its type alone: a device that is there, playing
// nothing and ending at once.
TEST_F(MmsystemTest, SequencerWithoutAFile) {
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    EXPECT_NE(open.wDeviceID, 0u);
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_LENGTH;
    EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)), 0u);
    EXPECT_EQ(status.dwReturn, 0u);
    MCI_GENERIC_PARMS g;
    EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g)), 0u);
}

TEST_F(MmsystemTest, SequencerErrors) {
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = "missing.mid";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)),
              MCIERR_FILE_NOT_FOUND);
    // A failed open leaves no device id behind.
    EXPECT_EQ(open.wDeviceID, 0u);
    // The file starts with the right signature, so it is found and then fails in parsing, which
    // sets this error apart from a missing file.
    std::ofstream(base / "data" / "bad.mid", std::ios::binary) << "MThd garbage";
    open.lpstrElementName = "bad.mid";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)),
              MCIERR_INVALID_FILE);
    // The element is still bad.mid, so this also shows that the unsupported type is reported ahead
    // of the damaged file.
    open.lpstrDeviceType = "waveaudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)),
              MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
    // Neither a type nor a file names no device.
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, 0, reinterpret_cast<DWORD_PTR>(&open)), MCIERR_MISSING_PARAMETER);
    MCI_GENERIC_PARMS g;
    EXPECT_EQ(mciSendCommand(77, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&g)), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MmsystemTest, SndPlaySoundPlaysAWaveInMemoryAndStops) {
    std::vector<unsigned char> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0,
                                    'd', 'a', 't', 'a', 0x22, 0x56, 0, 0};
    // The header is 44 bytes and its data chunk announces 0x5622 = 22050 bytes, matching what is
    // appended here: one second of a constant level.
    w.resize(w.size() + 22050, 220);
    // The RIFF size leaves out the first 8 bytes: 44 + 22050 - 8 = 22086. It is stored low byte
    // first.
    const uint32_t riff = static_cast<uint32_t>(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
    const auto* sound = reinterpret_cast<LPCSTR>(w.data());
    // An asynchronous sound returns at once, so `w` has to stay alive and unchanged while it
    // plays.
    EXPECT_TRUE(sndPlaySound(sound, SND_MEMORY | SND_ASYNC));
    runUntil(300000);
    EXPECT_GT(rms(0, 300000), 10000.0);
    EXPECT_TRUE(sndPlaySound(nullptr, 0));
    runUntil(600000);
    // Left alone, the sound would last a full second, so silence from 310 ms on shows that the
    // null call stopped it.
    EXPECT_EQ(rms(310000, 600000), 0.0);
    std::vector<unsigned char> junk = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'J', 'U', 'N', 'K'};
    EXPECT_FALSE(sndPlaySound(reinterpret_cast<LPCSTR>(junk.data()), SND_MEMORY | SND_ASYNC));
    // The multimedia timer reads the same virtual clock, in milliseconds.
    EXPECT_EQ(timeGetTime(), static_cast<DWORD>(host::nowUs() / 1000));
    EXPECT_GE(timeGetTime(), 600u);
}

}  // namespace
}  // namespace win16
