// PCX pictures in memory: 8 bits a pixel, one plane, run-length coded, the
// lines as long as the header's bytes per line, and the 256-colour palette
// behind the picture data.
#include <algorithm>
#include <cstring>

#include "platform/kits/graphics/graphics.h"

namespace kits::graphics {

namespace {

constexpr size_t kHeaderSize = 128;

int word(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

int pcxInfo(const uint8_t* data, size_t size, PcxInfo& info) {
    info = PcxInfo{};
    if (!data || size < kHeaderSize) return kErrPcx;
    if (data[0] != 0x0A || data[2] != 1 || data[3] != 8 || data[65] != 1) return kErrPcx;
    const int xmin = word(data + 4), ymin = word(data + 6), xmax = word(data + 8), ymax = word(data + 10);
    if (xmax < xmin || ymax < ymin) return kErrPcx;
    info.width = xmax - xmin + 1;
    info.height = ymax - ymin + 1;
    info.bytesPerLine = word(data + 66);
    if (info.bytesPerLine < info.width || info.width > 4096 || info.height > 4096) return kErrPcx;
    return kOk;
}

int decodePcx(const uint8_t* data, size_t size, Buffer& buffer) {
    PcxInfo info;
    if (pcxInfo(data, size, info) != kOk) return kErrPcx;
    if (!buffer.pixels || buffer.width < info.width || buffer.height < info.height) return kErrPcx;
    size_t pos = kHeaderSize;
    for (int y = 0; y < info.height; ++y) {
        uint8_t* line = buffer.pixelAt(0, y);
        int x = 0;
        while (x < info.bytesPerLine) {
            if (pos >= size) return kErrPcx;
            uint8_t b = data[pos++];
            int count = 1;
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (pos >= size) return kErrPcx;
                b = data[pos++];
            }
            // A run may not cross into the next line.
            if (x + count > info.bytesPerLine) return kErrPcx;
            const int shown = std::clamp(info.width - x, 0, count);
            if (shown > 0) std::memset(line + x, b, static_cast<size_t>(shown));
            x += count;
        }
    }
    return kOk;
}

bool pcxPalette(const uint8_t* data, size_t size, uint8_t* rgb768) {
    if (!data || size < kHeaderSize + 769 || data[size - 769] != 0x0C) return false;
    std::memcpy(rgb768, data + size - 768, 768);
    return true;
}

}  // namespace kits::graphics
