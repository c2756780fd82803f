/*
 * Emulates the chip's two ports and timers, and sends all other registers to a synthesiser made on
 * the first such write. Each access moves chip time on first; a data write then goes to the
 * register last selected through the address port. Timer flags are worked out only when the status
 * is read or register 4 is written.
 */
#include "platform/dos/fm.h"

#include <algorithm>

#include "platform/audio/opl.h"
#include "platform/audio/output.h"

namespace dos {

namespace {
// The low bits an OPL2 answers in its status (an OPL3 answers 0 there).
constexpr uint8_t kOpl2Id = 0x06;
}  // namespace

FmDevice::FmDevice(Machine& machine) : machine_(machine) {
    timers_[1].stepUs = 320;
    machine_.addDevice(this);
}

FmDevice::~FmDevice() {
    machine_.removeDevice(this);
    if (source_) audio::output().remove(source_.get());
}

audio::OplChip& FmDevice::source() {
    if (!source_) {
        source_ = std::make_shared<audio::OplChip>();
        audio::output().add(source_);
    }
    return *source_;
}

// With the clock still at 500, chip time goes 500, 501, 502; once the clock reads 900 it jumps to
// 900.
void FmDevice::tick() { chipUs_ = std::max(chipUs_ + 1, machine_.nowUs()); }

void FmDevice::Timer::update(uint64_t nowUs) {
    // A count of FFh runs out after one step (80 us on timer 1), a count of 0 after 256 (20480
    // us). The flag then stays up until register 4 or a reset clears it.
    if (running && !masked && nowUs >= startUs + (256u - count) * uint64_t{stepUs}) flag = true;
}

uint8_t FmDevice::status() {
    for (Timer& t : timers_) t.update(chipUs_);
    uint8_t s = kOpl2Id;
    if (timers_[0].flag) s |= kTimer1;
    if (timers_[1].flag) s |= kTimer2;
    if (s & (kTimer1 | kTimer2)) s |= kIrq;
    return s;
}

bool FmDevice::portRead(uint16_t port, uint8_t& value) {
    if (port != kAddressPort && port != kDataPort) return false;
    tick();
    // The data port cannot be read back.
    value = port == kAddressPort ? status() : 0xFF;
    return true;
}

bool FmDevice::portWrite(uint16_t port, uint8_t value) {
    if (port != kAddressPort && port != kDataPort) return false;
    tick();
    if (port == kAddressPort)
        address_ = value;
    else
        writeRegister(address_, value);
    return true;
}

void FmDevice::writeRegister(uint8_t reg, uint8_t value) {
    switch (reg) {
    case 0x02: timers_[0].count = value; return;
    case 0x03: timers_[1].count = value; return;
    case 0x04:
        // Settles the flags under the old masks and start bits, or a run-out just before this
        // write could be lost.
        for (Timer& t : timers_) t.update(chipUs_);
        if (value & 0x80) {  // resets both flags; the other bits do nothing
            for (Timer& t : timers_) t.flag = false;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            Timer& t = timers_[i];
            t.masked = (value & (i == 0 ? 0x40 : 0x20)) != 0;
            const bool start = (value & (i == 0 ? 0x01 : 0x02)) != 0;
            // Only a stopped timer takes a new start time; setting the start bit again does not
            // restart a running one.
            if (start && !t.running) t.startUs = chipUs_;
            t.running = start;
        }
        return;
    default: source().write(machine_.nowUs(), reg, value); return;
    }
}

void FmDevice::reset() {
    if (source_) source_->reset(machine_.nowUs());
    // The step must be carried over: timer 2's 320 us is set only in the constructor, and a plain
    // Timer{} would fall back to 80.
    for (Timer& t : timers_) t = Timer{t.count, t.stepUs};
}

}  // namespace dos
