/*
 * Keeps its own timer channel 2 and port 61h state, and passes changes of tone or of sounding to a
 * mixer source, stamped with the machine's time. The source is made at the first such change.
 */
#include "platform/dos/speaker.h"

#include "platform/audio/output.h"
#include "platform/audio/speaker.h"

namespace dos {

SpeakerDevice::SpeakerDevice(Machine& machine) : machine_(machine) { machine_.addDevice(this); }

SpeakerDevice::~SpeakerDevice() {
    machine_.removeDevice(this);
    if (source_) audio::output().remove(source_.get());
}

// The speaker joins the mixer when the program first programs it.
audio::Speaker& SpeakerDevice::source() {
    if (!source_) {
        source_ = std::make_shared<audio::Speaker>();
        audio::output().add(source_);
    }
    return *source_;
}

bool SpeakerDevice::portRead(uint16_t port, uint8_t& value) {
    const uint64_t now = machine_.nowUs();
    if (port == 0x42) {
        value = channel_.in(port, now);
        return true;
    }
    if (port != 0x61) return false;
    // Bit 4 flips at each read, so a loop waiting for it to change ends even if the clock stands
    // still.
    refresh_ = !refresh_;
    // Channel 2's output: high for the first half of each period while the gate is open.
    bool out = true;
    if (port61_ & 1) {
        // A divisor of 1193 gives 999 + 1 = 1000 microseconds, high for the first 501. The added 1
        // keeps the divisor of the remainder below from being zero.
        const uint64_t period = static_cast<uint64_t>(channel_.reload(2)) * 1000000 / Pit::kInputHz + 1;
        out = now % period < period / 2 + 1;
    }
    value = static_cast<uint8_t>((port61_ & 0x0F) | (refresh_ ? 0x10 : 0) | (out ? 0x20 : 0));
    return true;
}

bool SpeakerDevice::portWrite(uint16_t port, uint8_t value) {
    const uint64_t now = machine_.nowUs();
    if (port == 0x43) {
        if ((value >> 6) != 2) return false;  // the timer chip's other channels
        channel_.out(port, value);
        return true;
    }
    if (port == 0x42) {
        // The first byte of a low-high pair leaves the reload value alone, so the source hears
        // only of the finished one.
        const uint32_t before = channel_.reload(2);
        channel_.out(port, value);
        if (channel_.reload(2) != before) source().setDivisor(now, static_cast<uint16_t>(channel_.reload(2)));
        return true;
    }
    if (port != 0x61) return false;
    const bool was = sounding();
    port61_ = value;
    if (sounding() != was) {
        auto& s = source();
        s.setDivisor(now, static_cast<uint16_t>(channel_.reload(2)));
        s.setOn(now, sounding());
    }
    return true;
}

void SpeakerDevice::reset() {
    // Tests source_ directly, since source() would create one just to silence it.
    if (sounding() && source_) source_->setOn(machine_.nowUs(), false);
    port61_ = 0;
}

}  // namespace dos
