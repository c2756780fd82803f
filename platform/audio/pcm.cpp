/*
 * Plays queued PCM buffers as one continuous run of samples, resampled to the mixer's rate. Each
 * control call applies its command at once to `logical_`, which answers positions and holds no
 * sound data, and queues it. Render applies the same command to `render_` at its output frame,
 * this time keeping the buffers. Both sides go through apply with the same time stamps, so their
 * clocks agree.
 */
#include "platform/audio/pcm.h"

#include <algorithm>

namespace audio {

namespace {
constexpr uint64_t kUsPerSecond = 1000000;
}

// One past the last frame: 4000 bytes of 4-byte frames starting at 500 end at 1500.
uint64_t PcmStream::Buffer::end() const { return start + data->size() / frameBytes; }

PcmStream::PcmStream(PcmFormat format) : format_(format) {
    // Unsupported values fall back to defaults, which also keeps the rate and frame size, both
    // used as divisors, above zero.
    if (format_.rate <= 0) format_.rate = 22050;
    if (format_.channels != 2) format_.channels = 1;
    if (format_.bits != 16) format_.bits = 8;
}

uint64_t PcmStream::Timeline::sampleAt(uint64_t us, int rate) const {
    if (paused || us <= anchorUs) return std::min(base, queuedEnd);
    // Rounds down, so only whole samples count: 100 us at 22050 Hz is 2.205, giving 2.
    const unsigned __int128 d = static_cast<unsigned __int128>(us - anchorUs) * static_cast<unsigned>(rate);
    return std::min<uint64_t>(queuedEnd, base + static_cast<uint64_t>(d / kUsPerSecond));
}

void PcmStream::apply(Timeline& t, const Command& c, bool keepData) const {
    switch (c.op) {
    case Op::Queue: {
        const uint64_t now = t.sampleAt(c.atUs, format_.rate);
        if (now >= t.queuedEnd && !t.paused) {
            // Ran dry: the new buffer starts when it is written.
            t.base = t.queuedEnd;
            // Without a new anchor the silent gap would count as playing time and skip the head of
            // the new buffer.
            t.anchorUs = c.atUs;
        }
        const uint64_t frames = c.data->size() / format_.frameBytes();
        if (keepData && frames > 0) {
            Buffer b;
            // Each buffer starts where the last one ended, so the list stays sorted and without
            // gaps.
            b.start = t.queuedEnd;
            b.data = c.data;
            b.frameBytes = format_.frameBytes();
            t.buffers.push_back(std::move(b));
        }
        t.queuedEnd += frames;
        break;
    }
    case Op::Pause:
        // A second pause changes nothing. The first freezes the position in `base`.
        if (!t.paused) {
            t.base = t.sampleAt(c.atUs, format_.rate);
            t.paused = true;
        }
        break;
    case Op::Restart:
        if (t.paused) {
            t.paused = false;
            // Only the anchor moves, so playback goes on from the frozen position.
            t.anchorUs = c.atUs;
        }
        break;
    case Op::Reset: {
        const uint64_t now = t.sampleAt(c.atUs, format_.rate);
        // The sample count is kept, not set back to zero, so positions never run backwards over a
        // reset. Pause state and volume also stay.
        t.base = now;
        t.queuedEnd = now;
        t.anchorUs = c.atUs;
        t.buffers.clear();
        break;
    }
    case Op::Volume:
        t.left = c.left;
        t.right = c.right;
        break;
    }
}

uint64_t PcmStream::queue(uint64_t atUs, const uint8_t* bytes, size_t size) {
    const size_t whole = size - size % format_.frameBytes();
    Command c{atUs, Op::Queue, std::make_shared<const std::vector<uint8_t>>(bytes, bytes + whole)};
    // Applied before the push, because the move empties the command's data pointer.
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
    return logical_.queuedEnd;
}

uint64_t PcmStream::queue(uint64_t atUs, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (!bytes) return logical_.queuedEnd;
    // These bytes are not trimmed; the divisions in apply and Buffer::end leave out a partial last
    // frame.
    Command c{atUs, Op::Queue, std::move(bytes)};
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
    return logical_.queuedEnd;
}

void PcmStream::pause(uint64_t atUs) {
    Command c{atUs, Op::Pause, nullptr};
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
}

void PcmStream::restart(uint64_t atUs) {
    Command c{atUs, Op::Restart, nullptr};
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
}

void PcmStream::reset(uint64_t atUs) {
    Command c{atUs, Op::Reset, nullptr};
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
}

void PcmStream::setVolume(uint64_t atUs, uint16_t left, uint16_t right) {
    Command c{atUs, Op::Volume, nullptr, left, right};
    apply(logical_, c, false);
    pending_.push_back(std::move(c));
}

uint64_t PcmStream::played(uint64_t atUs) const { return logical_.sampleAt(atUs, format_.rate); }

uint64_t PcmStream::timeOfSample(uint64_t sample) const {
    const Timeline& t = logical_;
    if (sample > t.queuedEnd) return UINT64_MAX;
    // A sample already reached gives 0 when paused, otherwise the anchor.
    if (sample <= t.base) return t.paused ? 0 : t.anchorUs;
    if (t.paused) return UINT64_MAX;
    const unsigned __int128 us = static_cast<unsigned __int128>(sample - t.base) * kUsPerSecond;
    // Rounds up, the reverse of sampleAt, so that the sample is reached at the time returned:
    // sample 1 at 22050 Hz is due after 45.35 us, giving 46.
    return t.anchorUs + static_cast<uint64_t>((us + static_cast<unsigned>(format_.rate) - 1) / static_cast<unsigned>(format_.rate));
}

int PcmStream::sampleValue(const Timeline& t, uint64_t index, int channel) const {
    for (const Buffer& b : t.buffers) {
        // The buffers are in order, so no later one can hold the index; the result is then
        // silence.
        if (index < b.start) break;
        if (index >= b.end()) continue;
        const size_t off = (index - b.start) * b.frameBytes + static_cast<size_t>(channel) * (format_.bits / 8);
        const auto& d = *b.data;
        // Moves the unsigned centre to zero and scales to 16 bits: 128 gives 0, 255 gives 32512, 0
        // gives -32768.
        if (format_.bits == 8) return (static_cast<int>(d[off]) - 128) << 8;
        return static_cast<int16_t>(static_cast<uint16_t>(d[off] | (d[off + 1] << 8)));
    }
    return 0;
}

void PcmStream::renderSpan(int32_t* acc, uint64_t from, uint64_t to) {
    Timeline& t = render_;
    if (t.paused || from >= to) return;
    // Stream position of output frame f, as a fraction over den:
    // base + (f / R - anchor) * rate, in microsecond units.
    const uint64_t R = static_cast<uint64_t>(rate_);
    const uint64_t den = R * kUsPerSecond;
    const unsigned __int128 start = static_cast<unsigned __int128>(from) * kUsPerSecond;
    const unsigned __int128 anchor = static_cast<unsigned __int128>(t.anchorUs) * R;
    if (start < anchor) return;  // cannot happen: commands apply at or after their frame
    // Worked out from the anchor for every span, so rounding does not add up and block sizes do
    // not shift the sound.
    const unsigned __int128 num = (start - anchor) * static_cast<unsigned>(format_.rate);
    uint64_t index = t.base + static_cast<uint64_t>(num / den);
    uint64_t rem = static_cast<uint64_t>(num % den);
    // The position moves on by `step / den` samples per frame: 22050 Hz into 44100 Hz is one half,
    // so the index advances every second frame.
    const uint64_t step = static_cast<uint64_t>(format_.rate) * kUsPerSecond;
    const int channels = format_.channels;
    for (uint64_t f = from; f < to; ++f) {
        if (index >= t.queuedEnd) break;
        const int64_t w = static_cast<int64_t>((rem << 16) / den);  // rem < den < 2^40
        for (int side = 0; side < 2; ++side) {
            // A mono stream feeds both sides from its one channel.
            const int ch = channels == 2 ? side : 0;
            const int a = sampleValue(t, index, ch);
            // The last queued sample has no successor and is held.
            const int b = index + 1 < t.queuedEnd ? sampleValue(t, index + 1, ch) : a;
            // Linear interpolation with a 16-bit fraction: between 1000 and 2000, a weight of
            // 32768 gives 1500.
            int64_t v = a + (((b - a) * w) >> 16);
            v = v * (side == 0 ? t.left : t.right) / 65535;
            acc[(f - from) * 2 + side] += static_cast<int32_t>(v);
        }
        rem += step;
        // A loop, because a stream faster than the mixer can pass several samples in one frame.
        while (rem >= den) {
            rem -= den;
            ++index;
        }
    }
    while (!t.buffers.empty() && t.buffers.front().end() <= std::min(index, t.queuedEnd)) t.buffers.pop_front();
}

void PcmStream::render(int32_t* acc, size_t frames, uint64_t first) {
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        const uint64_t due = std::max(frameAtUs(pending_.front().atUs, rate_), at);
        if (due >= last) break;
        renderSpan(acc + (at - first) * 2, at, due);
        at = due;
        // The frames before `due` were rendered with the old timeline, so a pause or volume change
        // is heard from its own frame on.
        apply(render_, pending_.front(), true);
        pending_.pop_front();
    }
    renderSpan(acc + (at - first) * 2, at, last);
}

}  // namespace audio
