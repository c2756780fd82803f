// links: exhibit_engine
// The font resource decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exhibit/engine/bitmap.h"

// Feeds the input to DecodeFont and traps when an accepted font yields a pixel count other than
// its bitmap's width times its height.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> r(data, data + size);
    exhibit::Bitmap b;
    std::vector<uint8_t> pixels;
    if (exhibit::DecodeFont(r, b, pixels) && pixels.size() != static_cast<std::size_t>(b.width()) * b.height())
        __builtin_trap();
    return 0;
}
