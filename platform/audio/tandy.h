// The three-voice sound chip of the Tandy machines (and the PCjr) as a mixer
// source: three square-wave tones and a noise voice, each with 16 volume
// steps of 2 dB (15 is off), driven by the bytes written to its port,
// stamped with the layer's clock.
//
// Bytes: a latch byte 1 c c t d d d d picks voice c and whether the four
// bits are its volume (t = 1) or the low bits of its tone (t = 0); a data
// byte 0 x d d d d d d gives the upper six bits of the latched tone. A tone
// voice sounds at 3,579,545 / (32 x N) Hz; the noise voice (3) takes
// feedback (bit 2: white, else periodic) and its rate (bits 0-1: N = 16,
// 32, 64, or voice 2's tone).
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/audio/mixer.h"

namespace audio {

class TandyChip : public Source {
public:
    static constexpr double kClockHz = 3579545.0;

    void write(uint64_t atUs, uint8_t byte);
    // Every voice silent.
    void reset(uint64_t atUs);

    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct Write {
        uint64_t atUs;
        int byte;  // -1: reset
    };
    void apply(int byte);
    void renderSpan(int32_t* acc, size_t frames);

    std::deque<Write> pending_;
    std::array<uint16_t, 4> tone_{};              // 10-bit dividers; voice 3: the noise control
    std::array<uint8_t, 4> volume_{15, 15, 15, 15};
    std::array<double, 4> phase_{};               // in chip steps (clock / 16)
    std::array<bool, 4> out_{};
    uint16_t lfsr_ = 0x4000;
    int latched_ = 0;
};

}  // namespace audio
