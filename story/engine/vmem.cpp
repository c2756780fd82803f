/*
 * Runs a heap of movable blocks in the largest piece of free DOS memory, with a handle table, the
 * slot maps of the backing stores and then the blocks, in that order. An allocation searches for a
 * free block, then compacts the heap, then pages unlocked blocks out to EMS, XMS or a swap file;
 * VmLock brings a paged block back and pins it. InitVirtualMemory must run first and InitLockTable
 * after it, since LockHandle and UnlockHandle count locks in a table kept in the heap.
 * AllocHandle, LockHandle and AllocFixed end the program on failure, while the Vm functions set an
 * error code or return null, zero or false.
 */
#include "story/engine/vmem.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/byteorder.h"
#include "platform/dos/crt.h"
#include "platform/dos/dosmem.h"
#include "platform/dos/ems.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/xms.h"
#include "story/engine/app.h"

namespace story {

namespace {

constexpr uint32_t kSlotBytes = 512;
constexpr uint32_t kSlotParagraphs = 32;
// 32 slots of 512 bytes make 16 KB, the size of an EMS page; the other stores count in the same
// unit.
constexpr uint32_t kSlotsPerPage = 32;
// A map word holds one of these marks or the map offset of the next slot in the chain, which is
// the slot number times 2.
constexpr uint16_t kSlotFree = 0xFFFF, kSlotLast = 0xFFFE;
constexpr uint32_t kMaxBlockBytes = 0x100000;  // 1 MB

// Entry and block flags.
constexpr uint8_t kAllocated = 0x80, kLocked = 0x20, kPaged = 0x08, kStoreBits = 0x07;

// A backing store: slots of 512 bytes, its slot map in the heap.
class Store {
public:
    virtual ~Store() = default;
    virtual bool detect() = 0;
    // Pages granted (0: the store cannot be used).
    virtual uint32_t open(uint32_t minimum, uint32_t wanted) = 0;
    virtual bool write(uint32_t slot, const uint8_t* from, uint32_t bytes) = 0;
    virtual bool read(uint32_t slot, uint8_t* to, uint32_t bytes) = 0;
    virtual void close() = 0;
    // Both start at the pages granted times 32; writeOut lowers freeSlots and freeChain raises it
    // again.
    uint32_t slots = 0, freeSlots = 0;
    uint16_t mapSegment = 0;
};

class EmsStore : public Store {
public:
    // An ordinary file could bear the driver's name, so opening it proves nothing: bit 7 of the
    // device information must mark a character device, and the device must report itself ready.
    bool detect() override {
        dos::Result<int> h = dos::openFile("EMMXXXX0", dos::kRead);
        if (!h) return false;
        dos::Result<uint16_t> info = dos::ioctlDeviceInfo(*h);
        dos::Result<uint8_t> ready = dos::ioctlOutputStatus(*h);
        dos::closeFile(*h);
        if (!info || !(*info & 0x80) || !ready || *ready == 0) return false;
        return dos::ems().pageFrame(&frame_) == dos::Ems::kOk;
    }
    uint32_t open(uint32_t minimum, uint32_t wanted) override {
        uint16_t freePages = 0, total = 0;
        if (dos::ems().pageCounts(&freePages, &total) != dos::Ems::kOk || freePages < minimum) return 0;
        const uint16_t pages = static_cast<uint16_t>(std::min<uint32_t>(wanted, freePages));
        if (dos::ems().allocate(pages, &handle_) != dos::Ems::kOk) return 0;
        return pages;
    }
    bool write(uint32_t slot, const uint8_t* from, uint32_t bytes) override {
        if (!map(slot)) return false;
        // Slot 70 lies in page 70 / 32 = 2, at 70 % 32 = 6 slots or 3072 bytes into the frame.
        std::memcpy(frame_ + (slot % kSlotsPerPage) * kSlotBytes, from, bytes);
        return true;
    }
    bool read(uint32_t slot, uint8_t* to, uint32_t bytes) override {
        if (!map(slot)) return false;
        std::memcpy(to, frame_ + (slot % kSlotsPerPage) * kSlotBytes, bytes);
        return true;
    }
    void close() override { dos::ems().release(handle_); }

private:
    // Only physical page 0 of the frame is used, so each transfer has to map its own page first.
    bool map(uint32_t slot) {
        return dos::ems().map(0, static_cast<uint16_t>(slot / kSlotsPerPage), handle_) == dos::Ems::kOk;
    }
    uint8_t* frame_ = nullptr;
    uint16_t handle_ = 0;
};

class XmsStore : public Store {
public:
    bool detect() override {
        if (dos::xmsInstallCheck() != 0x80) return false;
        driver_ = dos::xmsEntry();
        return driver_ != nullptr;
    }
    uint32_t open(uint32_t minimum, uint32_t wanted) override {
        // XMS counts in kilobytes. With 1000 KB free this gives 62 pages, and 62 * 16 = 992 KB are
        // asked for below.
        const uint32_t largest = driver_->queryFree() / 16u;
        if (largest < minimum) return 0;
        const uint32_t pages = std::min(wanted, largest);
        handle_ = driver_->allocate(static_cast<uint16_t>(pages * 16));
        return handle_ ? pages : 0;
    }
    bool write(uint32_t slot, const uint8_t* from, uint32_t bytes) override {
        dos::Xms::Move m;
        m.length = (bytes + 1) & ~1u;  // the driver moves whole words
        m.srcAddress = from;
        m.dstHandle = handle_;
        m.dstOffset = slot * kSlotBytes;
        return driver_->move(m);
    }
    bool read(uint32_t slot, uint8_t* to, uint32_t bytes) override {
        dos::Xms::Move m;
        m.length = (bytes + 1) & ~1u;
        m.srcHandle = handle_;
        m.srcOffset = slot * kSlotBytes;
        m.dstAddress = to;
        return driver_->move(m);
    }
    void close() override { driver_->release(handle_); }

private:
    dos::Xms* driver_ = nullptr;
    uint16_t handle_ = 0;
};

class SwapStore : public Store {
public:
    explicit SwapStore(std::string path) : path_(std::move(path)) {}
    // The file must exist already; it stays open from here until close(), which is why open() has
    // nothing left to do but grant the pages.
    bool detect() override {
        if (path_.empty()) return false;
        dos::Result<int> h = dos::openFile(path_, dos::kReadWrite);
        if (!h) return false;
        handle_ = *h;
        return true;
    }
    // Grants what is asked without measuring the disk. A full disk shows later as a short write,
    // which makes write() return false.
    uint32_t open(uint32_t, uint32_t wanted) override { return wanted; }
    bool write(uint32_t slot, const uint8_t* from, uint32_t bytes) override {
        if (!dos::seekFile(handle_, static_cast<int32_t>(slot * kSlotBytes), dos::SeekFrom::Start)) return false;
        dos::Result<size_t> n = dos::writeFile(handle_, from, bytes);
        return n && *n == bytes;
    }
    bool read(uint32_t slot, uint8_t* to, uint32_t bytes) override {
        if (!dos::seekFile(handle_, static_cast<int32_t>(slot * kSlotBytes), dos::SeekFrom::Start)) return false;
        dos::Result<size_t> n = dos::readFile(handle_, to, bytes);
        return n && *n == bytes;
    }
    void close() override { dos::closeFile(handle_); }

private:
    std::string path_;
    int handle_ = -1;
};

struct Manager {
    uint16_t heap = 0;  // 0: not started
    // Segments: `end` is the first one past the heap, `first` the first block, and `rover` the
    // block where the next search begins. The rover must be the start of a block, or the loops
    // that wait to meet it again would not end.
    uint16_t end = 0, first = 0, rover = 0;
    uint16_t tableEnd = 0;  // offset past the last whole entry
    uint16_t handleRover = 0;
    int error = 0;
    // A paged entry keeps its store's position in this list in three flag bits, so the order must
    // not change while the heap is in use.
    std::vector<std::unique_ptr<Store>> stores;  // the active ones, in order
    std::vector<int> kinds;
};

Manager& mgr() {
    static Manager m;
    return m;
}

// Raised by InitVirtualMemory and kept outside Manager, so that a shutdown does not reset it.
// Records compare it with their own number to tell whether they belong to the present heap.
uint32_t& generation() {
    static uint32_t g = 0;
    return g;
}

// --- the heap's bytes ---

uint8_t* seg(uint16_t s) { return dos::segmentAddress(mgr().heap) + (uint32_t{s} - mgr().heap) * 16u; }
uint16_t rd(uint16_t s, int off) { return codecs::getLe16(seg(s) + off); }
void wr(uint16_t s, int off, uint16_t v) { codecs::putLe16(seg(s) + off, v); }

// Block header.
uint16_t prevOf(uint16_t b) { return rd(b, 0); }
// In paragraphs, the header paragraph included, so a block has (size - 1) * 16 bytes for data.
uint16_t sizeOf(uint16_t b) { return rd(b, 2); }
// The offset of the handle entry that points at the block; 0 means none, which works because entry
// 0 is reserved.
uint16_t ownerOf(uint16_t b) { return rd(b, 4); }
uint8_t& flagsOf(uint16_t b) { return seg(b)[8]; }
void setPrev(uint16_t b, uint16_t p) { wr(b, 0, p); }
void setSize(uint16_t b, uint16_t n) { wr(b, 2, n); }
void setOwner(uint16_t b, uint16_t o) { wr(b, 4, o); }
bool used(uint16_t b) { return flagsOf(b) & kAllocated; }
bool pinned(uint16_t b) { return flagsOf(b) & kLocked; }
uint16_t nextOf(uint16_t b) { return static_cast<uint16_t>(b + sizeOf(b)); }

// Handle entries: at offset o of the heap's first paragraph on.
uint8_t* entry(uint16_t o) { return seg(mgr().heap) + o; }
// An entry has two words and a flag byte. For a resident block word 0 is 0 and word 1 is the data
// segment; for a paged one word 0 is the map offset of its first slot and word 1 the block's size
// in paragraphs. kPaged tells which reading applies.
uint16_t entryWord(uint16_t o, int i) { return codecs::getLe16(entry(o) + 2 * i); }
void setEntryWord(uint16_t o, int i, uint16_t v) { codecs::putLe16(entry(o) + 2 * i, v); }
uint8_t& entryFlags(uint16_t o) { return entry(o)[4]; }
uint16_t offsetOf(VmHandle h) { return static_cast<uint16_t>(h); }
// With the heap at segment 0x2000, the fourth entry (offset 15) has the handle 0x2000000F.
VmHandle handleOf(uint16_t o) { return (VmHandle{mgr().heap} << 16) | o; }

// The following block's back link.
void linkNext(uint16_t b) {
    const uint16_t n = nextOf(b);
    if (n < mgr().end) setPrev(n, b);
}

// Clearing the header makes the block free and ownerless. The following block's back link is
// mended here, so callers need not do it.
void makeBlock(uint16_t b, uint16_t prev, uint16_t size) {
    std::memset(seg(b), 0, 16);
    setPrev(b, prev);
    setSize(b, size);
    linkNext(b);
}

// Joins the block with a free neighbour on either side, so two free blocks do not stay side by
// side. Sizes of 10 (free), 20 and 5 (free) become one free block of 35 at the first one's place.
// The rover follows to the surviving header, because the others are no longer blocks.
void FreeBlock(uint16_t b) {
    Manager& m = mgr();
    flagsOf(b) = 0;
    setOwner(b, 0);
    m.rover = b;
    const uint16_t n = nextOf(b);
    if (n < m.end && !used(n)) {
        setSize(b, static_cast<uint16_t>(sizeOf(b) + sizeOf(n)));
        linkNext(b);
    }
    const uint16_t p = prevOf(b);
    if (p != 0 && !used(p)) {
        setSize(p, static_cast<uint16_t>(sizeOf(p) + sizeOf(b)));
        linkNext(p);
        m.rover = p;
    }
}

// Takes `want` paragraphs of free block b (the rest, when more than one
// paragraph, stays free behind it).
void takeBlock(uint16_t b, uint16_t want) {
    const uint16_t have = sizeOf(b);
    // A single paragraph left over would be a header without data, so it goes with the block.
    // Asking for 39 of 40 paragraphs therefore yields 40, and sizeOf can be one more than was
    // requested.
    if (have > want + 1) {
        setSize(b, want);
        makeBlock(static_cast<uint16_t>(b + want), b, static_cast<uint16_t>(have - want));
    }
    flagsOf(b) = kAllocated;
    setOwner(b, 0);
    mgr().rover = b;
}

// Searches from the rover round the heap and back to it, and takes the first free block that is
// large enough; 0 after a full circle without one.
uint16_t FindFree(uint16_t want) {
    Manager& m = mgr();
    uint16_t b = m.rover;
    do {
        if (!used(b) && sizeOf(b) >= want) {
            takeBlock(b, want);
            return b;
        }
        b = nextOf(b);
        if (b >= m.end) b = m.first;
    } while (b != m.rover);
    return 0;
}

// Moves used block `from` to `to` (header from offset 2, and the data);
// the owner's entry follows it. The caller mends the links around.
void moveBlock(uint16_t from, uint16_t to) {
    const uint32_t bytes = uint32_t{sizeOf(from)} * 16u;
    // The ranges overlap when the hole is smaller than the block, hence memmove. The back link in
    // the first two bytes belongs to the place and not to the block, so it stays.
    std::memmove(seg(to) + 2, seg(from) + 2, bytes - 2);
    if (const uint16_t owner = ownerOf(to)) setEntryWord(owner, 1, static_cast<uint16_t>(to + 1));
}

// Gathers free space by sliding movable blocks down, which makes data pointers to unlocked blocks
// stale. Pinned blocks stay where they are, and the holes before them are filled from further up.
void CompactHeap() {
    Manager& m = mgr();
    uint16_t b = m.first;
    while (b < m.end) {
        if (used(b)) {
            b = nextOf(b);
            continue;
        }
        const uint16_t n = nextOf(b);
        if (n >= m.end) break;
        if (!pinned(n)) {
            // Slide the next block down; the hole moves behind it.
            const uint16_t hole = sizeOf(b), size = sizeOf(n), prev = prevOf(b);
            // The sizes had to be read beforehand, as this overwrites the hole's header. A hole of
            // 10 at 100 and a block of 30 at 110 become the block at 100 and the hole at 130.
            moveBlock(n, b);
            setPrev(b, prev);
            const uint16_t f = static_cast<uint16_t>(b + size);
            makeBlock(f, b, hole);
            const uint16_t after = nextOf(f);
            // The hole may now touch another free block; joining them lets the next round slide
            // down by the sum.
            if (after < m.end && !used(after)) {
                setSize(f, static_cast<uint16_t>(hole + sizeOf(after)));
                linkNext(f);
            }
            b = f;
            continue;
        }
        // A pinned block ends the hole: fill it with the largest movable
        // blocks further on that fit.
        uint16_t hole = b;
        // Takes the largest block that fits, the furthest one among equals, and tries again with
        // what remains. A hole of 20 that receives a block of 12 leaves 8 for the next.
        for (;;) {
            uint16_t best = 0;
            for (uint16_t c = nextOf(hole); c < m.end; c = nextOf(c))
                if (used(c) && !pinned(c) && sizeOf(c) <= sizeOf(hole) && (!best || sizeOf(c) >= sizeOf(best))) best = c;
            if (!best) break;
            const uint16_t room = sizeOf(hole), size = sizeOf(best), prev = prevOf(hole);
            moveBlock(best, hole);
            setPrev(hole, prev);
            FreeBlock(best);
            if (room - size <= 1) {
                // The moved header still carries the block's old size, so it is widened to take in
                // the spare paragraph; otherwise the next header would not be found.
                setSize(hole, room);
                break;
            }
            setSize(hole, size);
            makeBlock(static_cast<uint16_t>(hole + size), hole, static_cast<uint16_t>(room - size));
            hole = static_cast<uint16_t>(hole + size);
        }
        b = nextOf(hole);
    }
    // Blocks have moved, so the old rover may no longer be the start of one.
    m.rover = m.first;
}

// --- the stores ---

uint16_t slotWord(Store& s, uint32_t slot) { return codecs::getLe16(seg(s.mapSegment) + slot * 2); }
void setSlot(Store& s, uint32_t slot, uint16_t v) { codecs::putLe16(seg(s.mapSegment) + slot * 2, v); }

// Writes block b's data out into a chain of slots; the first slot's map
// offset, or -1 when the store fails.
long writeOut(Store& s, uint16_t b) {
    const uint32_t paragraphs = sizeOf(b) - 1u;
    // Counts the header as well, although only data is written, and must agree with the count
    // PageOut makes when it picks a store. A block of 65 paragraphs takes 3 slots: its 64 data
    // paragraphs fill two, and the third is chained but not written.
    const uint32_t needed = (sizeOf(b) + kSlotParagraphs - 1) / kSlotParagraphs;
    std::vector<uint32_t> chain;
    for (uint32_t i = 0; i < s.slots && chain.size() < needed; ++i)
        if (slotWord(s, i) == kSlotFree) chain.push_back(i);
    if (chain.size() < needed) return -1;
    const uint8_t* data = seg(static_cast<uint16_t>(b + 1));
    for (size_t k = 0; k < chain.size(); ++k) {
        const uint32_t done = static_cast<uint32_t>(k) * kSlotParagraphs;
        const uint32_t chunk = std::min(kSlotParagraphs, paragraphs > done ? paragraphs - done : 0u) * 16u;
        if (chunk && !s.write(chain[k], data + done * 16u, chunk)) return -1;
    }
    // The map is changed only after the writes have succeeded, so a failure leaves the slots free
    // and the block still in the heap.
    for (size_t k = 0; k < chain.size(); ++k)
        setSlot(s, chain[k], k + 1 < chain.size() ? static_cast<uint16_t>(chain[k + 1] * 2) : kSlotLast);
    s.freeSlots -= static_cast<uint32_t>(chain.size());
    return static_cast<long>(chain[0] * 2);
}

// Returns a chain to the store. The guard limits the walk to the number of slots, so a damaged
// chain that loops still ends.
void freeChain(Store& s, uint16_t mapOffset) {
    for (uint32_t slot = mapOffset / 2u, guard = 0; slot < s.slots && guard < s.slots; ++guard) {
        const uint16_t next = slotWord(s, slot);
        if (next == kSlotFree) break;
        setSlot(s, slot, kSlotFree);
        ++s.freeSlots;
        if (next == kSlotLast) break;
        slot = next / 2u;
    }
}

bool readIn(Store& s, uint16_t mapOffset, uint16_t b) {
    const uint32_t paragraphs = sizeOf(b) - 1u;
    uint8_t* data = seg(static_cast<uint16_t>(b + 1));
    uint32_t slot = mapOffset / 2u, done = 0;
    bool ok = true;
    for (uint32_t guard = 0; guard < s.slots && slot < s.slots && done < paragraphs; ++guard) {
        // The last slot may be partly used: 40 paragraphs are read as 512 bytes and then 8 * 16 =
        // 128.
        const uint32_t chunk = std::min(kSlotParagraphs, paragraphs - done) * 16u;
        ok = ok && s.read(slot, data + done * 16u, chunk);
        done += kSlotParagraphs;
        const uint16_t next = slotWord(s, slot);
        if (next == kSlotLast || next == kSlotFree) break;
        slot = next / 2u;
    }
    // The slots go back whether or not the reads worked; after this the heap block is the only
    // copy.
    freeChain(s, mapOffset);
    return ok && done >= paragraphs;
}

// Makes room by writing out unlocked blocks that have a handle. It prefers the first from the
// rover that opens a large enough gap together with its free neighbours, and otherwise takes the
// one with the largest gap and goes round again. True means that another search is worthwhile, not
// that one gap is already large enough.
bool PageOut(uint32_t need) {
    Manager& m = mgr();
    if (m.stores.empty()) return false;
    for (;;) {
        uint16_t chosen = 0, largest = 0;
        uint32_t largestRoom = 0;
        uint16_t b = m.rover;
        do {
            // A block without an owner has no entry in which its slot chain could be noted, so it
            // cannot be paged out.
            if (used(b) && !pinned(b) && ownerOf(b)) {
                uint32_t room = sizeOf(b);
                const uint16_t n = nextOf(b), p = prevOf(b);
                if (n < m.end && !used(n)) room += sizeOf(n);
                if (p && !used(p)) room += sizeOf(p);
                if (room >= need) {
                    chosen = b;
                    break;
                }
                if (room > largestRoom) {
                    largestRoom = room;
                    largest = b;
                }
            }
            b = nextOf(b);
            if (b >= m.end) b = m.first;
        } while (b != m.rover);
        const bool enough = chosen != 0;
        if (!enough) chosen = largest;
        if (!chosen) return false;
        const uint32_t slots = (sizeOf(chosen) + kSlotParagraphs - 1) / kSlotParagraphs;
        // A chain lies within one store, so the first store with enough free slots for the whole
        // block is taken.
        size_t index = 0;
        while (index < m.stores.size() && m.stores[index]->freeSlots < slots) ++index;
        if (index == m.stores.size()) return false;
        const long first = writeOut(*m.stores[index], chosen);
        if (first < 0) return false;
        const uint16_t owner = ownerOf(chosen);
        // The entry switches to its paged meaning. This has to precede FreeBlock, which clears the
        // owner and may merge the block, losing its size.
        entryFlags(owner) = static_cast<uint8_t>((entryFlags(owner) & ~kStoreBits) | kPaged | index);
        setEntryWord(owner, 0, static_cast<uint16_t>(first));
        setEntryWord(owner, 1, sizeOf(chosen));
        FreeBlock(chosen);
        if (enough || largestRoom >= need) return true;
        // With 100 paragraphs needed and a largest gap of 60, another 40 are sought; the
        // compaction in AllocateBlock then brings the pieces together.
        need -= largestRoom;
    }
}

// Tries the cheapest means first and repeats until a block is found or nothing more can be paged
// out. Any unlocked block may move or leave the heap during this call. The result has no owner and
// is not pinned, which the caller must settle before the next allocation.
uint16_t AllocateBlock(uint16_t paragraphs) {
    for (;;) {
        if (uint16_t b = FindFree(paragraphs)) return b;
        CompactHeap();
        if (uint16_t b = FindFree(paragraphs)) return b;
        if (!PageOut(paragraphs)) {
            mgr().error = kVmNoMemory;
            return 0;
        }
    }
}

// Whole paragraphs for the data and one for the header: 100 bytes need 6 + 1 + 1 = 8.
uint32_t paragraphsFor(uint32_t size) { return size / 16 + (size % 16 ? 1 : 0) + 1; }

// A handle of the table: its segment the table's and its entry inside.
bool validHandle(VmHandle h) {
    const Manager& m = mgr();
    // Only the form of the handle is tested, not whether its entry is allocated; VmDisposeHandle
    // checks that itself.
    return m.heap && (h >> 16) == m.heap && offsetOf(h) < m.tableEnd && offsetOf(h) % 5 == 0;
}

std::unique_ptr<Store> makeStore(int kind, const std::string& swapPath) {
    switch (kind) {
    case kStoreEms: return std::make_unique<EmsStore>();
    case kStoreXms: return std::make_unique<XmsStore>();
    case kStoreSwap: return std::make_unique<SwapStore>(swapPath);
    default: return nullptr;
    }
}

}  // namespace

// Opens the stores in the order given until the wanted pages are met or a negative kind ends the
// list, then takes the heap and lays it out. Returns the bytes of data the first free block can
// hold, or 0 with everything given back.
uint32_t InitVirtualMemory(int handles, int wantedPages, const std::vector<int>& stores, const std::string& swapPath) {
    Manager& m = mgr();
    ShutdownVirtualMemory();
    ++generation();
    uint32_t wanted = static_cast<uint32_t>(std::max(wantedPages, 0));
    for (int kind : stores) {
        if (kind < 0 || wanted == 0) break;
        std::unique_ptr<Store> s = makeStore(kind, swapPath);
        if (!s || !s->detect()) continue;
        const uint32_t pages = s->open(1, wanted);
        if (pages == 0) {
            if (kind == kStoreSwap) s->close();
            continue;
        }
        s->slots = s->freeSlots = pages * kSlotsPerPage;
        // If 40 pages are wanted and the first store grants 30, the next one is asked for 10.
        wanted -= std::min(wanted, pages);
        m.stores.push_back(std::move(s));
        m.kinds.push_back(kind);
    }
    uint16_t largest = 0;
    // DOS cannot grant 0xFFFF paragraphs; the request is made to learn the size of the largest
    // free block.
    dos::allocateMemory(0xFFFF, &largest);
    dos::Result<uint16_t> heap = largest ? dos::allocateMemory(largest) : dos::Result<uint16_t>(dos::kInsufficientMemory);
    // Rounded up to whole paragraphs: 100 handles take 500 bytes and get 512. The spare bytes
    // serve as further entries, so tableEnd becomes 510, or 102 entries.
    const uint32_t tableBytes = (static_cast<uint32_t>(handles) * 5 + 15) & ~15u;
    uint32_t mapParagraphs = 0;
    for (auto& s : m.stores) mapParagraphs += (s->slots * 2 + 15) / 16;
    // Besides the table and the maps there must be room for the paragraph skipped below and for a
    // smallest block of header and one data paragraph.
    if (!heap || uint32_t{largest} < tableBytes / 16 + mapParagraphs + 1 + 2) {
        if (heap) dos::freeMemory(*heap);
        for (auto& s : m.stores) s->close();
        m = Manager{};
        return 0;
    }
    m.heap = *heap;
    m.end = static_cast<uint16_t>(m.heap + largest);
    m.tableEnd = static_cast<uint16_t>(tableBytes / 5 * 5);
    std::memset(seg(m.heap), 0, tableBytes);
    uint16_t at = static_cast<uint16_t>(m.heap + tableBytes / 16);
    for (auto& s : m.stores) {
        s->mapSegment = at;
        // Filling with 0xFF sets every map word to kSlotFree.
        std::memset(seg(at), 0xFF, s->slots * 2);
        at = static_cast<uint16_t>(at + (s->slots * 2 + 15) / 16);
    }
    m.first = m.rover = static_cast<uint16_t>(at + 1);
    // The remaining memory starts as one free block. Its back link of 0 marks the first block,
    // which FreeBlock and PageOut test before looking backwards.
    makeBlock(m.first, 0, static_cast<uint16_t>(m.end - m.first));
    // Entry 0 is never handed out, so that an owner of 0 can mean none; VmResizeFixed borrows it
    // for its own use.
    entryFlags(0) = kAllocated | kLocked;
    m.handleRover = 0;
    m.error = 0;
    return (m.end - m.first - 1u) * 16u;
}

void ShutdownVirtualMemory() {
    Manager& m = mgr();
    if (m.heap && dos::hasMachine()) dos::freeMemory(m.heap);
    if (dos::hasMachine())
        for (auto& s : m.stores) s->close();
    m = Manager{};
}

bool VmStarted() { return mgr().heap != 0; }

uint32_t VmGeneration() { return generation(); }
void VmCompactHeap() {
    if (mgr().heap) CompactHeap();
}
int VmLastError() { return mgr().error; }
std::vector<int> VmActiveStores() { return mgr().kinds; }

// Looks for a free entry before allocating, so that a full table costs no block. The entry is
// marked allocated only once the block exists, and a failure therefore leaves it free.
VmHandle VmNewHandle(uint32_t size, uint8_t flags) {
    Manager& m = mgr();
    if (!m.heap) return 0;
    uint16_t o = m.handleRover;
    bool found = false;
    for (uint32_t n = 0; n < m.tableEnd / 5u; ++n) {
        if (!(entryFlags(o) & kAllocated)) {
            found = true;
            break;
        }
        o = static_cast<uint16_t>(o + 5 >= m.tableEnd ? 0 : o + 5);
    }
    if (!found) {
        m.error = kVmNoHandle;
        return 0;
    }
    if (size >= kMaxBlockBytes) {
        m.error = kVmNoMemory;
        return 0;
    }
    const uint16_t b = AllocateBlock(static_cast<uint16_t>(paragraphsFor(size)));
    if (!b) return 0;
    // Ties block and entry together: from here compaction can move the block and correct the entry
    // through this link.
    setOwner(b, o);
    flagsOf(b) |= flags;
    setEntryWord(o, 0, 0);
    setEntryWord(o, 1, static_cast<uint16_t>(b + 1));
    entryFlags(o) = flags | kAllocated;
    m.handleRover = o;
    return handleOf(o);
}

bool VmPagedOut(VmHandle h) { return validHandle(h) && (entryFlags(offsetOf(h)) & kPaged); }

// Returns the data pointer, paging the block in if needed, and pins it so that the pointer holds
// until VmUnlock. Locks are not counted at this level: a single VmUnlock ends any number of them.
uint8_t* VmLock(VmHandle h) {
    Manager& m = mgr();
    if (!validHandle(h)) {
        m.error = kVmNotAHandle;
        return nullptr;
    }
    const uint16_t o = offsetOf(h);
    if (entryFlags(o) & kPaged) {
        const size_t index = entryFlags(o) & kStoreBits;
        // For a paged entry word 1 is the block's size. The new block has no owner yet, so it
        // cannot be chosen for paging out in its turn.
        const uint16_t b = index < m.stores.size() ? AllocateBlock(entryWord(o, 1)) : 0;
        if (!b) {
            m.error = kVmCannotPageIn;
            return nullptr;
        }
        // Must come before word 0 is cleared, since that word holds the start of the slot chain.
        readIn(*m.stores[index], entryWord(o, 0), b);
        setEntryWord(o, 0, 0);
        setEntryWord(o, 1, static_cast<uint16_t>(b + 1));
        entryFlags(o) = static_cast<uint8_t>(entryFlags(o) & ~(kPaged | kStoreBits));
        setOwner(b, o);
    }
    const uint16_t b = static_cast<uint16_t>(entryWord(o, 1) - 1);
    entryFlags(o) |= kLocked;
    // This copy of the flag, in the block header, is the one CompactHeap and PageOut look at.
    flagsOf(b) |= kLocked;
    return seg(static_cast<uint16_t>(b + 1));
}

// After this the data pointer must not be kept, as the next allocation may move the block or page
// it out.
void VmUnlock(VmHandle h) {
    if (!validHandle(h)) {
        mgr().error = kVmNotAHandle;
        return;
    }
    const uint16_t o = offsetOf(h);
    if (entryFlags(o) & kPaged) return;
    entryFlags(o) &= static_cast<uint8_t>(~kLocked);
    flagsOf(static_cast<uint16_t>(entryWord(o, 1) - 1)) &= static_cast<uint8_t>(~kLocked);
}

void VmDisposeHandle(VmHandle h) {
    Manager& m = mgr();
    if (!m.heap || (h >> 16) != m.heap) {
        m.error = kVmNotAHandle;
        return;
    }
    const uint16_t o = offsetOf(h);
    if (!validHandle(h) || !(entryFlags(o) & kAllocated) || o == 0) {
        m.error = kVmNotAllocated;
        return;
    }
    if (entryFlags(o) & kPaged) {
        const size_t index = entryFlags(o) & kStoreBits;
        if (index < m.stores.size()) freeChain(*m.stores[index], entryWord(o, 0));
    } else {
        const uint16_t b = static_cast<uint16_t>(entryWord(o, 1) - 1);
        // The block must name this entry as its owner; if it does not, it is left alone and the
        // error is reported.
        if (ownerOf(b) != o) {
            m.error = kVmBadOwner;
            return;
        }
        FreeBlock(b);
    }
    entryFlags(o) = 0;
}

// Locks the handle and leaves it locked. Growing may move even this locked block, so pointers to
// its data must be fetched again afterwards.
bool VmSetHandleSize(VmHandle h, uint32_t size) {
    Manager& m = mgr();
    if (!VmLock(h) || size == 0 || size >= kMaxBlockBytes) return false;
    const uint16_t o = offsetOf(h);
    const uint16_t b = static_cast<uint16_t>(entryWord(o, 1) - 1);
    const uint16_t want = static_cast<uint16_t>(paragraphsFor(size)), have = sizeOf(b);
    if (want == have) return true;
    if (want < have) {
        if (have - want > 1) {
            setSize(b, want);
            const uint16_t tail = static_cast<uint16_t>(b + want);
            makeBlock(tail, b, static_cast<uint16_t>(have - want));
            // Freed through FreeBlock so that the tail joins a free block behind it. Going from 10
            // paragraphs to 6 gives back 4; a difference of one paragraph is simply kept.
            FreeBlock(tail);
        }
        return true;
    }
    const uint16_t n = nextOf(b);
    // Grows in place when the next block is free and large enough: 10 paragraphs and a free 8
    // behind them serve a request for 15 and leave 3 free.
    if (n < m.end && !used(n) && uint32_t{have} + sizeOf(n) >= want) {
        const uint16_t total = static_cast<uint16_t>(have + sizeOf(n));
        // The next block's header is about to disappear, and the rover must not be left pointing
        // at it.
        if (m.rover == n) m.rover = b;
        if (total - want <= 1) {
            setSize(b, total);
            linkNext(b);
        } else {
            setSize(b, want);
            makeBlock(static_cast<uint16_t>(b + want), b, static_cast<uint16_t>(total - want));
        }
        return true;
    }
    // Searches without compacting or paging out. On failure the block keeps its place and its
    // contents.
    const uint16_t moved = FindFree(want);
    if (!moved) return false;
    // Skips the first two header words, because the new block has its own back link and size;
    // owner, flags and data are carried over.
    std::memcpy(seg(moved) + 4, seg(b) + 4, uint32_t{have} * 16u - 4);
    FreeBlock(b);
    setEntryWord(o, 1, static_cast<uint16_t>(moved + 1));
    return true;
}

uint8_t* VmNewFixed(uint16_t size) {
    if (size == 0 || !mgr().heap) return nullptr;
    const uint16_t b = AllocateBlock(static_cast<uint16_t>(paragraphsFor(size)));
    if (!b) return nullptr;
    // Pinned and without an owner, so neither compaction nor PageOut touches the block and the
    // plain pointer stays good until it is disposed of.
    flagsOf(b) = kAllocated | kLocked;
    return seg(static_cast<uint16_t>(b + 1));
}

namespace {
// The segment of a data pointer into the heap; 0 when it is not one.
uint16_t segmentOfData(const uint8_t* p) {
    const Manager& m = mgr();
    if (!m.heap || !p) return 0;
    const uint8_t* base = dos::segmentAddress(m.heap);
    if (p < base + (uint32_t{m.first} - m.heap) * 16u || p >= base + (uint32_t{m.end} - m.heap) * 16u) return 0;
    // Block data begins on a paragraph boundary, so any other address cannot be the start of it.
    if ((p - base) % 16 != 0) return 0;
    return static_cast<uint16_t>(m.heap + (p - base) / 16);
}
}  // namespace

void VmDisposeFixed(uint8_t* p) {
    const uint16_t s = segmentOfData(p);
    if (s) FreeBlock(static_cast<uint16_t>(s - 1));
}

// Lends the block the reserved entry 0, so that VmSetHandleSize can treat it like a handle. The
// result may be a new address; on null the old block is still there.
uint8_t* VmResizeFixed(uint8_t* p, uint16_t size) {
    if (!p) return VmNewFixed(size);
    const uint16_t s = segmentOfData(p);
    if (!s) return nullptr;
    setEntryWord(0, 0, 0);
    setEntryWord(0, 1, s);
    if (!VmSetHandleSize(handleOf(0), size)) return nullptr;
    return seg(entryWord(0, 1));
}

VmStatistics VmStats() {
    VmStatistics st;
    const Manager& m = mgr();
    if (!m.heap) return st;
    for (uint16_t b = m.first; b < m.end; b = nextOf(b)) {
        const uint32_t data = (sizeOf(b) - 1u) * 16u;
        if (!used(b)) {
            st.freeBytes += data;
            st.largestFree = std::max(st.largestFree, data);
        } else if (pinned(b)) {
            st.lockedBytes += data;
        }
        // A size of 0 would make nextOf return this same block for ever.
        if (sizeOf(b) == 0) break;
    }
    return st;
}

// --- program layer ---------------------------------------------------------

namespace {

constexpr int kLockEntries = 200;

struct LockTable {
    VmHandle block = 0;
    uint8_t* entries = nullptr;  // 200 x {handle (4 bytes), count}
};

LockTable& locks() {
    static LockTable t;
    return t;
}

// Called with 0 it finds an unused entry, since those are all zero. Before InitLockTable has run
// it finds nothing.
uint8_t* findLock(VmHandle h) {
    LockTable& t = locks();
    if (!t.entries) return nullptr;
    for (int i = 0; i < kLockEntries; ++i)
        if (codecs::getLe32(t.entries + i * 5) == h) return t.entries + i * 5;
    return nullptr;
}

// A negative `first` leaves that number out, so the format must expect five values with it and
// four without.
[[noreturn]] void memoryError(const char* format, long first) {
    const VmStatistics st = VmStats();
    const std::string text = first >= 0 ? dos::crt::format(format, first, static_cast<long>(st.freeBytes), static_cast<long>(st.largestFree),
                                                           static_cast<long>(st.lockedBytes), VmLastError())
                                        : dos::crt::format(format, static_cast<long>(st.freeBytes), static_cast<long>(st.largestFree),
                                                           static_cast<long>(st.lockedBytes), VmLastError());
    ExitWithMessage(text.c_str(), 1);
}

[[noreturn]] void allocFailed(size_t bytes) {
    memoryError("MEMORY ERROR: Alloc of %ld bytes failed:\n   bytes free=%ld, max block=%ld, bytes locked=%ld.\nError code = %d.",
                static_cast<long>(bytes));
}

}  // namespace

void InitLockTable() {
    LockTable& t = locks();
    t = LockTable{};
    t.block = AllocHandle(kLockEntries * 5);
    // Locked directly, because LockHandle needs this very table. The block stays locked, which
    // keeps the `entries` pointer good.
    t.entries = VmLock(t.block);
    std::memset(t.entries, 0, kLockEntries * 5);
}

VmHandle AllocHandle(uint32_t size, uint8_t flags) {
    const VmHandle h = VmNewHandle(size, flags);
    if (!h)
        allocFailed(size);
    return h;
}

// Adds a count to the lock: two calls need two UnlockHandle calls before the block can move. Up to
// 200 different handles can be locked at once, counted by entries and not by calls.
uint8_t* LockHandle(VmHandle h) {
    if (!h) return nullptr;
    uint8_t* e = findLock(h);
    if (!e) {
        e = findLock(0);
        if (!e) ExitWithMessage("MEMORY ERROR: Trying to lock too many handles at once!\n", 1);
        codecs::putLe32(e, h);
        e[4] = 0;
    }
    ++e[4];
    uint8_t* p = VmLock(h);
    if (!p)
        memoryError("MEMORY ERROR: Problem locking block:\n   bytes free=%ld, max block=%ld, locked bytes=%ld.\nError code = %d.", -1);
    return p;
}

void UnlockHandle(VmHandle h) {
    // After the heap is shut down (a fatal end unwinding) there is nothing to unlock.
    if (!h || !VmStarted()) return;
    uint8_t* e = findLock(h);
    if (!e) return;
    if (e[4] > 0) --e[4];
    if (e[4] == 0) {
        VmUnlock(h);
        std::memset(e, 0, 5);
    }
}

// Drops the lock entry whatever its count, so pointers from earlier LockHandle calls end here too.
void FreeHandle(VmHandle h) {
    if (!h || !VmStarted()) return;
    if (uint8_t* e = findLock(h)) std::memset(e, 0, 5);
    VmDisposeHandle(h);
}

VmHandle AllocClear(uint16_t size) {
    const VmHandle h = AllocHandle(size);
    std::memset(LockHandle(h), 0, size);
    UnlockHandle(h);
    return h;
}

// Does not page in, so it allocates nothing and moves no other block. The lock it takes is not
// counted in the lock table.
uint8_t* VmLockIfResident(VmHandle h) {
    if (!validHandle(h) || (entryFlags(offsetOf(h)) & kPaged)) return nullptr;
    return VmLock(h);
}

// --- records held in place -------------------------------------------------

namespace {
// The first paragraph of a fixed record's block: a mark and the start of
// the manager it was made in.
constexpr uint32_t kFixedMark = 0x44584946;  // "FIXD"
}  // namespace

// Puts a 16-byte mark in front of the record, which keeps the record on a paragraph boundary. For
// 100 bytes the block has 9 paragraphs: its header, the mark and 7 for the record.
void* AllocFixed(size_t bytes) {
    Manager& m = mgr();
    const size_t total = bytes + 16;
    uint16_t b = 0;
    if (m.heap && total < kMaxBlockBytes)
        b = AllocateBlock(static_cast<uint16_t>(paragraphsFor(static_cast<uint32_t>(total))));
    else
        m.error = kVmNoMemory;
    if (!b)
        allocFailed(bytes);
    flagsOf(b) = kAllocated | kLocked;
    uint8_t* head = seg(static_cast<uint16_t>(b + 1));
    codecs::putLe32(head, kFixedMark);
    codecs::putLe32(head + 4, generation());
    return head + 16;
}

void FreeFixed(void* p) {
    if (!p || !VmStarted()) return;
    uint8_t* head = static_cast<uint8_t*>(p) - 16;
    const uint16_t s = segmentOfData(head);
    // The range is tested first, so the mark is read only when it lies inside the heap. A record
    // from an earlier heap fails on its generation and is left alone.
    if (!s || codecs::getLe32(head) != kFixedMark || codecs::getLe32(head + 4) != generation()) return;
    // Without its mark, a second call with the same pointer finds nothing to free.
    codecs::putLe32(head, 0);
    FreeBlock(static_cast<uint16_t>(s - 1));
}

// The generation is compared because a handle from an earlier heap can look valid in the present
// one. The file is emptied in either case.
void FreeHeapFile(HeapFile& f) {
    if (f.handle && VmStarted() && f.generation == generation()) FreeHandle(f.handle);
    f = HeapFile{};
}

HeapFileView::HeapFileView(const HeapFile& f) {
    if (!f.handle || !VmStarted() || f.generation != generation()) return;
    handle_ = f.handle;
    // The lock keeps the bytes in place for as long as the view lives; its destructor releases it.
    bytes_ = std::span<const uint8_t>(LockHandle(handle_), f.size);
}

HeapFileView::~HeapFileView() { UnlockHandle(handle_); }

// Gives the room in the block, not the size asked for: 100 bytes report 112, or 128 when a spare
// paragraph came with the block. A block that is paged out reports 0.
uint32_t VmHandleSize(VmHandle h) {
    if (!validHandle(h) || (entryFlags(offsetOf(h)) & kPaged)) return 0;
    return (sizeOf(static_cast<uint16_t>(entryWord(offsetOf(h), 1) - 1)) - 1u) * 16u;
}

}  // namespace story
