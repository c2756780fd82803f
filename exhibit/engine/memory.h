// Handle memory: movable blocks in one DOS arena, addressed by 16-bit
// handles, with discardable blocks swapped out to one XMS block when a
// driver is present. The arena and the XMS block come from the current DOS
// machine's services (int 21h 48h/49h, int 2Fh 4300h/4310h and the driver).
#pragma once

#include <cstdint>

namespace exhibit {

using Handle = uint16_t;

// Allocation flags (high byte of the flags word; the low byte is the lock count).
enum : uint16_t {
    kMemTop = 0x8000,          // placed from the top of the arena, never moved
    kMemDiscardable = 0x4000,  // may be swapped out or discarded when unlocked
    kMemZero = 0x1000,         // zero-filled at allocation
    kMemInUse = 0x0800,
    kMemOut = 0x0400,          // out of the arena (copied to XMS or discarded)
    kMemXmsCopy = 0x0100,      // has a copy in XMS
};

constexpr int kHandleCount = 900;

uint16_t InitMemory(uint16_t paragraphs);
void ReleaseMemory();

Handle HandleAlloc(uint16_t flags, uint32_t size);
// The same, compacting and swapping out as HandleAlloc does, but 0 when the
// block still does not fit.
Handle HandleTryAlloc(uint16_t flags, uint32_t size);
void HandleFree(Handle h);
uint8_t* HandleLock(Handle h);
void HandleUnlock(Handle h);
uint32_t HandleSize(Handle h);
uint16_t HandleFlags(Handle h);
void HandleRealloc(Handle h, uint32_t size);
Handle HandleDuplicate(Handle h);
void HandleCopy(Handle dst, Handle src);
void DiscardIfPossible(Handle h);
void LongMove(uint8_t* dst, const uint8_t* src, uint32_t length);
void LongFill(uint8_t* dst, uint8_t value, uint32_t length);

// Inspection for the tests: the block's offset in the arena, the arena size,
// the free XMS bytes.
uint32_t HandleOffset(Handle h);
uint32_t ArenaSize();
uint32_t XmsFreeBytes();
// The address of a locked (or unlocked, momentarily) block without locking.
uint8_t* HandleAddress(Handle h);
// Reads up to `capacity` bytes of a block's XMS copy without bringing it
// back; the number of bytes read (0: no copy).
uint32_t ReadXmsCopy(Handle h, uint8_t* dst, uint32_t capacity);

// Compacts the arena for a size (0: all); returns the largest gap found.
uint32_t CompactMemory(uint32_t size);

}  // namespace exhibit
