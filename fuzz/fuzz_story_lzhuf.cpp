// links: story_engine
// Both LZHUF decoders on any block, into an output of a size the input picks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "story/engine/lzhuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const size_t capacity = (data[0] | data[1] << 8) * 4u;
    std::vector<uint8_t> out(capacity);
    story::MemorySource one(data + 2, size - 2);
    story::LzhufDecode(one, out.data(), out.size());

    story::MemorySource chunked(data + 2, size - 2);
    story::LzhufDecodeChunked d;
    std::vector<uint8_t> area(story::LzhufDecodeChunked::kChunkArea + story::LzhufDecodeChunked::kChunkSlack);
    size_t kept = data[0] % 2 ? 100 : 0;
    for (int i = 0; i < 4 && !d.finished(); ++i) {
        if (d.next(chunked, area.data(), area.size(), kept) < 0) break;
    }
    return 0;
}
