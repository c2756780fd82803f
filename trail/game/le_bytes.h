// Little-endian words at explicit offsets of a byte buffer. Every on-disk
// record of the game is read and written through these; callers pass offsets
// that lie inside the buffer (the record layouts are checked at compile time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trail {

inline uint16_t readLe16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t readLe32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(readLe16(bytes, offset)) |
           (static_cast<uint32_t>(readLe16(bytes, offset + 2)) << 16);
}

inline void writeLe16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void writeLe32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    writeLe16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
    writeLe16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace trail
