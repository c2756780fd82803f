// Private profile files (.INI) read and written with Windows' rules: sections
// and keys match in any case, blanks around keys and values are dropped, a
// value in matching quotes loses them, the first of two equal keys wins, and
// lines the program did not touch are written back as they were.
#include <cstdio>

#include "platform/win16/internal.h"

namespace win16 {
namespace {

// A profile file larger than this is read only this far (Windows read 64 KB).
constexpr size_t kMaxProfileBytes = 1u << 20;

// Line ends are dropped only from the tail; a string of blanks becomes empty.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

// Splits the file into lines without their CR LF or LF. An unreadable file gives the same empty
// list as an empty one, which is how a first write can create it.
std::vector<std::string> readLines(const std::string& file) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    if (!readWholeFile(file, bytes)) return lines;
    if (bytes.size() > kMaxProfileBytes) bytes.resize(kMaxProfileBytes);
    std::string cur;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else if (b == 0x1A || b == 0) {
            break;  // end-of-file mark
        } else {
            cur += static_cast<char>(b);
        }
    }
    // The last line may lack a newline; without this step it would be lost on reading and on the
    // next write.
    if (!cur.empty()) {
        if (cur.back() == '\r') cur.pop_back();
        lines.push_back(cur);
    }
    return lines;
}

// Text after the bracket is ignored, and a missing bracket takes the rest of the line. For
// "[Boot]" the bracket is at 5, so 4 characters are taken from position 1.
bool sectionName(const std::string& line, std::string& name) {
    std::string t = trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c". Lines starting with a
// semicolon or holding no equals sign are not keys, but they stay in the line list.
bool keyValue(const std::string& line, std::string& key, std::string& value) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

// Removes one pair only. The length test keeps a lone quote character from counting as both ends.
std::string unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

// The section's lines: [begin of first key line, end) indices; false when absent.
bool findSection(const std::vector<std::string>& lines, const std::string& section, size_t& begin, size_t& end) {
    // The first section of that name wins; keys under a later one with the same name are not seen.
    // begin - 1 is the header line, which WritePrivateProfileString relies on when deleting.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (sectionName(lines[i], name) && detail::equalNoCase(name, section)) {
            begin = i + 1;
            end = begin;
            std::string other;
            while (end < lines.size() && !sectionName(lines[end], other)) ++end;
            return true;
        }
    }
    return false;
}

// Copies a list of NUL-terminated names ending in an extra NUL.
int copyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // There is no room for two NULs, and the size - 2 limit used below would be negative.
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    int pos = 0;
    for (const auto& n : names) {
        for (char c : n) {
            // The last two bytes are kept for the closing NULs. With size 8 and names "ab" and
            // "cdef", the buffer gets "ab", NUL, "cde", two NULs, and the result is 6.
            if (pos >= size - 2) {
                buffer[pos] = 0;
                buffer[pos + 1] = 0;
                return size - 2;
            }
            buffer[pos++] = c;
        }
        if (pos >= size - 2) {
            buffer[pos] = 0;
            buffer[pos + 1] = 0;
            return size - 2;
        }
        buffer[pos++] = 0;
    }
    buffer[pos] = 0;
    return pos;
}

// Every line is written with CR LF, whatever ending it had when read.
bool writeLines(const std::string& file, const std::vector<std::string>& lines) {
    std::string target = hostPathForWrite(file);
    if (target.empty()) return false;
    // Through a temporary file, so a failed write never destroys the old settings.
    std::string tmp = target + ".tmp";
    // Binary mode, because the line ends are written out in full and must not be translated again.
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (const auto& l : lines) {
        ok = ok && std::fwrite(l.data(), 1, l.size(), f) == l.size();
        ok = ok && std::fwrite("\r\n", 1, 2, f) == 2;
    }
    // fclose comes first so the file is closed even after a failed write. Its own result counts
    // too, since buffered data may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

const char* kWinIni = "WIN.INI";

}  // namespace

