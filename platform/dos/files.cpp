// DOS file services (see files.h).
#include "platform/dos/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/dos/critical.h"
#include "platform/dos/ems.h"
#include "platform/dos/internal.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/dos/video.h"
#include "platform/host/host.h"

namespace dos {

namespace {

FileTable& table() { return machine().files(); }

OpenFile* fileOf(int handle) {
    if (handle < kFirstFileHandle || handle >= kMaxHandles) return nullptr;
    auto& slot = table().handles[static_cast<size_t>(handle)];
    return slot ? &*slot : nullptr;
}

Result<int> freeHandle() {
    for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
        if (!table().handles[static_cast<size_t>(h)]) return h;
    }
    return kTooManyOpenFiles;
}

// A name for the temporary file beside the target that DOS cannot see.
fs::path tempBeside(const fs::path& target) {
    uint32_t n = ++table().tempCounter;
    return target.parent_path() / (".dos-tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n));
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The console device behind handles 0 to 2: DOS line input with echo, and
// output through the BIOS teletype.
Result<size_t> readConsole(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::string line;
    for (;;) {
        uint16_t key = bios::readKey();
        char c = static_cast<char>(key & 0xFF);
        if (c == '\r') break;
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                bios::ttyOut(8);
                bios::ttyOut(' ');
                bios::ttyOut(8);
            }
            continue;
        }
        if (c == 3) {
            machine().callInterrupt(0x23);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || line.size() >= 126) continue;
        line += c;
        bios::ttyOut(static_cast<uint8_t>(c));
    }
    bios::ttyOut('\r');
    bios::ttyOut('\n');
    line += "\r\n";
    size_t n = std::min(count, line.size());
    std::copy_n(line.begin(), n, out);
    return n;
}

// What a program writes to its standard output shows on its screen, and
// also reaches the process's own output, where it outlives the window (a
// fatal message printed as the program ends).
Result<size_t> writeConsole(int handle, const void* buffer, size_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    std::string echo;
    for (size_t i = 0; i < count; ++i) {
        bios::ttyOut(in[i]);
        if (in[i] == '\r') continue;
        auto ch = host::cp437ToUnicode(in[i]);
        if (in[i] == '\n' || in[i] == '\t' || in[i] >= 0x20) appendUtf8(echo, in[i] < 0x80 ? char32_t(in[i]) : ch);
    }
    std::FILE* out = handle == kStdErr ? stderr : stdout;
    std::fwrite(echo.data(), 1, echo.size(), out);
    std::fflush(out);
    return count;
}

Result<int> openHost(const DosPath& path, const fs::path& host, int flags, uint8_t access, const fs::path& temp) {
    auto h = freeHandle();
    if (!h) return h;
    int fd = ::open((temp.empty() ? host : temp).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ENOENT ? kPathNotFound : kAccessDenied;
    OpenFile f;
    f.fd = fd;
    f.host = host;
    f.temp = temp;
    f.access = access;
    f.path = path;
    f.owner = machine().execDepth();
    table().handles[static_cast<size_t>(*h)] = std::move(f);
    return *h;
}

// Sharing modes (bits 4-6 of 3Dh's access byte), between the handles of one
// program and between programs, held on the host file (host::ShareModes). An
// open that would read or write what another handle denies, or deny what
// another handle does, is refused with access denied, which programs take as
// "busy, try again". Compatibility mode denies nothing. The look and the lock
// are two steps: two opens at the same instant may both pass, which no
// program here depends on.
// Takes the sharing locks of an open of `host` for `access` with sharing
// mode `sharing` (0 compatibility, 1 deny all, 2 deny write, 3 deny read,
// 4 deny none): the descriptor that holds them, or the error.
Result<int> takeSharing(const fs::path& host, uint8_t access, uint8_t sharing) {
    if (sharing > 4) return kInvalidAccessCode;
    host::ShareModes m;
    m.reads = access != kWrite;
    m.writes = access != kRead;
    m.denyRead = sharing == 1 || sharing == 3;
    m.denyWrite = sharing == 1 || sharing == 2;
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
    if (host::shareModesConflict(fd, m) || !host::holdShareModes(fd, m)) {
        ::close(fd);
        return kAccessDenied;
    }
    return fd;
}

// An open host file under the sharing locks `shareFd` (taken over: closed
// when the open fails).
Result<int> openShared(const DosPath& path, const fs::path& host, int flags, uint8_t access, int shareFd) {
    Result<int> h = openHost(path, host, flags, access, {});
    if (!h) {
        ::close(shareFd);
        return h;
    }
    table().handles[static_cast<size_t>(*h)]->shareFd = shareFd;
    return h;
}

Result<int> create(std::string_view name, bool mustBeNew) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(name);
    if (!p) return p.error();
    if (Error e = checkDisk(p->drive, true); e != kOk) return e;
    DirEntry existing = m.drives().find(*p);
    if (mustBeNew && existing.kind != EntryKind::None) return kFileExists;
    if (mustBeNew) {
        // A file still being created exists too, though it is not yet in place.
        for (const auto& open : table().handles) {
            if (open && !open->device && open->path == *p) return kFileExists;
        }
    }
    auto host = m.drives().hostForWrite(*p);
    if (!host) return host.error();
    return openHost(*p, *host, O_RDWR | O_CREAT | O_TRUNC, kReadWrite, tempBeside(*host));
}

}  // namespace

