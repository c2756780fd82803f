// MMSYSTEM: wave output and the MCI sequencer on the platform mixer.
//
// Each open wave device is a PCM stream of the mixer; each open sequencer is
// a song player. Both keep their own model of the clock, so positions and
// the times of notifications are exact on the layer's clock, whatever the
// host's rendering rhythm.
#include "platform/win16/mmsystem.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/midisynth.h"
#include "platform/audio/output.h"
#include "platform/audio/pcm.h"
#include "platform/audio/smf.h"
#include "platform/audio/wave.h"
#include "platform/host/host.h"
#include "platform/win16/backend.h"
#include "platform/win16/windows.h"

namespace win16 {

namespace {

// Largest MIDI file the sequencer reads.
constexpr LONG kMaxMidiFile = 4 << 20;

// A buffer handed to waveOutWrite that is still waiting or playing. Only the pointer is kept, so
// the program's WAVEHDR must stay in place until it comes back marked WHDR_DONE.
struct Queued {
    WAVEHDR* header;
    uint64_t endSample;  // stream sample at which it has played
};

// One open wave device, found by its handle in State::waves. Its stream is shared with the mixer,
// so closing has to remove it from the output as well as from the map.
struct WaveDevice {
    std::shared_ptr<audio::PcmStream> stream;
    HWND window;  // CALLBACK_WINDOW, or none
    // Subtracted from the stream's played count in waveOutGetPosition; waveOutReset moves it
    // forward so the reported position starts again at zero.
    uint64_t base = 0;  // stream sample where the position counts from
    int blockAlign = 1;
    DWORD volume = 0xFFFFFFFF;
    // Buffers in the order they were written, so the front one ends first. mmPoll and schedule
    // look only at the front and rely on this order.
    std::deque<Queued> queue;
};

// One open MCI device. playing and paused are never both true: play() clears paused, and the pause
// command halts the play before setting it.
struct Sequencer {
    std::shared_ptr<audio::SongPlayer> player;
    bool playing = false;  // a play is under way (it ends at endAtUs)
    bool paused = false;
    // Layer clock time at which the current play is over; it has meaning only while playing is
    // set.
    uint64_t endAtUs = 0;
    HWND notifyWindow;  // the pending play notification, if any
    // Guards notifyWindow, which is read only while this is set. It is cleared before the message
    // is posted, so each play answers its notification once.
    bool notifyPending = false;
};

// Everything the layer remembers between calls. Handles and device numbers count up from 1,
// because 0 is never given out as a valid one.
struct State {
    std::map<WORD, WaveDevice> waves;
    WORD nextWave = 1;
    std::map<MCIDEVICEID, Sequencer> sequencers;
    MCIDEVICEID nextDevice = 1;
    UINT timer = 0;
    // Due time the armed timer stands for; UINT64_MAX means that nothing is awaited. schedule()
    // compares against it to avoid re-arming a timer that is already right.
    uint64_t timerDueUs = UINT64_MAX;
    // sndPlaySound's sound: its own stream and bytes.
    std::shared_ptr<audio::PcmStream> sound;
    // Stream sample at which the sound, with all its repeats, is over; mmPoll drops the stream
    // once that many samples have played.
    uint64_t soundEndSample = 0;
};

// Built on first use, so no other static initialiser can see it too early.
State& state() {
    static State s;
    return s;
}

// The layer's clock: the host's in a running program, the virtual one in tests.
uint64_t now() { return detail::backend().nowUs(); }

// Binds the layer to the host session (what runWinMain does for a program).
class HostClock : public detail::Backend {
public:
    uint64_t nowUs() override { return host::nowUs(); }
    void waitUntil(uint64_t untilUs) override { host::waitUntil(untilUs); }
    bool pollEvent(host::Event& e) override { return host::pollEvent(e); }
    host::Screen& screen() override { return host::screen(); }
    void present() override { host::present(); }
};

// A null window means the program asked for no callback, so the message is dropped here and
// callers need not test for it.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window) PostMessage(window, message, wParam, lParam);
}

// Returns null for an unknown or closed handle. A pointer into the map stays good while other
// devices are opened or closed, but not after this device's own entry is erased.
WaveDevice* wave(HWAVEOUT h) {
    auto it = state().waves.find(h.value);
    return it == state().waves.end() ? nullptr : &it->second;
}

// Gives a buffer back to the program. The flags change before the message is posted, so whoever
// handles MM_WOM_DONE already finds the header done and free to be written again. Callers take the
// header off the queue first.
void finishHeader(HWAVEOUT h, WaveDevice& d, WAVEHDR* header) {
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
    post(d.window, MM_WOM_DONE, h.value, reinterpret_cast<LPARAM>(header));
}

// The common end of a play, whether it ran out (MCI_NOTIFY_SUCCESSFUL) or was cut short
// (MCI_NOTIFY_ABORTED). On a sequencer that is not playing and has no notification pending it does
// nothing, so halt() may be called in any state.
void endPlay(MCIDEVICEID id, Sequencer& s, uint64_t atUs, WPARAM code) {
    if (s.playing) s.player->stop(atUs);
    s.playing = false;
    if (s.notifyPending) {
        s.notifyPending = false;
        post(s.notifyWindow, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
    }
}

void schedule();

void onTimer(HWND, UINT, UINT, DWORD) {
    // The timer has fired: forget it before polling arms the next one.
    State& st = state();
    if (st.timer) KillTimer(HWND(), st.timer);
    st.timer = 0;
    // Without this reset, schedule() could find the same due time as before and return without
    // arming a timer. That happens when a wait longer than the 60 second limit is served in
    // several steps.
    st.timerDueUs = UINT64_MAX;
    mmPoll();
}

// Keeps one layer timer armed for the earliest notification due.
void schedule() {
    State& st = state();
    // Takes the minimum over the front buffer of each wave device and the end of each running
    // play. The sndPlaySound stream is left out, as its end notifies no one; it is released at
    // whichever poll comes next.
    uint64_t due = UINT64_MAX;
    for (auto& [h, d] : st.waves)
        if (!d.queue.empty()) due = std::min(due, d.stream->timeOfSample(d.queue.front().endSample));
    for (auto& [id, s] : st.sequencers)
        if (s.playing) due = std::min(due, s.endAtUs);
    // Also covers the idle case: with nothing due and no timer armed, both sides are UINT64_MAX.
    if (due == st.timerDueUs) return;
    if (st.timer) KillTimer(HWND(), st.timer);
    st.timer = 0;
    st.timerDueUs = due;
    if (due == UINT64_MAX) return;
    const uint64_t t = now();
    // Rounds up to whole milliseconds so the timer does not fire just before the due time: 1500 us
    // left gives (1500 + 999) / 1000 = 2 ms. Something already overdue gets the shortest wait, 1
    // ms.
    const uint64_t ms = due > t ? (due - t + 999) / 1000 : 1;
    st.timer = SetTimer(HWND(), 0, static_cast<UINT>(std::clamp<uint64_t>(ms, 1, 60000)), &onTimer);
}

// Accepts PCM in mono or stereo, 4000 to 48000 samples a second, 8 or 16 bits, and stores the
// sample width in bits for the caller.
bool validFormat(const WAVEFORMAT* f, int& bits) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM || (f->nChannels != 1 && f->nChannels != 2)) return false;
    if (f->nSamplesPerSec < 4000 || f->nSamplesPerSec > 48000) return false;
    // The bit width lies behind the plain WAVEFORMAT, in PCMWAVEFORMAT, so it may be read only
    // after the tag has been found to be PCM.
    const auto* pcm = reinterpret_cast<const PCMWAVEFORMAT*>(f);
    bits = pcm->wBitsPerSample;
    if (bits != 8 && bits != 16) return false;
    // The block size must agree with the rest: 16-bit stereo needs 2 * 16 / 8 = 4 bytes. Byte
    // positions are computed from it later.
    return f->nBlockAlign == f->nChannels * bits / 8;
}