// A null section lists the section names, a null key lists the section's keys, and otherwise one
// value is copied. The file is read afresh on each call, so earlier writes are seen at once.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file) {
    if (!file) return 0;
    auto lines = readLines(file);
    if (!section) {
        std::vector<std::string> names;
        for (const auto& l : lines) {
            std::string n;
            if (sectionName(l, n)) names.push_back(n);
        }
        return copyList(names, buffer, size);
    }
    size_t begin, end;
    bool found = findSection(lines, section, begin, end);
    if (!key) {
        std::vector<std::string> names;
        for (size_t i = begin; found && i < end; ++i) {
            std::string k, v;
            if (keyValue(lines[i], k, v)) names.push_back(k);
        }
        return copyList(names, buffer, size);
    }
    for (size_t i = begin; found && i < end; ++i) {
        std::string k, v;
        // Returning at the first match is what makes the first of two equal keys win. Quotes are
        // removed here, after the blanks around them.
        if (keyValue(lines[i], k, v) && detail::equalNoCase(k, key)) return detail::copyOut(unquote(v), buffer, size);
    }
    // The default loses its outer blanks but keeps its quotes; a null one counts as empty.
    return detail::copyOut(trim(defaultValue ? defaultValue : ""), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    // Nulls must stop here, since GetPrivateProfileString would answer them with a list of names.
    if (!section || !key) return static_cast<UINT>(defaultValue);
    char buf[64];
    // A sentinel default tells "absent" from "present but empty".
    const char* sentinel = "\x01";
    GetPrivateProfileString(section, key, sentinel, buf, sizeof buf, file);
    if (std::strcmp(buf, sentinel) == 0) return static_cast<UINT>(defaultValue);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (negative) ++p;
    long v = 0;
    // Reading stops at the first other character: "12abc" gives 12, while "abc", "+5" and an empty
    // value give 0, not the default.
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Holds the number at the largest int. Where long has 64 bits, "9999999999" gives
        // 2147483647.
        if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
        ++p;
    }
    // A negative number wraps in the UINT result: "-1" becomes 0xFFFFFFFF, which is -1 again as an
    // int.
    return static_cast<UINT>(negative ? -v : v);
}

// A null key deletes the whole section and a null value deletes one key. Deleting what is not
// there succeeds without touching the file.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!file) return FALSE;
    if (!section) return TRUE;  // flushes a cache we do not keep
    auto lines = readLines(file);
    size_t begin, end;
    bool found = findSection(lines, section, begin, end);
    if (!key) {
        // begin - 1 takes the header along; comments and blank lines up to the next header go too.
        if (found) lines.erase(lines.begin() + static_cast<long>(begin - 1), lines.begin() + static_cast<long>(end));
        return found ? (writeLines(file, lines) ? TRUE : FALSE) : TRUE;
    }
    if (found) {
        for (size_t i = begin; i < end; ++i) {
            std::string k, v;
            // The line is rebuilt with the caller's spelling of the key and no blanks around the
            // equals sign. Only the first match is changed, so deleting it uncovers a later
            // duplicate.
            if (keyValue(lines[i], k, v) && detail::equalNoCase(k, key)) {
                if (value)
                    lines[i] = std::string(key) + "=" + value;
                else
                    lines.erase(lines.begin() + static_cast<long>(i));
                return writeLines(file, lines) ? TRUE : FALSE;
            }
        }
        if (!value) return TRUE;
        // After the section's last non-blank line.
        size_t at = end;
        while (at > begin && trim(lines[at - 1]).empty()) --at;
        // For "[A]", "x=1", blank, "[B]", begin is 1 and end is 3, so the key goes in at 2 and the
        // blank line still separates the sections.
        lines.insert(lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
        return writeLines(file, lines) ? TRUE : FALSE;
    }
    if (!value) return TRUE;
    // Sets the new section off with a blank line, unless the file is empty or already ends in one.
    if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(std::string("[") + section + "]");
    lines.push_back(std::string(key) + "=" + value);
    return writeLines(file, lines) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, kWinIni);
}
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, kWinIni);
}
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, kWinIni);
}

}  // namespace win16
