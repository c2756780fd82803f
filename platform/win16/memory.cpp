// Global and local memory blocks: handles with lock counts, moveable and
// discardable blocks. Every block lives on the host heap; a locked pointer
// stays valid until the block is freed, discarded or resized.
#include "platform/win16/internal.h"

namespace win16 {
namespace {

// No single block may be larger than this (Windows 3.1 allowed just under 16 MB).
constexpr DWORD kMaxBlock = 16u * 1024 * 1024;
constexpr DWORD kPlentyFree = 24u * 1024 * 1024;

struct Block {
    std::unique_ptr<uint8_t[]> data;
    DWORD size = 0;
    UINT flags = 0;
    int locks = 0;
    bool discarded = false;
};

detail::HandleTable<Block>& blocks() {
    static detail::HandleTable<Block> table(0x10);
    return table;
}
DWORD freeSpaceFigure = 0;

bool fill(Block& b, DWORD bytes, bool zero) {
    if (bytes > kMaxBlock) return false;
    // Room for at least one byte, so that a block of size 0 still has an address.
    b.data.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!b.data) return false;
    if (zero) std::memset(b.data.get(), 0, bytes);
    b.size = bytes;
    b.discarded = false;
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    auto b = std::make_unique<Block>();
    b->flags = flags;
    if (bytes == 0 && (flags & GMEM_MOVEABLE)) {
        b->discarded = true;  // a moveable block of no size starts out discarded
    } else if (!fill(*b, bytes, (flags & GMEM_ZEROINIT) != 0)) {
        return HGLOBAL{};
    }
    return HGLOBAL{blocks().add(std::move(b))};
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
    Block* b = blocks().get(h.value);
    if (!b) return HGLOBAL{};
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return h;
    }
    if (bytes == 0) {
        // Size 0 on a moveable block discards it, when nobody holds it locked.
        if (b->locks > 0 || !(b->flags & GMEM_MOVEABLE)) return HGLOBAL{};
        b->data.reset();
        b->size = 0;
        b->discarded = true;
        return h;
    }
    if (bytes > kMaxBlock) return HGLOBAL{};
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
    if (!data) return HGLOBAL{};
    DWORD keep = b->discarded ? 0 : std::min(bytes, b->size);
    if (keep) std::memcpy(data.get(), b->data.get(), keep);
    if (bytes > keep) {
        // Windows zeroes the new part only when asked; we always do, so stale
        // bytes of another block can never leak in.
        std::memset(data.get() + keep, 0, bytes - keep);
    }
    b->data = std::move(data);
    b->size = bytes;
    b->discarded = false;
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    return blocks().remove(h.value) ? HGLOBAL{} : h;
}

LPVOID GlobalLock(HGLOBAL h) {
    Block* b = blocks().get(h.value);
    if (!b || b->discarded) return nullptr;
    if ((b->flags & GMEM_MOVEABLE) && b->locks < 0xFF) ++b->locks;
    return b->data.get();
}

BOOL GlobalUnlock(HGLOBAL h) {
    Block* b = blocks().get(h.value);
    if (!b) return FALSE;
    if (b->locks > 0) --b->locks;
    return b->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL h) {
    Block* b = blocks().get(h.value);
    return b && !b->discarded ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
    Block* b = blocks().get(h.value);
    if (!b) return 0;
    UINT f = static_cast<UINT>(b->locks) & GMEM_LOCKCOUNT;
    if (b->flags & GMEM_DISCARDABLE) f |= GMEM_DISCARDABLE;
    if (b->discarded) f |= GMEM_DISCARDED;
    return f;
}

HGLOBAL GlobalDiscard(HGLOBAL h) {
    return GlobalReAlloc(h, 0, GMEM_MOVEABLE);
}

HGLOBAL GlobalHandle(const void* pointer) {
    WORD found = 0;
    auto p = static_cast<const uint8_t*>(pointer);
    blocks().forEach([&](WORD h, const Block& b) {
        if (!found && b.data && p >= b.data.get() && p < b.data.get() + std::max<DWORD>(b.size, 1)) found = h;
    });
    return HGLOBAL{found};
}

DWORD GlobalCompact(DWORD) {
    return freeSpaceFigure ? freeSpaceFigure : kPlentyFree;
}

DWORD GetFreeSpace(UINT) {
    return freeSpaceFigure ? freeSpaceFigure : kPlentyFree;
}

void setFreeSpaceForTest(DWORD bytes) {
    freeSpaceFigure = bytes;
}

// The local heap is the global one: the programs only ask for blocks.
HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    return GlobalAlloc(flags, bytes);
}
HLOCAL LocalFree(HLOCAL h) {
    return GlobalFree(h);
}
LPVOID LocalLock(HLOCAL h) {
    return GlobalLock(h);
}
BOOL LocalUnlock(HLOCAL h) {
    return GlobalUnlock(h);
}
UINT LocalSize(HLOCAL h) {
    return GlobalSize(h);
}
HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags) {
    return GlobalReAlloc(h, bytes, flags);
}

namespace detail {
void resetMemory() {
    blocks().clear();
    freeSpaceFigure = 0;
}
}  // namespace detail

}  // namespace win16
