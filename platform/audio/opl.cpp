/*
 * Replays queued register writes into AdPlug's FM emulator. Render runs the chip up to the frame
 * where the next write falls due, applies it and goes on, so the writes reach the chip in the
 * order they were queued.
 */
#include "platform/audio/opl.h"

#include <adplug/emuopl.h>

#include <algorithm>

namespace audio {

OplChip::OplChip() = default;
// Defined here because destroying the chip needs its complete type, which the header only
// declares.
OplChip::~OplChip() = default;

void OplChip::prepare(int rate) {
    Source::prepare(rate);
    // 16-bit stereo output, hence two scratch samples per frame.
    chip_ = std::make_unique<CEmuopl>(rate, true, true);
    chip_->init();
}

void OplChip::write(uint64_t atUs, uint8_t reg, uint8_t value) { pending_.push_back({atUs, reg, value}); }

// -1 lies outside the 0..255 of a real register, so it can mark a reset.
void OplChip::reset(uint64_t atUs) { pending_.push_back({atUs, -1, 0}); }

void OplChip::renderSpan(int32_t* acc, size_t frames) {
    if (!chip_ || frames == 0) return;
    scratch_.assign(frames * 2, 0);
    chip_->update(scratch_.data(), static_cast<int>(frames));
    for (size_t i = 0; i < frames * 2; ++i) acc[i] += scratch_[i];
}

void OplChip::render(int32_t* acc, size_t frames, uint64_t first) {
    if (!chip_) prepare(rate_);
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        // A late write lands on the frame already reached.
        const uint64_t due = std::max(frameAtUs(pending_.front().atUs, rate_), at);
        if (due >= last) break;
        renderSpan(acc + (at - first) * 2, due - at);
        at = due;
        const Write w = pending_.front();
        pending_.pop_front();
        if (w.reg < 0)
            chip_->init();
        else
            chip_->write(w.reg, w.value);
    }
    renderSpan(acc + (at - first) * 2, last - at);
}

}  // namespace audio
