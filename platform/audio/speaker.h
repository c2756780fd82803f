// The PC speaker as a mixer source: a square wave at the timer's channel-2
// frequency while the speaker gate is open, changes stamped with the
// layer's clock. The DOS layer's timer chip and port 61h drive it.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/audio/mixer.h"

namespace audio {

class Speaker : public Source {
public:
    // The timer's input clock: 1,193,182 Hz; the tone is that over the divisor.
    static constexpr uint32_t kTimerHz = 1193182;

    // Divisor of the timer's channel 2 (0 stands for 65536).
    void setDivisor(uint64_t atUs, uint16_t divisor);
    // Whether the speaker sounds (gate and data bits of port 61h both set).
    void setOn(uint64_t atUs, bool on);

    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct Change {
        uint64_t atUs;
        bool isDivisor;
        uint32_t value;
    };
    void renderSpan(int32_t* acc, size_t frames);

    std::deque<Change> pending_;
    uint32_t divisor_ = 65536;
    bool on_ = false;
    // Phase of the square wave in timer ticks times the output rate.
    uint64_t phase_ = 0;
};

}  // namespace audio
