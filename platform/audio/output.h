// The program's one mixer, fed to the host's audio device (or, headless, to
// the host's buffer). Layers add their sources to it and stamp their changes
// with `host::nowUs()`.
#pragma once

#include "platform/audio/mixer.h"

namespace audio {

// Created on first use at the host's rate and installed as its audio source;
// its first frame is the one the session's clock has reached.
Mixer& output();

// A new host session (a program run, a test's session): a fresh mixer,
// installed again, whose frame 0 plays at the session's time 0.
void restartOutput();
void resetOutputForTest();  // the same, for tests

}  // namespace audio