// Window handles are 16 bits wide, so only the low word of the callback value counts: 0x00051234
// names window 0x1234.
HWND callbackWindow(DWORD_PTR callback) { return HWND(static_cast<WORD>(callback & 0xFFFF)); }

}  // namespace

// Brings the model up to the present: returns played buffers, ends plays that have run out, drops
// a finished sound and re-arms the timer. Most entry points call it first, so they act on the
// state as of now even if the timer message has not been handled yet.
void mmPoll() {
    State& st = state();
    const uint64_t t = now();
    for (auto& [h, d] : st.waves) {
        const uint64_t played = d.stream->played(t);
        // Returns every buffer that has fully played, oldest first. With buffers ending at samples
        // 1000 and 2000 and 1500 samples played, the first goes back and the second stays.
        while (!d.queue.empty() && d.queue.front().endSample <= played) {
            WAVEHDR* header = d.queue.front().header;
            d.queue.pop_front();
            finishHeader(HWAVEOUT(h), d, header);
        }
    }
    // The play is ended at its own end time and not at the time of this poll, so a late poll does
    // not shift the moment the player stops.
    for (auto& [id, s] : st.sequencers)
        if (s.playing && t >= s.endAtUs) endPlay(id, s, s.endAtUs, MCI_NOTIFY_SUCCESSFUL);
    if (st.sound && st.sound->played(t) >= st.soundEndSample) {
        audio::output().remove(st.sound.get());
        st.sound.reset();
    }
    schedule();
}

