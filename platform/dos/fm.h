// The FM chip (an OPL2, as on the AdLib card) at ports 388h (address, and
// status on reads) and 389h (data). Register writes other than the timers
// go to the platform's FM synthesiser, stamped with the layer's clock.
//
// The chip keeps its own time for its two timers: every access to its
// ports takes one microsecond of chip time, and chip time never falls
// behind the layer's clock. So a detection that starts timer 1 and polls
// the status sees it run out after as many polls as on real hardware,
// whether or not the machine's clock moves meanwhile (headless it does not).
#pragma once

#include <memory>

#include "platform/dos/machine.h"

namespace audio {
class OplChip;
}

namespace dos {

class FmDevice : public Device {
public:
    static constexpr uint16_t kAddressPort = 0x388;
    static constexpr uint16_t kDataPort = 0x389;
    // Status bits.
    static constexpr uint8_t kIrq = 0x80, kTimer1 = 0x40, kTimer2 = 0x20;

    explicit FmDevice(Machine& machine);
    ~FmDevice() override;

    bool portRead(uint16_t port, uint8_t& value) override;
    bool portWrite(uint16_t port, uint8_t value) override;
    void reset() override;

    uint64_t chipUs() const { return chipUs_; }
    uint8_t status();

private:
    struct Timer {
        uint8_t count = 0;
        uint32_t stepUs = 80;  // timer 1 counts 80 us steps, timer 2 320 us
        bool running = false;
        bool masked = false;
        bool flag = false;
        uint64_t startUs = 0;
        void update(uint64_t nowUs);
    };
    void tick();  // one access: chip time moves on
    void writeRegister(uint8_t reg, uint8_t value);
    audio::OplChip& source();

    Machine& machine_;
    uint64_t chipUs_ = 0;
    uint8_t address_ = 0;
    Timer timers_[2];
    std::shared_ptr<audio::OplChip> source_;
};

}  // namespace dos
