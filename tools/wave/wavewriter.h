// RIFF WAVE files of 8-bit mono PCM samples, as the demo data and datatool
// write them: a 16-byte format chunk and one data chunk, 44 bytes before
// the samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tools::wave {

std::vector<uint8_t> makeWave(std::span<const uint8_t> samples, uint32_t rate);

}  // namespace tools::wave