// --- Wave output ---------------------------------------------------------------

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(HWAVEOUT* out, UINT deviceId, const WAVEFORMAT* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    (void)instance;
    if (deviceId != 0 && deviceId != WAVE_MAPPER && deviceId != 0xFFFF) return MMSYSERR_BADDEVICEID;
    int bits = 8;
    if (!validFormat(format, bits)) return WAVERR_BADFORMAT;
    // A query only asks about the format. It is answered before out is looked at, so a program may
    // pass a null pointer with it, and no device is created.
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!out) return MMSYSERR_INVALPARAM;
    State& st = state();
    // With at most 16 devices open, the handle search below always finds a free number, even after
    // the WORD counter has wrapped round through 0.
    if (st.waves.size() >= 16) return MMSYSERR_ALLOCATED;
    while (st.nextWave == 0 || st.waves.count(st.nextWave)) ++st.nextWave;
    const WORD h = st.nextWave++;
    WaveDevice& d = st.waves[h];
    d.stream = std::make_shared<audio::PcmStream>(
        audio::PcmFormat{static_cast<int>(format->nSamplesPerSec), format->nChannels, bits});
    d.window = (flags & CALLBACK_WINDOW) ? callbackWindow(callback) : HWND();
    d.blockAlign = format->nBlockAlign;
    audio::output().add(d.stream);
    *out = HWAVEOUT(h);
    // Posted, not sent, so the program has its handle back before it handles MM_WOM_OPEN.
    post(d.window, MM_WOM_OPEN, h, 0);
    return MMSYSERR_NOERROR;
}

// Refuses while buffers are outstanding, because their headers would never be returned; a program
// must call waveOutReset or wait. The poll first hands back what has already played, so finished
// buffers do not block the close.
MMRESULT waveOutClose(HWAVEOUT h) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!d->queue.empty()) return WAVERR_STILLPLAYING;
    audio::output().remove(d->stream.get());
    // Has to come before the erase, which destroys the device that d points to.
    post(d->window, MM_WOM_CLOSE, h.value, 0);
    state().waves.erase(h.value);
    schedule();
    return MMSYSERR_NOERROR;
}

