#include "platform/audio/output.h"

#include "platform/host/host.h"

namespace audio {

Mixer& output() {
    static Mixer* mixer = [] {
        auto* m = new Mixer(host::audioRate());
        host::setAudioSource([m](int16_t* stereo, size_t frames) { m->render(stereo, frames); });
        return m;
    }();
    return *mixer;
}

}  // namespace audio
