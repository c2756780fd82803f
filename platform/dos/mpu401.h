// The MPU-401 MIDI interface at ports 330h (data) and 331h (status and
// commands), in the UART mode that programs use: command 3Fh switches it on
// (FFh resets it), each answered with an acknowledgement byte FEh at the
// data port. In UART mode the bytes written to the data port are MIDI,
// played through the platform's General MIDI synthesiser, stamped with the
// layer's clock. Status bit 7 is clear while a byte waits to be read; bit 6
// (not ready to receive) is always clear.
#pragma once

#include <deque>
#include <memory>

#include "platform/dos/machine.h"

namespace audio {
class MidiStream;
}

namespace dos {

class Mpu401Device : public Device {
public:
    static constexpr uint16_t kDataPort = 0x330, kStatusPort = 0x331;
    static constexpr uint8_t kAck = 0xFE;

    explicit Mpu401Device(Machine& machine);
    ~Mpu401Device() override;

    bool portRead(uint16_t port, uint8_t& value) override;
    bool portWrite(uint16_t port, uint8_t value) override;
    void reset() override;

    bool uartMode() const { return uart_; }

private:
    void midiByte(uint8_t b);
    audio::MidiStream& source();

    Machine& machine_;
    bool uart_ = false;
    std::deque<uint8_t> toRead_;
    // The MIDI parser: running status and the data bytes of the message.
    uint8_t status_ = 0;
    uint8_t data_[2] = {0, 0};
    int have_ = 0;
    bool inSysex_ = false;
    int skip_ = 0;  // data bytes of a system common message to pass over
    std::shared_ptr<audio::MidiStream> source_;
};

}  // namespace dos
