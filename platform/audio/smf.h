// Standard MIDI Files (formats 0, 1 and 2) read into one list of channel
// events on a microsecond timeline, tempo changes applied. Every length,
// count and variable-length number is checked against the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace audio {

struct MidiEvent {
    uint64_t us = 0;     // time from the start of the song
    uint8_t status = 0;  // 0x80..0xEF (channel messages only)
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct Song {
    std::vector<MidiEvent> events;  // in time order (stable for equal times)
    uint64_t lengthUs = 0;          // time of the last track's end
};

// Parses a file; on failure returns nothing and sets `error`.
std::optional<Song> parseSmf(const uint8_t* data, size_t size, std::string& error);

}  // namespace audio
