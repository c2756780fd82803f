// Critical errors (see critical.h).
#include "platform/dos/critical.h"

#include "platform/dos/exec.h"
#include "platform/dos/machine.h"

namespace dos {

namespace {

// Raises int 24h once and returns the answer left in the call. The answer starts as Fail, so a
// call that no handler changes fails the operation.
CriticalAnswer ask(char drive, uint8_t code, bool writing, std::string_view device = {}) {
    InterruptCall call;
    call.number = 0x24;
    call.errorCode = code;
    call.drive = drive;
    call.writing = writing;
    call.characterDevice = !device.empty();
    call.device = std::string(device);
    call.answer = CriticalAnswer::Fail;
    machine().callInterrupt(call);
    return call.answer;
}

// Device codes map onto the DOS errors that begin at write protect: code 2, not ready, gives
// kWriteProtect + 2.
Error deviceError(uint8_t code) { return static_cast<Error>(kWriteProtect + (code & 0x0F)); }

// Each retry takes the next injected error; none left means the retry works.
template <class Take>
Error runInjected(Take take, char drive, bool writing, std::string_view device) {
    for (;;) {
        std::optional<uint8_t> code = take();
        if (!code) return kOk;
        switch (ask(drive, *code, writing, device)) {
        case CriticalAnswer::Retry:
            continue;
        case CriticalAnswer::Abort:
            exitProgram(kCriticalAbortExitCode);
        case CriticalAnswer::Fail:
            return kFailOnInt24;
        case CriticalAnswer::Ignore:
        default:
            return deviceError(*code);
        }
    }
}

}  // namespace

Error checkDisk(char drive, bool writing) {
    return runInjected([drive] { return machine().takeInjectedError(drive); }, drive, writing, {});
}

Error checkDevice(std::string_view device, bool writing) {
    // Drive 0 is passed because a character device has none; the non-empty name is what makes
    // ask() set the character-device flag.
    return runInjected([device] { return machine().takeInjectedDeviceError(device); }, 0, writing, device);
}

Error raiseCritical(char drive, uint8_t code, bool writing) {
    switch (ask(drive, code, writing)) {
    case CriticalAnswer::Abort:
        exitProgram(kCriticalAbortExitCode);
    case CriticalAnswer::Fail:
        return kFailOnInt24;
    // Retry and Ignore both land here and give the device's own error, without asking again.
    default:
        return deviceError(code);
    }
}

}  // namespace dos
