// The timer chip: channel 0 drives interrupt 8 at the rate the program
// programs (18.2 Hz by default), channel 2 the speaker tone. The machine asks
// at its entry points how many interrupt-8 ticks the clock has made due and
// runs the handler chain (int 8, which chains the user tick 1Ch) that often.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos/machine.h"

namespace dos {

class Pit {
public:
    static constexpr uint32_t kInputHz = 1193182;

    // Ports 40h-43h.
    void out(uint16_t port, uint8_t value);
    uint8_t in(uint16_t port, uint64_t nowUs);

    // Channel 0's reload value (0 means 65536) and its period in microseconds
    // (kept as a fraction so the rate does not drift).
    uint32_t reload(int channel) const { return reload_[channel & 3] ? reload_[channel & 3] : 65536; }
    double periodUs() const { return reload(0) * 1e6 / kInputHz; }

    // The interrupt-8 ticks due up to `nowUs` (each returned once). The
    // first call only starts the count.
    uint32_t takeDueTicks(uint64_t nowUs);
    // The time of the next tick, for a wait to stop at.
    uint64_t nextTickUs() const;
    // Runs `irq0` once for every tick due; returns how many ran.
    uint32_t run(uint64_t nowUs, const std::function<void()>& irq0);

private:
    void restart();

    uint16_t reload_[4] = {0, 0, 0, 0};
    uint8_t access_[4] = {3, 3, 3, 3};
    bool lowNext_[4] = {true, true, true, true};
    uint8_t pendingLow_[4] = {0, 0, 0, 0};
    bool started_ = false;
    uint64_t baseUs_ = 0;   // when channel 0 was last (re)programmed
    uint64_t ticksFromBase_ = 0;
    uint64_t lastNow_ = 0;
};

// The timer chip on the machine: ports 40h-43h, interrupt 8 raised at every
// tick the clock passes (the default int 8 chains 1Ch).
class PitDevice : public Device {
public:
    explicit PitDevice(Machine& machine);
    ~PitDevice() override;
    Pit& pit() { return pit_; }

    void advance(uint64_t nowUs) override;
    std::optional<uint64_t> nextDueUs() const override;
    bool portRead(uint16_t port, uint8_t& value) override;
    bool portWrite(uint16_t port, uint8_t value) override;

private:
    Machine& machine_;
    Pit pit_;
};

}  // namespace dos
