// Files through the path mapping: DOS paths onto the overlay of the data
// directory (read) and the user directory (write), found case-insensitively.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/host/host.h"
#include "platform/win16/internal.h"

namespace win16 {
namespace {

std::string gDataRoot;
std::string gUserRoot;
std::string gProgramDir;

struct OpenFileRec {
    int fd = -1;
    int shareFd = -1;  // holds the open's share locks
};
detail::HandleTable<OpenFileRec>& files() {
    static detail::HandleTable<OpenFileRec> table(5);  // 0-4 are DOS's own handles
    return table;
}

// Splits a DOS path into its components below the root, resolving "." and
// "..". False when it names a drive other than C:, climbs above the root or
// holds a character no DOS name can.
bool components(const std::string& dosPath, std::vector<std::string>& out) {
    out.clear();
    std::string p = dosPath;
    if (p.size() >= 2 && p[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
        p = p.substr(2);
    }
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (out.empty()) return false;
            out.pop_back();
        } else {
            out.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' ||
                   c == '<' || c == '>' || c == '|') {
            return false;
        } else {
            part += c;
        }
    }
    if (!flush()) return false;
    // The program's own directory is the root of the overlay too.
    // So is the Windows directory, where bare profile names and WIN.INI live.
    if (out.size() > 1 && ((!gProgramDir.empty() && detail::equalNoCase(out[0], gProgramDir)) ||
                           detail::equalNoCase(out[0], "WINDOWS")))
        out.erase(out.begin());
    return !out.empty();
}

bool isDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` in any case, or empty.
std::string findNoCase(const std::string& dir, const std::string& name) {
    if (exists(dir + "/" + name)) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (detail::equalNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// The existing host path of the components under `root`, or empty.
std::string resolveUnder(const std::string& root, const std::vector<std::string>& parts) {
    if (root.empty()) return {};
    std::string cur = root;
    for (const auto& part : parts) {
        std::string f = findNoCase(cur, part);
        if (f.empty()) return {};
        cur += "/" + f;
    }
    return cur;
}

int openFlagsOf(int mode) {
    switch (mode & 3) {
        case OF_WRITE: return O_WRONLY;
        case OF_READWRITE: return O_RDWR;
        default: return O_RDONLY;
    }
}

// Share modes between running programs: each open holds what it does and
// what it denies, then looks for a holder that conflicts; of two opens that
// meet, the later fails (both may, never neither). The descriptor holding the share locks of an open of `host` (-1 when the
// file cannot carry them), or none when another open conflicts.
std::optional<int> takeShareLocks(const std::string& host, int access, UINT share) {
    host::ShareModes m;
    m.reads = access != OF_WRITE;
    m.writes = access != OF_READ;
    m.denyRead = share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ;
    m.denyWrite = share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_WRITE;
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!host::holdShareModes(fd, m)) {
        close(fd);
        return -1;  // a file system without locks shares freely
    }
    if (host::shareModesConflict(fd, m)) {
        close(fd);
        return std::nullopt;
    }
    return fd;
}

HFILE addFd(int fd, int shareFd = -1) {
    if (fd < 0) {
        if (shareFd >= 0) close(shareFd);
        return HFILE_ERROR;
    }
    auto rec = std::make_unique<OpenFileRec>();
    rec->fd = fd;
    rec->shareFd = shareFd;
    WORD h = files().add(std::move(rec));
    if (!h) {
        close(fd);
        if (shareFd >= 0) close(shareFd);
        return HFILE_ERROR;
    }
    return h;
}

// Opens `host` with `flags` under the share mode; a create (O_CREAT) takes
// its locks before it empties the file, so it never wipes a file another
// program holds.
HFILE openShared(const std::string& host, int flags, int access, UINT share) {
    const bool truncate = flags & O_TRUNC;
    const int fd = open(host.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC, 0644);
    if (fd < 0) return HFILE_ERROR;
    const std::optional<int> lock = takeShareLocks(host, access, share);
    if (!lock || (truncate && ftruncate(fd, 0) != 0)) {
        close(fd);
        if (lock && *lock >= 0) close(*lock);
        return HFILE_ERROR;
    }
    return addFd(fd, *lock);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(in);
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

std::string canonicalDos(const std::vector<std::string>& parts) {
    std::string s = "C:";
    for (auto& p : parts) s += "\\" + detail::upper(p);
    return s;
}

}  // namespace

void setFileRoots(const std::string& dataDir, const std::string& userDir) {
    gDataRoot = dataDir;
    gUserRoot = userDir;
    if (!gUserRoot.empty()) mkdir(gUserRoot.c_str(), 0755);
}
void setProgramDirectory(const std::string& name) {
    gProgramDir = name;
}
namespace {
long long gDiskFreeForTest = -1;
}  // namespace

void setDiskFreeForTest(long long bytes) { gDiskFreeForTest = bytes; }

std::optional<uint64_t> freeSpaceOf(const std::string& hostDirectory) {
    if (gDiskFreeForTest >= 0) return static_cast<uint64_t>(gDiskFreeForTest);
    if (gDiskFreeForTest == -2) return std::nullopt;
    struct statvfs fs {};
    if (::statvfs(hostDirectory.c_str(), &fs) != 0) return std::nullopt;
    return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* out) {
    // Drive 0 is the current one; only C: (the overlay) is there.
    if (!out || (drive != 0 && drive != 3)) return 15;  // invalid drive
    const std::string root = gUserRoot.empty() ? std::string(".") : gUserRoot;
    const std::optional<uint64_t> bytes = freeSpaceOf(root);
    if (!bytes) return 15;
    unsigned long long total = *bytes;
    if (gDiskFreeForTest < 0) {
        struct statvfs fs {};
        if (::statvfs(root.c_str(), &fs) == 0) total = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
    }
    constexpr unsigned long long kCluster = 8 * 512;
    auto clusters = [](unsigned long long n) {
        return static_cast<unsigned>(std::min<unsigned long long>(n / kCluster, 0xFFFFFFFFull));
    };
    out->avail_clusters = clusters(*bytes);
    out->total_clusters = clusters(total);
    out->sectors_per_cluster = 8;
    out->bytes_per_sector = 512;
    return 0;
}

bool writeFileReplacing(const std::string& hostPath, std::span<const uint8_t> bytes, bool* openFailed) {
    if (openFailed) *openFailed = false;
    const size_t slash = hostPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    std::string temp = dir + (dir.back() == '/' ? "." : "/.") + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        if (openFailed) *openFailed = true;
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; the new file keeps the old one's mode,
    // or is an ordinary readable file.
    struct stat old {};
    const mode_t mode = ::stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(name.data(), hostPath.c_str()) != 0) ok = false;
    if (!ok) ::unlink(name.data());
    return ok;
}

char* _getcwd(char* buffer, int size) {
    const std::string cwd = gProgramDir.empty() ? std::string("C:\\") : "C:\\" + detail::upper(gProgramDir);
    if (!buffer || size <= static_cast<int>(cwd.size())) return nullptr;
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return buffer;
}
int _chdir(const char* path) {
    if (!path) return -1;
    std::vector<std::string> parts;
    if (!components(path, parts)) {
        // The root itself (C:\, \ or .) has no components.
        std::string p = path;
        if (p.size() >= 2 && p[1] == ':') {
            if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return -1;
            p = p.substr(2);
        }
        return p.empty() || p == "\\" || p == "/" || p == "." || p == ".\\" ? 0 : -1;
    }
    // The program's directory by its name.
    return parts.size() == 1 && !gProgramDir.empty() && detail::equalNoCase(parts[0], gProgramDir) ? 0 : -1;
}

int _chdrive(int drive) { return drive == 3 ? 0 : -1; }

const std::string& dataRoot() {
    return gDataRoot;
}
const std::string& userRoot() {
    return gUserRoot;
}

std::string hostPathForRead(const std::string& dosPath) {
    std::vector<std::string> parts;
    if (!components(dosPath, parts)) return {};
    std::string p = resolveUnder(gUserRoot, parts);
    if (p.empty() || isDir(p)) {
        std::string d = resolveUnder(gDataRoot, parts);
        if (!d.empty()) return d;
    }
    return p;
}

std::string hostPathForWrite(const std::string& dosPath) {
    std::vector<std::string> parts;
    if (!components(dosPath, parts) || gUserRoot.empty()) return {};
    // New names follow the data directory's spelling, so the user's copy
    // of a data file shadows it even on a case-sensitive host.
    std::string cur = gUserRoot, data = gDataRoot;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string d = data.empty() ? std::string() : findNoCase(data, parts[i]);
        data = d.empty() ? std::string() : data + "/" + d;
        std::string f = findNoCase(cur, parts[i]);
        if (f.empty()) f = d.empty() ? parts[i] : d;
        if (i + 1 < parts.size() && !isDir(cur + "/" + f) && mkdir((cur + "/" + f).c_str(), 0755) != 0) return {};
        cur += "/" + f;
    }
    return cur;
}

bool readWholeFile(const std::string& dosPath, std::vector<uint8_t>& out) {
    out.clear();
    std::string p = hostPathForRead(dosPath);
    if (p.empty() || isDir(p)) return false;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) return HFILE_ERROR;
    int access = mode & 3;
    const UINT share = static_cast<UINT>(mode) & 0x70;
    if (access == OF_READ) {
        std::string p = hostPathForRead(path);
        if (p.empty() || isDir(p)) return HFILE_ERROR;
        return openShared(p, O_RDONLY, access, share);
    }
    // A write to a file that only the data directory holds works on a copy
    // in the user directory; the data directory is never written.
    std::string w = hostPathForWrite(path);
    if (w.empty()) return HFILE_ERROR;
    if (!exists(w)) {
        std::string r = hostPathForRead(path);
        if (r.empty() || isDir(r) || !copyFile(r, w)) return HFILE_ERROR;
    }
    return openShared(w, openFlagsOf(access), access, share);
}

namespace {
HFILE createShared(LPCSTR path, UINT share) {
    if (!path) return HFILE_ERROR;
    std::string w = hostPathForWrite(path);
    if (w.empty() || isDir(w)) return HFILE_ERROR;
    return openShared(w, O_RDWR | O_CREAT | O_TRUNC, OF_READWRITE, share);
}
}  // namespace

HFILE _lcreat(LPCSTR path, int) { return createShared(path, OF_SHARE_COMPAT); }

HFILE CreateNewFile(LPCSTR path, UINT share) {
    if (!path) return HFILE_ERROR;
    std::string w = hostPathForWrite(path);
    // A file only the data directory holds exists for the program too.
    if (w.empty() || !hostPathForRead(path).empty()) return HFILE_ERROR;
    return openShared(w, O_RDWR | O_CREAT | O_EXCL, OF_READWRITE, share);
}

UINT _lread(HFILE h, void* buffer, UINT bytes) {
    OpenFileRec* f = h > 0 && h <= 0xFFFF ? files().get(static_cast<WORD>(h)) : nullptr;
    if (!f || (!buffer && bytes)) return static_cast<UINT>(HFILE_ERROR);
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = read(f->fd, static_cast<uint8_t*>(buffer) + done, bytes - done);
        if (n < 0) return static_cast<UINT>(HFILE_ERROR);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT _lwrite(HFILE h, const void* buffer, UINT bytes) {
    OpenFileRec* f = h > 0 && h <= 0xFFFF ? files().get(static_cast<WORD>(h)) : nullptr;
    if (!f || (!buffer && bytes)) return static_cast<UINT>(HFILE_ERROR);
    if (bytes == 0) {
        // DOS truncates the file at the current position on a write of 0 bytes.
        off_t pos = lseek(f->fd, 0, SEEK_CUR);
        return pos >= 0 && ftruncate(f->fd, pos) == 0 ? 0 : static_cast<UINT>(HFILE_ERROR);
    }
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = write(f->fd, static_cast<const uint8_t*>(buffer) + done, bytes - done);
        if (n <= 0) return static_cast<UINT>(HFILE_ERROR);
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

LONG _llseek(HFILE h, LONG offset, int origin) {
    OpenFileRec* f = h > 0 && h <= 0xFFFF ? files().get(static_cast<WORD>(h)) : nullptr;
    if (!f || origin < 0 || origin > 2) return HFILE_ERROR;
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t r = lseek(f->fd, offset, whence[origin]);
    return r < 0 || r > 0x7FFFFFFF ? HFILE_ERROR : static_cast<LONG>(r);
}

HFILE _lclose(HFILE h) {
    OpenFileRec* f = h > 0 && h <= 0xFFFF ? files().get(static_cast<WORD>(h)) : nullptr;
    if (!f) return HFILE_ERROR;
    close(f->fd);
    if (f->shareFd >= 0) close(f->shareFd);
    files().remove(static_cast<WORD>(h));
    return 0;
}

HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style) {
    OFSTRUCT dummy;
    if (!of) of = &dummy;
    of->cBytes = sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    if (!path && (style & OF_REOPEN)) path = of->szPathName;
    std::vector<std::string> parts;
    if (!path || !components(path, parts)) {
        of->nErrCode = 3;  // path not found
        return HFILE_ERROR;
    }
    detail::copyOut(canonicalDos(parts), of->szPathName, sizeof of->szPathName);
    if (style & OF_PARSE) return 0;
    if (style & OF_DELETE) {
        std::string r = resolveUnder(gUserRoot, parts);
        if (r.empty()) {
            // Only the read-only data directory holds it (or nobody does).
            of->nErrCode = resolveUnder(gDataRoot, parts).empty() ? 2 : 5;
            return HFILE_ERROR;
        }
        if (unlink(r.c_str()) != 0) {
            of->nErrCode = 5;
            return HFILE_ERROR;
        }
        return 1;
    }
    HFILE h = (style & OF_CREATE) ? createShared(path, style & 0x70) : _lopen(path, static_cast<int>(style & 0x73));
    if (h == HFILE_ERROR) {
        of->nErrCode = (style & OF_CREATE) ? 5 : 2;
        return HFILE_ERROR;
    }
    if (style & OF_EXIST) _lclose(h);
    return h;
}

namespace {

constexpr long long kFixedStartTime = 810216000;  // 4 September 1995, 12:00
long long gStartTimeForTest = -1;

// The moment now, split into calendar fields.
std::tm clockNow(unsigned* hundredths) {
    const uint64_t us = host::nowUs();
    if (hundredths) *hundredths = static_cast<unsigned>(us % 1000000 / 10000);
    std::tm tm{};
    if (gStartTimeForTest < 0 && !host::session().headless()) {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &tm);
        return tm;
    }
    const long long start = gStartTimeForTest >= 0 ? gStartTimeForTest : kFixedStartTime;
    const std::time_t t = static_cast<std::time_t>(start + static_cast<long long>(us / 1000000));
    gmtime_r(&t, &tm);
    return tm;
}

}  // namespace

void setStartTimeForTest(long long seconds) { gStartTimeForTest = seconds; }

void _dos_getdate(_dosdate_t* out) {
    if (!out) return;
    const std::tm tm = clockNow(nullptr);
    out->day = static_cast<unsigned char>(tm.tm_mday);
    out->month = static_cast<unsigned char>(tm.tm_mon + 1);
    out->year = static_cast<unsigned short>(tm.tm_year + 1900);
    out->dayofweek = static_cast<unsigned char>(tm.tm_wday);
}

void _dos_gettime(_dostime_t* out) {
    if (!out) return;
    unsigned hundredths = 0;
    const std::tm tm = clockNow(&hundredths);
    out->hour = static_cast<unsigned char>(tm.tm_hour);
    out->minute = static_cast<unsigned char>(tm.tm_min);
    out->second = static_cast<unsigned char>(tm.tm_sec);
    out->hsecond = static_cast<unsigned char>(hundredths);
}

namespace detail {
void resetFiles() {
    files().forEach([](WORD, const OpenFileRec& f) {
        close(f.fd);
        if (f.shareFd >= 0) close(f.shareFd);
    });
    files().clear();
    gDiskFreeForTest = -1;
    gStartTimeForTest = -1;
}
}  // namespace detail

}  // namespace win16
