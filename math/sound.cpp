/*
 * Plays one wave effect and one MIDI tune, with the device state in a single shared record behind
 * st(). An effect opens the wave device and queues one block; when the device reports it done,
 * OnWaveDone closes the device so that the next effect can open it. A tune is opened when its
 * CMusic is made, and loops because each successful end notice starts it again. The sound and
 * music switches are copied from the configuration whenever an effect or tune is made.
 */
#include "math/sound.h"

#include <cstdio>

#include "math/config.h"
#include "math/qbllib.h"
#include "math/shell.h"

namespace frimble {

using namespace win16;

namespace {

// A header that is not null is what counts as an effect playing. musicState becomes 1 when a tune
// starts and goes back to -1 when it is stopped.
struct SoundState {
    bool soundOn = false;
    bool musicOn = false;
    bool waveWorks = true;
    bool paused = false;
    HWAVEOUT device{};
    std::unique_ptr<WAVEHDR> header;
    int16_t currentId = -1;
    MCIDEVICEID midiDevice = 0;
    bool midiOpen = false;
    int musicState = -1;
    bool midiErrorShown = false;
};

SoundState& st() {
    static SoundState s;
    return s;
}

// Without a configuration the switches keep their last values; the pause is cleared either way.
void takeSwitches() {
    if (gConfig) {
        st().soundOn = gConfig->soundFlag != 0;
        st().musicOn = gConfig->musicFlag != 0;
    }
    st().paused = false;
}

// The header is unprepared while its device is still open, then both are forgotten so that Play
// can open the device again. With neither set this does nothing.
void releaseWave() {
    SoundState& s = st();
    if (s.header) {
        waveOutUnprepareHeader(s.device, s.header.get(), sizeof(WAVEHDR));
        s.header.reset();
    }
    if (s.device) waveOutClose(s.device);
    s.device = HWAVEOUT{};
}

// A tune that cannot be opened, played or stopped twice in a row: music is
// off for the rest of this run. The box shows once.
void MidiError() {
    SoundState& s = st();
    if (!s.midiErrorShown) {
        s.midiErrorShown = true;
        MessageBox(program().mainWindow,
                   "A Midi device is not available or Midi Mapper is not configured properly.  Music will be disabled "
                   "until you exit Frimble Trouble Math.",
                   "Midi Error", MB_OK | MB_ICONINFORMATION);
    }
    // The switch is saved off: the next run starts without music too.
    if (gConfig) {
        gConfig->musicAvailable = 0;
        gConfig->SetMusic(0);
    }
    if (s.midiDevice) {
        MCI_GENERIC_PARMS g;
        mciSendCommand(s.midiDevice, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&g));
    }
    // From here CMusic::Play and SetMusicOn return early until another tune is opened.
    s.midiOpen = false;
    s.musicOn = false;
    s.midiDevice = 0;
}

// A command tried twice; the MIDI error when both fail.
bool twice(UINT message, DWORD flags, DWORD_PTR params) {
    SoundState& s = st();
    if (mciSendCommand(s.midiDevice, message, flags, params) == 0) return true;
    if (mciSendCommand(s.midiDevice, message, flags, params) == 0) return true;
    MidiError();
    return false;
}

// With notify, the main window gets a message at the end of the tune, which OnMciNotify uses to
// loop it. Without it the tune plays once.
bool playFromStart(bool notify) {
    MCI_PLAY_PARMS play;
    play.dwFrom = 0;
    play.dwCallback = static_cast<DWORD_PTR>(program().mainWindow.value);
    const DWORD flags = notify ? DWORD{MCI_FROM | MCI_NOTIFY} : DWORD{MCI_FROM};
    return twice(MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
}

}  // namespace

// Both bounds are excluded: 2301 and 2698 give 7418, while 2300 and 2699 give 11025.
uint32_t EffectRate(int16_t id) {
    return (id > 2300 && id < 2699) || (id > 2800 && id < 2899) ? 7418 : 11025;
}

// On success the sequencer stays open, its number held in the shared state until a CMusic closes
// it.
bool ProbeMidi() {
    SoundState& s = st();
    if (gConfig) gConfig->soundAvailable = gConfig->musicAvailable = 1;
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        if (gConfig) gConfig->musicAvailable = gConfig->musicFlag = 0;
        s.musicOn = false;
        s.midiDevice = 0;
        return false;
    }
    s.midiDevice = open.wDeviceID;
    s.midiOpen = true;
    return true;
}

CSndEffect::CSndEffect(int16_t id) : id_(id) {
    st().currentId = id;
    takeSwitches();
}

CSndEffect::~CSndEffect() {
    // The device may still be reading the resource's bytes, so playback stops before they are
    // freed. The header stays until OnWaveDone releases it.
    if (st().header) waveOutReset(st().device);
    resource_.reset();
    st().currentId = -1;
}

