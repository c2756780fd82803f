// The encoder whose output LzUnpack reads: literals (1, eight bits) and
// matches (0, a width bit, a 10- or 13-bit distance - 1, a unary-prefixed
// length), every field least significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vestro {

std::vector<uint8_t> LzPack(const uint8_t* data, size_t size);

// Writes bits least significant first, the way the decoder reads them.
class BitWriter {
public:
    void put(uint32_t value, int count);
    void literal(uint8_t byte);
    // A back-reference `distance` (1..8192) bytes back, `length` 2..1021.
    void match(uint32_t distance, uint32_t length);
    std::vector<uint8_t> finish() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

}  // namespace vestro
