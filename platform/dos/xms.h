// The extended-memory driver: a store of a set size (0 = no driver), handed
// out in KB blocks by handle, reached through int 2Fh 4300h/4310h and the
// driver functions 08h (query free), 09h (allocate), 0Ah (free) and 0Bh (move).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace dos {

class Xms {
public:
    explicit Xms(uint32_t sizeKb = 0) : sizeKb_(sizeKb) {}

    // Int 2Fh AX=4300h: 80h when a driver is installed, 0 otherwise.
    uint8_t installCheck() const { return sizeKb_ ? 0x80 : 0x00; }
    bool present() const { return sizeKb_ != 0; }

    // 08h: the largest free block in KB (and the total free in KB).
    uint16_t queryFree(uint16_t* totalKb = nullptr) const;
    // 09h: a block of `kb` KB; 0 with *error = A0h when there is no room.
    uint16_t allocate(uint16_t kb, uint8_t* error = nullptr);
    // 0Ah: frees a block; false with *error = A2h for an invalid handle.
    bool release(uint16_t handle, uint8_t* error = nullptr);

    // 0Bh: moves `length` bytes. Handle 0 means conventional memory, given
    // here as a plain address (the driver's segment:offset form).
    struct Move {
        uint32_t length = 0;
        uint16_t srcHandle = 0;
        uint32_t srcOffset = 0;
        const uint8_t* srcAddress = nullptr;
        uint16_t dstHandle = 0;
        uint32_t dstOffset = 0;
        uint8_t* dstAddress = nullptr;
    };
    bool move(const Move& m, uint8_t* error = nullptr);

    uint32_t sizeKb() const { return sizeKb_; }

private:
    uint32_t usedKb() const;

    uint32_t sizeKb_;
    uint16_t nextHandle_ = 1;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

// Multiplex interrupt 2Fh on the current machine.
// AX=4300h: AL = 80h when an XMS driver is installed.
uint8_t xmsInstallCheck();
// AX=4310h: the driver's entry point, through which its functions are
// called; null when no driver is installed.
Xms* xmsEntry();

}  // namespace dos
