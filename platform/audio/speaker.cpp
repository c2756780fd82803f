/*
 * Mixes a square wave from queued changes. The setters only append to pending_; render cuts its
 * block at the frame where each change falls due and carries divisor, gate and phase over to the
 * next block. Changes are taken from the front without sorting, so they should be queued in time
 * order.
 */
#include "platform/audio/speaker.h"

#include <algorithm>

namespace audio {

namespace {
constexpr int32_t kLevel = 6000;
}

void Speaker::setDivisor(uint64_t atUs, uint16_t divisor) {
    pending_.push_back({atUs, true, divisor == 0 ? 65536u : divisor});
}

void Speaker::setOn(uint64_t atUs, bool on) { pending_.push_back({atUs, false, on ? 1u : 0u}); }

void Speaker::renderSpan(int32_t* acc, size_t frames) {
    if (!on_) return;
    // One period is divisor timer ticks; each output frame is kTimerHz / rate ticks.
    const uint64_t period = static_cast<uint64_t>(divisor_) * static_cast<uint64_t>(rate_);
    for (size_t i = 0; i < frames; ++i) {
        const int32_t v = phase_ < period / 2 ? kLevel : -kLevel;
        acc[i * 2] += v;
        acc[i * 2 + 1] += v;
        // Scaling by the rate keeps the phase in whole numbers: at 44100 Hz a divisor of 2705
        // makes a period of 119,290,500, about 100 steps of 1,193,182.
        phase_ = (phase_ + kTimerHz) % period;
    }
}

void Speaker::render(int32_t* acc, size_t frames, uint64_t first) {
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        // A change stamped before the current position applies there instead of reaching back.
        const uint64_t due = std::max(frameAtUs(pending_.front().atUs, rate_), at);
        if (due >= last) break;
        renderSpan(acc + (at - first) * 2, due - at);
        at = due;
        const Change c = pending_.front();
        pending_.pop_front();
        if (c.isDivisor) {
            divisor_ = c.value;
            phase_ = 0;
        } else {
            on_ = c.value != 0;
        }
    }
    renderSpan(acc + (at - first) * 2, last - at);
}

}  // namespace audio
