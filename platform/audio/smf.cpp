/*
 * Decodes a MIDI file in three stages: the header fixes the time base, the tracks become
 * TickEvents in one shared list, and that list is sorted and replayed to turn ticks into
 * microseconds. Tempo changes travel in the same list as the notes, so a tempo read from one track
 * also governs the others. Reader makes the bounds checks and remembers its first failure, so
 * several fields can be read before ok is tested once. A failure sets the error text and returns
 * nothing, dropping events already gathered.
 */
#include "platform/audio/smf.h"

#include <algorithm>

namespace audio {

namespace {

// Caps that keep a hostile file from asking for unbounded work.
constexpr size_t kMaxTracks = 256;
constexpr size_t kMaxEvents = 1u << 22;

struct Reader {
    const uint8_t* p;
    size_t size;
    size_t pos = 0;
    bool ok = true;
    // The last test matters because size - pos would wrap to a huge value if pos were ever past
    // the end.
    bool has(size_t n) const { return ok && size - pos >= n && pos <= size; }
    uint8_t u8() {
        if (!has(1)) {
            ok = false;
            return 0;
        }
        return p[pos++];
    }
    uint32_t be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | u8();
        return v;
    }
    // Seven bits a byte, high group first, with the top bit set on all but the last: 0x81 0x40
    // gives (1 << 7) | 0x40 = 192. At the end of input u8() returns 0, which ends the loop with ok
    // already false.
    uint32_t vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = u8();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        ok = false;  // more than four bytes
        return 0;
    }
    void skip(uint64_t n) {
        if (!ok || n > size - pos) {
            ok = false;
            return;
        }
        pos += static_cast<size_t>(n);
    }
};

struct TickEvent {
    uint64_t tick;
    uint32_t order;  // keeps the file's order among equal ticks
    uint8_t status, d1, d2;
    uint32_t tempo;  // status 0xFF: a tempo change
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two.
int dataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

}  // namespace

