/*
 * Hands out blocks first-fit from one byte arena, with an ordered map from start paragraph to size
 * as the only record. Free space is whatever lies between map entries, so freed neighbours join by
 * themselves. A segment is kBaseSegment plus the start paragraph; the other calls subtract the
 * base again and need the exact start of a block. The free functions work on the current machine's
 * arena, and all but segmentAddress call dosEntry() first.
 */
#include "platform/dos/dosmem.h"

#include <algorithm>
#include <cstddef>

#include "platform/dos/machine.h"

namespace dos {

// The cap keeps segments within 16 bits: 0x1000 + 0xEFFF = 0xFFFF.
DosMemory::DosMemory(uint32_t paragraphs)
    : paragraphs_(std::min<uint32_t>(paragraphs, 0xEFFF)), memory_(static_cast<size_t>(paragraphs_) * 16, 0) {}

uint16_t DosMemory::largestFree() const {
    uint32_t prevEnd = 0, best = 0;
    for (const auto& [start, size] : blocks_) {
        best = std::max(best, start - prevEnd);
        prevEnd = start + size;
    }
    best = std::max(best, paragraphs_ - prevEnd);
    return static_cast<uint16_t>(std::min<uint32_t>(best, 0xFFFF));
}

uint16_t DosMemory::allocate(uint16_t paragraphs, uint8_t* error, uint16_t* largest) {
    uint32_t prevEnd = 0;
    auto fits = [&](uint32_t gap) { return paragraphs != 0 && gap >= paragraphs; };
    for (const auto& [start, size] : blocks_) {
        if (fits(start - prevEnd)) break;
        prevEnd = start + size;
    }
    bool ok = paragraphs != 0 && prevEnd + paragraphs <= paragraphs_;
    if (ok) {
        // A block resized to zero still owns its start, so prevEnd can equal an existing key. This
        // check refuses the request instead of overwriting that entry.
        auto next = blocks_.lower_bound(prevEnd);
        ok = next == blocks_.end() || next->first >= prevEnd + paragraphs;
    }
    if (!ok) {
        if (error) *error = 8;
        if (largest) *largest = largestFree();
        return 0;
    }
    blocks_[prevEnd] = paragraphs;
    std::fill_n(memory_.begin() + static_cast<std::ptrdiff_t>(prevEnd) * 16, static_cast<size_t>(paragraphs) * 16, 0);
    return static_cast<uint16_t>(kBaseSegment + prevEnd);
}

bool DosMemory::release(uint16_t segment, uint8_t* error) {
    if (segment < kBaseSegment || blocks_.erase(segment - kBaseSegment) == 0) {
        if (error) *error = 9;
        return false;
    }
    return true;
}

bool DosMemory::resize(uint16_t segment, uint16_t paragraphs, uint8_t* error, uint16_t* largest) {
    if (segment < kBaseSegment) {
        if (error) *error = 9;
        return false;
    }
    auto it = blocks_.find(segment - kBaseSegment);
    if (it == blocks_.end()) {
        if (error) *error = 9;
        return false;
    }
    auto next = std::next(it);
    // Blocks never move, so growth stops at the next block or the arena's end: a block at 0x10
    // with the next at 0x50 has room for 0x40 paragraphs, its present size included. Paragraphs
    // gained this way are not cleared, unlike those from allocate.
    uint32_t limit = next == blocks_.end() ? paragraphs_ : next->first;
    uint32_t room = limit - it->first;
    if (paragraphs > room) {
        if (error) *error = 8;
        if (largest) *largest = static_cast<uint16_t>(std::min<uint32_t>(room, 0xFFFF));
        return false;
    }
    it->second = paragraphs;
    return true;
}

uint8_t* DosMemory::address(uint16_t segment) {
    if (segment < kBaseSegment || !blocks_.count(segment - kBaseSegment)) return nullptr;
    // The arena is never reallocated after construction, so this pointer survives changes to other
    // blocks.
    return memory_.data() + static_cast<size_t>(segment - kBaseSegment) * 16;
}

uint32_t DosMemory::blockParagraphs(uint16_t segment) const {
    if (segment < kBaseSegment) return 0;
    auto it = blocks_.find(segment - kBaseSegment);
    return it == blocks_.end() ? 0 : it->second;
}

Result<uint16_t> allocateMemory(uint16_t paragraphs, uint16_t* largest) {
    Machine& m = machine();
    m.dosEntry();
    uint8_t error = 0;
    uint16_t segment = m.dosMemory().allocate(paragraphs, &error, largest);
    // Zero can only mean failure, since real segments start at 0x1000.
    if (!segment) return kInsufficientMemory;
    return segment;
}

Error freeMemory(uint16_t segment) {
    Machine& m = machine();
    m.dosEntry();
    return m.dosMemory().release(segment) ? kOk : kInvalidBlock;
}

Error resizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
    Machine& m = machine();
    m.dosEntry();
    uint8_t error = 0;
    if (m.dosMemory().resize(segment, paragraphs, &error, largest)) return kOk;
    return error == 8 ? kInsufficientMemory : kInvalidBlock;
}

uint8_t* segmentAddress(uint16_t segment) { return machine().dosMemory().address(segment); }

}  // namespace dos
