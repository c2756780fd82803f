/*
 * Walks the chunks of a RIFF WAVE block, taking the format from one chunk and returning at the
 * first data chunk after it; other chunks are stepped over. The result points into the caller's
 * bytes, so they must outlive it.
 */
#include "platform/audio/wave.h"

#include <cstring>

namespace audio {

namespace {
// The cast keeps a top byte of 0x80 or more from being shifted into an int's sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::optional<WaveData> parseWave(const uint8_t* data, size_t size, std::string& error) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE sound";
        return std::nullopt;
    }
    // The RIFF length may claim less than the block holds, never more.
    const size_t end = std::min<size_t>(size, 8 + static_cast<size_t>(le32(data + 4)));
    bool haveFormat = false;
    WaveData w;
    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        const size_t length = le32(chunk + 4);
        // The loop condition guarantees eight bytes from pos, so this subtraction cannot wrap.
        if (length > end - pos - 8) {
            error = "truncated WAVE chunk";
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) {
                error = "short WAVE format";
                return std::nullopt;
            }
            const uint16_t tag = le16(chunk + 8);
            w.format.channels = le16(chunk + 10);
            // A stored rate too large for an int turns negative here and fails the range check
            // below.
            w.format.rate = static_cast<int>(le32(chunk + 12));
            w.format.bits = le16(chunk + 22);
            if (tag != 1 || (w.format.channels != 1 && w.format.channels != 2) ||
                (w.format.bits != 8 && w.format.bits != 16) || w.format.rate < 1000 || w.format.rate > 96000) {
                error = "unsupported WAVE format";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "WAVE data before its format";
                return std::nullopt;
            }
            w.samples = chunk + 8;
            // A partial last frame is dropped: with 4-byte frames, 1003 bytes become 1000.
            w.size = length - length % static_cast<size_t>(w.format.frameBytes());
            return w;
        }
        // Chunks are padded to an even length, and the pad byte is not counted in the length
        // field.
        pos += 8 + length + (length & 1);
    }
    error = haveFormat ? "WAVE sound without data" : "WAVE sound without a format";
    return std::nullopt;
}

}  // namespace audio
