// links: platform_kits_graphics
// The graphics kit's PCX decoder and palette reader.
#include <cstddef>
#include <cstdint>

#include "platform/kits/graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace gx = kits::graphics;
    gx::PcxInfo info;
    uint8_t palette[768];
    // Runs ahead of the header check, so input that pcxInfo refuses still reaches the palette
    // reader.
    gx::pcxPalette(data, size, palette);
    // The limit is inclusive: 1024 x 1024 is still decoded, 1025 x 1024 is skipped.
    if (gx::pcxInfo(data, size, info) != gx::kOk || info.width * info.height > 1 << 20) return 0;
    gx::Buffer b;
    if (gx::createBuffer(b, gx::kBufferLinear, info.width, info.height) != gx::kOk) return 0;
    // The result is ignored, so a failed decode still reaches deleteBuffer.
    gx::decodePcx(data, size, b);
    gx::deleteBuffer(b);
    return 0;
}