// Only checks the header and marks it; nothing is copied or locked. A null data pointer is
// accepted when the length is zero.
MMRESULT waveOutPrepareHeader(HWAVEOUT h, WAVEHDR* header, UINT size) {
    if (!wave(h)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength)) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT h, WAVEHDR* header, UINT size) {
    // Polling first clears WHDR_INQUEUE on a buffer that has just finished, which would otherwise
    // be refused as still playing.
    mmPoll();
    if (!wave(h)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

// Queues one prepared buffer behind those already waiting. WHDR_INQUEUE keeps the same header from
// being queued twice; after it has come back done it may be written again without a new prepare.
MMRESULT waveOutWrite(HWAVEOUT h, WAVEHDR* header, UINT size) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_DONE)) | WHDR_INQUEUE;
    // The stream answers with the sample count at which this buffer will have played to its end,
    // and that decides when mmPoll returns it.
    const uint64_t end =
        d->stream->queue(now(), reinterpret_cast<const uint8_t*>(header->lpData), header->dwBufferLength);
    d->queue.push_back({header, end});
    schedule();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT h) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    d->stream->pause(now());
    // Pausing changes when the queued buffers end, so the timer has to be worked out afresh; the
    // same holds after a restart.
    schedule();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT h) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    d->stream->restart(now());
    schedule();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT h) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    // One reading of the clock serves both the stream reset and the new base, so no samples can
    // slip in between them.
    const uint64_t t = now();
    d->stream->reset(t);
    // Every buffer still queued comes back as done, in order.
    while (!d->queue.empty()) {
        WAVEHDR* header = d->queue.front().header;
        d->queue.pop_front();
        finishHeader(h, *d, header);
    }
    // The stream's own count is not assumed to restart, so its present value becomes the new zero
    // for waveOutGetPosition.
    d->base = d->stream->played(t);
    schedule();
    return MMSYSERR_NOERROR;
}

