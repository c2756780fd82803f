// links: trail_engine
// Compressed sound resources from outside: parse, read, seek, loop, through
// both the memory stream and the buffered file stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "trail/engine/psnd.h"
#include "trail/engine/stream.h"

namespace {

// A stream whose status is nonzero is left alone. Otherwise the seed alone picks the region and
// seek target, so an input replays identically.
void exercise(trail::ChunkedSoundStream& s, uint32_t seed) {
    if (s.status() != 0) return;
    uint8_t buf[2048];
    const int32_t count = static_cast<int32_t>(s.sampleCount());
    // With seed 0 the arguments are 0, -1 and count; a count below 512 can make the third
    // negative.
    s.setRegion(static_cast<int32_t>(seed % 977), static_cast<int32_t>(seed % 3001) - 1,
                count - static_cast<int32_t>(seed % 513), 0);
    // Bounded work: a few reads, a seek, a few more.
    for (int i = 0; i < 8; ++i) {
        uint32_t n = sizeof buf;
        const int r = s.read(buf, n);
        // Reaching the end rewinds, so the remaining passes read again from sample 0.
        if (r == trail::kStreamEnd) s.seek(0);
        else if (r != trail::kStreamGood) break;
    }
    // The + 1 lets the target be count itself and keeps the divisor nonzero for an empty sound.
    s.seek(static_cast<int32_t>(seed % (static_cast<uint32_t>(count) + 1)));
    for (int i = 0; i < 4; ++i) {
        uint32_t n = sizeof buf;
        if (s.read(buf, n) != trail::kStreamGood) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Bytes 01 02 ... 03 give 0x030201, so the seed stays within 24 bits.
    const uint32_t seed = size >= 4 ? (data[0] | (data[1] << 8) | (data[size - 1] << 16)) : 0;
    {
        trail::ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(data, static_cast<uint32_t>(size)));
        exercise(s, seed);
    }
    {
        std::vector<uint8_t> file(data, data + size);
        // An offset equal to the size yields 0 bytes, one beyond it -1. The lambda refers to file,
        // which must outlive the stream.
        auto reader = [&file](uint32_t off, uint8_t* dst, uint32_t n) -> int32_t {
            if (off > file.size()) return -1;
            const uint32_t k = std::min<uint32_t>(n, static_cast<uint32_t>(file.size()) - off);
            std::memcpy(dst, file.data() + off, k);
            return static_cast<int32_t>(k);
        };
        trail::ChunkedSoundStream s(
            std::make_unique<trail::BufferedFileStream>(reader, 0, static_cast<uint32_t>(size), 8192, 70));
        exercise(s, seed);
    }
    return 0;
}
