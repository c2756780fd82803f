// KERNEL's system queries: the tick count, the version, the directories.
#include "platform/win16/backend.h"
#include "platform/win16/internal.h"

namespace win16 {

DWORD GetTickCount() {
    return static_cast<DWORD>(detail::backend().nowUs() / 1000);
}
DWORD GetCurrentTime() {
    return GetTickCount();
}
void waitMs(DWORD ms) {
    // Input due on the way wakes the back end early; the wait goes on past
    // it (it is read later), and ends should the clock stand still.
    detail::Backend& b = detail::backend();
    const uint64_t until = b.nowUs() + uint64_t{ms} * 1000;
    for (uint64_t now = b.nowUs(); now < until;) {
        b.waitUntil(until);
        const uint64_t after = b.nowUs();
        if (after == now) break;
        now = after;
    }
}

DWORD GetVersion() {
    // Windows 3.10 (minor version in the high byte) on DOS 5.00.
    return 0x05000A03u;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    return static_cast<UINT>(detail::copyOut("C:\\WINDOWS", buffer, static_cast<int>(size)));
}
UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    return static_cast<UINT>(detail::copyOut("C:\\WINDOWS\\SYSTEM", buffer, static_cast<int>(size)));
}

void FatalAppExit(UINT, LPCSTR message) {
    MessageBox(HWND{}, message ? message : "", "Application Error", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    throw host::ProgramExit{1};
}

}  // namespace win16
