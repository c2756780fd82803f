/*
 * Emulates the MPU-401's two ports and assembles the bytes written in UART mode into MIDI
 * messages. Command 3Fh turns UART mode on and FFh turns it off; data written outside that mode is
 * accepted but ignored. Complete messages go to the MIDI stream, stamped with the machine's clock.
 */
#include "platform/dos/mpu401.h"

#include "platform/audio/midistream.h"
#include "platform/audio/output.h"

namespace dos {

Mpu401Device::Mpu401Device(Machine& machine) : machine_(machine) { machine_.addDevice(this); }

Mpu401Device::~Mpu401Device() {
    machine_.removeDevice(this);
    if (source_) audio::output().remove(source_.get());
}

// The stream joins the mixer on first use, so a program that sends no complete message never adds
// one.
audio::MidiStream& Mpu401Device::source() {
    if (!source_) {
        source_ = std::make_shared<audio::MidiStream>();
        audio::output().add(source_);
    }
    return *source_;
}

bool Mpu401Device::portRead(uint16_t port, uint8_t& value) {
    if (port == kStatusPort) {
        // Bit 7 is set while nothing waits to be read.
        value = toRead_.empty() ? 0x80 : 0x00;
        return true;
    }
    if (port != kDataPort) return false;
    value = toRead_.empty() ? kAck : toRead_.front();
    if (!toRead_.empty()) toRead_.pop_front();
    return true;
}

bool Mpu401Device::portWrite(uint16_t port, uint8_t value) {
    if (port == kStatusPort) {
        if (value == 0xFF) {
            if (uart_ && source_) source_->reset(machine_.nowUs());
            uart_ = false;
            status_ = 0;
            have_ = 0;
            inSysex_ = false;
            skip_ = 0;
        } else if (value == 0x3F) {
            uart_ = true;
        }
        if (toRead_.size() < 16) toRead_.push_back(kAck);
        return true;
    }
    if (port != kDataPort) return false;
    if (uart_) midiByte(value);
    return true;
}

void Mpu401Device::midiByte(uint8_t b) {
    if (b >= 0xF8) return;  // real-time bytes do not disturb a message
    if (inSysex_) {
        if (b == 0xF7) inSysex_ = false;
        if (b < 0x80) return;
        if (b == 0xF7) return;
        // Any other status byte also ends the system exclusive message and is then handled as
        // itself.
        inSysex_ = false;
    }
    if (b >= 0xF0) {
        status_ = 0;  // system messages cancel running status
        have_ = 0;
        if (b == 0xF0) inSysex_ = true;
        skip_ = b == 0xF2 ? 2 : (b == 0xF1 || b == 0xF3) ? 1 : 0;
        return;
    }
    if (b & 0x80) {
        status_ = b;
        have_ = 0;
        skip_ = 0;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    if (!status_) return;
    data_[have_++] = b;
    const int need = (status_ & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure
    if (have_ < need) return;
    // status_ stays for running status: 90 3C 40 sends one message, and a following 3E 40 sends
    // another with status 90.
    have_ = 0;
    source().send(machine_.nowUs(), status_, data_[0], need == 2 ? data_[1] : 0);
}

void Mpu401Device::reset() {
    if (source_) source_->reset(machine_.nowUs());
    uart_ = false;
    toRead_.clear();
}

}  // namespace dos
