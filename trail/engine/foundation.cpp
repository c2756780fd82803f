/*
 * Implements movable memory blocks, the pointer array built on them and the rectangle arithmetic.
 * A GlobalBlock counts nested locks itself and holds at most one system lock: the first lock
 * fetches the address and the last unlock lets the memory move again. Failures are mostly recorded
 * in error_, which later successes do not clear, while a failed allocate goes to the shell's fatal
 * exit. PointerArray resizes its block while unlocked and locks it just for each access.
 */
#include "trail/engine/foundation.h"

#include "trail/engine/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace trail {

using namespace win16;

GlobalBlock::GlobalBlock(uint32_t size) : GlobalBlock(size, 1) {}

GlobalBlock::GlobalBlock(uint32_t size, uint16_t flags) : size_(size), flags_(flags) {
    // A block of size 0 gets no memory; a later resize to a nonzero size allocates it.
    if (size_ > 0) allocate();
}

GlobalBlock::GlobalBlock(const GlobalBlock& other) : RootObject(), size_(other.size_), flags_(other.flags_) {
    if (size_ == 0) return;
    allocate();
    // Locking changes the source's lock count, hence the cast; the matching unlock restores it.
    // The copy itself starts unlocked, whatever the source's state.
    auto& source = const_cast<GlobalBlock&>(other);
    const void* from = source.lock();
    void* to = lock();
    if (from && to) std::memcpy(to, from, size_);
    if (to) unlock();
    if (from) source.unlock();
}

GlobalBlock::~GlobalBlock() {
    if (!handle_) return;
    // One system unlock is enough however deep the nesting, because lock calls GlobalLock only
    // when the count is 0.
    if (lockCount_ > 0) GlobalUnlock(handle_);
    GlobalFree(handle_);
}

// A first allocation that fails ends the program: nothing can go on without it.
void GlobalBlock::allocate() {
    UINT how = GMEM_MOVEABLE;
    if (flags_ & kZeroInit) how |= GMEM_ZEROINIT;
    handle_ = GlobalAlloc(how, size_);
    if (!handle_) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Not enough memory available.\n%ld bytes were requested and %ld bytes are available.",
                      static_cast<long>(size_), static_cast<long>(GlobalCompact(0)));
        shell().fatal(text);
    }
    // Sets bit 1 and clears bit 0 once memory is there, keeping the others: 1 becomes 2, and 5
    // (with kZeroInit) becomes 6.
    flags_ = static_cast<uint16_t>((flags_ | 2) & ~1);
}

// Each successful call needs its own unlock. On null the count is unchanged, so no unlock may
// follow.
void* GlobalBlock::lock() {
    if (isDiscarded()) {
        error_ = kNoBlock;
        return nullptr;
    }
    if (lockCount_ == 0) {
        locked_ = GlobalLock(handle_);
        if (!locked_) {
            error_ = kLockFailed;
            return nullptr;
        }
    }
    ++lockCount_;
    return locked_;
}

void GlobalBlock::unlock() {
    if (!handle_) {
        error_ = kNoBlock;
        return;
    }
    if (lockCount_ == 0) {
        error_ = kNotLocked;
        return;
    }
    // With two locks held, the first unlock only lowers the count to 1 and the address stays
    // valid; the second releases it.
    if (--lockCount_ == 0) {
        GlobalUnlock(handle_);
        locked_ = nullptr;
    }
}

