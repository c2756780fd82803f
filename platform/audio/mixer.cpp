/*
 * Sums its sources into a 32-bit accumulator, clamps the total to 16 bits and advances the frame
 * count that the sources are timed by.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

namespace audio {

uint64_t frameAtUs(uint64_t us, int rate) {
    // The product needs 128 bits for large times. Rounding is upwards: at 44100 Hz, 1 us gives
    // frame 1 and 1,000,000 us gives frame 44100.
    const unsigned __int128 n = static_cast<unsigned __int128>(us) * static_cast<unsigned>(rate);
    return static_cast<uint64_t>((n + 999999) / 1000000);
}

Mixer::Mixer(int rate, uint64_t firstFrame) : rate_(rate > 0 ? rate : 44100), rendered_(firstFrame) {}

void Mixer::add(std::shared_ptr<Source> source) {
    if (!source) return;
    source->prepare(rate_);
    sources_.push_back(std::move(source));
}

void Mixer::remove(const Source* source) {
    std::erase_if(sources_, [source](const std::shared_ptr<Source>& s) { return s.get() == source; });
}

void Mixer::render(int16_t* out, size_t frames) {
    acc_.assign(frames * 2, 0);
    // A source may remove itself while rendering; work on a copy of the list.
    const auto sources = sources_;
    for (const auto& s : sources) s->render(acc_.data(), frames, rendered_);
    // Clamping only the sum lets sources offset each other: 40000 and -10000 give 30000.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
    rendered_ += frames;
}

}  // namespace audio
