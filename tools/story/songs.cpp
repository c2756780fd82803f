/*
 * Builds a song file in memory and packs it with LZHUF. WriteSong lays out a header, a table with
 * one entry per tune, and then the tunes, each on a 16-byte boundary; WriteMusicFile compresses
 * such a result as a whole.
 */
#include "tools/story/songs.h"

#include <stdexcept>

#include "codecs/byteorder.h"
#include "story/engine/lzhuf.h"

namespace storytools {

std::vector<uint8_t> WriteSong(uint16_t format, const std::vector<TuneIn>& tunes) {
    std::vector<uint8_t> d = {'Q', 'M', 'U', 'S', 0, 0, 0, 0};
    codecs::putLe16(&d[4], static_cast<uint16_t>(tunes.size()));
    codecs::putLe16(&d[6], format);
    d.resize(8 + 4 * tunes.size());
    const auto put = [&](uint16_t w) {
        d.push_back(static_cast<uint8_t>(w));
        d.push_back(static_cast<uint8_t>(w >> 8));
    };
    for (size_t n = 0; n < tunes.size(); ++n) {
        const TuneIn& t = tunes[n];
        while (d.size() % 16) d.push_back(0);
        const size_t header = d.size();
        // The entry is an offset, here 0, and a paragraph number: with two tunes the first header
        // is at byte 16, paragraph 1.
        codecs::putLe16(&d[8 + 4 * n], 0);
        codecs::putLe16(&d[8 + 4 * n + 2], static_cast<uint16_t>(header / 16));
        const size_t voices = t.tracks.size();
        // Positions count from the start of the file. A header at 16 with two voices puts the
        // track table at 26, the starts at 30 and the first track at 34.
        const size_t table = header + 10, starts = table + 2 * voices;
        size_t at = starts + 2 * voices;
        put(static_cast<uint16_t>(voices));
        put(static_cast<uint16_t>(table));
        put(t.speed);
        put(static_cast<uint16_t>(t.transpose));
        put(static_cast<uint16_t>(starts));
        for (const auto& track : t.tracks) {
            put(track.empty() ? 0 : static_cast<uint16_t>(at));
            at += track.size();
        }
        for (size_t v = 0; v < voices; ++v) put(v < t.starts.size() ? t.starts[v] : uint16_t{0x6400});
        for (const auto& track : t.tracks) d.insert(d.end(), track.begin(), track.end());
        // Positions are stored in 16 bits; the size is at least as large as each of them, so
        // checking it here catches one that was cut short.
        if (d.size() > 0xFFFF) throw std::runtime_error("song data past 64 KB");
    }
    return d;
}

std::vector<uint8_t> WriteMusicFile(const std::vector<uint8_t>& song) { return story::LzhufEncode(song.data(), song.size()); }

}  // namespace storytools
