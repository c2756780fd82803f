/*
 * Composes two-track tunes from an id by arithmetic alone, so an id gives the same bytes each
 * time. The id sets instrument, key, tempo and the melody's starting step; SmfWriter gathers the
 * notes and lays out the file at the end.
 */
#include "tools/midi/demotunes.h"

#include "tools/midi/smfwriter.h"

namespace midi {

std::vector<uint8_t> demoTune(uint16_t id) {
    SmfWriter w(96);
    const int melody = w.addTrack();
    const int bass = w.addTrack();
    const uint8_t programs[] = {0, 24, 40, 56, 73, 19, 105, 11};
    // Id 1000 gives 55 + 4 = 59.
    const uint8_t key = static_cast<uint8_t>(55 + id % 12);
    w.tempo(melody, 0, 400000 + (id % 5) * 50000);
    w.program(melody, 0, 0, programs[id % 8]);
    w.program(bass, 0, 1, 32);
    const int steps[] = {0, 4, 7, 12, 7, 4, 2, 5, 9, 7, 5, 4, 2, 4, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const uint32_t tick = static_cast<uint32_t>(i) * 48;
        w.note(melody, tick, 44, 0, static_cast<uint8_t>(key + steps[(i + id) % 16]), 96);
        if (i % 4 == 0) w.note(bass, tick, 180, 1, static_cast<uint8_t>(key - 24 + (i / 4 == 2 ? 5 : 0)), 80);
    }
    // The last melody note ends at tick 764; this fills the track up to 768, eight full quarters.
    w.endAt(melody, 16 * 48);
    return w.bytes();
}

const std::vector<uint16_t>& demoTuneIds() {
    static const std::vector<uint16_t> ids = {20000, 21000, 1000,  8000,  9000,  10000, 11000,
                                              12000, 16000, 22000, 17000, 18000, 19000, 3000,
                                              4000,  5000,  2000,  13000, 6000,  7000,  15000};
    return ids;
}

}  // namespace midi
