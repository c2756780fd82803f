// KERNEL's start-up and system queries: the WinMain entry with its instance
// lock, the tick count and the version.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/win16/internal.h"

namespace win16 {
namespace {

// Any nonzero instance that is not ours: the previous run lives in another
// process, so only its existence can be told.
constexpr WORD kOtherInstance = 0x00F0;

}  // namespace

int runWinMain(const std::string& moduleName, const std::vector<std::string>& args, const WinMainProc& entry) {
    const host::Options& o = host::session().options;
    setFileRoots(o.dataDir, o.userDir);
    setProgramDirectory(moduleName);
    detail::setProgramModuleName(moduleName);
    HINSTANCE self = programInstance();

    // One lock file per program in the user directory; a second run finds it
    // held and gets a previous-instance handle.
    HINSTANCE previous;
    int lockFd = -1;
    if (!userRoot().empty()) {
        std::string lockPath = userRoot() + "/" + detail::upper(moduleName) + ".LCK";
        lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) previous = HINSTANCE{kOtherInstance};
    }
    std::string cmdLine;
    for (const auto& a : args) {
        if (!cmdLine.empty()) cmdLine += ' ';
        cmdLine += a;
    }
    std::vector<char> line(cmdLine.begin(), cmdLine.end());
    line.push_back(0);
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) close(fd);
        }
    } unlock{lockFd};
    return entry(self, previous, line.data(), SW_SHOWNORMAL);
}

DWORD GetTickCount() {
    return static_cast<DWORD>(host::nowMs());
}
DWORD GetCurrentTime() {
    return GetTickCount();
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

}  // namespace win16
