/*
 * Builds the little-endian grade tables and copies text out as raw bytes. Each table is allocated
 * at its final size and then filled at fixed offsets, with its variable-length list last, directly
 * after that list's count.
 */
#include <algorithm>
#include <cstddef>

#include "codecs/byteorder.h"
#include "tools/qbl/qbl.h"

namespace qbl {

Bytes makeGrad(uint16_t grade, const std::vector<uint16_t>& templates) {
    Bytes out(4 + 2 * templates.size());
    codecs::putLe16(out.data(), grade);
    codecs::putLe16(out.data() + 2, static_cast<uint16_t>(templates.size()));
    for (size_t i = 0; i < templates.size(); ++i) codecs::putLe16(out.data() + 4 + 2 * i, templates[i]);
    return out;
}

Bytes makeGsub(const GsubTable& table) {
    // The count is stored in one byte, so types past the 255th are dropped.
    const size_t m = std::min<size_t>(table.types.size(), 255);
    // 283 is 2 for the grade, 17 blocks of 16, four 16-bit totals and the count byte.
    Bytes out(283 + m);
    codecs::putLe16(out.data(), table.grade);
    for (size_t k = 0; k < table.blocks.size(); ++k) {
        // The last block, k = 16, starts at 258 and ends at 274, where the totals begin.
        uint8_t* p = out.data() + 2 + 16 * k;
        const GsubBlock& b = table.blocks[k];
        codecs::putLe16(p, b.low1);
        codecs::putLe16(p + 2, b.high1);
        codecs::putLe16(p + 4, b.low2);
        codecs::putLe16(p + 6, b.high2);
        codecs::putLe16(p + 8, b.lowResult);
        codecs::putLe16(p + 10, b.highResult);
        p[12] = b.test;
        p[13] = b.count;
        codecs::putLe16(p + 14, b.regroup);
    }
    codecs::putLe16(out.data() + 274, table.smallestTotal);
    codecs::putLe16(out.data() + 276, table.largestTotal);
    codecs::putLe16(out.data() + 278, table.mostValues);
    codecs::putLe16(out.data() + 280, table.operations);
    out[282] = static_cast<uint8_t>(m);
    for (size_t i = 0; i < m; ++i) out[283 + i] = table.types[i];
    return out;
}

Bytes makeText(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace qbl
