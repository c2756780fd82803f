#include "platform/audio/output.h"

#include <memory>

#include "platform/host/host.h"

namespace audio {

namespace {
std::shared_ptr<Mixer>& current() {
    static std::shared_ptr<Mixer> mixer;
    return mixer;
}

void install(uint64_t firstFrame) {
    auto m = std::make_shared<Mixer>(host::audioRate(), firstFrame);
    current() = m;
    host::setAudioSource([m](int16_t* stereo, size_t frames) { m->render(stereo, frames); });
}
}  // namespace

Mixer& output() {
    // Made on first use while the session's clock runs: the host asks for
    // frames from the clock's present on, so that is where this one starts.
    if (!current()) install(frameAtUs(host::nowUs(), host::audioRate()));
    return *current();
}

void restartOutput() { install(0); }

void resetOutputForTest() { install(0); }

}  // namespace audio
