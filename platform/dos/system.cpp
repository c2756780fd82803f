/*
 * Answers DOS's version, break-checking and disk-space calls from the current machine. The
 * services go through the machine's dosEntry first and only then read or set anything. Disk space
 * comes from an override held for the drive, or else from the host's file system, and is turned
 * into 16-bit cluster counts.
 */
#include "platform/dos/system.h"

#include <algorithm>
#include <system_error>

#include "platform/dos/machine.h"

namespace dos {

DosVersion dosVersion() {
    machine().dosEntry();
    return DosVersion{};
}

bool breakChecking() {
    machine().dosEntry();
    return machine().breakChecking;
}

void setBreakChecking(bool on) {
    machine().dosEntry();
    machine().breakChecking = on;
}

namespace {

// The cluster size DOS gives a disk of this size (FAT16: 2 GB at most).
uint32_t clusterBytesFor(uint64_t totalBytes) {
    // A disk of 1,000,000,000 bytes passes 2048, 4096 and 8192 and stops at 16384, where 61,035
    // clusters fit.
    uint32_t cluster = 2048;
    while (cluster < 32768 && totalBytes / cluster > 0xFFF0) cluster *= 2;
    return cluster;
}

uint16_t clusters(uint64_t bytes, uint32_t clusterBytes) {
    return static_cast<uint16_t>(std::min<uint64_t>(bytes / clusterBytes, 0xFFFF));
}

}  // namespace

Result<DiskFree> diskFree(int drive) {
    Machine& m = machine();
    m.dosEntry();
    Drives& drives = m.drives();
    const char letter = drive == 0 ? drives.currentDrive() : static_cast<char>('A' + drive - 1);
    // The range test comes before the lookup, so a letter computed from a number out of range is
    // not looked up.
    if (drive < 0 || drive > 26 || !drives.exists(letter)) return kInvalidDrive;
    uint64_t freeBytes = 0, totalBytes = 0;
    uint32_t clusterBytes = 0;
    if (auto hook = m.diskFreeOverride(letter)) {
        freeBytes = hook->freeBytes;
        totalBytes = std::max<uint64_t>(freeBytes, hook->clusterBytes);
        clusterBytes = hook->clusterBytes;
    } else {
        const fs::path root = drives.writableRoot(letter);
        std::error_code ec;
        if (!root.empty()) {
            // On an error both sizes stay 0.
            const fs::space_info space = fs::space(root, ec);
            if (!ec) {
                freeBytes = space.available;
                totalBytes = space.capacity;
            }
        }
        clusterBytes = clusterBytesFor(totalBytes);
    }
    DiskFree d;
    d.sectorsPerCluster = static_cast<uint16_t>(clusterBytes / d.bytesPerSector);
    d.freeClusters = clusters(freeBytes, clusterBytes);
    // The total is kept from falling below the free count.
    d.totalClusters = std::max(d.freeClusters, clusters(totalBytes, clusterBytes));
    return d;
}

}  // namespace dos
