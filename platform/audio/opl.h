// The FM chip (OPL2) as a mixer source: register writes stamped with the
// layer's clock, rendered by AdPlug's emulator at their output frames.
// The DOS layer's FM ports write here; the chip's status and timers are the
// port device's own business.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

class Copl;

namespace audio {

class OplChip : public Source {
public:
    OplChip();
    ~OplChip() override;

    void write(uint64_t atUs, uint8_t reg, uint8_t value);
    // Silences the chip (every register to its start value) at `atUs`.
    void reset(uint64_t atUs);

    void prepare(int rate) override;
    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct Write {
        uint64_t atUs;
        int reg;  // -1: reset
        uint8_t value;
    };
    void renderSpan(int32_t* acc, size_t frames);

    std::unique_ptr<Copl> chip_;
    std::deque<Write> pending_;
    std::vector<int16_t> scratch_;
};

}  // namespace audio
