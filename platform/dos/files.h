// DOS file and directory services (int 21h), one typed function a service.
//
// Every service is an entry point of the machine. Files a program creates are
// written to a temporary file beside the target and renamed into place when
// the handle closes, so a failed write or a program that dies never destroys
// the old file; a close after a failed write keeps the old file and fails.
// Every disk operation may raise a critical error (int 24h) first: injected
// by a test (Machine::injectCriticalError) or a host write that fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/paths.h"

namespace dos {

enum Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
// Sharing modes of 3Dh, or-ed into the access.
constexpr uint8_t kCompatible = 0x00, kDenyAll = 0x10, kDenyWrite = 0x20, kDenyRead = 0x30, kDenyNone = 0x40;
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

enum Attribute : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// Standard handles.
constexpr int kStdIn = 0, kStdOut = 1, kStdErr = 2;

Result<int> createFile(std::string_view path, uint8_t attributes = 0);     // 3Ch
Result<int> createNewFile(std::string_view path, uint8_t attributes = 0);  // 5Bh: fails (80) when it exists
// 3Dh; "EMMXXXX0" is the EMS driver. `access` is 0, 1 or 2 with a sharing
// mode in bits 4-6 (kDenyAll...), kept between programs too: an open that
// conflicts with another handle's is refused with kAccessDenied.
Result<int> openFile(std::string_view path, uint8_t access);
Error closeFile(int handle);                                               // 3Eh
// Closes without keeping what was written: a file being created or
// rewritten is thrown away and the old one, if any, stays as it was.
Error discardFile(int handle);
Result<size_t> readFile(int handle, void* buffer, size_t count);           // 3Fh
Result<size_t> writeFile(int handle, const void* buffer, size_t count);    // 40h (0 bytes truncates)
Error deleteFile(std::string_view path);                                   // 41h
Result<uint32_t> seekFile(int handle, int32_t offset, SeekFrom from);      // 42h
Result<uint8_t> fileAttributes(std::string_view path);                     // 4300h
bool fileExists(std::string_view path);                                    // a file (not a directory)
Error renameFile(std::string_view from, std::string_view to);              // 56h
Result<uint32_t> fileSize(int handle);                                     // seek to the end and back

// IOCTL. 4400h: the device information word (80h set for a device; a
// file's gives its drive, 0 for A:). 4407h: FFh when ready for output.
// 4409h: a drive's attributes (1 A:, 0 current): 1000h for a remote drive
// (the read-only mounts, which stand for CD-ROM drives), 0 for a local one;
// error 15 for a drive that is not mounted.
Result<uint16_t> ioctlDeviceInfo(int handle);
Result<uint8_t> ioctlOutputStatus(int handle);
Result<uint16_t> ioctlDriveAttributes(int drive);

Error makeDir(std::string_view path);    // 39h
Error removeDir(std::string_view path);  // 3Ah
Error changeDir(std::string_view path);  // 3Bh
// 47h: the current directory of a drive (0 the current one, 1 A:...),
// without the drive and the first backslash ("GAMES\GLIM", "" at the root).
Result<std::string> currentDir(int drive = 0);
// 0Eh: the drive to make current (0 A:, 2 C:...); gives the number of drive
// letters. An unmounted drive leaves the current one.
int setDrive(int drive);
int currentDrive();  // 19h: 0 A:, 2 C:...
bool driveExists(int drive);

// The find-first/find-next record (the DTA).
struct FindData {
    uint8_t attributes = 0;
    uint16_t time = 0;  // DOS packed time and date
    uint16_t date = 0;
    uint32_t size = 0;
    std::string name;   // 8.3, upper case
    // The search in progress.
    std::vector<FindData> matches;
    size_t next = 0;
};
Error findFirst(std::string_view pattern, uint8_t attributes, FindData& data);  // 4Eh
Error findNext(FindData& data);                                                // 4Fh

// Closes every handle a program of exec depth `owner` (or deeper) opened:
// committed as DOS does when a program exits, or, when it was cut short
// (the run's time limit, the window closed), with the files it was creating
// thrown away so that the old ones stay.
void closeFilesOf(int owner, bool commit = true);

}  // namespace dos