Result<int> createFile(std::string_view path, uint8_t attributes) {
    (void)attributes;
    return create(path, false);
}

Result<int> createNewFile(std::string_view path, uint8_t attributes) {
    (void)attributes;
    return create(path, true);
}

namespace {

// The devices a program can open by name, in any directory: only the EMS
// driver's, while the machine has one.
bool isDeviceName(std::string_view path) {
    const size_t cut = path.find_last_of("\\/:");
    const std::string name = upperDos(cut == std::string_view::npos ? path : path.substr(cut + 1));
    return name == "EMMXXXX0" && machine().ems().present();
}

}  // namespace

Result<int> openFile(std::string_view path, uint8_t access) {
    Machine& m = machine();
    m.dosEntry();
    const uint8_t sharing = static_cast<uint8_t>(access >> 4 & 0x07);
    access &= 0x07;
    if (access > kReadWrite || sharing > 4) return kInvalidAccessCode;
    if (isDeviceName(path)) {
        auto h = freeHandle();
        if (!h) return h;
        OpenFile f;
        f.device = true;
        f.access = access;
        f.owner = m.execDepth();
        table().handles[static_cast<size_t>(*h)] = std::move(f);
        return *h;
    }
    auto p = m.drives().resolve(path);
    if (!p) return p.error();
    if (Error e = checkDisk(p->drive, access != kRead); e != kOk) return e;
    DirEntry e = m.drives().find(*p);
    if (e.kind == EntryKind::None) return m.drives().findError(*p);
    if (e.kind == EntryKind::Dir) return kAccessDenied;
    if (access == kRead) {
        Result<int> share = takeSharing(e.host, access, sharing);
        if (!share) return share;
        return openShared(*p, e.host, O_RDONLY, access, *share);
    }
    // Writing a file of the data layer writes a copy in the user layer.
    auto host = m.drives().hostForWrite(*p);
    if (!host) return host.error();
    if (!e.inUserLayer) {
        std::error_code ec;
        fs::copy_file(e.host, *host, fs::copy_options::overwrite_existing, ec);
        if (ec) return kAccessDenied;
    }
    Result<int> share = takeSharing(*host, access, sharing);
    if (!share) return share;
    return openShared(*p, *host, access == kWrite ? O_WRONLY : O_RDWR, access, *share);
}

Error closeFile(int handle) {
    machine().dosEntry();
    return closeHandle(handle, true);
}

Error discardFile(int handle) {
    machine().dosEntry();
    const Error e = closeHandle(handle, false);
    return e == kWriteFault ? kOk : e;
}

Error closeHandle(int handle, bool commit) {
    if (handle >= 0 && handle < kFirstFileHandle) return kOk;
    OpenFile* f = fileOf(handle);
    if (!f) return kInvalidHandle;
    OpenFile file = std::move(*f);
    table().handles[static_cast<size_t>(handle)].reset();
    if (file.device) return kOk;
    if (file.shareFd >= 0) ::close(file.shareFd);
    bool closed = ::close(file.fd) == 0;
    if (file.temp.empty()) return closed && !file.failed ? kOk : kWriteFault;
    std::error_code ec;
    if (file.failed || !closed || !commit) {
        fs::remove(file.temp, ec);
        return kWriteFault;
    }
    fs::rename(file.temp, file.host, ec);
    if (ec) {
        fs::remove(file.temp, ec);
        return kAccessDenied;
    }
    return kOk;
}

