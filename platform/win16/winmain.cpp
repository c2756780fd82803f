// The WinMain entry: binds the layer to the host back end, takes the
// per-user instance lock and calls the program's entry.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/win16/backend.h"
#include "platform/win16/user.h"

namespace win16 {
namespace {

// Any nonzero instance that is not ours: the previous run lives in another
// process, so only its existence can be told.
constexpr WORD kOtherInstance = 0x00F0;

class HostBackend : public detail::Backend {
public:
    uint64_t nowUs() override { return host::nowUs(); }
    void waitUntil(uint64_t t) override { host::waitUntil(t); }
    bool pollEvent(host::Event& e) override { return host::pollEvent(e); }
    host::Screen& screen() override { return host::screen(); }
    void present() override { host::present(); }
};

}  // namespace

int runWinMain(const std::string& moduleName, const std::vector<std::string>& args, const WinMainProc& entry) {
    static HostBackend hostBackend;
    detail::setBackend(&hostBackend);
    host::screen().setPixels(640, 480);
    detail::pushSystemPalette();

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
        if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            previous = HINSTANCE{kOtherInstance};
            // The first run lives in another process: leave it a note to
            // bring its window up (it looks for the note while idle).
            int note = open(detail::raiseNotePath(moduleName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (note >= 0) close(note);
        }
    }
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) close(fd);
        }
    } unlock{lockFd};
    detail::watchRaiseNote(previous ? std::string() : moduleName);
    std::string cmdLine;
    for (const auto& a : args) {
        if (!cmdLine.empty()) cmdLine += ' ';
        cmdLine += a;
    }
    std::vector<char> line(cmdLine.begin(), cmdLine.end());
    line.push_back(0);
    return entry(self, previous, line.data(), SW_SHOWNORMAL);
}

}  // namespace win16
