// links: exhibit_engine
// Sprite-set tables and cel headers: the input is split into the sequence
// table and the header table, checked as the loader checks them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exhibit/engine/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::size_t split = std::min<std::size_t>(size - 4, data[0] * 16u);
    uint32_t pixelBytes = data[1] | data[2] << 8 | data[3] << 16;
    std::vector<uint8_t> headers(data + 4, data + 4 + split);
    std::vector<uint8_t> table(data + 4 + split, data + size);
    exhibit::SpriteSet set;
    if (exhibit::ParseSpriteSet(table, headers, pixelBytes, set)) {
        // Everything a drawing walks must lie inside what was checked.
        for (const auto& seq : set.sequences)
            for (const auto& frame : seq) {
                if (frame.paletteOffset + 1024 > table.size()) __builtin_trap();
                for (const auto& p : frame.placements)
                    if (p.cel >= set.headers.size()) __builtin_trap();
            }
    }
    return 0;
}
