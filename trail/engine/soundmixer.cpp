/*
 * Mixes the active voices into buffers for the wave device. The play functions fill a free slot
 * and startVoice links it into the active list; pump then calls mix, which takes one sample from
 * each linked voice and refills or ends a voice that has run out. Callers know a voice by an
 * increasing id, not by its slot, so an id kept after its voice ended finds nothing. The device is
 * opened in pump and closed on pause or shutdown; paused voices keep their place in their data.
 */
#include "trail/engine/soundmixer.h"

#include <algorithm>

namespace trail {

using namespace win16;

SoundMixer& soundMixer() {
    static SoundMixer mixer;
    return mixer;
}

// Each step of the shift halves the voice: volume 60 gives shift 2, so a sample 40 above the
// midpoint counts as 10.
uint8_t SoundMixer::shiftFor(int volume) {
    if (volume >= 192) return 0;
    if (volume >= 97) return 1;
    if (volume >= 49) return 2;
    if (volume >= 25) return 3;
    if (volume >= 13) return 4;
    if (volume >= 7) return 5;
    if (volume >= 4) return 6;
    if (volume == 3) return 7;
    return 8;
}

void SoundMixer::startMixer(HWND serverWindow) {
    window_ = serverWindow;
    format_.wf.wFormatTag = WAVE_FORMAT_PCM;
    format_.wf.nChannels = 1;
    format_.wf.nSamplesPerSec = kRate;
    format_.wf.nAvgBytesPerSec = kRate;
    format_.wf.nBlockAlign = 1;
    format_.wBitsPerSample = 8;
    for (Voice& v : voices_) v = Voice();
    head_ = -1;
    for (int b = 0; b < kBuffers; ++b) {
        // 128 is the midpoint of unsigned 8-bit samples, so it is silence. The headers keep the
        // address of these bytes, so the vectors must not be resized while the device uses them.
        buffers_[b].assign(kBufferSize, 128);
        headers_[b] = WAVEHDR();
        headers_[b].lpData = reinterpret_cast<LPSTR>(buffers_[b].data());
        headers_[b].dwBufferLength = kBufferSize;
        headers_[b].dwBytesRecorded = kBufferSize;
    }
    state_ = kIdle;
}

void SoundMixer::closeDevice() {
    if (!device_) return;
    // The reset makes the device give back the buffers still queued; until then their headers
    // cannot be unprepared and the device cannot be closed.
    waveOutReset(device_);
    for (auto& h : headers_) waveOutUnprepareHeader(device_, &h, sizeof h);
    waveOutClose(device_);
    device_ = HWAVEOUT();
}

void SoundMixer::shutdownMixer() {
    // Set first, so that a pump caused by the returned buffers does nothing. The device is closed
    // before the buffers are cleared because its headers point into them.
    state_ = kNotStarted;
    closeDevice();
    for (auto& b : buffers_) b.clear();
    for (int v = 0; v < kVoices; ++v)
        if (voices_[v].kind != kFree) endVoice(v);
    head_ = -1;
}

void SoundMixer::pauseOutput() {
    if (state_ != kStartRequested && state_ != kPlaying) return;
    closeDevice();
    state_ = kPaused;
}

void SoundMixer::resumeOutput() {
    if (state_ != kPaused) return;
    state_ = kStartRequested;
    pump();
}

int SoundMixer::takeVoice() {
    for (int v = 0; v < kVoices; ++v)
        if (voices_[v].kind == kFree) return v;
    return -1;
}

int32_t SoundMixer::startVoice(int v) {
    Voice& x = voices_[v];
    x.index = 0;
    x.total = 0;
    x.shift = 0;
    x.status = 1;
    x.id = ++nextVoiceId_;
    x.prev = -1;
    x.next = head_;
    if (head_ >= 0) voices_[head_].prev = v;
    head_ = v;
    // While output is paused the voice is only linked, and is first mixed after resumeOutput.
    // While playing, a later pump picks it up.
    if (state_ == kIdle) {
        state_ = kStartRequested;
        pump();
    }
    return x.id;
}

int32_t SoundMixer::playFile(const char* path) {
    const int v = takeVoice();
    if (v < 0 || !path) return -1;
    // A file that cannot be opened takes no voice.
    const HFILE f = _lopen(path, READ);
    if (f == HFILE_ERROR) return -1;
    Voice& x = voices_[v];
    x.kind = kFile;
    x.file = f;
    x.readBuffer.assign(kFileBufferSize, 128);
    x.data = x.readBuffer.data();
    x.count = 0;  // the first mix reads the file
    return startVoice(v);
}

int32_t SoundMixer::playBlock(const uint8_t* data, uint32_t length) {
    const int v = takeVoice();
    if (v < 0) return -1;
    Voice& x = voices_[v];
    x.kind = kBlock;
    x.data = data;
    x.count = data ? length : 0;
    return startVoice(v);
}

int32_t SoundMixer::playCallback(uint8_t* data, uint32_t length, MixerCallback callback, void* callbackData) {
    const int v = takeVoice();
    if (v < 0) return -1;
    Voice& x = voices_[v];
    x.kind = kCallback;
    x.data = data;
    x.count = data ? length : 0;
    x.callback = callback;
    x.callbackData = callbackData;
    return startVoice(v);
}

int SoundMixer::findVoice(int32_t id) const {
    if (id <= 0) return -1;
    for (int v = 0; v < kVoices; ++v)
        if (voices_[v].kind != kFree && voices_[v].id == id) return v;
    return -1;
}

int SoundMixer::voiceStatus(int32_t id) const {
    const int v = findVoice(id);
    return v < 0 ? 0 : voices_[v].status;
}

// Resetting the slot frees it for a new voice and sets its next to -1, so a walk along the list
// must read next beforehand, as mix does.
void SoundMixer::endVoice(int v) {
    Voice& x = voices_[v];
    if (x.kind == kFile && x.file != HFILE_ERROR) _lclose(x.file);
    if (x.prev >= 0)
        voices_[x.prev].next = x.next;
    else if (head_ == v)
        head_ = x.next;
    if (x.next >= 0) voices_[x.next].prev = x.prev;
    x = Voice();
}

void SoundMixer::stopVoice(int32_t id) {
    const int v = findVoice(id);
    if (v >= 0) endVoice(v);
}

void SoundMixer::setVoiceVolume(int32_t id, int volume) {
    const int v = findVoice(id);
    if (v >= 0) voices_[v].shift = shiftFor(volume);
}

int32_t SoundMixer::voicePosition(int32_t id) const {
    const int v = findVoice(id);
    if (v < 0) return 0;
    MMTIME t;
    t.wType = TIME_SAMPLES;
    t.u.sample = 0;
    if (device_) waveOutGetPosition(device_, &t, sizeof t);
    const Voice& x = voices_[v];
    // What the voice has mixed, less what is still queued ahead of the
    // device: in 64-bit, so a long tune does not wrap.
    const int64_t samples = static_cast<int64_t>(x.index) - x.count + x.total + (t.u.sample % kBufferSize) -
                            static_cast<int64_t>(kBufferSize * kBuffers);
    // A file voice at index 30000 of its first 32768-byte read, with the device 1000 samples into
    // a buffer, gives 30000 - 32768 + 32768 + 1000 - 24576 = 6424 samples, or 291 ms.
    return static_cast<int32_t>(samples * 1000 / static_cast<int64_t>(kRate));
}

int SoundMixer::outputLevel() const {
    MMTIME t;
    t.wType = TIME_BYTES;
    t.u.cb = 0;
    if (device_) waveOutGetPosition(device_, &t, sizeof t);
    const auto& b = buffers_[(t.u.cb / kBufferSize) % kBuffers];
    if (b.size() != kBufferSize) return 0;
    uint32_t sum = 0;
    for (uint8_t s : b) sum += static_cast<uint8_t>(s + 128);
    return static_cast<int>(sum / kBufferSize);
}

bool SoundMixer::refill(int v) {
    Voice& x = voices_[v];
    x.index = 0;
    uint32_t count = 0;
    switch (x.kind) {
    case kFile: {
        const UINT got = _lread(x.file, x.readBuffer.data(), kFileBufferSize);
        // End of file, or a read that failed: the voice ends.
        count = got == static_cast<UINT>(-1) ? 0 : std::min<uint32_t>(got, kFileBufferSize);
        break;
    }
    case kCallback: count = x.callback ? x.callback(x.callbackData) : 0; break;
    // A block voice had all its bytes from the start, so running out ends it.
    default: count = 0; break;
    }
    if (count == 0) {
        endVoice(v);
        return false;
    }
    x.count = count;
    x.total += count;
    return true;
}

// Samples are taken relative to 128, shifted, added and clipped: 228 at shift 0 and 168 at shift 1
// give 100 + 20 = 120, stored as 248. Refills happen in mid-buffer; one output buffer uses up four
// chunks of 2048 bytes.
void SoundMixer::mix(uint8_t* out) {
    for (uint32_t i = 0; i < kBufferSize; ++i) {
        int32_t sum = 0;
        for (int v = head_; v >= 0;) {
            const int following = voices_[v].next;
            Voice& x = voices_[v];
            if (x.index >= x.count && !refill(v)) {
                v = following;
                continue;
            }
            sum += (static_cast<int>(x.data[x.index]) - 128) >> x.shift;
            ++x.index;
            v = following;
        }
        out[i] = sum > 127 ? 255 : sum < -128 ? 0 : static_cast<uint8_t>(sum + 128);
    }
}

MMRESULT SoundMixer::writeBuffer(int b) {
    if (observer_) observer_(buffers_[b].data(), kBufferSize);
    return waveOutWrite(device_, &headers_[b], sizeof headers_[b]);
}

void SoundMixer::pump() {
    // A refill callback or a device message may lead back here during a mix; the flag keeps the
    // half-filled buffer and the list walk from being disturbed.
    if (busy_) return;
    busy_ = true;
    if (state_ == kStartRequested) {
        waveOutOpen(&device_, 0, &format_.wf, window_.value, 0, CALLBACK_WINDOW);
        for (auto& h : headers_) waveOutPrepareHeader(device_, &h, sizeof h);
        for (int i = 0; i < 2; ++i) {
            mix(buffers_[nextBuffer_].data());
            writeBuffer(nextBuffer_);
            nextBuffer_ = (nextBuffer_ + 1) % kBuffers;
        }
        buffersAhead_ = 0;
        lastWriteError_ = 0;
        state_ = kPlaying;
    } else if (state_ == kPlaying) {
        MMTIME t;
        t.wType = TIME_BYTES;
        t.u.cb = 0;
        waveOutGetPosition(device_, &t, sizeof t);
        const uint32_t played = t.u.cb / kBufferSize;
        // The two buffers written at the start are not counted in buffersAhead_. Once one has
        // played, 1 > 0 holds, a third is written and the count becomes 1, so the next write waits
        // until a second has played. With no voice linked nothing is written and the device runs
        // dry.
        if (played > buffersAhead_ && head_ >= 0) {
            // After a failed write the same, already mixed buffer goes again.
            if (lastWriteError_ == 0) mix(buffers_[nextBuffer_].data());
            lastWriteError_ = writeBuffer(nextBuffer_);
            if (lastWriteError_ == 0) {
                nextBuffer_ = (nextBuffer_ + 1) % kBuffers;
                ++buffersAhead_;
            }
        }
    }
    busy_ = false;
}

LRESULT SoundMixer::serverWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_DONE) {
        soundMixer().pump();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace trail
