/*
 * Manages one arena of DOS memory as blocks named by handles, with a block of XMS as optional swap
 * space. Blocks in the arena form a list kept in address order; those flagged kTop are placed from
 * the high end, the others from the low end. A request that finds no gap goes through compaction,
 * then swapping out a fitting run, then swapping out every candidate, before it fails. HandleLock
 * brings a block back and pins it, while unlocked blocks may move or leave at an allocation. The
 * state sits in g, which InitMemory must set up first.
 */
#include "exhibit/engine/memory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exhibit/engine/fatal.h"
#include "platform/dos/dosmem.h"
#include "platform/dos/machine.h"
#include "platform/dos/xms.h"

namespace exhibit {

namespace {

// These are bits of the high byte of the 16-bit flags word that callers pass and HandleFlags
// returns; the low byte of that word is the lock count.
constexpr uint8_t kTop = 0x80, kDiscard = 0x40, kZero = 0x10, kInUse = 0x08, kOut = 0x04, kCopy = 0x01;
constexpr int kXmsRecords = 300;

// The extent is a half-open range of arena offsets while the block is in. While kOut is set the
// block is in no list, start is 0 and end holds the size instead. Handle 0 is never given out, so
// 0 in prev or next marks an end of the list. The xms field counts only while kCopy is set.
struct HandleRecord {
    uint32_t start = 0;
    uint32_t end = 0;
    Handle prev = 0;
    Handle next = 0;
    uint8_t lock = 0;
    uint8_t flags = 0;
    uint16_t xms = 0;
};

// A range of byte offsets inside the one XMS block, in a list of its own ordered by offset. Index
// 0 means no record here too.
struct XmsRecord {
    uint32_t start = 0;
    uint32_t end = 0;
    uint16_t prev = 0;
    uint16_t next = 0;
    uint16_t inUse = 0;
};

struct Manager {
    dos::Machine* machine = nullptr;  // whose services hold the arena
    dos::Xms* xms = nullptr;  // the driver's entry point, while a swap block is held

    uint16_t segment = 0;
    uint8_t* arena = nullptr;
    uint32_t arenaSize = 0;
    std::array<HandleRecord, kHandleCount> handles{};
    Handle lowest = 0, highest = 0;
    // How far place() has escalated, 0 when no placement is being retried. walkLow and walkTop
    // read it to decide whether they may pass blocks of the other kind.
    int retry = 0;

