// The machine under the layer: clock, input, screen. The running program
// uses the host back end (bound by runWinMain); tests use a virtual one that
// needs no host session (testing.h).
#pragma once

#include <cstdint>

#include "platform/host/host.h"

namespace win16::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual uint64_t nowUs() = 0;
    virtual void waitUntil(uint64_t untilUs) = 0;
    virtual bool pollEvent(host::Event& e) = 0;
    virtual host::Screen& screen() = 0;
    virtual void present() = 0;
};

Backend& backend();
void setBackend(Backend* b);  // nullptr: the virtual back end

// The screen as the layer draws it: 640 x 480 indices (made so on first use).
host::Screen& screenPixels();

}  // namespace win16::detail
