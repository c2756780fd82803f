// File utilities: every file the story maker opens goes through these. An
// open for writing probes a floppy first and retries; a data file that is
// missing ends the program with a clear message; a write checks that the
// disk has room for the clusters it needs. A disk error that the user gives
// up on sets the critical-error flag, which these routines turn into a
// plain failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/crt.h"
#include "story/engine/vmem.h"

namespace story {

// Set by the critical-error handler when the user gives up a failed disk
// operation; the routines below clear it and fail.
bool& CriticalErrorFlag();
// The critical-error handler (diskerror.cpp): the Try Again box, drawn
// straight onto the screen; Cancel sets the flag and gives the operation
// up. A printer port's error while printing is retried at once three
// times before the box asks.
void InstallCriticalHandler();
// Set while the pages of a story are being printed.
bool& PrintingUnderWay();

// The drive of a path: 1 for A:, 2 for B:...; the current drive without one.
int DriveOf(const std::string& path);

dos::crt::File* OpenFile(const std::string& path, const char* mode);
// Opens a data file "rb"; a missing or unopenable one ends the program.
dos::crt::File* OpenDataFile(const std::string& path);
// A data file read whole (through OpenDataFile).
std::vector<uint8_t> ReadDataFile(const std::string& path);
// A data file read whole into a movable block of its size.
HeapFile ReadDataFileToHeap(const std::string& path);
// Bytes put into a movable block of their size (the tests' own files).
HeapFile CopyToHeap(std::span<const uint8_t> bytes);
bool SafeWrite(const void* buffer, size_t size, size_t count, dos::crt::File* stream, int drive);
uint32_t FreeBytes(int drive);
uint32_t ClusterBytes(int drive);
bool HasFreeSpace(uint32_t bytes, const std::string& path);
uint32_t FileSize(const std::string& path);
// Copies a file, in pieces of the buffer's size (a block of the source's
// size without one); shows its own messages.
bool CopyFile(std::vector<uint8_t>* buffer, const std::string& destination, const std::string& source);

}  // namespace story
