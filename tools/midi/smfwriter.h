// Writes Standard MIDI Files (format 0 or 1) from notes and channel events
// placed on a tick grid; the inverse of the player's reader.
#pragma once

#include <cstdint>
#include <vector>

namespace midi {

class SmfWriter {
public:
    explicit SmfWriter(uint16_t ticksPerQuarter = 96) : division_(ticksPerQuarter) {}

    // Adds a track and returns its index.
    int addTrack();
    // Events on a track at an absolute tick; events of one tick keep the
    // order in which they were added.
    void tempo(int track, uint32_t tick, uint32_t usPerQuarter);
    void program(int track, uint32_t tick, uint8_t channel, uint8_t program);
    void controller(int track, uint32_t tick, uint8_t channel, uint8_t number, uint8_t value);
    void noteOn(int track, uint32_t tick, uint8_t channel, uint8_t key, uint8_t velocity);
    void noteOff(int track, uint32_t tick, uint8_t channel, uint8_t key);
    // A note: on at `tick`, off `length` ticks later.
    void note(int track, uint32_t tick, uint32_t length, uint8_t channel, uint8_t key, uint8_t velocity);
    // The track's end-of-track event goes no earlier than `tick`.
    void endAt(int track, uint32_t tick);

    // Format 0 with one track, format 1 with more.
    std::vector<uint8_t> bytes() const;

private:
    struct Event {
        uint32_t tick;
        uint32_t order;
        std::vector<uint8_t> data;  // status and data bytes, or FF type len data
    };
    struct Track {
        std::vector<Event> events;
        uint32_t end = 0;
    };
    void add(int track, uint32_t tick, std::vector<uint8_t> data);

    uint16_t division_;
    uint32_t order_ = 0;
    std::vector<Track> tracks_;
};

}  // namespace midi
