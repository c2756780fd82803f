/*
 * Keeps extended memory as a map from handle to byte vector and works out the free space from the
 * block sizes on demand, so there is no separate total to maintain. Allocating and releasing
 * change the map, while a move copies between blocks and plain addresses. Failures return an XMS
 * code through the optional error pointer.
 */
#include "platform/dos/xms.h"

#include <cstring>

#include "platform/dos/machine.h"

namespace dos {

uint32_t Xms::usedKb() const {
    uint32_t used = 0;
    for (const auto& [h, b] : blocks_) used += static_cast<uint32_t>(b.size() / 1024);
    return used;
}

uint16_t Xms::queryFree(uint16_t* totalKb) const {
    // The store is one contiguous pool without fragmentation, so the
    // largest block is the whole free space (capped at the 16-bit answer).
    uint32_t freeKb = sizeKb_ - usedKb();
    if (freeKb > 0xFFFF) freeKb = 0xFFFF;
    if (totalKb) *totalKb = static_cast<uint16_t>(freeKb);
    return static_cast<uint16_t>(freeKb);
}

uint16_t Xms::allocate(uint16_t kb, uint8_t* error) {
    if (present() && blocks_.size() >= 64) {
        if (error) *error = 0xA1;  // every handle in use
        return 0;
    }
    // The subtraction cannot wrap, because this check keeps the blocks' sum within the store's
    // size.
    if (!present() || kb > sizeKb_ - usedKb()) {
        if (error) *error = 0xA0;
        return 0;
    }
    while (nextHandle_ == 0 || blocks_.count(nextHandle_)) ++nextHandle_;
    uint16_t h = nextHandle_++;
    // Blocks start zeroed. A request for 0 KB succeeds and occupies a handle but no memory.
    blocks_[h].assign(static_cast<size_t>(kb) * 1024, 0);
    return h;
}

bool Xms::release(uint16_t handle, uint8_t* error) {
    if (blocks_.erase(handle) == 0) {
        if (error) *error = 0xA2;
        return false;
    }
    return true;
}

bool Xms::move(const Move& m, uint8_t* error) {
    auto fail = [&](uint8_t code) {
        if (error) *error = code;
        return false;
    };
    if (m.length & 1) return fail(0xA7);
    const uint8_t* src = m.srcAddress;
    uint8_t* dst = m.dstAddress;
    if (m.srcHandle) {
        auto it = blocks_.find(m.srcHandle);
        if (it == blocks_.end()) return fail(0xA3);
        // The length is compared with what remains after the offset, since adding the two could
        // wrap in 32 bits.
        if (m.srcOffset > it->second.size() || m.length > it->second.size() - m.srcOffset) return fail(0xA7);
        src = it->second.data() + m.srcOffset;
    }
    if (m.dstHandle) {
        auto it = blocks_.find(m.dstHandle);
        if (it == blocks_.end()) return fail(0xA5);
        if (m.dstOffset > it->second.size() || m.length > it->second.size() - m.dstOffset) return fail(0xA7);
        dst = it->second.data() + m.dstOffset;
    }
    if (!src || !dst) return fail(0xA4);
    // Both ends may lie in the same block and overlap, hence memmove. All checks come earlier, so
    // a failed move changes nothing.
    if (m.length) std::memmove(dst, src, m.length);
    return true;
}

uint8_t xmsInstallCheck() {
    Machine& m = machine();
    m.entry();
    return m.xms().installCheck();
}

Xms* xmsEntry() {
    Machine& m = machine();
    m.entry();
    return m.xms().present() ? &m.xms() : nullptr;
}

}  // namespace dos
