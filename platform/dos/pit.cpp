/*
 * Turns clock time into timer interrupts. The ticks due are the whole channel 0 periods since a
 * base time, less those already handed out, so rounding does not add up. Port writes set the
 * reload values, and a completed write to channel 0 restarts its count. PitDevice supplies the
 * machine's clock and raises interrupt 8 for the ticks it takes.
 */
#include "platform/dos/pit.h"

#include <cmath>

namespace dos {

void Pit::restart() {
    // out is given no time, so the new rate counts from the latest time takeDueTicks has seen.
    baseUs_ = lastNow_;
    ticksFromBase_ = 0;
}

void Pit::out(uint16_t port, uint8_t value) {
    if (port == 0x43) {
        int ch = value >> 6;
        if (ch == 3) return;  // read-back command: not used by the programs
        uint8_t access = (value >> 4) & 3;
        if (access == 0) return;  // counter latch
        access_[ch] = access;
        lowNext_[ch] = true;
        return;
    }
    if (port < 0x40 || port > 0x42) return;
    int ch = port - 0x40;
    switch (access_[ch]) {
    case 1: reload_[ch] = value; break;
    case 2: reload_[ch] = static_cast<uint16_t>(value << 8); break;
    default:
        // With access 3 the first byte is only held: 34h then 12h sets 1234h when the second
        // arrives.
        if (lowNext_[ch]) {
            pendingLow_[ch] = value;
            lowNext_[ch] = false;
            return;
        }
        reload_[ch] = static_cast<uint16_t>(value << 8 | pendingLow_[ch]);
        lowNext_[ch] = true;
        break;
    }
    if (ch == 0) restart();
}

uint8_t Pit::in(uint16_t port, uint64_t nowUs) {
    if (port < 0x40 || port > 0x42) return 0xFF;
    // The count falls from the reload value at the input clock's rate.
    int ch = port - 0x40;
    double period = reload(ch) * 1e6 / kInputHz;
    double phase = std::fmod(static_cast<double>(nowUs > baseUs_ ? nowUs - baseUs_ : 0), period);
    uint32_t count = reload(ch) - static_cast<uint32_t>(phase * kInputHz / 1e6);
    bool low = lowNext_[ch];
    if (access_[ch] == 3) lowNext_[ch] = !lowNext_[ch];
    return static_cast<uint8_t>(low && access_[ch] != 2 ? count : count >> 8);
}

uint32_t Pit::takeDueTicks(uint64_t nowUs) {
    if (!started_) {
        started_ = true;
        lastNow_ = nowUs;
        restart();
        return 0;
    }
    if (nowUs > lastNow_) lastNow_ = nowUs;
    // At the default period of about 54925.4 microseconds, 100000 since the base make 1 tick, and
    // nextTickUs then gives the base plus 109851.
    uint64_t total = static_cast<uint64_t>((lastNow_ - baseUs_) / periodUs());
    uint32_t due = static_cast<uint32_t>(total - ticksFromBase_);
    ticksFromBase_ = total;
    return due;
}

uint64_t Pit::nextTickUs() const {
    return baseUs_ + static_cast<uint64_t>(std::ceil((ticksFromBase_ + 1) * periodUs()));
}

uint32_t Pit::run(uint64_t nowUs, const std::function<void()>& irq0) {
    uint32_t due = takeDueTicks(nowUs);
    for (uint32_t i = 0; i < due; ++i) irq0();
    return due;
}

PitDevice::PitDevice(Machine& machine) : machine_(machine) {
    // Starts the count now, so the first interrupt comes a full period later.
    pit_.takeDueTicks(machine_.nowUs());
    machine_.addDevice(this);
}

PitDevice::~PitDevice() { machine_.removeDevice(this); }

void PitDevice::advance(uint64_t nowUs) {
    // This already counts the whole backlog as taken, so ticks above the limit are dropped, not
    // postponed.
    uint32_t due = pit_.takeDueTicks(nowUs);
    // A program away for a long time gets its ticks, but not an avalanche.
    if (due > 100) due = 100;
    for (uint32_t i = 0; i < due; ++i) machine_.raise(0x08);
}

std::optional<uint64_t> PitDevice::nextDueUs() const { return pit_.nextTickUs(); }

bool PitDevice::portRead(uint16_t port, uint8_t& value) {
    if (port < 0x40 || port > 0x42) return false;
    value = pit_.in(port, machine_.nowUs());
    return true;
}

bool PitDevice::portWrite(uint16_t port, uint8_t value) {
    if (port < 0x40 || port > 0x43) return false;
    pit_.out(port, value);
    return true;
}

}  // namespace dos
