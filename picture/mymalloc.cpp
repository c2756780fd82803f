// mymalloc: the program's checked allocation wrappers. Every block is
// counted against the far heap, so the free figure the program and the
// graphics kit ask for falls as they allocate.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "picture/resources.h"

namespace picture {

namespace {

struct FarHeap {
    uint32_t size = 0;
    uint32_t used = 0;
    std::unordered_map<const void*, size_t> blocks;  // block -> bytes asked for
};

size_t charge(size_t size) { return (size + 15) & ~size_t{15}; }

FarHeap& heap() {
    static FarHeap h;
    return h;
}

}  // namespace

void InitFarHeap(uint32_t bytes) {
    for (auto& [block, size] : heap().blocks) std::free(const_cast<void*>(block));
    heap() = FarHeap{};
    heap().size = bytes;
}

uint32_t FarHeapFree() { return heap().size > heap().used ? heap().size - heap().used : 0; }

void* mymalloc(size_t size) {
    // Sizes round up to whole paragraphs, as the far heap hands them out.
    const size_t charged = charge(size);
    if (size == 0 || charged > FarHeapFree()) return nullptr;
    void* p = std::malloc(size);
    if (!p) return nullptr;
    heap().blocks[p] = size;
    heap().used += static_cast<uint32_t>(charged);
    return p;
}

void* mycalloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = mymalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void myfree(void* block) {
    if (!block) return;
    auto it = heap().blocks.find(block);
    if (it == heap().blocks.end()) return;  // not ours: the checker would report it
    heap().used -= static_cast<uint32_t>(charge(it->second));
    heap().blocks.erase(it);
    std::free(block);
}

void* myrealloc(void* block, size_t size) {
    if (!block) return mymalloc(size);
    auto it = heap().blocks.find(block);
    if (it == heap().blocks.end()) return nullptr;
    void* fresh = mymalloc(size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, std::min(size, it->second));
    myfree(block);
    return fresh;
}

bool IsLiveBlock(const void* block) { return block && heap().blocks.count(block) != 0; }

}  // namespace picture