int CSndEffect::Play() {
    SoundState& s = st();
    if (!s.soundOn) return 3;
    if (!resource_) {
        resource_ = std::make_unique<CRsrc>(makeTag("RSND"), id_);
        // An effect too short to hold the 4 bytes never played is no effect.
        if (!resource_->loaded() || resource_->storedSize() < 4) return 3;
    }
    // A resource that failed to load is kept, so later calls fail here without loading again.
    if (!resource_->loaded() || resource_->storedSize() < 4) return 3;
    // The device stays taken until the done message is handled, even after Stop.
    if (s.device) return 3;
    PCMWAVEFORMAT format;
    format.wf.wFormatTag = WAVE_FORMAT_PCM;
    format.wf.nChannels = 1;
    // One channel of 8 bits is one byte a sample, so the byte rate equals the sample rate.
    format.wf.nSamplesPerSec = format.wf.nAvgBytesPerSec = EffectRate(id_);
    format.wf.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    if (waveOutOpen(&s.device, WAVE_MAPPER, &format.wf, static_cast<DWORD_PTR>(program().mainWindow.value), 0,
                    CALLBACK_WINDOW) != 0) {
        s.device = HWAVEOUT{};
        s.waveWorks = false;
        return 3;
    }
    s.header = std::make_unique<WAVEHDR>();
    s.header->lpData = reinterpret_cast<LPSTR>(resource_->data());
    // 1004 stored bytes give a block of 1000 samples, about 0.09 seconds at 11025 a second.
    s.header->dwBufferLength = resource_->storedSize() - 4;
    if (waveOutPrepareHeader(s.device, s.header.get(), sizeof(WAVEHDR)) != 0 ||
        waveOutWrite(s.device, s.header.get(), sizeof(WAVEHDR)) != 0) {
        // No done message comes for a block that was not queued, so the device is released here or
        // it would stay busy.
        releaseWave();
        MessageBox(program().mainWindow, "Failed to write block to device.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return 3;
    }
    return 0;
}

// The reset only hands the block back: the header goes when the done message is handled, and until
// then IsPlaying stays true.
int CSndEffect::Stop() {
    if (st().header) {
        waveOutReset(st().device);
        st().currentId = -1;
    }
    return 0;
}

bool CSndEffect::IsPlaying() const { return st().header != nullptr; }

int16_t CurrentSoundId() { return st().currentId; }

void OnWaveDone() { releaseWave(); }

CMusic::CMusic(int16_t sceneId) {
    SoundState& s = st();
    takeSwitches();
    if (s.midiDevice) {
        // The probe's device gives way to the scene's tune.
        MCI_GENERIC_PARMS g;
        mciSendCommand(s.midiDevice, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
        s.midiDevice = 0;
        s.midiOpen = false;
    }
    if (gConfig && !gConfig->musicAvailable) return;
    char element[16];
    // The id is printed unsigned: -1 becomes 65535.mid, the longest name, which takes 10 of the 16
    // bytes with its terminator.
    std::snprintf(element, sizeof element, "%u.mid", static_cast<unsigned>(static_cast<uint16_t>(sceneId)));
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = element;
    const DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT;
    if (mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0 &&
        mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        MidiError();
        return;
    }
    s.midiDevice = open.wDeviceID;
    s.midiOpen = true;
}

CMusic::~CMusic() {
    SoundState& s = st();
    if (s.midiOpen) {
        MCI_GENERIC_PARMS g;
        // Sent directly rather than through twice, so a failure here does not raise the MIDI
        // error.
        mciSendCommand(s.midiDevice, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
        mciSendCommand(s.midiDevice, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&g));
    }
    s.midiOpen = false;
    s.midiDevice = 0;
    s.musicState = -1;
}

// Returns 3 when the tune started and 0 when it did not, the reverse of CSndEffect::Play.
int CMusic::Play(bool loop) {
    SoundState& s = st();
    if (!s.musicOn || !s.midiOpen) return 0;
    if (!playFromStart(loop)) return 0;
    s.musicState = 1;
    return 3;
}

int CMusic::Stop() {
    SoundState& s = st();
    if (s.midiOpen) {
        MCI_GENERIC_PARMS g;
        twice(MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&g));
    }
    s.musicState = -1;
    return 0;
}

void OnMciNotify(WPARAM code, MCIDEVICEID device) {
    SoundState& s = st();
    // Only a tune that ran to its end is restarted; after a stop musicState is -1, and a notice
    // for another device is ignored.
    if (code != MCI_NOTIFY_SUCCESSFUL || !s.midiOpen || device != s.midiDevice || s.musicState != 1) return;
    playFromStart(true);
}

void SetSoundOn(int on) {
    SoundState& s = st();
    s.soundOn = on != 0;
    // The switch only blocks later starts, so an effect already playing is cut here.
    if (!s.soundOn && s.header) waveOutReset(s.device);
}

void SetMusicOn(int on) {
    SoundState& s = st();
    if (!s.midiOpen) return;
    s.musicOn = on != 0;
    if (!s.musicOn && s.musicState != -1) {
        MCI_GENERIC_PARMS g;
        twice(MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&g));
        s.musicState = -1;
    } else if (s.musicOn && gConfig && gConfig->musicFlag && s.musicState == -1) {
        // The tune starts from its beginning and loops; musicState stays -1 if the play command
        // failed.
        if (playFromStart(true)) s.musicState = 1;
    }
}

// An effect cut here is not taken up again, and ResumeSound starts the tune from its beginning.
void PauseSound() {
    SoundState& s = st();
    if (s.paused) return;
    SetMusicOn(0);
    if (s.header) waveOutReset(s.device);
    s.paused = true;
}

void ResumeSound() {
    SoundState& s = st();
    if (!s.paused) return;
    SetMusicOn(1);
    s.paused = false;
}

void ResetSound() {
    // Released first, because overwriting the state would lose the handle of a device still open.
    releaseWave();
    st() = SoundState{};
}

}  // namespace frimble