Result<size_t> readFile(int handle, void* buffer, size_t count) {
    machine().dosEntry();
    if (handle == kStdIn) return readConsole(buffer, count);
    OpenFile* f = fileOf(handle);
    if (!f) return kInvalidHandle;
    if (f->access == kWrite) return kAccessDenied;
    if (f->device) return size_t{0};
    if (Error e = checkDisk(f->path.drive, false); e != kOk) return e;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(f->fd, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Error e = raiseCritical(f->path.drive, kCriticalReadFault, false);
            return e == kOk ? Result<size_t>(done) : Result<size_t>(e);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

Result<size_t> writeFile(int handle, const void* buffer, size_t count) {
    machine().dosEntry();
    if (handle == kStdOut || handle == kStdErr) return writeConsole(handle, buffer, count);
    if (handle >= 0 && handle < kFirstFileHandle) return count;  // AUX and PRN take everything
    OpenFile* f = fileOf(handle);
    if (!f) return kInvalidHandle;
    if (f->access == kRead) return kAccessDenied;
    if (f->device) return count;
    if (Error e = checkDisk(f->path.drive, true); e != kOk) {
        f->failed = true;
        return e;
    }
    if (count == 0) {
        // DOS truncates (or extends) the file at the position.
        off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
            f->failed = true;
            return kWriteFault;
        }
        return size_t{0};
    }
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(f->fd, in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            f->failed = true;
            if (errno == ENOSPC) return done;  // a full disk writes less, as DOS does
            Error e = raiseCritical(f->path.drive, kCriticalWriteFault, true);
            return e == kOk ? Result<size_t>(done) : Result<size_t>(e);
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

Result<uint32_t> seekFile(int handle, int32_t offset, SeekFrom from) {
    machine().dosEntry();
    OpenFile* f = fileOf(handle);
    if (!f) return kInvalidHandle;
    if (f->device) return uint32_t{0};
    int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(f->fd, offset, whence);
    if (pos < 0) return kInvalidFunction;  // before the start of the file
    return static_cast<uint32_t>(pos);
}

Result<uint32_t> fileSize(int handle) {
    auto here = seekFile(handle, 0, SeekFrom::Current);
    if (!here) return here;
    auto end = seekFile(handle, 0, SeekFrom::End);
    seekFile(handle, static_cast<int32_t>(*here), SeekFrom::Start);
    return end;
}

Result<uint16_t> ioctlDeviceInfo(int handle) {
    machine().dosEntry();
    if (handle == kStdIn) return uint16_t{0x80D3};  // the console: device, standard input
    if (handle == kStdOut || handle == kStdErr) return uint16_t{0x80D3};
    if (handle >= 0 && handle < kFirstFileHandle) return uint16_t{0x80C0};
    OpenFile* f = fileOf(handle);
    if (!f) return kInvalidHandle;
    if (f->device) return uint16_t{0xC080};  // a device that takes IOCTL
    return static_cast<uint16_t>(f->path.drive - 'A');
}

Result<uint8_t> ioctlOutputStatus(int handle) {
    machine().dosEntry();
    if (handle >= 0 && handle < kFirstFileHandle) return uint8_t{0xFF};
    if (!fileOf(handle)) return kInvalidHandle;
    return uint8_t{0xFF};
}

Result<uint16_t> ioctlDriveAttributes(int drive) {
    Machine& m = machine();
    m.dosEntry();
    if (drive < 0 || drive > 26) return kInvalidDrive;
    const char letter = drive == 0 ? m.drives().currentDrive() : static_cast<char>('A' + drive - 1);
    if (!m.drives().exists(letter)) return kInvalidDrive;
    // Read-only mounts stand for CD-ROM drives, which DOS reaches through a
    // redirector: remote.
    return static_cast<uint16_t>(m.drives().writable(letter) ? 0x0000 : 0x1000);
}

Error deleteFile(std::string_view path) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(path);
    if (!p) return p.error();
    if (Error e = checkDisk(p->drive, true); e != kOk) return e;
    DirEntry e = m.drives().find(*p);
    if (e.kind == EntryKind::None) return m.drives().findError(*p);
    if (e.kind == EntryKind::Dir || !e.inUserLayer) return kAccessDenied;
    std::error_code ec;
    if (!fs::remove(e.host, ec) || ec) return kAccessDenied;
    return kOk;
}

Result<uint8_t> fileAttributes(std::string_view path) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(path);
    if (!p) return p.error();
    if (p->isRoot()) return kFileNotFound;
    DirEntry e = m.drives().find(*p);
    if (e.kind == EntryKind::None) return m.drives().findError(*p);
    uint8_t attr = e.kind == EntryKind::Dir ? kAttrDirectory : kAttrArchive;
    if (e.kind == EntryKind::File && !m.drives().writable(p->drive)) attr |= kAttrReadOnly;
    return attr;
}

bool fileExists(std::string_view path) {
    auto a = fileAttributes(path);
    return a && !(*a & kAttrDirectory);
}

Error renameFile(std::string_view from, std::string_view to) {
    Machine& m = machine();
    m.dosEntry();
    auto src = m.drives().resolve(from);
    if (!src) return src.error();
    auto dst = m.drives().resolve(to);
    if (!dst) return dst.error();
    if (src->drive != dst->drive) return kNotSameDevice;
    if (Error e = checkDisk(src->drive, true); e != kOk) return e;
    DirEntry e = m.drives().find(*src);
    if (e.kind == EntryKind::None) return m.drives().findError(*src);
    if (e.kind != EntryKind::File || !e.inUserLayer) return kAccessDenied;
    if (m.drives().find(*dst).kind != EntryKind::None) return kAccessDenied;
    auto host = m.drives().hostForWrite(*dst);
    if (!host) return host.error();
    std::error_code ec;
    fs::rename(e.host, *host, ec);
    return ec ? kAccessDenied : kOk;
}

}  // namespace dos
