#include "platform/audio/output.h"

#include <memory>

#include "platform/host/host.h"

namespace audio {

namespace {
std::shared_ptr<Mixer>& current() {
    static std::shared_ptr<Mixer> mixer;
    return mixer;
}

void install() {
    auto m = std::make_shared<Mixer>(host::audioRate());
    current() = m;
    host::setAudioSource([m](int16_t* stereo, size_t frames) { m->render(stereo, frames); });
}
}  // namespace

Mixer& output() {
    if (!current()) install();
    return *current();
}

void restartOutput() { install(); }

void resetOutputForTest() { install(); }

}  // namespace audio
