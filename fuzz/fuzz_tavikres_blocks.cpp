// links: trail_engine
// The block decoder into a cel-sized destination.
#include <cstdint>
#include <vector>

#include "codecs/blockcodec.h"
#include "trail/engine/cbmpreader.h"

// Decodes the same bytes twice: first as bare blocks into a cel whose size the input chooses, then
// as a CBMP whose cel sizes come from its own data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the cel's size (up to 64 x 64).
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    // Both sides are rounded up to whole blocks of 8, so a width of 9 gives rows of 16 and 64
    // stays 64.
    const int rowLength = (width + 7) / 8 * 8, rows = (height + 7) / 8 * 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowLength) * rows);
    std::vector<uint8_t> image(data + 2, data + size);
    codecs::decodeToRows(image.data(), image.size(), width, height, pixels.data(), rowLength, rows);
    trail::CbmpReader reader(image.data(), image.size());
    for (int i = 0; i < reader.cbmpCount() && i < 4; ++i) {
        int w = 0, h = 0;
        reader.cbmpCelSize(i, w, h);
        // Skipping sizes over 256 bounds the buffer allocated for each cel.
        if (w > 256 || h > 256) continue;
        const int rl = (w + 7) / 8 * 8, r = (h + 7) / 8 * 8;
        std::vector<uint8_t> cel(static_cast<size_t>(rl) * r + 1);
        if (rl > 0 && r > 0) reader.decodeCel(i, cel.data(), rl, r, h);
    }
    return 0;
}
