// Writes compressed sound resources ('PSND'): the chunked header (format,
// seek markers with the difference filter's history), the coded data header
// with its seek table, and the samples as differences of order 0 to 4,
// block-coded 64 at a time with the picture codec's solid and packed modes.
// The exact inverse of the engine's sound streams.
#pragma once

#include <cstdint>
#include <vector>

namespace psnd {

struct Options {
    uint8_t rateCode = 22;  // kHz: 11 or 22
    uint8_t order = 1;      // difference order 0..4
    // Markers at these sample positions (each must be within the sound).
    std::vector<uint32_t> markers;
    // A seek-table entry every this many blocks (0: no seek table).
    uint32_t seekEvery = 0;
};

// 8-bit unsigned mono samples to a 'PSND' resource.
std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, const Options& options);

// Markers every `every` samples from `every` on (a helper for the data sets).
std::vector<uint32_t> markersEvery(uint32_t sampleCount, uint32_t every);

}  // namespace psnd
