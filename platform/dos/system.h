// DOS's own small services (int 21h): the version (30h), break checking
// (33h) and a drive's free space (36h).
#pragma once

#include <cstdint>

#include "platform/dos/errors.h"

namespace dos {

struct DosVersion {
    uint8_t major = 6, minor = 22;
};

DosVersion dosVersion();  // 30h

// 33h 00h/01h: while break checking is on, a Ctrl-Break or Ctrl-C typed
// since the last check runs int 23h at the start of the next int 21h
// service, not only at console input. Off when the machine starts.
bool breakChecking();
void setBreakChecking(bool on);

// 36h: the drive's free space in DOS's units. Counts are 16-bit, so a large
// host disk reports its first 65,535 clusters, as DOS does.
struct DiskFree {
    uint16_t sectorsPerCluster = 0;
    uint16_t freeClusters = 0;
    uint16_t bytesPerSector = 512;
    uint16_t totalClusters = 0;
    uint32_t freeBytes() const { return static_cast<uint32_t>(sectorsPerCluster) * bytesPerSector * freeClusters; }
};
// `drive`: 0 the current one, 1 A:, 3 C:... Error 15 for a drive that is not
// mounted (AX = FFFFh). A read-only drive has no free space.
Result<DiskFree> diskFree(int drive = 0);

}  // namespace dos
