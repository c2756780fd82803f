// The game's software mixer: four voices mixed into one 8-bit mono stream of
// 22050 samples a second, written to the wave device in three buffers of
// 8192 bytes. It has no thread and no timer: it is pumped from the main
// loop, from its server window when the device returns a buffer, and from
// long drawing operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win16/mmsystem.h"
#include "platform/win16/windows.h"

namespace trail {

// Refills a callback voice's buffer; returns the number of new bytes, 0 to end it.
using MixerCallback = uint32_t (*)(void* callbackData);

class SoundMixer {
public:
    static constexpr int kVoices = 4;
    static constexpr uint32_t kBufferSize = 8192;
    static constexpr int kBuffers = 3;
    static constexpr uint32_t kRate = 22050;
    static constexpr uint32_t kFileBufferSize = 32768;

    enum State : int { kNotStarted = 0, kPaused = 1, kIdle = 2, kStartRequested = 3, kPlaying = 4 };

    void startMixer(win16::HWND serverWindow);
    void shutdownMixer();
    void pauseOutput();
    void resumeOutput();

    // Each returns the new voice's id, or -1 when all four voices are busy
    // (or, for a file, when it cannot be opened).
    int32_t playFile(const char* path);
    int32_t playBlock(const uint8_t* data, uint32_t length);
    int32_t playCallback(uint8_t* data, uint32_t length, MixerCallback callback, void* callbackData);

    int voiceStatus(int32_t id) const;
    void stopVoice(int32_t id);
    void setVoiceVolume(int32_t id, int volume);
    int32_t voicePosition(int32_t id) const;
    int outputLevel() const;
    void pump();
    // Mixes the next 8192 bytes of the active voices into `out`.
    void mixBuffer(uint8_t* out) { mix(out); }

    // The server window's procedure: a finished buffer pumps the mixer.
    static win16::LRESULT serverWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

    State state() const { return state_; }
    // Volume 0..255 to the right shift of a voice's samples.
    static uint8_t shiftFor(int volume);
    // Sees every buffer handed to the device (for tests).
    void setWriteObserver(std::function<void(const uint8_t*, uint32_t)> observer) {
        observer_ = std::move(observer);
    }

private:
    enum Kind : uint16_t { kFree = 0, kFile = 1, kBlock = 2, kCallback = 3 };
    struct Voice {
        int next = -1, prev = -1;
        Kind kind = kFree;
        uint16_t status = 0;
        int32_t id = -1;
        uint8_t shift = 0;
        win16::HFILE file = win16::HFILE_ERROR;
        MixerCallback callback = nullptr;
        void* callbackData = nullptr;
        uint32_t count = 0;
        uint32_t index = 0;
        std::vector<uint8_t> readBuffer;
        const uint8_t* data = nullptr;
        uint32_t total = 0;
    };

    int takeVoice();
    int32_t startVoice(int v);
    int findVoice(int32_t id) const;
    void endVoice(int v);
    bool refill(int v);
    void mix(uint8_t* out);
    win16::MMRESULT writeBuffer(int b);
    void closeDevice();

    State state_ = kNotStarted;
    win16::HWND window_;
    win16::HWAVEOUT device_;
    win16::PCMWAVEFORMAT format_;
    std::array<std::vector<uint8_t>, kBuffers> buffers_;
    std::array<win16::WAVEHDR, kBuffers> headers_{};
    int nextBuffer_ = 0;
    uint32_t buffersAhead_ = 0;
    win16::MMRESULT lastWriteError_ = 0;
    int32_t nextVoiceId_ = 0;
    bool busy_ = false;
    int head_ = -1;
    std::array<Voice, kVoices> voices_;
    std::function<void(const uint8_t*, uint32_t)> observer_;
};

// The one mixer of the game.
SoundMixer& soundMixer();

}  // namespace trail
