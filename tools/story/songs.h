// Writer of the music kit's song data and of the story maker's .cmp music
// files (one LZHUF block of the song data), the inverse of the kit's reader.
#pragma once

#include <cstdint>
#include <vector>

namespace storytools {

struct TuneIn {
    std::vector<std::vector<uint8_t>> tracks;  // per voice; empty: silent
    std::vector<uint16_t> starts;              // per voice: instrument | volume << 8
    uint16_t speed = 16;
    int16_t transpose = 0;
};

// The song data of a device format: tune 0 first (each header at the
// start of a paragraph).
std::vector<uint8_t> WriteSong(uint16_t format, const std::vector<TuneIn>& tunes);
// A .cmp file: the song data as one LZHUF block.
std::vector<uint8_t> WriteMusicFile(const std::vector<uint8_t>& song);

}  // namespace storytools
