/*
 * Gathers MIDI events by track at absolute ticks and lays them out as a Standard MIDI File. The
 * event methods all end in add, which numbers the events and moves the track's end along; bytes
 * then sorts them and turns ticks into deltas. A track has to be added first, since events for an
 * unknown index are dropped silently.
 */
#include "tools/midi/smfwriter.h"

#include <algorithm>

namespace midi {

namespace {
// Writes the low n bytes of v, highest first, as the file format wants.
void be(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Seven bits a byte, with the top bit set on all but the last. The groups come out lowest first,
// so they are kept in tmp and written backwards: 200 becomes 81 48. Five bytes hold any 32-bit
// value.
void vlq(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) out.push_back(tmp[--n]);
}
}  // namespace

int SmfWriter::addTrack() {
    tracks_.emplace_back();
    return static_cast<int>(tracks_.size() - 1);
}

void SmfWriter::add(int track, uint32_t tick, std::vector<uint8_t> data) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
    tracks_[track].events.push_back({tick, order_++, std::move(data)});
    tracks_[track].end = std::max(tracks_[track].end, tick);
}

void SmfWriter::tempo(int track, uint32_t tick, uint32_t usPerQuarter) {
    add(track, tick,
        {0xFF, 0x51, 3, static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
         static_cast<uint8_t>(usPerQuarter)});
}

void SmfWriter::program(int track, uint32_t tick, uint8_t channel, uint8_t program) {
    add(track, tick, {static_cast<uint8_t>(0xC0 | (channel & 15)), static_cast<uint8_t>(program & 0x7F)});
}

void SmfWriter::controller(int track, uint32_t tick, uint8_t channel, uint8_t number, uint8_t value) {
    add(track, tick,
        {static_cast<uint8_t>(0xB0 | (channel & 15)), static_cast<uint8_t>(number & 0x7F),
         static_cast<uint8_t>(value & 0x7F)});
}

void SmfWriter::noteOn(int track, uint32_t tick, uint8_t channel, uint8_t key, uint8_t velocity) {
    add(track, tick,
        {static_cast<uint8_t>(0x90 | (channel & 15)), static_cast<uint8_t>(key & 0x7F),
         static_cast<uint8_t>(velocity & 0x7F)});
}

void SmfWriter::noteOff(int track, uint32_t tick, uint8_t channel, uint8_t key) {
    add(track, tick, {static_cast<uint8_t>(0x80 | (channel & 15)), static_cast<uint8_t>(key & 0x7F), 64});
}

void SmfWriter::note(int track, uint32_t tick, uint32_t length, uint8_t channel, uint8_t key, uint8_t velocity) {
    noteOn(track, tick, channel, key, velocity);
    noteOff(track, tick + length, channel, key);
}

// Only ever moves the end later; an earlier tick changes nothing.
void SmfWriter::endAt(int track, uint32_t tick) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
    tracks_[track].end = std::max(tracks_[track].end, tick);
}

std::vector<uint8_t> SmfWriter::bytes() const {
    std::vector<uint8_t> out;
    be(out, 0x4D546864, 4);
    be(out, 6, 4);
    be(out, tracks_.size() > 1 ? 1 : 0, 2);
    be(out, static_cast<uint32_t>(tracks_.size()), 2);
    be(out, division_, 2);
    for (const Track& t : tracks_) {
        // Sorts a copy, so the writer stays unchanged and can take more events afterwards.
        auto events = t.events;
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            // At equal ticks the order of adding decides. A note-off added before the next note-on
            // of the same key stays ahead of it and does not cut the new note.
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t tick = 0;
        for (const Event& e : events) {
            vlq(body, e.tick - tick);
            tick = e.tick;
            body.insert(body.end(), e.data.begin(), e.data.end());
        }
        // add keeps end at or past each event's tick, so this difference cannot go below zero.
        vlq(body, t.end - tick);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        be(out, 0x4D54726B, 4);
        // The length stands before the data, which is why the body is built apart first.
        be(out, static_cast<uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

}  // namespace midi
