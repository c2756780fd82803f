// The PC speaker: timer channel 2 (ports 42h and 43h for channel 2) and the
// system control port 61h. Bit 0 of 61h opens channel 2's gate, bit 1 lets
// its output reach the speaker; with both set the speaker sounds at the
// input clock over channel 2's divisor. Port 61h reads back what was
// written, with bit 4 toggling at every read (the refresh bit that delay
// loops watch) and bit 5 channel 2's output.
#pragma once

#include <memory>

#include "platform/dos/machine.h"
#include "platform/dos/pit.h"

namespace audio {
class Speaker;
}

namespace dos {

class SpeakerDevice : public Device {
public:
    explicit SpeakerDevice(Machine& machine);
    ~SpeakerDevice() override;

    bool portRead(uint16_t port, uint8_t& value) override;
    bool portWrite(uint16_t port, uint8_t value) override;
    void reset() override;

    // What the speaker does now (for tests): the divisor and whether it sounds.
    uint32_t divisor() const { return channel_.reload(2); }
    bool sounding() const { return (port61_ & 3) == 3; }

private:
    audio::Speaker& source();

    Machine& machine_;
    Pit channel_;  // only its channel 2 is used
    uint8_t port61_ = 0;
    bool refresh_ = false;
    std::shared_ptr<audio::Speaker> source_;
};

}  // namespace dos
