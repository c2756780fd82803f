/*
 * Fills a 44-byte header at fixed offsets and copies the samples behind it. Numbers go through le,
 * which writes the low byte first whatever the host's own order.
 */
#include "tools/wave/wavewriter.h"

#include <algorithm>
#include <cstring>

namespace tools::wave {

namespace {
void le(uint8_t* p, uint32_t x, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
}
}  // namespace

std::vector<uint8_t> makeWave(std::span<const uint8_t> samples, uint32_t rate) {
    const uint32_t size = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> w(44 + samples.size());
    uint8_t* p = w.data();
    std::memcpy(p, "RIFF", 4);
    // The file's size without the tag and this field: 441 samples give 485 bytes in all and 477
    // here.
    le(p + 4, 36 + size, 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    le(p + 16, 16, 4);
    le(p + 20, 1, 2);     // PCM
    le(p + 22, 1, 2);     // mono
    le(p + 24, rate, 4);  // samples a second
    le(p + 28, rate, 4);  // bytes a second
    le(p + 32, 1, 2);     // block align
    le(p + 34, 8, 2);     // bits a sample
    std::memcpy(p + 36, "data", 4);
    le(p + 40, size, 4);
    std::copy(samples.begin(), samples.end(), w.begin() + 44);
    return w;
}

}  // namespace tools::wave
