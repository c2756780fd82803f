// Critical errors (see critical.h).
#include "platform/dos/critical.h"

#include "platform/dos/exec.h"
#include "platform/dos/machine.h"

namespace dos {

namespace {

CriticalAnswer ask(char drive, uint8_t code, bool writing) {
    InterruptCall call;
    call.number = 0x24;
    call.errorCode = code;
    call.drive = drive;
    call.writing = writing;
    call.answer = CriticalAnswer::Fail;
    machine().callInterrupt(call);
    return call.answer;
}

Error deviceError(uint8_t code) { return static_cast<Error>(kWriteProtect + (code & 0x0F)); }

}  // namespace

Error checkDisk(char drive, bool writing) {
    Machine& m = machine();
    // Each retry takes the next injected error; none left means the retry works.
    for (;;) {
        auto code = m.takeInjectedError(drive);
        if (!code) return kOk;
        switch (ask(drive, *code, writing)) {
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

Error raiseCritical(char drive, uint8_t code, bool writing) {
    switch (ask(drive, code, writing)) {
    case CriticalAnswer::Abort:
        exitProgram(kCriticalAbortExitCode);
    case CriticalAnswer::Fail:
        return kFailOnInt24;
    default:
        return deviceError(code);
    }
}

}  // namespace dos