    uint16_t xmsHandle = 0;
    uint32_t xmsTotal = 0, xmsFree = 0;
    std::array<XmsRecord, kXmsRecords> xmsRecords{};
    uint16_t xmsLowest = 0;
};

Manager g;

// Sizes go up to a multiple of 4, so 10 becomes 12. The clamp is there because size + 3 would wrap
// round to a tiny value near the top of the range.
uint32_t roundUp(uint32_t size) { return size > 0xFFFFFFFCu ? 0xFFFFFFFCu : (size + 3) & ~3u; }

bool valid(Handle h) { return h > 0 && h < kHandleCount && (g.handles[h].flags & kInUse); }

uint32_t blockSize(const HandleRecord& r) { return (r.flags & kOut) ? r.end : r.end - r.start; }

[[noreturn]] void handleError() { FatalError("*** Memory Handle Error ***"); }
// Set while HandleTryAlloc runs: a block that does not fit is no error then.
struct NoFit {};
bool g_trying = false;

// In a trial the exception unwinds through allocate, which clears the half-made record before
// HandleTryAlloc turns it into 0.
[[noreturn]] void noMemory() {
    if (g_trying) throw NoFit{};
    FatalError("*** Not Enough Memory Error ***");
}

// ---- address-ordered list ----

void unlink(Handle h) {
    // Only the links are cleared; start and end survive, and swapOut and CompactMemory still read
    // them afterwards to copy the contents.
    HandleRecord& r = g.handles[h];
    if (r.prev) g.handles[r.prev].next = r.next; else g.lowest = r.next;
    if (r.next) g.handles[r.next].prev = r.prev; else g.highest = r.prev;
    r.prev = r.next = 0;
}

// Links h in front of `before` (0: at the end).
void linkBefore(Handle h, Handle before) {
    HandleRecord& r = g.handles[h];
    if (before == 0) {
        r.prev = g.highest;
        r.next = 0;
        if (g.highest) g.handles[g.highest].next = h; else g.lowest = h;
        g.highest = h;
        return;
    }
    HandleRecord& b = g.handles[before];
    r.prev = b.prev;
    r.next = before;
    if (b.prev) g.handles[b.prev].next = h; else g.lowest = h;
    b.prev = h;
}

// With after as 0 the block goes to the front of the list; when after is the highest block its
// next is 0, which linkBefore takes as the end.
void linkAfter(Handle h, Handle after) {
    linkBefore(h, after ? g.handles[after].next : g.lowest);
}

// memmove is needed because a block that slides down by less than its size overlaps itself. The
// links are left alone, so the caller must keep the list in address order.
void moveBlock(Handle h, uint32_t to) {
    HandleRecord& r = g.handles[h];
    uint32_t size = r.end - r.start;
    if (to != r.start) std::memmove(g.arena + to, g.arena + r.start, size);
    r.start = to;
    r.end = to + size;
}

// ---- XMS sub-allocation ----

void xmsUnlinkFree(uint16_t i) {
    XmsRecord& r = g.xmsRecords[i];
    if (r.prev) g.xmsRecords[r.prev].next = r.next; else g.xmsLowest = r.next;
    if (r.next) g.xmsRecords[r.next].prev = r.prev;
    g.xmsFree += r.end - r.start;
    r = XmsRecord{};
}

bool xmsMoveWithin(uint32_t from, uint32_t to, uint32_t length) {
    if (from == to || length == 0) return true;
    // The driver moves even lengths; sizes are multiples of 4.
    dos::Xms::Move m;
    m.length = length;
    m.srcHandle = g.xmsHandle;
    m.srcOffset = from;
    m.dstHandle = g.xmsHandle;
    m.dstOffset = to;
    return g.xms->move(m);
}

// Slides the records down in offset order. If the driver refuses a move, the record keeps its
// place and the next one is packed behind it, so the list stays ordered and free of overlaps.
void xmsCompact() {
    uint32_t next = 0;
    for (uint16_t i = g.xmsLowest; i; i = g.xmsRecords[i].next) {
        XmsRecord& r = g.xmsRecords[i];
        uint32_t size = r.end - r.start;
        if (r.start > next && xmsMoveWithin(r.start, next, size)) {
            r.start = next;
            r.end = next + size;
        }
        next = r.end;
    }
}

// First fit between the records, returning 0 when no record or no room is left. With records at 0
// to 40 and 60 to 100, a request for 20 gets 40 to 60. The retry after compaction passes false, so
// it happens at most once.
uint16_t xmsTake(uint32_t size, bool mayCompact) {
    uint16_t slot = 0;
    for (uint16_t i = 1; i < kXmsRecords; ++i)
        if (!g.xmsRecords[i].inUse) { slot = i; break; }
    if (!slot) return 0;
    uint32_t prevEnd = 0;
    uint16_t prevRec = 0;
    // The pass with i at 0 tests the tail between the last record and xmsTotal, and it is the only
    // pass when the list is empty.
    for (uint16_t i = g.xmsLowest;; i = g.xmsRecords[i].next) {
        uint32_t limit = i ? g.xmsRecords[i].start : g.xmsTotal;
        if (limit >= prevEnd && limit - prevEnd >= size) {
            XmsRecord& r = g.xmsRecords[slot];
            r.start = prevEnd;
            r.end = prevEnd + size;
            r.inUse = 0x0800;
            r.prev = prevRec;
            r.next = i;
            if (prevRec) g.xmsRecords[prevRec].next = slot; else g.xmsLowest = slot;
            if (i) g.xmsRecords[i].prev = slot;
            g.xmsFree -= size;
            return slot;
        }
        if (!i) break;
        prevEnd = g.xmsRecords[i].end;
        prevRec = i;
    }
    if (mayCompact) {
        xmsCompact();
        return xmsTake(size, false);
    }
    return 0;
}

// Gives a block's XMS record back: its copy is no longer of use.
void dropXmsCopy(HandleRecord& r) {
    if (!(r.flags & kCopy)) return;
    xmsUnlinkFree(r.xms);
    r.flags &= static_cast<uint8_t>(~kCopy);
    r.xms = 0;
}

// ---- swapping ----

// Takes an unlocked block out of the arena. Its contents go to XMS when a
// driver is there; otherwise the block is discarded. A block that already has
// a record writes its contents again, so a copy never goes stale.
void swapOut(Handle h) {
    HandleRecord& r = g.handles[h];
    uint32_t size = r.end - r.start;
    unlink(h);
    if (g.xmsHandle) {
        // A record is reused only while it is of the block's own size.
        if ((r.flags & kCopy) && g.xmsRecords[r.xms].end - g.xmsRecords[r.xms].start != size) dropXmsCopy(r);
        uint16_t rec = (r.flags & kCopy) ? r.xms : xmsTake(size, true);
        bool ok = false;
        if (rec) {
            dos::Xms::Move m;
            m.length = size;
            m.srcAddress = g.arena + r.start;
            m.dstHandle = g.xmsHandle;
            m.dstOffset = g.xmsRecords[rec].start;
            ok = g.xms->move(m);
        }
        // Without a good copy kCopy ends up clear, which makes HandleRealloc bring the block back
        // as zeros.
        if (ok) {
            r.flags |= kCopy;
            r.xms = rec;
        } else if (rec) {
            xmsUnlinkFree(rec);
            r.flags &= static_cast<uint8_t>(~kCopy);
            r.xms = 0;
        }
    }
    // From here end means the size. This must follow the move to XMS, which still needs the old
    // start.
    r.end = size;
    r.start = 0;
    r.flags |= kOut;
}

bool candidate(Handle h) {
    const HandleRecord& r = g.handles[h];
    return (r.flags & kDiscard) && !(r.flags & kOut) && r.lock == 0;
}

// Looks for the first run of neighbouring candidates that, with the gaps around them, frees enough
// room; size 0 swaps out every candidate. Say the block before ends at 100, candidates lie at 120
// to 200 and 200 to 260, the next block starts at 300 and 190 is wanted. The first candidate gives
// 200 - 100 = 100, both give 300 - 100 = 200, so both go.
void swapOutFor(uint32_t size) {
    uint32_t prevEnd = 0;
    for (Handle h = g.lowest; h;) {
        if (!candidate(h)) {
            prevEnd = g.handles[h].end;
            h = g.handles[h].next;
            continue;
        }
        if (size == 0) {
            // The successor is read first because swapOut unlinks the block and clears its next.
            Handle next = g.handles[h].next;
            swapOut(h);
            h = next;
            continue;
        }
        // Measure the run of candidates from here with the free space between them.
        uint32_t space = 0, runEnd = prevEnd;
        Handle last = h;
        for (Handle k = h; k && candidate(k); k = g.handles[k].next) {
            space += g.handles[k].end - runEnd;
            runEnd = g.handles[k].end;
            last = k;
            Handle after = g.handles[k].next;
            uint32_t limit = after ? g.handles[after].start : g.arenaSize;
            if (space + (limit - runEnd) >= size) break;
        }
        Handle afterLast = g.handles[last].next;
        uint32_t limit = afterLast ? g.handles[afterLast].start : g.arenaSize;
        if (space + (limit - runEnd) >= size) {
            for (Handle k = h;;) {
                Handle next = g.handles[k].next;
                swapOut(k);
                if (k == last) break;
                k = next;
            }
            CompactMemory(size);
            return;
        }
        // The run was measured to its end and is too short, so starting further inside it could
        // only give less; the search resumes behind it.
        prevEnd = g.handles[last].end;
        h = afterLast;
    }
    CompactMemory(0);
}

// ---- placement ----

enum class Walk { Placed, NoFit, NeedCompact };

// First fit from the bottom. On the first try it stops at a kTop block and asks for compaction, so
// low blocks do not settle among the top ones while packing might still make room. On a retry a
// gap anywhere will do.
Walk walkLow(Handle h, uint32_t size) {
    uint32_t prevEnd = 0;
    for (Handle b = g.lowest; b; b = g.handles[b].next) {
        const HandleRecord& r = g.handles[b];
        if ((r.flags & kTop) && g.retry == 0) return Walk::NeedCompact;
        if (r.start - prevEnd >= size) {
            g.handles[h].start = prevEnd;
            g.handles[h].end = prevEnd + size;
            linkBefore(h, b);
            return Walk::Placed;
        }
        prevEnd = r.end;
    }
    if (g.arenaSize - prevEnd >= size) {
        g.handles[h].start = prevEnd;
        g.handles[h].end = prevEnd + size;
        linkBefore(h, 0);
        return Walk::Placed;
    }
    return Walk::NoFit;
}

// The mirror of walkLow: it goes down from the arena's end and puts the block against the upper
// edge of the gap. In an empty arena of 1000 bytes a block of 40 gets 960 to 1000.
Walk walkTop(Handle h, uint32_t size) {
    uint32_t prevStart = g.arenaSize;
    for (Handle b = g.highest; b; b = g.handles[b].prev) {
        const HandleRecord& r = g.handles[b];
        if (!(r.flags & kTop) && g.retry == 0) return Walk::NeedCompact;
        if (prevStart - r.end >= size) {
            g.handles[h].start = prevStart - size;
            g.handles[h].end = prevStart;
            linkAfter(h, b);
            return Walk::Placed;
        }
        prevStart = r.start;
    }
    if (prevStart >= size) {
        g.handles[h].start = prevStart - size;
        g.handles[h].end = prevStart;
        linkAfter(h, 0);
        return Walk::Placed;
    }
    return Walk::NoFit;
}

// Each failed walk raises retry and calls place again: step 0 compacts, step 1 swaps out a run,
// step 2 swaps out all candidates, and a miss at step 3 is final. The decrements on the way back
// return retry to 0; after an exception allocate resets it.
void place(Handle h, uint32_t size) {
    bool top = g.handles[h].flags & kTop;
    Walk w = top ? walkTop(h, size) : walkLow(h, size);
    if (w == Walk::Placed) return;
    int step = g.retry;
    if (w == Walk::NoFit && step >= 3) noMemory();
    ++g.retry;
    // For a top block stopped by a low one the compaction runs in full, since stopping at the
    // first large enough gap could leave low blocks near the high end.
    if (w == Walk::NeedCompact || step == 0) CompactMemory(top && w == Walk::NeedCompact ? 0 : size);
    else if (step == 1) swapOutFor(size);
    else swapOutFor(0);
    place(h, size);
    --g.retry;
}

Handle allocate(uint16_t flags, uint32_t size) {
    size = roundUp(size);
    if (size > g.arenaSize) noMemory();
    Handle h = 0;
    for (Handle i = 1; i < kHandleCount; ++i)
        if (!(g.handles[i].flags & kInUse)) { h = i; break; }
    if (!h) FatalError("*** Not Enough Handle Error ***");
    HandleRecord& r = g.handles[h];
    r = HandleRecord{};
    // The high byte becomes the record's flags and the low byte its first lock count, so 0x8001
    // gives a kTop block locked once. kOut and kCopy are stripped because a new block is in the
    // arena and has no XMS record.
    r.flags = static_cast<uint8_t>(((flags | kMemInUse) >> 8) & ~(kOut | kCopy));
    r.lock = static_cast<uint8_t>(flags & 0xFF);
    try {
        place(h, size);
    } catch (...) {
        g.retry = 0;
        g.handles[h] = HandleRecord{};
        throw;
    }
    if ((r.flags & kZero) && g.retry == 0) std::memset(g.arena + r.start, 0, size);
    return h;
}

}  // namespace

// Returns the paragraphs actually obtained, which may be fewer than asked for. Handles from an
// earlier arena are void afterwards.
uint16_t InitMemory(uint16_t paragraphs) {
    ReleaseMemory();
    g = Manager{};
    uint16_t largest = 0;
    dos::Result<uint16_t> seg = dos::allocateMemory(paragraphs, &largest);
    // A refused request reports the largest free block, and the second try asks for exactly that.
    if (!seg && largest) {
        paragraphs = largest;
        seg = dos::allocateMemory(paragraphs, &largest);
    }
    if (!seg) noMemory();
    g.machine = &dos::machine();
    g.segment = *seg;
    g.arena = dos::segmentAddress(*seg);
    g.arenaSize = static_cast<uint32_t>(paragraphs) * 16;
    // XMS is optional: if a step here fails, xmsHandle stays 0 and swapOut drops contents instead
    // of saving them.
    if (dos::xmsInstallCheck() == 0x80) {
        dos::Xms* driver = dos::xmsEntry();
        uint16_t kb = driver ? driver->queryFree() : 0;
        uint16_t xh = kb ? driver->allocate(kb) : 0;
        if (xh) {
            g.xms = driver;
            g.xmsHandle = xh;
            g.xmsTotal = g.xmsFree = static_cast<uint32_t>(kb) * 1024;
        }
    }
    return paragraphs;
}

// Can be called before any InitMemory or twice in a row, as machine is null then and nothing is
// given back. Clearing the records makes the old handles invalid.
void ReleaseMemory() {
    // The blocks go back to the machine that gave them, when it is still the current one.
    if (g.machine && dos::hasMachine() && &dos::machine() == g.machine) {
        if (g.segment) dos::freeMemory(g.segment);
        if (g.xmsHandle && g.xms) g.xms->release(g.xmsHandle);
    }
    g.segment = 0;
    g.arena = nullptr;
    g.arenaSize = 0;
    g.xmsHandle = 0;
    g.xms = nullptr;
    g.machine = nullptr;
    g.handles.fill(HandleRecord{});
    g.lowest = g.highest = 0;
}

Handle HandleAlloc(uint16_t flags, uint32_t size) { return allocate(flags, size); }

// Returns 0 only when the block does not fit; running out of handle records still goes to
// FatalError.
Handle HandleTryAlloc(uint16_t flags, uint32_t size) {
    g_trying = true;
    try {
        Handle h = allocate(flags, size);
        g_trying = false;
        return h;
    } catch (const NoFit&) {
        g_trying = false;
        return 0;
    }
}

void HandleFree(Handle h) {
    if (!valid(h) || !g.arena) return;
    HandleRecord& r = g.handles[h];
    if (r.flags & kCopy) xmsUnlinkFree(r.xms);
    // A swapped-out block is in no list and has both links 0, so unlinking it would set lowest and
    // highest to 0 and lose the whole list.
    if (!(r.flags & kOut)) unlink(h);
    r = HandleRecord{};
}

uint32_t HandleSize(Handle h) { return valid(h) ? blockSize(g.handles[h]) : 0; }

uint16_t HandleFlags(Handle h) {
    if (!valid(h)) return 0;
    return static_cast<uint16_t>(g.handles[h].flags << 8 | g.handles[h].lock);
}

uint32_t HandleOffset(Handle h) { return valid(h) ? g.handles[h].start : 0; }
uint32_t ArenaSize() { return g.arenaSize; }
uint32_t XmsFreeBytes() { return g.xmsFree; }

// Neither locks the block nor brings it back: null while it is out, and otherwise a pointer that
// holds only until the block moves.
uint8_t* HandleAddress(Handle h) {
    if (!valid(h) || (g.handles[h].flags & kOut)) return nullptr;
    return g.arena + g.handles[h].start;
}

// Returns the bytes read, 0 on failure; a capacity of 7 on a 12-byte block reads 6. The copy dates
// from the last swap-out, so a block that has come back since may hold newer contents in the
// arena.
uint32_t ReadXmsCopy(Handle h, uint8_t* dst, uint32_t capacity) {
    if (!valid(h) || !(g.handles[h].flags & kCopy) || !g.xms) return 0;
    const XmsRecord& rec = g.xmsRecords[g.handles[h].xms];
    dos::Xms::Move m;
    m.length = std::min(capacity, rec.end - rec.start) & ~1u;  // the driver moves even lengths
    m.srcHandle = g.xmsHandle;
    m.srcOffset = rec.start;
    m.dstAddress = dst;
    return g.xms->move(m) ? m.length : 0;
}

uint8_t* HandleLock(Handle h) {
    if (h == 0) return nullptr;
    if (!valid(h)) handleError();
    HandleRecord& r = g.handles[h];
    // The count is one byte, so one more lock would wrap it to 0 and make a block in use movable.
    if (r.lock == 255) FatalError("*** Too Many Locks Error ***");
    // A discarded block comes back zero-filled: callers that care test the
    // flags first and rebuild it.
    if (r.flags & kOut) HandleRealloc(h, r.end);
    ++g.handles[h].lock;
    return g.arena + g.handles[h].start;
}

void HandleUnlock(Handle h) {
    if (valid(h) && g.handles[h].lock > 0) --g.handles[h].lock;
}

// Resizes in place when the room up to the next block allows it, and otherwise allocates a new
// block, copies and moves the result under the old handle. A block that is in the arena must be
// unlocked. It is also the way back for swapped-out blocks.
void HandleRealloc(Handle h, uint32_t size) {
    if (!valid(h)) handleError();
    size = roundUp(size);
    HandleRecord& r = g.handles[h];
    if (!(r.flags & kOut)) {
        if (r.lock) FatalError("*** Can't Realloc a Locked Handle ***");
        uint32_t limit = r.next ? g.handles[r.next].start : g.arenaSize;
        // With the block at 100 and the next one at 160, sizes up to 60 stay in place.
        if (limit - r.start >= size) {
            // A copy of the old size would take the new size's bytes at the next swap.
            if (size != r.end - r.start) dropXmsCopy(r);
            r.end = r.start + size;
            return;
        }
    }
    // Pin the old block while the new one is found, so compaction and
    // swapping keep its contents where we can copy them from.
    bool wasIn = !(r.flags & kOut);
    if (wasIn) r.lock = 1;
    // The new block starts unlocked, and kZero is left out because the code below fills the whole
    // block itself; the old record's flags are restored at the end.
    uint16_t newFlags = static_cast<uint16_t>((r.flags & (kTop | kDiscard)) << 8);
    Handle n;
    try {
        n = allocate(newFlags, size);
    } catch (...) {
        if (wasIn) g.handles[h].lock = 0;
        throw;
    }
    HandleRecord& old = g.handles[h];
    HandleRecord& nr = g.handles[n];
    if (wasIn) {
        old.lock = 0;
        std::memcpy(g.arena + nr.start, g.arena + old.start, std::min(size, old.end - old.start));
        if (size > old.end - old.start) std::memset(g.arena + nr.start + (old.end - old.start), 0, size - (old.end - old.start));
    } else if (old.flags & kCopy) {
        uint32_t length = std::min(size, old.end);
        dos::Xms::Move m;
        m.length = length;
        m.srcHandle = g.xmsHandle;
        // The record's offset is read only now, as swapping during allocate may have compacted the
        // XMS records and shifted it.
        m.srcOffset = g.xmsRecords[old.xms].start;
        m.dstAddress = g.arena + nr.start;
        if (!g.xms || !g.xms->move(m)) FatalError("Can't move a block from XMS");
        // At an unchanged size the XMS record passes to the new block, ready for the next
        // swap-out. Clearing kCopy in the old record then keeps the release further down from
        // freeing it again.
        if (length == old.end - 0 && size == old.end) {
            nr.flags |= kCopy;
            nr.xms = old.xms;
        } else {
            xmsUnlinkFree(old.xms);
        }
        old.flags &= static_cast<uint8_t>(~kCopy);
        old.xms = 0;
    } else {
        std::memset(g.arena + nr.start, 0, size);
    }
    if (old.flags & kCopy) xmsUnlinkFree(old.xms);
    // The old block must leave the list before the new record is copied over it: the two may be
    // neighbours, and unlinking corrects the new record's links as well.
    if (wasIn) unlink(h);
    uint8_t lock = old.lock;
    uint8_t keepFlags = old.flags & (kTop | kDiscard | kZero);
    // The new record takes the old handle's place so the caller's handle stays valid.
    old = nr;
    old.lock = lock;
    old.flags = static_cast<uint8_t>(keepFlags | kInUse | (nr.flags & kCopy));
    // The neighbours, or the list ends, still name n and must be turned to h. The record of n is
    // then simply cleared, since unlinking it would take the block out of the list.
    if (old.prev) g.handles[old.prev].next = h; else g.lowest = h;
    if (old.next) g.handles[old.next].prev = h; else g.highest = h;
    g.handles[n] = HandleRecord{};
}

Handle HandleDuplicate(Handle h) {
    if (!valid(h)) handleError();
    // The lock brings the source in and keeps the allocation below from moving or swapping it out.
    // The duplicate itself starts unlocked.
    uint8_t* src = HandleLock(h);
    uint32_t size = HandleSize(h);
    Handle n = allocate(static_cast<uint16_t>((g.handles[h].flags & (kTop | kDiscard)) << 8), size);
    src = g.arena + g.handles[h].start;
    std::memcpy(g.arena + g.handles[n].start, src, size);
    HandleUnlock(h);
    return n;
}

// Gives dst the size, contents and placement flags of src. The source is locked first so that
// resizing dst cannot push it out. When the sizes differ, dst must not be locked, or HandleRealloc
// stops with an error.
void HandleCopy(Handle dst, Handle src) {
    if (!valid(dst) || !valid(src)) handleError();
    HandleLock(src);
    if (HandleSize(dst) != HandleSize(src)) HandleRealloc(dst, HandleSize(src));
    HandleLock(dst);
    HandleRecord& d = g.handles[dst];
    d.flags = static_cast<uint8_t>((d.flags & ~(kTop | kDiscard | kZero)) | (g.handles[src].flags & (kTop | kDiscard | kZero)));
    std::memcpy(g.arena + d.start, g.arena + g.handles[src].start, HandleSize(src));
    HandleUnlock(dst);
    HandleUnlock(src);
}

void DiscardIfPossible(Handle h) {
    if (valid(h) && candidate(h)) swapOut(h);
}

// Works in pieces of at most 0x8000 bytes, so 0x12000 goes as 0x8000, 0x8000 and 0x2000. They run
// upwards, so data sliding down over itself is read before it is overwritten.
void LongMove(uint8_t* dst, const uint8_t* src, uint32_t length) {
    while (length) {
        uint32_t piece = std::min<uint32_t>(length, 0x8000);
        std::memmove(dst, src, piece);
        dst += piece;
        src += piece;
        length -= piece;
    }
}

void LongFill(uint8_t* dst, uint8_t value, uint32_t length) {
    while (length) {
        uint32_t piece = std::min<uint32_t>(length, 0x8000);
        std::memset(dst, value, piece);
        dst += piece;
        length -= piece;
    }
}

// Packs movable blocks downwards in one pass and returns the largest gap met. A non-zero size ends
// the pass at the first gap that is large enough. With blocks at 0 to 40, 80 to 120 and from 180,
// and size 100, the second moves to 40 to 80, the gap before the third is then 100, and the third
// stays put.
uint32_t CompactMemory(uint32_t size) {
    uint32_t next = 0, largest = 0;
    Handle b = g.lowest;
    while (b) {
        HandleRecord& r = g.handles[b];
        if (r.start > next) {
            uint32_t gap = r.start - next;
            largest = std::max(largest, gap);
            if (size && gap >= size) return largest;
        }
        // kTop blocks count as fixed even when unlocked, so packing never drags them away from the
        // high end.
        bool movable = r.lock == 0 && !(r.flags & kTop);
        if (movable) {
            moveBlock(b, next);
            next = r.end;
            b = r.next;
            continue;
        }
        // A fixed block: fill the gap in front of it with the largest
        // movable blocks from above that still fit.
        for (;;) {
            uint32_t room = r.start - next;
            Handle best = 0;
            for (Handle k = r.next; k; k = g.handles[k].next) {
                const HandleRecord& kr = g.handles[k];
                uint32_t ks = kr.end - kr.start;
                if (kr.lock == 0 && !(kr.flags & kTop) && ks <= room &&
                    (!best || ks > g.handles[best].end - g.handles[best].start))
                    best = k;
            }
            if (!best || room == 0) break;
            unlink(best);
            moveBlock(best, next);
            linkBefore(best, b);
            next = g.handles[best].end;
        }
        next = r.end;
        b = r.next;
    }
    if (g.arenaSize > next) largest = std::max(largest, g.arenaSize - next);
    return largest;
}

}  // namespace exhibit
