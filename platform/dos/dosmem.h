// DOS memory blocks (int 21h 48h allocate, 49h free, 4Ah resize) over an
// arena of a set number of paragraphs. Blocks are addressed by segment; the
// bytes of a block are reached through address().
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {

class DosMemory {
public:
    static constexpr uint16_t kBaseSegment = 0x1000;

    explicit DosMemory(uint32_t paragraphs = 0x9000);

    // 48h: a block of `paragraphs`; on failure returns 0, *error = 8
    // (insufficient memory) and *largest = the largest block available.
    uint16_t allocate(uint16_t paragraphs, uint8_t* error = nullptr, uint16_t* largest = nullptr);
    // 49h: frees the block at `segment`; false with *error = 9 when no block starts there.
    bool release(uint16_t segment, uint8_t* error = nullptr);
    // 4Ah: resizes in place; on failure *largest = the most it can grow to.
    bool resize(uint16_t segment, uint16_t paragraphs, uint8_t* error = nullptr, uint16_t* largest = nullptr);

    // The bytes of the block at `segment` (null when none starts there).
    uint8_t* address(uint16_t segment);
    uint32_t blockParagraphs(uint16_t segment) const;
    uint16_t largestFree() const;

private:
    uint32_t paragraphs_;
    std::vector<uint8_t> memory_;
    std::map<uint32_t, uint32_t> blocks_;  // start paragraph -> size in paragraphs
};

// The services on the current machine's arena, each an entry point.
// 48h: a block of `paragraphs`; kInsufficientMemory with *largest = the
// largest block there is.
Result<uint16_t> allocateMemory(uint16_t paragraphs, uint16_t* largest = nullptr);
// 49h: frees the block at `segment` (kInvalidBlock when none starts there).
Error freeMemory(uint16_t segment);
// 4Ah: resizes in place; kInsufficientMemory with *largest = the most it can grow to.
Error resizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t* largest = nullptr);
// The bytes at segment:0000 of a block (null when no block starts there).
uint8_t* segmentAddress(uint16_t segment);

}  // namespace dos
