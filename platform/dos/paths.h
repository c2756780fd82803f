// DOS names onto host directories.
//
// A program speaks DOS paths: a drive letter, backslashes (or slashes), any
// case, 8.3 names, `.` and `..`. Each drive is a host directory: C: is the
// overlay of the program's user directory (read and write) over its data
// directory (read only); `--drive L=DIR` drives are read only, `L=DIR,rw`
// ones written in place. A path from
// the program is parsed into upper-case components that are each a valid 8.3
// name, so nothing it names can leave the drive's directory; a host entry is
// seen under its upper-cased name only when that is a valid 8.3 name.
// Nothing here talks to the host layer, so the mapping is tested on its own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {

namespace fs = std::filesystem;

// Longest full path a program may name ("C:\" and the rest), as DOS allows.
constexpr size_t kMaxPath = 79;

// A parsed, absolute DOS path: drive and upper-case components.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> parts;

    std::string str() const;  // "C:\GAMES\GLIM", "C:\" for the root
    bool isRoot() const { return parts.empty(); }
    DosPath parent() const;
    const std::string& name() const { return parts.back(); }
    bool operator==(const DosPath&) const = default;
};

// Upper-cases a DOS name (ASCII letters only).
std::string upperDos(std::string_view s);
// Checks one component that is already upper case: 1-8 name characters, an
// optional dot and 1-3 extension characters, no character DOS refuses.
// Wildcards (`*`, `?`) only with `wildcards`.
bool isValidName83(std::string_view name, bool wildcards = false);
// Matches an upper-case 8.3 name against a pattern the way find-first does
// (name and extension separately, `*` filling the rest of its field).
bool matchPattern83(std::string_view pattern, std::string_view name);

enum class EntryKind { None, File, Dir };

// A directory entry as a program sees it.
struct DirEntry {
    std::string name;  // upper-case 8.3 name
    EntryKind kind = EntryKind::None;
    fs::path host;
    bool inUserLayer = false;
    bool readOnly = false;
};

class Drives {
public:
    Drives();

    // C: and friends. Either directory may be empty (no such layer).
    void mountOverlay(char letter, const fs::path& userDir, const fs::path& dataDir);
    void mountReadOnly(char letter, const fs::path& dir);
    bool exists(char letter) const;
    bool writable(char letter) const;
    // The host directory that writes to the drive go to; empty when read only.
    fs::path writableRoot(char letter) const;

    char currentDrive() const { return current_; }
    // int 21h 0Eh: an unmounted drive leaves the current one.
    Error setCurrentDrive(char letter);
    // The current directory of a drive (components, empty at the root).
    const std::vector<std::string>& currentDir(char letter) const;
    // int 21h 3Bh: the directory must exist.
    Error changeDir(std::string_view path);

    // Parses a program's path against the current drive and directory.
    // Wildcards are allowed in the last component with `wildcards`.
    Result<DosPath> resolve(std::string_view path, bool wildcards = false) const;

    // Finds an existing file or directory (the user layer first).
    DirEntry find(const DosPath& path) const;
    // Error for a path whose parent does not exist (3) or that is missing (2).
    Error findError(const DosPath& path) const;
    // The host path a write to `path` goes to: in the drive's writable layer,
    // with the parent directories that exist only in the data layer made in
    // the user layer. Errors: 5 on a read-only drive or when `path` is a
    // directory, 3 when the parent does not exist.
    Result<fs::path> hostForWrite(const DosPath& path) const;
    // A new directory in the writable layer: 5 when it exists or the drive is
    // read only, 3 when the parent does not exist.
    Error makeDir(const DosPath& path) const;
    // The visible entries of a directory, both layers merged, sorted by name.
    std::vector<DirEntry> list(const DosPath& dir) const;

private:
    struct Mount {
        fs::path user;  // writable layer (may be empty)
        fs::path data;  // read-only layer (may be empty)
        bool mounted = false;
    };
    // Walks `parts` below `root` matching names case-insensitively.
    static bool walk(const fs::path& root, const std::vector<std::string>& parts, size_t count,
                     fs::path& out);
    const Mount& mount(char letter) const;

    std::array<Mount, 26> mounts_{};
    std::array<std::vector<std::string>, 26> cwd_{};
    char current_ = 'C';
};

// Finds the host entry of `root` whose DOS name is `name`; empty when none.
fs::path findEntry(const fs::path& dir, const std::string& name);

}  // namespace dos
