/*
 * Keeps each handle's pages in its own buffer and copies them to and from a separate page frame.
 * map() first saves what the frame page held through writeBack(), then copies the new page in, so
 * a handle's buffer is out of date while its page is mapped. mapped_ records which logical page
 * each frame page shows, and release() must keep it in step with blocks_.
 */
#include "platform/dos/ems.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/machine.h"

namespace dos {

// The cap keeps FFFFh, the unmap marker, from ever being a valid logical page.
Ems::Ems(uint32_t sizeKb)
    : totalPages_(static_cast<uint16_t>(std::min<uint32_t>(sizeKb / 16, 0xFFFE))),
      frame_(present() ? kPageBytes * kFramePages : 0) {}

uint8_t Ems::pageFrame(uint8_t** frame) {
    *frame = frame_.data();
    return kOk;
}

uint8_t Ems::pageCounts(uint16_t* freePages, uint16_t* totalPages) const {
    size_t used = 0;
    for (const auto& [h, b] : blocks_) used += b.size() / kPageBytes;
    *freePages = static_cast<uint16_t>(totalPages_ - used);
    *totalPages = totalPages_;
    return kOk;
}

uint8_t Ems::allocate(uint16_t pages, uint16_t* handle) {
    *handle = 0;
    uint16_t freePages = 0, total = 0;
    pageCounts(&freePages, &total);
    // With 64 pages in total and 40 in use, asking for 65 gives kTooManyPages and asking for 30
    // gives kNotEnoughFree.
    if (pages > total) return kTooManyPages;
    if (pages > freePages) return kNotEnoughFree;
    if (blocks_.size() >= 254) return kNoHandles;
    while (nextHandle_ == 0 || blocks_.count(nextHandle_)) ++nextHandle_;
    *handle = nextHandle_++;
    blocks_[*handle].assign(size_t{pages} * kPageBytes, 0);
    return kOk;
}

void Ems::writeBack(int physical) {
    Mapping& m = mapped_[static_cast<size_t>(physical)];
    auto it = blocks_.find(m.handle);
    if (m.logical != 0xFFFF && it != blocks_.end())
        std::memcpy(it->second.data() + size_t{m.logical} * kPageBytes, frame_.data() + size_t(physical) * kPageBytes, kPageBytes);
    m = Mapping{};
}

uint8_t Ems::map(uint8_t physical, uint16_t logical, uint16_t handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return kBadHandle;
    if (physical >= kFramePages) return kBadPhysicalPage;
    if (logical != 0xFFFF && size_t{logical} >= it->second.size() / kPageBytes) return kBadLogicalPage;
    // All checks come before this, so a refused call leaves the mappings as they were.
    writeBack(physical);
    if (logical == 0xFFFF) return kOk;
    // A page shown in another physical page comes back from there first.
    for (int p = 0; p < kFramePages; ++p) {
        if (mapped_[static_cast<size_t>(p)].handle == handle && mapped_[static_cast<size_t>(p)].logical == logical) writeBack(p);
    }
    std::memcpy(frame_.data() + size_t{physical} * kPageBytes, it->second.data() + size_t{logical} * kPageBytes, kPageBytes);
    mapped_[physical] = Mapping{handle, logical};
    return kOk;
}

uint8_t Ems::release(uint16_t handle) {
    if (!blocks_.count(handle)) return kBadHandle;
    // Mappings are dropped without saving. One left behind could later write into a new block that
    // got the same handle number.
    for (auto& m : mapped_) {
        if (m.handle == handle) m = Mapping{};
    }
    blocks_.erase(handle);
    return kOk;
}

Ems& ems() {
    Machine& m = machine();
    m.entry();
    return m.ems();
}

}  // namespace dos
