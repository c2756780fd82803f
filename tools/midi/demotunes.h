// The speech-less edition's demo music: short General MIDI tunes written as
// Standard MIDI Files, one per music id.
#pragma once

#include <cstdint>
#include <vector>

namespace midi {

// A tune of a few bars, different for each id (instrument, key and tempo).
std::vector<uint8_t> demoTune(uint16_t id);

// The music ids of the speech-less edition's music table: the game plays
// each as the numbered file ID.mid.
const std::vector<uint16_t>& demoTuneIds();

}  // namespace midi
