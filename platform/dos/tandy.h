// The three-voice sound chip of the Tandy machines at port C0h (write only):
// every byte goes to the platform's chip model, stamped with the layer's
// clock (audio/tandy.h has the byte format).
#pragma once

#include <memory>

#include "platform/dos/machine.h"

namespace audio {
class TandyChip;
}

namespace dos {

class TandyDevice : public Device {
public:
    static constexpr uint16_t kPort = 0xC0;

    explicit TandyDevice(Machine& machine);
    ~TandyDevice() override;

    bool portWrite(uint16_t port, uint8_t value) override;
    void reset() override;

private:
    Machine& machine_;
    std::shared_ptr<audio::TandyChip> source_;
};

}  // namespace dos
