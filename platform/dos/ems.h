// Expanded memory (EMS): a store of a set size (0 = no driver) in 16 KB
// pages, handed out by handle and seen through a 64 KB page frame of four
// physical pages. A program finds the driver by opening the device
// "EMMXXXX0" (int 21h 3D00h, IOCTL 4400h and 4407h) and then calls int 67h:
// 40h status, 41h page frame, 42h page counts, 43h allocate, 44h map, 45h
// free. Functions answer the driver's status (AH): 0 or an 8xh error.
//
// The page frame is memory of its own: mapping a page writes the frame's
// page back to the logical page it showed and copies the new one in, which
// is what a program sees on real hardware as long as it maps a logical page
// into one physical page at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace dos {

class Ems {
public:
    static constexpr uint32_t kPageBytes = 16384;
    static constexpr int kFramePages = 4;
    // Status codes.
    static constexpr uint8_t kOk = 0x00, kBadHandle = 0x83, kNoHandles = 0x85, kTooManyPages = 0x87,
                             kNotEnoughFree = 0x88, kBadLogicalPage = 0x8A, kBadPhysicalPage = 0x8B;

    explicit Ems(uint32_t sizeKb = 0);
    bool present() const { return totalPages_ != 0; }

    uint8_t status() const { return kOk; }                      // 40h
    uint8_t pageFrame(uint8_t** frame);                         // 41h: the frame's 64 KB
    uint8_t pageCounts(uint16_t* freePages, uint16_t* totalPages) const;  // 42h
    uint8_t allocate(uint16_t pages, uint16_t* handle);         // 43h
    // 44h: logical page FFFFh unmaps the physical page.
    uint8_t map(uint8_t physical, uint16_t logical, uint16_t handle);
    uint8_t release(uint16_t handle);                           // 45h

private:
    struct Mapping {
        uint16_t handle = 0;
        uint16_t logical = 0xFFFF;  // FFFFh: nothing mapped
    };
    void writeBack(int physical);

    uint16_t totalPages_;
    uint16_t nextHandle_ = 1;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
    std::vector<uint8_t> frame_;
    std::array<Mapping, kFramePages> mapped_{};
};

// The EMS driver of the current machine (int 67h), present or not.
Ems& ems();

}  // namespace dos