// Reports samples played since the device was opened or last reset, in the unit the program asks
// for.
MMRESULT waveOutGetPosition(HWAVEOUT h, MMTIME* time, UINT size) {
    mmPoll();
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    const uint64_t samples = d->stream->played(now()) - d->base;
    switch (time->wType) {
    case TIME_SAMPLES: time->u.sample = static_cast<DWORD>(samples); break;
    case TIME_MS:
        // Multiplies in 64 bits before dividing, so long playing times do not overflow: 11025
        // samples at 22050 a second give 11025 * 1000 / 22050 = 500 ms.
        time->u.ms = static_cast<DWORD>(samples * 1000 / static_cast<uint64_t>(d->stream->format().rate));
        break;
    default:
        // Formats the device does not keep are answered in bytes.
        time->wType = TIME_BYTES;
        // wType has been changed to tell the caller which unit it got. For 16-bit stereo, 11025
        // samples are 11025 * 4 = 44100 bytes.
        time->u.cb = static_cast<DWORD>(samples * static_cast<uint64_t>(d->blockAlign));
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT h, DWORD volume) {
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    // Kept as given, so waveOutGetVolume returns exactly what was set. The low word is the left
    // channel and the high word the right.
    d->volume = volume;
    d->stream->setVolume(now(), static_cast<uint16_t>(volume & 0xFFFF), static_cast<uint16_t>(volume >> 16));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT h, DWORD* volume) {
    WaveDevice* d = wave(h);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = d->volume;
    return MMSYSERR_NOERROR;
}

// --- MCI -------------------------------------------------------------------------

namespace {

// Loads a whole file, for sndPlaySound as well as for the sequencer, so the size limit holds for
// both. Anything but a complete read counts as failure, and the contents of out are then not to be
// used.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    const HFILE f = _lopen(path.c_str(), READ);
    if (f == HFILE_ERROR) return false;
    // Seeking to the end (origin 2) yields the file's size; the second seek goes back to the start
    // before reading.
    const LONG size = _llseek(f, 0, 2);
    bool ok = size >= 0 && size <= kMaxMidiFile && _llseek(f, 0, 0) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = _lread(f, out.data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
    }
    _lclose(f);
    return ok;
}

// Decides whether an open request is meant for the sequencer: by type number, by type name, or
// failing both by file extension, ignoring case.
bool isSequencerType(DWORD flags, LPCSTR type, const std::string& element) {
    // Tested before MCI_OPEN_TYPE because programs set both flags together for a numeric type. The
    // pointer then holds a number in its low word and must not be read as a string.
    if (flags & MCI_OPEN_TYPE_ID) return LOWORD(reinterpret_cast<uintptr_t>(type)) == MCI_DEVTYPE_SEQUENCER;
    if (flags & MCI_OPEN_TYPE) {
        if (!type) return false;
        std::string t(type);
        for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t == "sequencer";
    }
    // No type: the element's extension names it.
    std::string e = element;
    for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length test turns away a bare ".mid" with no name before it.
    return e.size() > 4 && (e.ends_with(".mid") || e.ends_with(".rmi"));
}

// Opens a MIDI file, or the bare device, and stores the new device number in the caller's block.
// Nothing is added to the output or to the state until the file has been read and parsed, so those
// failures leave nothing to undo.
MCIERROR openSequencer(DWORD flags, MCI_OPEN_PARMS* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    const std::string element = (flags & MCI_OPEN_ELEMENT) && p->lpstrElementName ? p->lpstrElementName : "";
    if (!(flags & (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID)) && element.empty()) return MCIERR_MISSING_PARAMETER;
    if (!isSequencerType(flags, p->lpstrDeviceType, element)) return MCIERR_INVALID_DEVICE_NAME;
    // The device alone, without a file (a program asking whether there is a
    // MIDI device at all): an empty song.
    std::optional<audio::Song> song = audio::Song{};
    if (!element.empty()) {
        std::vector<uint8_t> bytes;
        if (!readFile(element, bytes)) return MCIERR_FILE_NOT_FOUND;
        std::string error;
        song = audio::parseSmf(bytes.data(), bytes.size(), error);
        if (!song) return MCIERR_INVALID_FILE;
    }
    Sequencer s;
    s.player = std::make_shared<audio::SongPlayer>(std::make_shared<const audio::Song>(std::move(*song)));
    audio::output().add(s.player);
    // The player is asked only after it has joined the output, so a failure here has to take it
    // out again.
    if (!s.player->ok()) {
        audio::output().remove(s.player.get());
        return MCIERR_SEQ_NOMIDIPRESENT;
    }
    State& st = state();
    // Skips 0, the number that means all devices, and those in use. The counter goes back to 1
    // from 0xFFF0 on.
    while (st.nextDevice == 0 || st.nextDevice == MCI_ALL_DEVICE_ID || st.sequencers.count(st.nextDevice))
        st.nextDevice = st.nextDevice >= 0xFFF0 ? 1 : st.nextDevice + 1;
    const MCIDEVICEID id = st.nextDevice++;
    st.sequencers[id] = std::move(s);
    p->wDeviceID = id;
    if (flags & MCI_NOTIFY) post(callbackWindow(p->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
    return 0;
}

// Stops a play in progress; its pending notification is aborted.
void halt(MCIDEVICEID id, Sequencer& s) { endPlay(id, s, now(), MCI_NOTIFY_ABORTED); }

// Starts a play and records when it will end; mmPoll finishes it. Without MCI_FROM it starts at
// the player's present position, and without MCI_TO it runs to the end of the song. p may be null
// if none of the flags that read it is set.
MCIERROR play(MCIDEVICEID id, Sequencer& s, DWORD flags, MCI_PLAY_PARMS* p) {
    if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) && !p) return MCIERR_NULL_PARAMETER_BLOCK;
    const uint64_t t = now();
    const uint64_t length = s.player->lengthUs();
    uint64_t from = (flags & MCI_FROM) ? static_cast<uint64_t>(p->dwFrom) * 1000 : s.player->position(t);
    uint64_t to = (flags & MCI_TO) ? static_cast<uint64_t>(p->dwTo) * 1000 : length;
    // Checked before anything changes, so a refused command leaves a running play and its
    // notification alone.
    if (from > length || to > length) return MCIERR_OUTOFRANGE;
    if (to < from) return MCIERR_OUTOFRANGE;
    // A new play supersedes the notification of the one before.
    if (s.notifyPending) {
        s.notifyPending = false;
        post(s.notifyWindow, MM_MCINOTIFY, MCI_NOTIFY_SUPERSEDED, static_cast<LPARAM>(id));
    }
    s.player->play(t, from);
    s.playing = true;
    s.paused = false;
    // From 2000 ms to 5000 ms, the play ends 3,000,000 us after t. The end is kept as a clock
    // time, so MCI_TO needs no help from the player.
    s.endAtUs = t + (to - from);
    if (flags & MCI_NOTIFY) {
        s.notifyPending = true;
        s.notifyWindow = callbackWindow(p->dwCallback);
    }
    schedule();
    // Waiting alone would leave the play marked as running; the poll afterwards ends it and posts
    // its notification before the command returns.
    if (flags & MCI_WAIT) {
        detail::backend().waitUntil(s.endAtUs);
        mmPoll();
    }
    return 0;
}

// Answers one status item in dwReturn. The player counts in microseconds and MCI here in
// milliseconds, hence the divisions by 1000.
MCIERROR status(MCIDEVICEID, Sequencer& s, DWORD flags, MCI_STATUS_PARMS* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const uint64_t t = now();
    switch (p->dwItem) {
    case MCI_STATUS_MODE:
        p->dwReturn = s.playing ? MCI_MODE_PLAY : s.paused ? MCI_MODE_PAUSE : MCI_MODE_STOP;
        break;
    case MCI_STATUS_POSITION: p->dwReturn = static_cast<DWORD>(s.player->position(t) / 1000); break;
    case MCI_STATUS_LENGTH: p->dwReturn = static_cast<DWORD>(s.player->lengthUs() / 1000); break;
    case MCI_STATUS_NUMBER_OF_TRACKS: p->dwReturn = 1; break;
    case MCI_STATUS_MEDIA_PRESENT:
    case MCI_STATUS_READY: p->dwReturn = TRUE; break;
    case MCI_STATUS_TIME_FORMAT: p->dwReturn = MCI_FORMAT_MILLISECONDS; break;
    case MCI_SEQ_STATUS_PORT: p->dwReturn = MIDI_MAPPER; break;
    case MCI_SEQ_STATUS_TEMPO: p->dwReturn = 120; break;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
    return 0;
}

// Carries out a command on an open device. Commands that break off to the end of the switch are
// complete at once, so their notification is posted there; a play returns directly, because its
// notification is due only when the music ends.
MCIERROR command(MCIDEVICEID id, Sequencer& s, UINT message, DWORD flags, DWORD_PTR params) {
    // The MCI parameter blocks all begin with dwCallback, so the window can be read through the
    // generic type whatever the command.
    auto* generic = reinterpret_cast<MCI_GENERIC_PARMS*>(params);
    if ((flags & MCI_NOTIFY) && !generic) return MCIERR_NULL_PARAMETER_BLOCK;
    MCIERROR result = 0;
    switch (message) {
    case MCI_PLAY: return play(id, s, flags, reinterpret_cast<MCI_PLAY_PARMS*>(params));
    case MCI_STOP:
        halt(id, s);
        s.paused = false;
        break;
    case MCI_PAUSE:
        // A pause is a stop that remembers it may be resumed, and it aborts the pending
        // notification. On a device that is not playing it changes nothing and still succeeds.
        if (s.playing) {
            halt(id, s);
            s.paused = true;
        }
        break;
    case MCI_RESUME:
        if (s.paused) {
            MCI_PLAY_PARMS none;
            // Resuming is a play without flags, so it picks up from the position the player
            // reports.
            result = play(id, s, 0, &none);
        }
        break;
    case MCI_SEEK: {
        auto* p = reinterpret_cast<MCI_SEEK_PARMS*>(params);
        uint64_t to = 0;
        // The target is worked out and checked before halt(), so a bad seek does not interrupt a
        // running play. MCI_SEEK_TO_START leaves it at 0.
        if (flags & MCI_SEEK_TO_END) {
            to = s.player->lengthUs();
        } else if (flags & MCI_TO) {
            if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
            to = static_cast<uint64_t>(p->dwTo) * 1000;
            if (to > s.player->lengthUs()) return MCIERR_OUTOFRANGE;
        } else if (!(flags & MCI_SEEK_TO_START)) {
            return MCIERR_MISSING_PARAMETER;
        }
        halt(id, s);
        s.paused = false;
        // Position the player without sound: play from there and stop at once.
        const uint64_t t = now();
        s.player->play(t, to);
        s.player->stop(t);
        break;
    }
    case MCI_STATUS: return status(id, s, flags, reinterpret_cast<MCI_STATUS_PARMS*>(params));
    case MCI_SET: {
        auto* p = reinterpret_cast<MCI_SET_PARMS*>(params);
        if (flags & MCI_SET_TIME_FORMAT) {
            if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
            if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
        }
        break;
    }
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (result == 0 && (flags & MCI_NOTIFY))
        post(callbackWindow(generic->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(id));
    schedule();
    return result;
}

// Ends any play, with its notification aborted, before the player leaves the output and the entry
// is erased. The reference to the sequencer must not be used after that.
MCIERROR close(MCIDEVICEID id, DWORD flags, MCI_GENERIC_PARMS* p) {
    State& st = state();
    auto it = st.sequencers.find(id);
    if (it == st.sequencers.end()) return MCIERR_INVALID_DEVICE_ID;
    halt(id, it->second);
    audio::output().remove(it->second.player.get());
    st.sequencers.erase(it);
    if ((flags & MCI_NOTIFY) && p) post(callbackWindow(p->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
    schedule();
    return 0;
}

}  // namespace

// Entry point for all MCI commands. The poll comes first so that a play whose time is up is seen
// as finished, and its notification reported as successful, before a stop or close could abort it.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, DWORD_PTR params) {
    mmPoll();
    State& st = state();
    if (message == MCI_OPEN) return openSequencer(flags, reinterpret_cast<MCI_OPEN_PARMS*>(params));
    // Only close and stop may address all devices. Other commands fall through to the lookup,
    // which fails because openSequencer never gives out that number.
    if (device == MCI_ALL_DEVICE_ID && (message == MCI_CLOSE || message == MCI_STOP)) {
        std::vector<MCIDEVICEID> ids;
        // The numbers are copied first because close() erases entries, which would invalidate the
        // loop over the map.
        for (auto& [id, s] : st.sequencers) ids.push_back(id);
        for (MCIDEVICEID id : ids) {
            if (message == MCI_CLOSE)
                close(id, 0, nullptr);
            else
                command(id, st.sequencers[id], MCI_STOP, 0, 0);
        }
        return 0;
    }
    if (message == MCI_CLOSE) return close(device, flags, reinterpret_cast<MCI_GENERIC_PARMS*>(params));
    auto it = st.sequencers.find(device);
    if (it == st.sequencers.end()) return MCIERR_INVALID_DEVICE_ID;
    return command(device, it->second, message, flags, params);
}

// Returns TRUE for success and for the codes listed, FALSE for others, which still get the general
// text.
BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT size) {
    if (!buffer || size == 0) return FALSE;
    const char* text = "Unknown error.";
    switch (error) {
    case 0: text = "The specified command was carried out."; break;
    case MCIERR_INVALID_DEVICE_ID: text = "Invalid MCI device ID."; break;
    case MCIERR_UNRECOGNIZED_COMMAND: text = "The driver cannot recognize the specified command."; break;
    case MCIERR_INVALID_DEVICE_NAME: text = "The specified device is not open or is not recognized by MCI."; break;
    case MCIERR_MISSING_PARAMETER: text = "The specified command requires a parameter."; break;
    case MCIERR_UNSUPPORTED_FUNCTION: text = "The MCI device cannot use the specified command."; break;
    case MCIERR_FILE_NOT_FOUND: text = "Cannot find the specified file."; break;
    case MCIERR_OUTOFRANGE: text = "The specified parameter is out of range."; break;
    case MCIERR_INVALID_FILE: text = "The specified file cannot be played on the specified MCI device."; break;
    case MCIERR_SEQ_NOMIDIPRESENT: text = "There are no MIDI devices installed on the system."; break;
    default: break;
    }
    // Leaves room for the terminator: with a buffer of 10, at most 9 characters are copied. A
    // shortened text does not change the return value.
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return error == 0 || std::strcmp(text, "Unknown error.") != 0;
}

// --- Sounds ----------------------------------------------------------------------

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
    mmPoll();
    State& st = state();
    const uint64_t t = now();
    // The poll above has already dropped a sound that has ended, so SND_NOSTOP refuses only while
    // one is really playing. A null name still stops it, whatever the flags.
    if (st.sound && (flags & SND_NOSTOP) && sound) return FALSE;
    if (st.sound) {
        st.sound->reset(t);
        audio::output().remove(st.sound.get());
        st.sound.reset();
    }
    if (!sound) return TRUE;
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (flags & SND_MEMORY) {
        // A sound in memory carries its own length in its RIFF header.
        data = reinterpret_cast<const uint8_t*>(sound);
        const uint32_t riff = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);
        // The length field leaves out the 8 bytes of tag and length themselves: a value of 2084
        // means 2092 bytes in all. The result is held to 64 MiB, and data without the RIFF tag
        // counts as empty.
        size = std::memcmp(data, "RIFF", 4) == 0 ? std::min<size_t>(static_cast<size_t>(riff) + 8, 64u << 20) : 0;
    } else {
        if (!readFile(sound, bytes)) return FALSE;
        data = bytes.data();
        size = bytes.size();
    }
    std::string error;
    const auto w = audio::parseWave(data, size, error);
    if (!w) return FALSE;
    auto stream = std::make_shared<audio::PcmStream>(w->format);
    audio::output().add(stream);
    // The samples are copied because the file's bytes go away with this function, and a sound in
    // memory belongs to the caller. The stream keeps the shared copy alive.
    const auto samples = std::make_shared<const std::vector<uint8_t>>(w->samples, w->samples + w->size);
    uint64_t end = stream->queue(t, samples);
    if (flags & SND_LOOP) {
        // Repeats queued for ten minutes, sharing the bytes; a stop ends them.
        const uint64_t perPlay = end;
        // With 11025 samples per play at 22050 a second, this gives 600 * 22050 / 11025 + 1 = 1201
        // plays. An empty sound is kept from dividing by zero, and the cap bounds the queue for
        // very short ones.
        const uint64_t plays = perPlay ? std::min<uint64_t>(600ull * w->format.rate / perPlay + 1, 100000) : 0;
        for (uint64_t i = 1; i < plays; ++i) end = stream->queue(t, samples);
    }
    st.sound = stream;
    st.soundEndSample = end;
    schedule();
    // A synchronous call returns only when the sound has played; the poll then releases its
    // stream.
    if (!(flags & SND_ASYNC)) {
        detail::backend().waitUntil(stream->timeOfSample(end));
        mmPoll();
    }
    return TRUE;
}

// The DWORD wraps to 0 after 2^32 ms, about 49.7 days, so times should be compared by unsigned
// difference.
DWORD timeGetTime() { return static_cast<DWORD>(now() / 1000); }

// Only the range is checked, 1 to 1000 ms; there is no resolution to change, since the layer's
// clock counts microseconds anyway.
UINT timeBeginPeriod(UINT periodMs) { return periodMs >= 1 && periodMs <= 1000 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
UINT timeEndPeriod(UINT periodMs) { return periodMs >= 1 && periodMs <= 1000 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

// The clock object is static because the backend keeps using the pointer after this call returns.
void mmBindHostClockForTest(bool on) {
    static HostClock clock;
    detail::setBackend(on ? &clock : nullptr);
}

void mmStartHeadlessForTest() {
    host::Options o;
    o.headless = true;
    host::startHeadlessForTest(o);
    audio::resetOutputForTest();
    mmBindHostClockForTest(true);
    mmResetForTest();
}

// The reverse of the start: the state is cleared while the session still exists, and the clock is
// unbound before the session it reads from ends.
void mmEndHeadlessForTest() {
    mmResetForTest();
    mmBindHostClockForTest(false);
    host::endSessionForTest();
}

// Streams and players leave the output first, since the state replaced at the end holds the
// pointers needed to remove them. Handles then start from 1 again, which gives each test the same
// numbers.
void mmResetForTest() {
    State& st = state();
    for (auto& [h, d] : st.waves) audio::output().remove(d.stream.get());
    for (auto& [id, s] : st.sequencers) audio::output().remove(s.player.get());
    if (st.sound) audio::output().remove(st.sound.get());
    st = State();
}

}  // namespace win16
