// The trail game's reader of CBMP resources: cels in the block codec, with
// the values the game reserves for its palette turned into one plain colour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trail {

// A reader over a CBMP resource (cel count, entries of width, height, offset).
class CbmpReader {
public:
    // `data` may be null for a missing resource.
    CbmpReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    bool missing() const { return data_ == nullptr; }
    int cbmpCount() const;
    // 0 on success, 2 for a bad index, 1 when the resource is missing.
    int cbmpCelSize(int i, int& width, int& height) const;
    // Decodes cel i into pixels of `rows` rows of `rowLength` bytes (which must
    // hold whole tiles), then turns every value 1-9 and 245-255 into 120.
    // 0 on success (also after a damaged stream: the cel stays partly drawn),
    // 2 for a bad index, 1 when missing.
    int decodeCel(int i, uint8_t* pixels, int rowLength, int rows, int pictureRows) const;

private:
    const uint8_t* data_;
    size_t size_;
};

// Turns the reserved values 1-9 and 245-255 into 120 (0 stays transparent).
void remapReservedColours(uint8_t* pixels, size_t n);

}  // namespace trail
