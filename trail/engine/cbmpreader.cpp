/*
 * Reads cel sizes and pixels from a CBMP resource. Both cel calls test for missing data before the
 * index, because a missing resource has a count of 0 and would otherwise be reported as a bad
 * index.
 */
#include "trail/engine/cbmpreader.h"

#include <algorithm>

#include "codecs/blockcodec.h"
#include "trail/engine/byteorder.h"

namespace trail {

using codecs::decodeToRows;

void remapReservedColours(uint8_t* pixels, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t v = pixels[i];
        if ((v >= 1 && v <= 9) || v >= 245) pixels[i] = 120;
    }
}

int CbmpReader::cbmpCount() const {
    if (!data_ || size_ < 2) return 0;
    int n = getLe16(data_);
    // Only entries that lie inside the resource count.
    int fit = static_cast<int>((size_ - 2) / 12);
    return std::min(n, fit);
}

int CbmpReader::cbmpCelSize(int i, int& width, int& height) const {
    if (!data_) return 1;
    if (i < 0 || i >= cbmpCount()) return 2;
    const uint8_t* e = data_ + 2 + 12 * i;
    width = static_cast<int16_t>(getLe16(e));
    height = static_cast<int16_t>(getLe16(e + 2));
    // Sizes are signed words; a negative one becomes an empty cel.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    return 0;
}

int CbmpReader::decodeCel(int i, uint8_t* pixels, int rowLength, int rows, int pictureRows) const {
    if (!data_) return 1;
    if (i < 0 || i >= cbmpCount()) return 2;
    const uint8_t* e = data_ + 2 + 12 * i;
    int height = static_cast<int16_t>(getLe16(e + 2));
    uint32_t offset = getLe32(e + 4);
    if (offset < size_ && height > 0) decodeToRows(data_ + offset, size_ - offset, 0, height, pixels, rowLength, rows);
    // Runs even when nothing was decoded, and covers the picture's visible rows, not the padding
    // rows below them.
    remapReservedColours(pixels, static_cast<size_t>(std::min(pictureRows, rows)) * rowLength);
    return 0;
}

}  // namespace trail
