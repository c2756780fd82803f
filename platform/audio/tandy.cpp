/*
 * Mixes the chip's four voices from a queue of port bytes. write and reset only append; render
 * plays up to each entry's frame, lets apply change the registers, then goes on, so a write lands
 * on its own frame whatever the block size. Entries are taken in queue order, not sorted by time.
 */
#include "platform/audio/tandy.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// Loudest level of one voice; 2 dB less per volume step.
constexpr double kLevel = 4000.0;

int32_t levelOf(uint8_t volume) {
    if (volume >= 15) return 0;
    // Each step scales amplitude by 10^-0.1, so volume 5 gives 4000 x 0.316 = 1264.
    return static_cast<int32_t>(kLevel * std::pow(10.0, -0.1 * volume));
}

}  // namespace

void TandyChip::write(uint64_t atUs, uint8_t byte) { pending_.push_back({atUs, byte}); }

void TandyChip::reset(uint64_t atUs) { pending_.push_back({atUs, -1}); }

void TandyChip::apply(int byte) {
    if (byte < 0) {
        // Only volumes, tones and the shift register are reset; the latch and the voices' phases
        // carry on.
        volume_ = {15, 15, 15, 15};
        tone_ = {};
        lfsr_ = 0x4000;
        return;
    }
    if (byte & 0x80) {
        latched_ = (byte >> 4) & 7;
        const int voice = latched_ >> 1;
        if (latched_ & 1) {
            volume_[static_cast<size_t>(voice)] = static_cast<uint8_t>(byte & 0x0F);
        } else if (voice == 3) {
            tone_[3] = static_cast<uint16_t>(byte & 0x07);
            lfsr_ = 0x4000;  // a new noise control restarts the shift register
        } else {
            tone_[static_cast<size_t>(voice)] = static_cast<uint16_t>((tone_[static_cast<size_t>(voice)] & 0x3F0) | (byte & 0x0F));
        }
        return;
    }
    const int voice = latched_ >> 1;
    // Data bytes change tones only; after a volume or noise latch they are ignored. For voice 0,
    // 0x8E then 0x0F gives 0x0E | 0xF0 = 254, about 440 Hz.
    if (!(latched_ & 1) && voice < 3)
        tone_[static_cast<size_t>(voice)] = static_cast<uint16_t>((tone_[static_cast<size_t>(voice)] & 0x0F) | (byte & 0x3F) << 4);
}

void TandyChip::renderSpan(int32_t* acc, size_t frames) {
    const double steps = kClockHz / 16.0 / rate_;  // chip steps per output frame
    int32_t level[4];
    bool any = false;
    for (size_t v = 0; v < 4; ++v) {
        level[v] = levelOf(volume_[v]);
        any = any || level[v] != 0;
    }
    auto divider = [&](size_t v) -> double {
        if (v == 3) {
            const int rate = tone_[3] & 3;
            // The floor of 1 is needed here and below: with a divider of 0 the phase loop would
            // never end.
            return rate == 3 ? std::max<double>(tone_[2], 1) : double(16 << rate);
        }
        return std::max<double>(tone_[v], 1);
    };
    for (size_t i = 0; i < frames; ++i) {
        int32_t sum = 0;
        for (size_t v = 0; v < 4; ++v) {
            const double n = divider(v);
            phase_[v] += steps;
            while (phase_[v] >= n) {
                phase_[v] -= n;
                out_[v] = !out_[v];
                // The output flips twice a period, so shifting only on the rise gives one shift.
                if (v == 3 && out_[v]) {
                    // One shift a period; white noise feeds back bits 0 and 1.
                    const bool white = tone_[3] & 4;
                    const uint16_t bit = white ? ((lfsr_ ^ (lfsr_ >> 1)) & 1) : (lfsr_ & 1);
                    lfsr_ = static_cast<uint16_t>((lfsr_ >> 1) | (bit << 14));
                }
            }
            // Silent voices still advance their phases above, so a voice turned up later joins in
            // mid-cycle.
            if (!any) continue;
            // Very high tones (a divider of 0 or 1) are a steady level, as the chip's output is.
            const bool high = v == 3 ? (lfsr_ & 1) : (tone_[v] <= 1 || out_[v]);
            sum += high ? level[v] : -level[v];
        }
        acc[i * 2] += sum;
        acc[i * 2 + 1] += sum;
    }
}

void TandyChip::render(int32_t* acc, size_t frames, uint64_t first) {
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        // A late entry takes effect at the current position, which keeps the span length from
        // wrapping.
        const uint64_t due = std::max(frameAtUs(pending_.front().atUs, rate_), at);
        if (due >= last) break;
        renderSpan(acc + (at - first) * 2, due - at);
        at = due;
        apply(pending_.front().byte);
        pending_.pop_front();
    }
    renderSpan(acc + (at - first) * 2, last - at);
}

}  // namespace audio
