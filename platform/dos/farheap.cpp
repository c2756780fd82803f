// The C runtime's far heap over the machine's conventional memory (see crt.h).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/crt.h"
#include "platform/dos/machine.h"

namespace dos::crt {

namespace {

Machine::FarHeap& heap() { return machine().farHeap; }

// Rounds a byte count up to whole 16-byte paragraphs but still answers in bytes: 17 gives 32.
uint64_t paragraphs(size_t size) { return (static_cast<uint64_t>(size) + 15) & ~uint64_t{15}; }

// A size set by setFarCoreLeftForTest wins; otherwise the heap is conventional memory less the
// program image, or 0 when the image is larger.
uint32_t heapSize() {
    const Machine::FarHeap& h = heap();
    if (h.size) return *h.size;
    const uint32_t conventional = machine().config().dosKb * 1024;
    return conventional > h.imageBytes ? conventional - h.imageBytes : 0;
}

}  // namespace

void setProgramImageBytes(uint32_t bytes) { heap().imageBytes = bytes; }

uint32_t farcoreleft() {
    const uint32_t size = heapSize(), used = heap().used;
    // The image size can be set after blocks exist, so used may exceed size; the test stops the
    // subtraction from wrapping.
    return size > used ? size - used : 0;
}

void* farmalloc(size_t size) {
    const uint64_t charged = paragraphs(size);
    if (size == 0 || charged > farcoreleft()) return nullptr;
    Machine::FarHeap& h = heap();
    // make_unique zeroes the bytes, which farcalloc relies on. The block keeps the requested size,
    // from which farfree works out the same charge to give back.
    Machine::FarHeap::Block block{std::make_unique<uint8_t[]>(size), size};
    void* p = block.bytes.get();
    h.blocks.emplace(p, std::move(block));
    h.used += static_cast<uint32_t>(charged);
    return p;
}

void* farcalloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    return farmalloc(count * size);  // blocks start cleared
}

void farfree(void* block) {
    if (!block) return;
    Machine::FarHeap& h = heap();
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) return;
    h.used -= static_cast<uint32_t>(paragraphs(it->second.size));
    h.blocks.erase(it);
}

void* farrealloc(void* block, size_t size) {
    if (!block) return farmalloc(size);
    Machine::FarHeap& h = heap();
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) return nullptr;
    const size_t old = it->second.size;
    // The old block is still charged here, so there must be room for both at once. On failure, or
    // for size 0, the old block stays valid and the caller still owns it.
    void* fresh = farmalloc(size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, std::min(size, old));
    farfree(block);
    return fresh;
}

bool isFarBlock(const void* block) { return block && heap().blocks.count(block) != 0; }

void freeFarHeap() {
    Machine::FarHeap& h = heap();
    h.blocks.clear();
    h.used = 0;
}

void setFarCoreLeftForTest(uint32_t bytes) {
    Machine::FarHeap& h = heap();
    // Adding what is in use makes farcoreleft() answer exactly `bytes` now, and later allocations
    // lower it as usual.
    h.size = h.used + bytes;
}

}  // namespace dos::crt
