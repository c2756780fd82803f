// RLEA run-length cels: a table of 32-bit offsets (one per cel), each cel a
// height, a width, a table of row offsets and the rows. A row is a list of
// codes: 0 n skips n transparent pixels, 1-253 give (code - 1) literal bytes,
// 254 ends the row, 255 ends the cel. Numbers are big-endian.
//
// The rows are drawn straight from the resource; every read is checked
// against the resource and every write against the destination window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trail {

class RleaCels {
public:
    RleaCels() = default;
    RleaCels(const uint8_t* data, size_t size) { prepare(data, size); }
    // Reads the cel table; cels whose header lies outside the data are empty.
    void prepare(const uint8_t* data, size_t size);
    int count() const { return static_cast<int>(cels_.size()); }
    // Width and height of a cel (0 x 0 for a bad index).
    void celSize(int cel, int& width, int& height) const;
    // Draws a cel with its top-left corner at (h, v) into pixels of
    // `rowLength` bytes a row, clipped to (top, left, bottom, right).
    void drawCel(uint8_t* pixels, int rowLength, int top, int left, int bottom, int right, int v, int h,
                 int cel) const;
    // Decodes one row from position pos: columns before skip only advance,
    // the bytes of columns skip <= column < skip + width go to
    // dest[column - skip] (dest is the first visible pixel).
    // Returns the position after the row, or 0 when the cel ends there.
    size_t drawRowClipped(size_t pos, uint8_t* dest, int skip, int width) const;
    bool hitTest(int h, int v, int cel) const;

private:
    struct Cel {
        int width = 0;
        int height = 0;
        size_t rowTable = 0;  // position of the first row offset
    };
    size_t rowStart(const Cel& c, int row) const;  // 0 when the row lies outside
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<Cel> cels_;
};

}  // namespace trail
