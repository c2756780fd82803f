// A stream of PCM buffers played one after another, as a wave-out device
// plays them: 8-bit unsigned or 16-bit signed samples, mono or stereo, at
// the stream's own rate, resampled to the mixer's rate.
//
// The program side (queue, pause, restart, reset) takes effect at once on
// the stream's clock model, which answers positions; the same changes are
// replayed on the rendering side at the output frame of their time stamp.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace audio {

struct PcmFormat {
    int rate = 22050;
    int channels = 1;  // 1 or 2
    int bits = 8;      // 8 (unsigned) or 16 (signed little-endian)
    int frameBytes() const { return channels * (bits / 8); }
};

class PcmStream : public Source {
public:
    explicit PcmStream(PcmFormat format);
    const PcmFormat& format() const { return format_; }

    // Queues whole frames of `bytes` (a trailing partial frame is dropped)
    // to play after what is queued, or at `atUs` when the stream ran dry.
    // Returns the stream sample at which the buffer ends.
    uint64_t queue(uint64_t atUs, const uint8_t* bytes, size_t size);
    // The same for bytes shared with other queued buffers (a sound looped).
    uint64_t queue(uint64_t atUs, std::shared_ptr<const std::vector<uint8_t>> bytes);
    void pause(uint64_t atUs);
    void restart(uint64_t atUs);
    // Drops everything queued; the stream falls silent at `atUs`.
    void reset(uint64_t atUs);
    // Volume of each channel, 0..65535 (full 65535).
    void setVolume(uint64_t atUs, uint16_t left, uint16_t right);

    // Samples (frames of the stream's format) played by `atUs`, counted from
    // the stream's creation.
    uint64_t played(uint64_t atUs) const;
    // Layer time at which `played` reaches `sample`; UINT64_MAX while paused
    // or when that sample is not queued.
    uint64_t timeOfSample(uint64_t sample) const;
    uint64_t queuedEnd() const { return logical_.queuedEnd; }
    bool paused() const { return logical_.paused; }

    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct Buffer {
        uint64_t start = 0;  // stream sample of its first frame
        std::shared_ptr<const std::vector<uint8_t>> data;
        uint64_t end() const;
        int frameBytes = 1;
    };
    enum class Op { Queue, Pause, Restart, Reset, Volume };
    struct Command {
        uint64_t atUs;
        Op op;
        std::shared_ptr<const std::vector<uint8_t>> data;
        uint16_t left = 0, right = 0;
    };
    // The clock model: sample(t) = base + (t - anchorUs) * rate / 1e6 while
    // running, clamped to what is queued.
    struct Timeline {
        uint64_t anchorUs = 0;
        uint64_t base = 0;
        uint64_t queuedEnd = 0;
        bool paused = false;
        uint16_t left = 65535, right = 65535;
        std::deque<Buffer> buffers;  // rendering side only
        uint64_t sampleAt(uint64_t us, int rate) const;
    };
    void apply(Timeline& t, const Command& c, bool keepData) const;
    int sampleValue(const Timeline& t, uint64_t index, int channel) const;
    void renderSpan(int32_t* acc, uint64_t from, uint64_t to);

    PcmFormat format_;
    Timeline logical_;
    Timeline render_;
    std::deque<Command> pending_;
};

}  // namespace audio
