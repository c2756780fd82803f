// Critical errors (int 24h): a disk operation that fails in the device asks
// the program's handler what to do. Answers: retry runs the check again,
// fail gives the caller error 83, abort ends the program with exit code 2
// (DOS's "ended by a critical error"), and ignore, which would report a
// failed operation as done, is taken as fail with the device's own error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

enum CriticalCode : uint8_t {
    kCriticalWriteProtect = 0,
    kCriticalUnknownUnit = 1,
    kCriticalNotReady = 2,
    kCriticalBadCommand = 3,
    kCriticalCrc = 4,
    kCriticalBadLength = 5,
    kCriticalSeek = 6,
    kCriticalNotDos = 7,
    kCriticalSectorNotFound = 8,
    kCriticalOutOfPaper = 9,
    kCriticalWriteFault = 0x0A,
    kCriticalReadFault = 0x0B,
    kCriticalGeneral = 0x0C,
};

constexpr int kCriticalAbortExitCode = 2;

// Before a disk operation on `drive`: runs the errors a test injected
// (Machine::injectCriticalError) through int 24h. kOk lets it go on.
Error checkDisk(char drive, bool writing);
// Before a write to the character device `device` ("LPT1"): runs the errors
// a test injected (Machine::injectDeviceError) through int 24h with the
// character-device flag set. kOk lets it go on.
Error checkDevice(std::string_view device, bool writing = true);
// A device error that happened: asks int 24h once and gives the error the
// caller returns (a retry cannot mend a host error, so it fails too).
Error raiseCritical(char drive, uint8_t code, bool writing);

}  // namespace dos
