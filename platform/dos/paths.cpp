// DOS names onto host directories (see paths.h).
#include "platform/dos/paths.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace dos {

namespace {

// Characters DOS refuses in a file name (besides control characters).
bool refusedChar(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return true;  // control, blank, DEL, outside ASCII
    // `*` and `?` are in this set, so isValidName83 has to let permitted wildcards through before
    // it asks here.
    static constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
    return kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Splits "NAME.EXT" into its fields; false when there is more than one dot.
bool splitName(std::string_view name, std::string_view& base, std::string_view& ext) {
    // The fields are views into `name`, which must outlive them, and a false return leaves both
    // untouched. "GLIM." gives the base GLIM and an empty extension; ".TXT" gives an empty base,
    // which isValidName83 then refuses.
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        base = name;
        ext = {};
        return true;
    }
    if (name.find('.', dot + 1) != std::string_view::npos) return false;
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    return true;
}

// DOS cuts a long name to 8 and its extension to 3 characters; "NAME." is NAME.
std::string truncate83(std::string_view name) {
    // "LONGFILENAME.TEXT" becomes "LONGFILE.TEX". dosNameOf does not shorten, so a host entry with
    // a long name stays hidden instead of answering to its cut form.
    std::string_view base, ext;
    if (!splitName(name, base, ext)) return std::string(name);  // refused later
    std::string out(base.substr(0, 8));
    if (!ext.empty()) {
        out += '.';
        out += ext.substr(0, 3);
    }
    return out;
}

// The 11-character field form that find-first compares.
std::string fields83(std::string_view name) {
    // The base fills columns 0 to 7 and the extension 8 to 10, so "GL*.C" becomes GL, six question
    // marks, C and two blanks. Whatever follows a `*` within its field is ignored, and a name with
    // two dots stays all blanks.
    std::string out(11, ' ');
    std::string_view base, ext;
    if (!splitName(name, base, ext)) return out;
    auto fill = [&](std::string_view src, size_t at, size_t width) {
        for (size_t i = 0; i < width && i < src.size(); ++i) {
            if (src[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = src[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

// The DOS name of a host entry, or empty when DOS cannot see it.
std::string dosNameOf(const fs::path& p) {
    std::string n = p.filename().string();
    std::string up = upperDos(n);
    if (!isValidName83(up)) return {};
    return up;
}

}  // namespace

std::string upperDos(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool isValidName83(std::string_view name, bool wildcards) {
    std::string_view base, ext;
    if (name.empty() || !splitName(name, base, ext)) return false;
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // "GLIM." splits into a valid base and an empty extension, so only this test turns it away.
    // truncate83 has already dropped such a dot from a program's names, but host entries arrive
    // here with it.
    if (name.back() == '.') return false;
    for (std::string_view field : {base, ext}) {
        for (char ch : field) {
            auto c = static_cast<unsigned char>(ch);
            if (c >= 'a' && c <= 'z') return false;  // callers pass upper case
            if (wildcards && (c == '*' || c == '?')) continue;
            if (refusedChar(c)) return false;
        }
    }
    return true;
}

bool matchPattern83(std::string_view pattern, std::string_view name) {
    std::string p = fields83(pattern);
    std::string n = fields83(name);
    for (size_t i = 0; i < 11; ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

std::string DosPath::str() const {
    std::string out{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

DosPath DosPath::parent() const {
    DosPath p = *this;
    // The root is its own parent, so code that needs a real parent has to test isRoot first.
    if (!p.parts.empty()) p.parts.pop_back();
    return p;
}

// `name` must be an upper-case 8.3 name, since it is compared exactly with what dosNameOf gives. A
// directory that is missing or cannot be read answers like one without the entry.
fs::path findEntry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return {};
    // Prefer the entry spelled exactly as asked; otherwise the first by name,
    // so that a directory holding both "a.txt" and "A.TXT" always answers alike.
    fs::path best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        if (dosNameOf(p) != name) continue;
        if (p.filename().string() == name) return p;
        // Asked for GLIM.DAT where only "glim.dat" and "Glim.dat" exist, this settles on
        // "Glim.dat" in whatever order the host lists them, because G sorts before g.
        if (best.empty() || p.filename() < best.filename()) best = p;
    }
    return best;
}

Drives::Drives() = default;

void Drives::mountOverlay(char letter, const fs::path& userDir, const fs::path& dataDir) {
    Mount& m = mounts_[static_cast<size_t>(upperDos(std::string(1, letter))[0] - 'A')];
    m.user = userDir;
    m.data = dataDir;
    m.mounted = true;
}

// The empty user directory is what makes the drive read only: writable() and hostForWrite both
// test for it.
void Drives::mountReadOnly(char letter, const fs::path& dir) { mountOverlay(letter, {}, dir); }

const Drives::Mount& Drives::mount(char letter) const {
    // Letters outside A to Z get this unmounted entry, so callers need only check `mounted`.
    static const Mount kNone;
    char up = upperDos(std::string(1, letter))[0];
    if (up < 'A' || up > 'Z') return kNone;
    return mounts_[static_cast<size_t>(up - 'A')];
}

bool Drives::exists(char letter) const { return mount(letter).mounted; }

bool Drives::writable(char letter) const {
    const Mount& m = mount(letter);
    return m.mounted && !m.user.empty();
}

fs::path Drives::writableRoot(char letter) const { return writable(letter) ? mount(letter).user : fs::path(); }

Error Drives::setCurrentDrive(char letter) {
    if (!exists(letter)) return kInvalidDrive;
    current_ = upperDos(std::string(1, letter))[0];
    return kOk;
}

const std::vector<std::string>& Drives::currentDir(char letter) const {
    static const std::vector<std::string> kRoot;
    char up = upperDos(std::string(1, letter))[0];
    if (up < 'A' || up > 'Z') return kRoot;
    return cwd_[static_cast<size_t>(up - 'A')];
}

// Works on the text alone and does not ask whether the result exists; that is left to find. With
// C: current and in \GAMES, "..\saves\slot1.dat" starts from GAMES, drops it at the "..", and ends
// as C:\SAVES\SLOT1.DAT.
Result<DosPath> Drives::resolve(std::string_view path, bool wildcards) const {
    // A program's path is an ASCIIZ string: it ends at the first NUL.
    size_t nul = path.find('\0');
    if (nul != std::string_view::npos) path = path.substr(0, nul);
    if (path.empty()) return kPathNotFound;

    DosPath out;
    out.drive = current_;
    // A drive prefix without a separator after it is relative to that drive's own current
    // directory: "D:FILE" starts from D:'s directory even while C: is current.
    if (path.size() >= 2 && path[1] == ':') {
        char d = upperDos(path.substr(0, 1))[0];
        if (d < 'A' || d > 'Z') return kInvalidDrive;
        out.drive = d;
        path.remove_prefix(2);
    }
    if (!exists(out.drive)) return kInvalidDrive;
    if (!path.empty() && isSeparator(path[0])) {
        path.remove_prefix(1);
    } else {
        out.parts = currentDir(out.drive);
    }

    // Split into components; empty components (doubled separators) and a
    // trailing separator are refused, as DOS does.
    std::vector<std::string_view> comps;
    // "A\B" gives A and B, while "A\" gives A and an empty component, which the loop below
    // refuses. For "X:\" nothing is left by now, so there are no components and the result is the
    // root.
    while (!path.empty()) {
        size_t sep = 0;
        while (sep < path.size() && !isSeparator(path[sep])) ++sep;
        comps.push_back(path.substr(0, sep));
        if (sep == path.size()) break;
        path.remove_prefix(sep + 1);
        if (path.empty()) comps.push_back({});
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string_view c = comps[i];
        bool last = i + 1 == comps.size();
        if (c.empty()) {
            if (last && comps.size() == 1) break;  // "X:\" itself
            return kPathNotFound;
        }
        if (c == ".") continue;
        // Dots are settled here and never reach `parts`, so walk cannot be led above the host
        // root.
        if (c == "..") {
            if (out.parts.empty()) return kPathNotFound;  // nothing above the root
            out.parts.pop_back();
            continue;
        }
        // Cutting comes before the check, so an overlong name is shortened rather than refused. A
        // bad last component counts as a missing file, an earlier one as a missing path.
        std::string name = truncate83(upperDos(c));
        if (!isValidName83(name, wildcards && last)) return last ? kFileNotFound : kPathNotFound;
        out.parts.push_back(std::move(name));
    }
    if (out.str().size() > kMaxPath) return kPathNotFound;
    return out;
}

bool Drives::walk(const fs::path& root, const std::vector<std::string>& parts, size_t count,
                  fs::path& out) {
    // An empty root means that the drive lacks this layer. `out` is set only on success, and only
    // the components before the last have to be directories.
    if (root.empty()) return false;
    fs::path cur = root;
    std::error_code ec;
    if (!fs::is_directory(cur, ec)) return false;
    for (size_t i = 0; i < count; ++i) {
        fs::path next = findEntry(cur, parts[i]);
        if (next.empty()) return false;
        if (i + 1 < count && !fs::is_directory(next, ec)) return false;
        cur = next;
    }
    out = cur;
    return true;
}

DirEntry Drives::find(const DosPath& path) const {
    DirEntry e;
    const Mount& m = mount(path.drive);
    if (!m.mounted) return e;
    std::error_code ec;
    for (int layer = 0; layer < 2; ++layer) {
        const fs::path& root = layer == 0 ? m.user : m.data;
        fs::path host;
        // Each layer is walked from its root with the whole path. If the user layer has GAMES but
        // no GLIM.DAT in it, the walk fails there and the data layer's GAMES\GLIM.DAT is still
        // found.
        if (!walk(root, path.parts, path.parts.size(), host)) continue;
        e.host = host;
        e.kind = fs::is_directory(host, ec) ? EntryKind::Dir : EntryKind::File;
        e.inUserLayer = layer == 0;
        e.readOnly = layer == 1;
        e.name = path.parts.empty() ? std::string() : path.parts.back();
        return e;
    }
    return e;
}

Error Drives::findError(const DosPath& path) const {
    if (!exists(path.drive)) return kInvalidDrive;
    if (path.isRoot()) return kOk;
    // The parent is checked first, because a missing directory and a missing file have different
    // error codes.
    if (find(path.parent()).kind != EntryKind::Dir) return kPathNotFound;
    return find(path).kind == EntryKind::None ? kFileNotFound : kOk;
}

Result<fs::path> Drives::hostForWrite(const DosPath& path) const {
    const Mount& m = mount(path.drive);
    if (!m.mounted) return kInvalidDrive;
    if (m.user.empty()) return kAccessDenied;
    if (path.isRoot()) return kAccessDenied;
    if (find(path.parent()).kind != EntryKind::Dir) return kPathNotFound;
    // Make the parent in the user layer, reusing directories it already has.
    std::error_code ec;
    fs::path cur = m.user;
    fs::create_directories(cur, ec);
    for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
        fs::path next = findEntry(cur, path.parts[i]);
        if (next.empty()) {
            next = cur / path.parts[i];
            fs::create_directory(next, ec);
            if (ec) return kAccessDenied;
        } else if (!fs::is_directory(next, ec)) {
            // This can happen although the parent was found: with a file A in the user layer and
            // directories A\B in the data layer, find sees A\B in the data layer, but nothing can
            // be made below A here.
            return kPathNotFound;
        }
        cur = next;
    }
    DirEntry existing = find(path);
    if (existing.kind == EntryKind::Dir) return kAccessDenied;
    // An existing user file keeps its host spelling, so a write to SAVE.DAT reuses "save.dat"
    // instead of making a second file beside it. A file present only in the data layer gets a new
    // user path; its contents are not copied here.
    fs::path target = findEntry(cur, path.name());
    if (target.empty()) target = cur / path.name();
    return target;
}

Error Drives::makeDir(const DosPath& path) const {
    if (!exists(path.drive)) return kInvalidDrive;
    if (path.isRoot()) return kAccessDenied;
    if (find(path.parent()).kind != EntryKind::Dir) return kPathNotFound;
    // Checked before hostForWrite, which accepts an existing file as a target and may create
    // parent directories that a refused call should not leave behind.
    if (find(path).kind != EntryKind::None) return kAccessDenied;
    auto host = hostForWrite(path);
    if (!host) return host.error();
    std::error_code ec;
    // create_directory returns false without an error when the directory is already there, so both
    // results are tested.
    if (!fs::create_directory(*host, ec) || ec) return kAccessDenied;
    return kOk;
}

Error Drives::changeDir(std::string_view path) {
    auto p = resolve(path);
    // resolve reports a bad last component as a missing file, but here that component names a
    // directory.
    if (!p) return p.error() == kFileNotFound ? kPathNotFound : p.error();
    if (find(*p).kind != EntryKind::Dir) return kPathNotFound;
    // Only that drive's directory changes; the current drive stays as it is.
    cwd_[static_cast<size_t>(p->drive - 'A')] = p->parts;
    return kOk;
}

std::vector<DirEntry> Drives::list(const DosPath& dir) const {
    // The map sorts the result and lets a later layer replace an entry of the same DOS name.
    std::map<std::string, DirEntry> byName;
    const Mount& m = mount(dir.drive);
    if (!m.mounted) return {};
    std::error_code ec;
    // The data layer first, so that the user layer's entries replace its own.
    for (int layer = 1; layer >= 0; --layer) {
        const fs::path& root = layer == 0 ? m.user : m.data;
        fs::path host;
        if (!walk(root, dir.parts, dir.parts.size(), host)) continue;
        fs::directory_iterator it(host, ec);
        if (ec) continue;
        std::map<std::string, fs::path> layerBest;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::string name = dosNameOf(it->path());
            if (name.empty()) continue;
            auto found = layerBest.find(name);
            // The same choice as in findEntry, exact spelling first and then the lowest name, so
            // that a listed entry and a lookup of its name lead to the same host file.
            if (found == layerBest.end() || it->path().filename().string() == name ||
                (found->second.filename().string() != name && it->path().filename() < found->second.filename())) {
                layerBest[name] = it->path();
            }
        }
        for (auto& [name, p] : layerBest) {
            DirEntry e;
            e.name = name;
            e.host = p;
            e.kind = fs::is_directory(p, ec) ? EntryKind::Dir : EntryKind::File;
            e.inUserLayer = layer == 0;
            e.readOnly = layer == 1;
            byName[name] = e;
        }
    }
    std::vector<DirEntry> out;
    out.reserve(byName.size());
    for (auto& [name, e] : byName) out.push_back(std::move(e));
    return out;
}

}  // namespace dos
