// DOS directory and drive services, find first/next (see files.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <system_error>

#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/dos/internal.h"
#include "platform/dos/machine.h"

namespace dos {

namespace {

void stampOf(const fs::path& p, uint16_t& date, uint16_t& time) {
    std::error_code ec;
    auto ft = fs::last_write_time(p, ec);
    // The fallback stands first, so a file without a readable time, or with one outside 1980 to
    // 2107, keeps it; the packed year has only 7 bits.
    date = (1 << 5) | 1;  // 1 January 1980
    time = 0;
    if (ec) return;
    auto secs = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(ft));
    std::time_t t = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    if (!gmtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 80 + 127) return;
    date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    // Seconds are stored halved: 13:45:30 packs to 13 << 11 | 45 << 5 | 15, or 6DAFh.
    time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

}  // namespace

Error makeDir(std::string_view path) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(path);
    // For a directory call, a name that does not resolve is reported as path not found, not as
    // file not found.
    if (!p) return p.error() == kFileNotFound ? kPathNotFound : p.error();
    if (Error e = checkDisk(p->drive, true); e != kOk) return e;
    return m.drives().makeDir(*p);
}

Error removeDir(std::string_view path) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(path);
    if (!p) return p.error() == kFileNotFound ? kPathNotFound : p.error();
    if (Error e = checkDisk(p->drive, true); e != kOk) return e;
    if (p->isRoot()) return kAccessDenied;
    DirEntry e = m.drives().find(*p);
    if (e.kind != EntryKind::Dir) return kPathNotFound;
    if (p->parts == m.drives().currentDir(p->drive)) return kRemoveCurrentDir;
    // Only an empty directory in the user layer can go; one that is not in it is refused even when
    // empty.
    if (!e.inUserLayer || !m.drives().list(*p).empty()) return kAccessDenied;
    std::error_code ec;
    // remove() returns false without an error when nothing was there, so both results are checked.
    if (!fs::remove(e.host, ec) || ec) return kAccessDenied;
    return kOk;
}

Error changeDir(std::string_view path) {
    Machine& m = machine();
    m.dosEntry();
    return m.drives().changeDir(path);
}

Result<std::string> currentDir(int drive) {
    Machine& m = machine();
    m.dosEntry();
    // Here 0 is the current drive and 1 is A:, while setDrive and driveExists count from 0 for A:.
    // The letter is used only after the range check on the next line.
    char letter = drive == 0 ? m.drives().currentDrive() : static_cast<char>('A' + drive - 1);
    if (drive < 0 || drive > 26 || !m.drives().exists(letter)) return kInvalidDrive;
    DosPath p;
    p.drive = letter;
    p.parts = m.drives().currentDir(letter);
    // Cuts the drive letter, colon and backslash, as int 21h 47h gives the path.
    return p.str().substr(3);
}

int setDrive(int drive) {
    Machine& m = machine();
    m.dosEntry();
    if (drive >= 0 && drive < 26) m.drives().setCurrentDrive(static_cast<char>('A' + drive));
    // The same count is returned whether or not the number was in range.
    return 26;
}

int currentDrive() {
    Machine& m = machine();
    m.dosEntry();
    return m.drives().currentDrive() - 'A';
}

bool driveExists(int drive) { return drive >= 0 && drive < 26 && machine().drives().exists(static_cast<char>('A' + drive)); }

// Collects the matches at once into data.matches, then lets findNext hand out the first, so an
// empty result and the end of a search give the same error. Files created or deleted later do not
// change a running search.
Error findFirst(std::string_view pattern, uint8_t attributes, FindData& data) {
    Machine& m = machine();
    m.dosEntry();
    data = FindData{};
    auto p = m.drives().resolve(pattern, true);
    if (!p) return p.error() == kFileNotFound ? kNoMoreFiles : p.error();
    if (p->isRoot()) return kNoMoreFiles;
    if (Error e = checkDisk(p->drive, false); e != kOk) return e;
    DosPath dir = p->parent();
    if (m.drives().find(dir).kind != EntryKind::Dir) return kPathNotFound;
    const std::string& pat = p->name();
    bool wantDirs = attributes & kAttrDirectory;
    bool readOnly = !m.drives().writable(p->drive);
    auto add = [&](const std::string& name, bool isDir, const fs::path& host) {
        FindData f;
        f.name = name;
        f.attributes = static_cast<uint8_t>(isDir ? kAttrDirectory : kAttrArchive | (readOnly ? kAttrReadOnly : 0));
        stampOf(host, f.date, f.time);
        if (!isDir) {
            std::error_code ec;
            auto size = fs::file_size(host, ec);
            // The size field has 32 bits: a larger file shows FFFFFFFFh, and one whose size cannot
            // be read shows 0.
            f.size = ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
        }
        data.matches.push_back(std::move(f));
    };
    if (wantDirs && !dir.isRoot() && pat.find_first_of("*?") != std::string::npos) {
        fs::path host = m.drives().find(dir).host;
        add(".", true, host);
        add("..", true, host);
    }
    for (const DirEntry& e : m.drives().list(dir)) {
        bool isDir = e.kind == EntryKind::Dir;
        // Directories show up only when asked for; files are listed whatever the attributes say.
        if (isDir && !wantDirs) continue;
        if (!matchPattern83(pat, e.name)) continue;
        add(e.name, isDir, e.host);
    }
    return findNext(data);
}

Error findNext(FindData& data) {
    machine().dosEntry();
    if (data.next >= data.matches.size()) return kNoMoreFiles;
    // The match is copied into the caller's own fields, which keep the last match's values once
    // the list has run out.
    const FindData& f = data.matches[data.next++];
    data.attributes = f.attributes;
    data.time = f.time;
    data.date = f.date;
    data.size = f.size;
    data.name = f.name;
    return kOk;
}

void closeFilesOf(int owner, bool commit) {
    if (!hasMachine()) return;
    auto& handles = machine().files().handles;
    for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
        auto& slot = handles[static_cast<size_t>(h)];
        // Handles of higher-numbered owners are closed too, while those below kFirstFileHandle are
        // left alone.
        if (slot && slot->owner >= owner) closeHandle(h, commit);
    }
}

}  // namespace dos