void GlobalBlock::resize(uint32_t size) {
    if (size == 0) {
        if (handle_) {
            // Freeing a locked block is carried out too, but leaves an error code behind.
            if (lockCount_ > 0) GlobalUnlock(handle_), error_ = kAllocFailed;
            GlobalFree(handle_);
        }
        handle_ = HGLOBAL{};
        size_ = 0;
        lockCount_ = 0;
        locked_ = nullptr;
        return;
    }
    if (!handle_) {
        size_ = size;
        allocate();
        return;
    }
    // A resize of a locked block is an error of the caller, but it is carried
    // out; the block is relocked so the caller's lock stays valid.
    const bool wasLocked = lockCount_ > 0;
    if (wasLocked) {
        error_ = kAllocFailed;
        GlobalUnlock(handle_);
    }
    // The attribute change and the size change take separate calls, since with GMEM_MODIFY the
    // size argument is ignored. The first call also ends any discardable state, which is why
    // discardable_ is cleared below.
    HGLOBAL h = GlobalReAlloc(handle_, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    if (h) h = GlobalReAlloc(h, size, GMEM_MOVEABLE);
    if (!h) {
        // The old contents are given up when the resize fails: the block ends empty and unlocked,
        // so callers must check error() or size().
        GlobalFree(handle_);
        handle_ = HGLOBAL{};
        size_ = 0;
        lockCount_ = 0;
        locked_ = nullptr;
        error_ = kAllocFailed;
        return;
    }
    handle_ = h;
    size_ = size;
    discardable_ = 0;
    if (wasLocked) {
        // The memory may have moved, so the address is fetched again. The nesting count is kept,
        // and the caller still owes the same number of unlocks.
        locked_ = GlobalLock(handle_);
        if (!locked_) lockCount_ = 0, error_ = kLockFailed;
    }
}

void GlobalBlock::fill(uint8_t value) {
    if (void* p = lock()) {
        std::memset(p, value, size_);
        unlock();
    }
}

void GlobalBlock::setDiscardable(bool on) {
    if (!handle_) return;
    if (on) {
        GlobalReAlloc(handle_, 0, GMEM_MODIFY | GMEM_DISCARDABLE);
        discardable_ = 1;
        return;
    }
    discardable_ = 0;
    // The contents are already gone, so the handle is freed and the size becomes 0; the owner has
    // to resize and refill the block.
    if (GlobalFlags(handle_) & GMEM_DISCARDED) {
        GlobalFree(handle_);
        handle_ = HGLOBAL{};
        size_ = 0;
        return;
    }
    GlobalReAlloc(handle_, 0, GMEM_MODIFY | GMEM_MOVEABLE);
}

bool GlobalBlock::isDiscarded() const { return !handle_ || (GlobalFlags(handle_) & GMEM_DISCARDED) != 0; }

// --- PointerArray ---------------------------------------------------------

PointerArray::PointerArray() : block_(0) {}

void PointerArray::append(void* pointer) {
    // Grows by exactly one slot per call, before locking, because resizing a locked block records
    // an error. The count rises only once the pointer is stored.
    block_.resize((count_ + 1) * sizeof(void*));
    auto** entries = static_cast<void**>(block_.lock());
    if (!entries) return;
    entries[count_++] = pointer;
    block_.unlock();
}

void* PointerArray::get(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= count_) return nullptr;
    auto** entries = static_cast<void**>(block_.lock());
    if (!entries) return nullptr;
    void* p = entries[index];
    block_.unlock();
    return p;
}

int32_t PointerArray::indexOf(const void* pointer) {
    if (count_ == 0) return -1;
    auto** entries = static_cast<void**>(block_.lock());
    if (!entries) return -1;
    int32_t found = -1;
    // Stops at the first match, so a pointer appended twice is reported at its lower index.
    for (uint32_t i = 0; i < count_ && found < 0; ++i)
        if (entries[i] == pointer) found = static_cast<int32_t>(i);
    block_.unlock();
    return found;
}

void PointerArray::removeAt(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= count_) return;
    auto** entries = static_cast<void**>(block_.lock());
    if (!entries) return;
    // Closes the gap and keeps the order: removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers down.
    std::memmove(entries + index, entries + index + 1, (count_ - static_cast<uint32_t>(index) - 1) * sizeof(void*));
    block_.unlock();
    --count_;
    // Removing the last pointer resizes to 0 and frees the memory; the next append allocates anew.
    block_.resize(count_ * sizeof(void*));
}

// --- Rect -----------------------------------------------------------------

bool Rect::contains(const Rect& o) const {
    // Shared edges count as inside, so a rectangle contains itself.
    return o.top >= top && o.bottom <= bottom && o.left >= left && o.right <= right;
}

// Empty rectangles are not skipped: uniting an all-zero one with top 10, left 10, bottom 20, right
// 20 gives 0, 0, 20, 20.
Rect Rect::unite(const Rect& a, const Rect& b) {
    return Rect(std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right));
}

bool Rect::intersect(const Rect& a, const Rect& b, Rect& result) {
    Rect r(std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right));
    // Rectangles that merely touch do not intersect: columns 0 to 10 and 10 to 20 give left 10 and
    // right 10, which is empty. Working in r lets result be the same object as a or b.
    if (r.isEmpty()) {
        result = Rect();
        return false;
    }
    result = r;
    return true;
}

}  // namespace trail
