/*
 * Passes bytes written to the sound port to a chip model, which the first write creates and adds
 * to the audio output and the destructor takes out again.
 */
#include "platform/dos/tandy.h"

#include "platform/audio/output.h"
#include "platform/audio/tandy.h"

namespace dos {

TandyDevice::TandyDevice(Machine& machine) : machine_(machine) { machine_.addDevice(this); }

TandyDevice::~TandyDevice() {
    machine_.removeDevice(this);
    if (source_) audio::output().remove(source_.get());
}

bool TandyDevice::portWrite(uint16_t port, uint8_t value) {
    if (port != kPort) return false;
    if (!source_) {
        source_ = std::make_shared<audio::TandyChip>();
        audio::output().add(source_);
    }
    source_->write(machine_.nowUs(), value);
    return true;
}

void TandyDevice::reset() {
    // Before a first write there is no model to reset.
    if (source_) source_->reset(machine_.nowUs());
}

}  // namespace dos