std::optional<Song> parseSmf(const uint8_t* data, size_t size, std::string& error) {
    Reader r{data, size};
    // 14 bytes are the id, the length and the three 16-bit fields, so the header reads below
    // cannot run out.
    if (!r.has(14) || r.be(4) != 0x4D546864) {
        error = "not a MIDI file";
        return std::nullopt;
    }
    const uint32_t headerLength = r.be(4);
    if (headerLength < 6 || headerLength > size - r.pos) {
        error = "bad MIDI header";
        return std::nullopt;
    }
    const size_t headerEnd = r.pos + headerLength;
    const uint16_t format = static_cast<uint16_t>(r.be(2));
    const uint16_t tracks = static_cast<uint16_t>(r.be(2));
    const uint16_t division = static_cast<uint16_t>(r.be(2));
    // A header may be longer than the six bytes read here; the tracks start after its stated
    // length.
    r.pos = headerEnd;
    if (format > 2 || tracks == 0 || tracks > kMaxTracks || division == 0) {
        error = "unsupported MIDI header";
        return std::nullopt;
    }
    // Microseconds per tick: tempo-based (ticks per quarter note) or SMPTE.
    const bool smpte = division & 0x8000;
    double smpteUsPerTick = 0;
    if (smpte) {
        // The high byte holds the frame rate negated: 0xE7 is -25, so 25 frames a second, and with
        // 40 ticks a frame a tick lasts 1e6 / 1000 = 1000 us.
        int fps = -static_cast<int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) {
            error = "bad MIDI time division";
            return std::nullopt;
        }
        smpteUsPerTick = 1e6 / ((fps == 29 ? 29.97 : fps) * perFrame);
    }

    std::vector<TickEvent> all;
    uint64_t lastTick = 0;
    uint64_t trackOffset = 0;  // format 2: tracks follow one another
    uint32_t order = 0;
    int found = 0;
    // A file holding fewer tracks than its header claims is accepted as long as one is found.
    while (found < tracks && r.has(8)) {
        const uint32_t id = r.be(4);
        const uint32_t length = r.be(4);
        if (length > size - r.pos) {
            error = "truncated MIDI track";
            return std::nullopt;
        }
        if (id != 0x4D54726B) {  // not MTrk: skip the chunk
            r.skip(length);
            continue;
        }
        ++found;
        // The track gets its own reader, so its events cannot read into the next chunk, and the
        // outer reader moves on by the stated length wherever the track's end event falls.
        Reader t{data + r.pos, length};
        r.skip(length);
        uint64_t tick = trackOffset;
        uint8_t running = 0;
        bool ended = false;
        while (!ended && t.has(1)) {
            tick += t.vlq();
            uint8_t b = t.u8();
            if (!t.ok) break;
            if (b == 0xFF) {
                const uint8_t type = t.u8();
                const uint32_t len = t.vlq();
                // The tempo bytes below are read straight from the buffer, so the length has to be
                // checked first.
                if (!t.ok || len > t.size - t.pos) {
                    error = "bad MIDI meta event";
                    return std::nullopt;
                }
                if (type == 0x51 && len == 3) {
                    const uint32_t tempo = (t.p[t.pos] << 16) | (t.p[t.pos + 1] << 8) | t.p[t.pos + 2];
                    all.push_back({tick, order++, 0xFF, 0, 0, tempo});
                } else if (type == 0x2F) {
                    ended = true;
                }
                t.skip(len);
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {
                const uint32_t len = t.vlq();
                t.skip(len);
                if (!t.ok) {
                    error = "bad MIDI system exclusive event";
                    return std::nullopt;
                }
                continue;
            }
            if (b >= 0xF1) {
                error = "bad MIDI event";
                return std::nullopt;
            }
            uint8_t status;
            uint8_t d1;
            if (b & 0x80) {
                status = running = b;
                d1 = t.u8();
            } else {
                // Zero can mean "no status yet" because a stored status has its top bit set.
                if (!running) {
                    error = "MIDI data without a status";
                    return std::nullopt;
                }
                status = running;
                d1 = b;
            }
            const uint8_t d2 = dataBytes(status) == 2 ? t.u8() : 0;
            if (!t.ok || (d1 | d2) & 0x80) {
                error = "bad MIDI channel event";
                return std::nullopt;
            }
            if (all.size() >= kMaxEvents) {
                error = "too many MIDI events";
                return std::nullopt;
            }
            all.push_back({tick, order++, status, d1, d2, 0});
        }
        // Reached with ok false when a delta time or status could not be read. A track that simply
        // ends without an end event passes.
        if (!t.ok) {
            error = "truncated MIDI track";
            return std::nullopt;
        }
        lastTick = std::max(lastTick, tick);
        if (format == 2) trackOffset = tick;
    }
    if (found == 0) {
        error = "MIDI file without tracks";
        return std::nullopt;
    }
    // The order number settles equal ticks, so a tempo change stored before a note at the same
    // tick is also applied before it.
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    Song song;
    song.events.reserve(all.size());
    // Until a tempo event arrives a quarter note lasts 500,000 us; at 96 ticks a quarter that is
    // about 5208.3 us a tick.
    double usPerTick = smpte ? smpteUsPerTick : 500000.0 / division;
    double us = 0;
    uint64_t tick = 0;
    for (const TickEvent& e : all) {
        // The gap is charged at the rate in force before this event, so a tempo change affects
        // only later ticks. The sum stays fractional and is cut to whole microseconds only on
        // output, so rounding does not pile up.
        us += static_cast<double>(e.tick - tick) * usPerTick;
        tick = e.tick;
        if (e.status == 0xFF) {
            if (!smpte && e.tempo > 0) usPerTick = static_cast<double>(e.tempo) / division;
            continue;
        }
        song.events.push_back({static_cast<uint64_t>(us), e.status, e.d1, e.d2});
    }
    // A track may end after its last event. lastTick is at least the tick of the last event, so
    // the subtraction cannot wrap.
    us += static_cast<double>(lastTick - tick) * usPerTick;
    song.lengthUs = static_cast<uint64_t>(us);
    return song;
}

}  // namespace audio
