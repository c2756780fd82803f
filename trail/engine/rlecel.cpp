/*
 * Draws run-length coded cels and answers hit tests without unpacking them first. prepare turns
 * the offset table into one Cel per entry; drawing and hit testing then find a row through
 * rowStart and walk its codes in place. The resource bytes are pointed to, not copied, so they
 * must stay valid until the next prepare or the last use. Position 0 means failure or end
 * throughout, which no row can have because a row table starts at 4 or later.
 */
#include "trail/engine/rlecel.h"

#include <algorithm>

#include "trail/engine/byteorder.h"

namespace trail {

void RleaCels::prepare(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = data ? size : 0;
    cels_.clear();
    if (size_ < 4) return;
    // The first cel's offset doubles as the length of the table: 12 means three cels. Capping by
    // the size keeps the table reads below inside the data.
    size_t n = getBe32(data_) / 4;
    n = std::min(n, size_ / 4);
    cels_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t o = getBe32(data_ + 4 * i);
        // A rejected entry stays 0 x 0 instead of being dropped, so the cels after it keep their
        // index.
        if (o > size_ || size_ - o < 4) continue;
        Cel c;
        c.height = getBe16(data_ + o);
        c.width = getBe16(data_ + o + 2);
        c.rowTable = o + 4;
        // Every row needs its offset in the table.
        if ((size_ - c.rowTable) / 4 < static_cast<size_t>(c.height)) continue;
        cels_[i] = c;
    }
}

void RleaCels::celSize(int cel, int& width, int& height) const {
    width = height = 0;
    if (cel < 0 || cel >= count()) return;
    width = cels_[cel].width;
    height = cels_[cel].height;
}

size_t RleaCels::rowStart(const Cel& c, int row) const {
    size_t r = getBe32(data_ + c.rowTable + 4 * static_cast<size_t>(row));
    if (r >= size_ - c.rowTable) return 0;
    return c.rowTable + r;
}

size_t RleaCels::drawRowClipped(size_t pos, uint8_t* dest, int skip, int width) const {
    const int end = skip + width;
    int col = 0;
    while (pos < size_) {
        uint8_t code = data_[pos++];
        if (code == 254) return pos;
        if (code == 255) return 0;
        if (code == 0) {
            if (pos >= size_) return 0;
            col += data_[pos++];
            continue;
        }
        size_t n = code - 1u;
        if (n > size_ - pos) return 0;
        // Code 6 at column 0 brings five bytes; with skip 2 and width 3, columns 2 to 4 land in
        // dest[0] to dest[2]. Decoding goes on beyond the window because only code 254 shows where
        // the next row begins.
        for (size_t i = 0; i < n; ++i, ++col) {
            if (col >= skip && col < end) dest[col - skip] = data_[pos + i];
        }
        pos += n;
    }
    return 0;
}

void RleaCels::drawCel(uint8_t* pixels, int rowLength, int top, int left, int bottom, int right, int v, int h,
                       int cel) const {
    if (cel < 0 || cel >= count() || !pixels) return;
    const Cel& c = cels_[cel];
    const int dTop = v, dLeft = h, dBottom = v + c.height, dRight = h + c.width;
    const int cTop = std::max(dTop, top), cLeft = std::max(dLeft, left);
    const int cBottom = std::min(dBottom, bottom), cRight = std::min(dRight, right);
    if (cTop >= cBottom || cLeft >= cRight) return;
    const int firstRow = cTop - dTop;
    const int rows = cBottom - cTop;
    // Columns are counted from the cel's left edge; only the visible window
    // [skip, skip + width) of each row is written.
    const int skip = cLeft - dLeft;
    const int width = cRight - cLeft;
    // pixels is the pixel at (top, left) of the clip rectangle, not at the origin, hence the
    // subtractions.
    uint8_t* row = pixels + static_cast<ptrdiff_t>(cTop - top) * rowLength + (cLeft - left);
    if (skip == 0 && width == c.width) {
        // Whole rows: each row goes on from where the previous one ended.
        size_t pos = rowStart(c, firstRow);
        for (int i = 0; i < rows && pos != 0; ++i, row += rowLength) pos = drawRowClipped(pos, row, 0, width);
        return;
    }
    for (int i = 0; i < rows; ++i, row += rowLength) {
        size_t pos = rowStart(c, firstRow + i);
        if (pos == 0) return;
        if (drawRowClipped(pos, row, skip, width) == 0) return;
    }
}

bool RleaCels::hitTest(int h, int v, int cel) const {
    if (cel < 0 || cel >= count()) return false;
    const Cel& c = cels_[cel];
    if (v < 0 || h < 0 || v >= c.height || h >= c.width) return false;
    size_t pos = rowStart(c, v);
    if (pos == 0) return false;
    int col = 0;
    // Only codes and skip counts are read; literal bytes are jumped over, and a position beyond
    // the data ends the loop.
    while (pos < size_ && col < h) {
        uint8_t code = data_[pos++];
        if (code == 254 || code == 255) return false;
        if (code == 0) {
            if (pos >= size_) return false;
            col += data_[pos++];
            continue;
        }
        int n = code - 1;
        if (col < h && h <= col + n) return true;
        col += n;
        pos += static_cast<size_t>(n);
    }
    return false;
}

}  // namespace trail
