// The rules of the file dialogs: filters, the overlay as the dialog lists it,
// what a typed name asks for and what the flags let OK do.
#include <unistd.h>

#include <cstring>

#include "platform/dos/paths.h"
#include "platform/win16/commdlg.h"
#include "platform/win16/internal.h"

namespace win16::filedlg {
namespace {

constexpr size_t kMaxFilterPairs = 64;
// Limits only how much of a string is copied. The read pointer still steps over the whole string,
// so an overlong description is cut short without putting the following pairs out of step.
constexpr size_t kMaxFilterText = 256;  // per string of the filter

// The cast to unsigned char is needed because tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The last component of a typed path (after any separator or drive).
std::string lastComponent(const std::string& text) {
    size_t cut = text.find_last_of("\\/:");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Overlay keeps only the root strings and builds this one-drive map afresh for each query, so it
// holds no directory state that could go stale between calls.
dos::Drives drivesOf(const std::string& user, const std::string& data) {
    dos::Drives d;
    d.mountOverlay('C', user, data);
    return d;
}

}  // namespace

std::vector<FilterEntry> parseFilter(LPCSTR filter) {
    std::vector<FilterEntry> out;
    if (!filter) return out;
    const char* p = filter;
    // An empty string where a description should be is the end mark. For "Games\0*.gam\0\0" the
    // first pass leaves p on the last zero and the loop stops with one entry.
    while (*p && out.size() < kMaxFilterPairs) {
        FilterEntry e;
        e.description.assign(p, strnlen(p, kMaxFilterText));
        p += std::strlen(p) + 1;
        if (!*p) break;  // a description without its pattern
        e.patterns.assign(p, strnlen(p, kMaxFilterText));
        p += std::strlen(p) + 1;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> splitPatterns(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test is <= so that an empty text or a trailing ';' gives one last empty piece, which is
    // dropped. "*.gam; *.sav" has 12 characters: the pieces start at 0 and 6, then start becomes
    // 13 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string p = dos::upperDos(trim(text.substr(start, end - start)));
        if (!p.empty()) out.push_back(p);
        start = end + 1;
    }
    return out;
}

// An empty pattern list matches nothing, so files() then lists nothing.
bool matchesAny(const std::vector<std::string>& patterns, const std::string& name) {
    for (const auto& p : patterns)
        if (dos::matchPattern83(p, name)) return true;
    return false;
}

Overlay::Overlay() : user_(userRoot()), data_(dataRoot()) {
    // The program's directory is where its executable lives: C:\<MODULE>.
    char module[128];
    std::string exe(module, static_cast<size_t>(GetModuleFileName(programInstance(), module, sizeof module)));
    // For "C:\TAVIK\TAVIK.EXE" the separators are at 2 and 8, which gives "TAVIK". An executable
    // in the drive's root has a single separator, so program_ stays empty, and the other methods
    // treat that as having no program directory.
    size_t a = exe.find('\\'), b = exe.rfind('\\');
    if (a != std::string::npos && b != a) program_ = dos::upperDos(exe.substr(a + 1, b - a - 1));
}

Overlay::Overlay(std::string userRoot, std::string dataRoot, std::string programDir)
    : user_(std::move(userRoot)), data_(std::move(dataRoot)), program_(dos::upperDos(programDir)) {}

// Components are looked up straight below C:\, without the program's directory: {"SAVES"} is
// C:\SAVES in the overlay although the user sees c:\tavik\saves. An empty Dir is the overlay's
// root.
bool Overlay::isDir(const Dir& dir) const {
    return drivesOf(user_, data_).find(dos::DosPath{'C', dir}).kind == dos::EntryKind::Dir;
}

bool Overlay::isFile(const Dir& dir, const std::string& name) const {
    Dir parts = dir;
    parts.push_back(name);
    return drivesOf(user_, data_).find(dos::DosPath{'C', parts}).kind == dos::EntryKind::File;
}

bool Overlay::isReadOnly(const Dir& dir, const std::string& name) const {
    // A file only the data directory holds is written as a copy in the user
    // directory, so only a user copy that refuses writes is read-only.
    Dir parts = dir;
    parts.push_back(name);
    dos::DirEntry e = drivesOf(user_, data_).find(dos::DosPath{'C', parts});
    // The order matters: access() runs only for a file found in the user layer. A missing name or
    // a directory yields false.
    return e.kind == dos::EntryKind::File && e.inUserLayer && access(e.host.c_str(), W_OK) != 0;
}

std::vector<std::string> Overlay::files(const Dir& dir, const std::vector<std::string>& patterns) const {
    std::vector<std::string> out;
    for (const auto& e : drivesOf(user_, data_).list(dos::DosPath{'C', dir}))
        if (e.kind == dos::EntryKind::File && matchesAny(patterns, e.name)) out.push_back(e.name);
    return out;
}

std::vector<std::string> Overlay::subdirs(const Dir& dir) const {
    std::vector<std::string> out;
    for (const auto& e : drivesOf(user_, data_).list(dos::DosPath{'C', dir}))
        if (e.kind == dos::EntryKind::Dir) out.push_back(e.name);
    return out;
}

std::string Overlay::dosPath(const Dir& dir) const {
    std::string s = "c:";
    if (!program_.empty()) s += "\\" + lower(program_);
    for (const auto& d : dir) s += "\\" + lower(d);
    // A length of 2 means nothing followed the drive. A bare "c:" would mean the drive's current
    // directory, so the root gets its separator; resultFor checks for it before adding its own.
    return s.size() == 2 ? "c:\\" : s;
}

// The program's directory takes a line of its own when there is one, so positions here are not
// indexes into dir: with TAVIK and {"SAVES"}, "saves" is entry 2 but dir[0].
std::vector<std::string> Overlay::ancestors(const Dir& dir) const {
    std::vector<std::string> out{"c:\\"};
    if (!program_.empty()) out.push_back(lower(program_));
    for (const auto& d : dir) out.push_back(lower(d));
    return out;
}

bool Overlay::parse(const Dir& current, const std::string& text, bool wildcards,
                    std::vector<std::string>& out) const {
    std::string t = text;
    if (t.size() >= 2 && t[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(t[0])) != 'C') return false;
        // Only the drive goes, so "c:x" becomes the relative name "x" and is taken from the
        // current directory.
        t.erase(0, 2);
    }
    // A trailing separator names the directory itself.
    while (t.size() > 1 && isSeparator(t.back())) t.pop_back();
    // Empty text and a bare "C:" both mean the current directory. A lone separator survives the
    // loop above and still means the root.
    if (t.empty()) t = ".";
    // Relative names start from the current directory as the program sees
    // it, so "..\x" from C:\<MODULE> reaches C:\x: the same overlay root.
    if (!isSeparator(t[0])) {
        // With program TAVIK and current {"SAVES"}, "trail1.gam" becomes
        // "\TAVIK\SAVES\trail1.gam". After resolving, the leading TAVIK is removed again, leaving
        // {"SAVES", "TRAIL1.GAM"}.
        std::string base = program_.empty() ? "" : "\\" + program_;
        for (const auto& d : current) base += "\\" + d;
        t = base + "\\" + t;
    }
    auto parsed = drivesOf(user_, data_).resolve("C:" + t, wildcards);
    if (!parsed) return false;
    // out is written only on success. At most one leading component is removed below, so a
    // subdirectory named like the program can still be reached as C:\TAVIK\TAVIK.
    out = parsed->parts;
    // The program's directory and the Windows directory are the overlay's
    // root, as the layer's path mapping has them.
    if (!out.empty() && ((!program_.empty() && out[0] == program_) || out[0] == "WINDOWS"))
        out.erase(out.begin());
    return true;
}

Typed resolveTyped(const Overlay& overlay, const Dir& current, const std::string& text,
                   const std::string& defExt) {
    Typed r;
    std::string t = trim(text);
    if (t.empty()) return r;
    // From here each early return reports Invalid unless its branch has set another kind first.
    r.kind = Typed::Invalid;
    if (t.find(';') != std::string::npos) {
        // A list of patterns filters the current directory.
        std::vector<std::string> list = splitPatterns(t);
        if (list.empty()) return r;
        for (const auto& p : list)
            if (p.find_first_of("\\/:") != std::string::npos || !dos::isValidName83(p, true)) return r;
        r.kind = Typed::Filter;
        r.dir = current;
        r.patterns = dos::upperDos(t);
        return r;
    }
    // Taken from the text as typed, because the tests for a final dot and for a missing dot depend
    // on what the user wrote.
    const std::string last = lastComponent(t);
    std::vector<std::string> parts;
    if (hasWildcard(last)) {
        // The pattern is the last component, so an empty result has nothing to filter by, and
        // back() would be undefined on it.
        if (!overlay.parse(current, t, true, parts) || parts.empty()) return r;
        r.patterns = parts.back();
        parts.pop_back();
        if (!overlay.isDir(parts)) return r;
        r.kind = Typed::Filter;
        r.dir = parts;
        return r;
    }
    if (!overlay.parse(current, t, false, parts)) return r;
    // An existing directory wins over a file name, and this is tested before the default extension
    // is added: typing "saves" opens SAVES rather than naming SAVES.GAM. The empty case also
    // protects back() below.
    if (parts.empty() || overlay.isDir(parts)) {
        r.kind = Typed::ChangeDir;
        r.dir = parts;
        return r;
    }
    r.kind = Typed::File;
    r.name = parts.back();
    parts.pop_back();
    r.dir = parts;
    // A missing directory is recorded, not rejected, because decide() refuses it only under
    // certain flags.
    r.dirExists = overlay.isDir(parts);
    r.endsWithDot = last.size() > 1 && last.back() == '.' && last != "..";
    if (last.find('.') == std::string::npos) {
        // The default extension is cut to three characters, so "game" turns "trail1" into
        // "TRAIL1.GAM". If the joined name would not be valid 8.3, the name stays as typed.
        std::string ext = dos::upperDos(defExt.substr(0, 3));
        if (!ext.empty() && dos::isValidName83(r.name + "." + ext)) r.name += "." + ext;
    }
    return r;
}

Verdict decide(DWORD flags, bool saving, bool dirExists, bool fileExists, bool readOnly) {
    // OFN_FILEMUSTEXIST implies the path check. With neither flag, a missing directory falls
    // through to the missing-file case and may be accepted.
    if (!dirExists && (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) return Verdict::PathNotFound;
    if (!fileExists) {
        // Tested before OFN_CREATEPROMPT, so with both flags set the file is refused and no
        // question is asked.
        if (flags & OFN_FILEMUSTEXIST) return Verdict::FileNotFound;
        return (flags & OFN_CREATEPROMPT) ? Verdict::AskCreate : Verdict::Accept;
    }
    // Comes before the replace question, so the user is not asked about a file that would then be
    // refused.
    if ((flags & OFN_NOREADONLYRETURN) && readOnly) return Verdict::ReadOnly;
    if (saving && (flags & OFN_OVERWRITEPROMPT)) return Verdict::AskReplace;
    return Verdict::Accept;
}

std::string messageFor(Verdict verdict, const std::string& shownName) {
    switch (verdict) {
        case Verdict::PathNotFound:
            return shownName + "\nPath does not exist.\nPlease verify the correct path was given.";
        case Verdict::FileNotFound:
            return shownName + "\nFile not found.\nPlease verify the correct filename was given.";
        case Verdict::ReadOnly:
            return shownName +
                   "\nThis file exists with Read Only attribute.\nPlease use a different file name.";
        case Verdict::AskCreate:
            return shownName + "\nThis file does not exist.\nCreate the file?";
        case Verdict::AskReplace:
            return shownName + " already exists.\nDo you want to replace it?";
        case Verdict::BadName:
            return shownName + "\nThe filename is not valid.";
        case Verdict::Accept:
            break;
    }
    return {};
}

Result resultFor(const Overlay& overlay, const Dir& dir, const std::string& name, bool endsWithDot) {
    Result r;
    r.path = overlay.dosPath(dir);
    if (r.path.back() != '\\') r.path += '\\';
    // Both offsets count from the start of path. "c:\tavik\" is 9 characters, so for TRAIL1.GAM
    // fileOffset is 9, the dot is at 6 in the name and extensionOffset is 9 + 6 + 1 = 16, the "g".
    // A name without a dot gets the path's length, the position of the terminating zero, or 0 if
    // it was typed with a final dot.
    r.fileOffset = static_cast<UINT>(r.path.size());
    r.title = lower(name);
    r.path += r.title;
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        r.extensionOffset = r.fileOffset + static_cast<UINT>(dot) + 1;
    else
        r.extensionOffset = endsWithDot ? 0 : static_cast<UINT>(r.path.size());
    return r;
}

}  // namespace win16::filedlg
