// Memory handles and virtual memory. One heap of conventional memory in
// paragraphs holds the handle table, the slot maps of the backing stores
// and the blocks; blocks move when the heap is compacted and, when memory
// runs out, unlocked blocks are written out in 512-byte slots to expanded
// memory, extended memory or the swap file, and brought back when they are
// next locked. A locked or fixed block never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace story {

// A handle: the far pointer (segment << 16 | offset) of its 5-byte entry
// in the handle table; 0 is none.
using VmHandle = uint32_t;

enum VmStore : int { kStoreEms = 0, kStoreXms = 1, kStoreSwap = 2 };

// Error codes of the manager.
enum VmError : int {
    kVmNoHandle = 1,
    kVmNoMemory = 2,
    kVmCannotPageIn = 3,
    kVmNotAHandle = 4,
    kVmNotAllocated = 5,
    kVmBadOwner = 6,
};

struct VmStatistics {
    uint32_t freeBytes = 0, largestFree = 0, lockedBytes = 0;
};

// --- manager ---------------------------------------------------------------

// Starts the manager: the stores in the order given (while pages are
// still wanted), then the largest block DOS can give. Returns the free
// bytes of the block area (0 when DOS gave nothing).
uint32_t InitVirtualMemory(int handles, int wantedPages, const std::vector<int>& stores, const std::string& swapPath = "");
void ShutdownVirtualMemory();
bool VmStarted();
// Counts the starts of the manager: a handle kept from an earlier run of
// it means nothing now.
uint32_t VmGeneration();
VmHandle VmNewHandle(uint32_t size, uint8_t flags);
void VmDisposeHandle(VmHandle h);
uint8_t* VmLock(VmHandle h);
void VmUnlock(VmHandle h);
bool VmSetHandleSize(VmHandle h, uint32_t size);
uint8_t* VmNewFixed(uint16_t size);
void VmDisposeFixed(uint8_t* p);
uint8_t* VmResizeFixed(uint8_t* p, uint16_t size);
VmStatistics VmStats();
int VmLastError();
// The stores that opened, in order (for tests and the statistics).
std::vector<int> VmActiveStores();
bool VmPagedOut(VmHandle h);
// Compacts the heap now (allocation does it when it must).
void VmCompactHeap();

// --- program layer ---------------------------------------------------------

// Never returns 0: a failure ends the program with its statistics.
VmHandle AllocHandle(uint32_t size, uint8_t flags = 0);
uint8_t* LockHandle(VmHandle h);
void UnlockHandle(VmHandle h);
void FreeHandle(VmHandle h);
VmHandle AllocClear(uint16_t size);
uint8_t* VmLockIfResident(VmHandle h);
uint32_t VmHandleSize(VmHandle h);
// The lock table: 200 entries in a block of the heap, made after the
// manager starts.
void InitLockTable();

// --- records held in place -------------------------------------------------

// A block of the heap that never moves, for records the program keeps by
// address (open dialogs, text records and their text and style blocks).
// Never returns null: a failure ends the program as AllocHandle does. A
// block left from an earlier start of the manager is forgotten, not freed.
void* AllocFixed(size_t bytes);
void FreeFixed(void* p);

// An allocator of fixed blocks of the heap; one made with `inHeap` false
// (and every copy of a container, a working copy) takes the program's own
// memory instead.
template <class T>
struct HeapAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;
    HeapAllocator() = default;
    explicit HeapAllocator(bool inHeap) : heap(inHeap) {}
    template <class U>
    HeapAllocator(const HeapAllocator<U>& other) : heap(other.heap) {}
    T* allocate(size_t n) {
        return heap ? static_cast<T*>(AllocFixed(n * sizeof(T))) : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        if (heap)
            FreeFixed(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    HeapAllocator select_on_container_copy_construction() const { return HeapAllocator(false); }
    template <class U>
    bool operator==(const HeapAllocator<U>& other) const {
        return heap == other.heap;
    }
    bool heap = true;
};
using HeapBytes = std::vector<uint8_t, HeapAllocator<uint8_t>>;
using HeapString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;

template <class T>
struct HeapDelete {
    void operator()(T* p) const {
        p->~T();
        FreeFixed(p);
    }
};
template <class T>
using HeapPtr = std::unique_ptr<T, HeapDelete<T>>;
template <class T, class... Args>
HeapPtr<T> NewInHeap(Args&&... args) {
    return HeapPtr<T>(::new (AllocFixed(sizeof(T))) T(std::forward<Args>(args)...));
}

// A file read whole into a movable block.
struct HeapFile {
    VmHandle handle = 0;
    uint32_t size = 0, generation = 0;
};
// Frees the block (one of an earlier start of the manager is forgotten).
void FreeHeapFile(HeapFile& f);
// The block's bytes, locked while the view lives.
class HeapFileView {
public:
    explicit HeapFileView(const HeapFile& f);
    ~HeapFileView();
    HeapFileView(const HeapFileView&) = delete;
    HeapFileView& operator=(const HeapFileView&) = delete;
    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    VmHandle handle_ = 0;
    std::span<const uint8_t> bytes_;
};

}  // namespace story
