// links: trail_engine
// Run-length cels drawn at clipped positions and hit-tested.
#include <cstdint>
#include <vector>

#include "trail/engine/rlecel.h"

// Draws up to 16 cels, each at an offset from the input and again at the origin, then hit-tests
// them on a small grid.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Read as signed, a byte of 0xF0 gives -16, before the picture's edge.
    const int v = static_cast<int8_t>(data[0]), h = static_cast<int8_t>(data[1]);
    trail::RleaCels cels(data + 2, size - 2);
    std::vector<uint8_t> picture(64 * 48);
    for (int i = 0; i < cels.count() && i < 16; ++i) {
        cels.drawCel(picture.data(), 64, 0, 0, 48, 64, v, h, i);
        cels.drawCel(picture.data(), 64, 0, 0, 48, 64, 0, 0, i);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) cels.hitTest(x * 7, y * 5, i);
    }
    return 0;
}
