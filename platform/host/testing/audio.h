// Test support: measurements of rendered audio, interleaved 16-bit stereo.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace host::testing {

// Root mean square of the stereo frames [from, to) of `v`.
inline double rmsFrames(const std::vector<int16_t>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from * 2; i < to * 2; ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>((to - from) * 2));
}

// Root mean square of the headless session's rendered audio (44.1 kHz)
// between two times in milliseconds; -1 when the span is empty or not rendered.
inline double renderedRms(int fromMs, int toMs) {
    const auto& a = renderedAudio();
    const size_t from = static_cast<size_t>(fromMs) * 441 / 10, to = static_cast<size_t>(toMs) * 441 / 10;
    if (to * 2 > a.size() || from >= to) return -1;
    return rmsFrames(a, from, to);
}

}  // namespace host::testing
