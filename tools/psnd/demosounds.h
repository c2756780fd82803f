// The demo data's sounds for the trail game's opening: the title sound, a
// line of speech, and the opening tune with its cue table (intro, then a
// loop), as 'PSND' resources; and the speech-less edition's tune as a MIDI
// file. Placeholder tones, drawn by code.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace psnd {

struct DemoSound {
    uint16_t id = 0;
    std::vector<uint8_t> psnd;                  // the 'PSND' resource
    std::optional<std::vector<uint8_t>> sndq;   // its 'SNDQ' cue table, if any
};

// 8-bit samples at 22,050 a second.
std::vector<uint8_t> titleChime();
std::vector<uint8_t> speechWarble(uint32_t seed, double seconds);
// A tune whose first `introSeconds` play once, then the rest loops.
std::vector<uint8_t> loopingTune(double introSeconds, double loopSeconds);

// Title sound 36010, opening tune 50002 with cues 1, 2, 3, and one line of
// speech for each id given.
std::vector<DemoSound> openingSounds(const std::vector<uint16_t>& speechIds);

// The cue table bytes for (position, cue) pairs, as the engine reads them.
std::vector<uint8_t> cueTable(const std::vector<std::pair<uint32_t, uint32_t>>& entries);

}  // namespace psnd
