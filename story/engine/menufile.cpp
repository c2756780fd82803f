/*
 * Turns the bytes of the menu file into titles, parsed menus, the SPEC entry and help texts.
 * MenuFileLines cuts the bytes into pieces, and the readers of titles, menus and the SPEC line
 * search those for their keyword. The help functions search the raw bytes instead, so a help text
 * may run over many lines. CheckMenuFile uses the same item parser as ParseMenuLine, but gives it
 * a place for complaints. Nothing is kept between calls; each scans the file from its start.
 */
#include "story/engine/menufile.h"

#include <algorithm>
#include <cstring>

namespace story {

namespace {

bool lineEnd(char c) { return c == '\r' || c == '\n'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The line without its CR LF.
std::string bare(const std::string& line) {
    size_t n = line.size();
    while (n > 0 && lineEnd(line[n - 1])) --n;
    return line.substr(0, n);
}

// The text behind a keyword up to a "," or the end, cut to the field.
std::string titleAfter(const std::string& piece, size_t at) {
    std::string t;
    for (size_t i = at; i < piece.size() && piece[i] != ',' && !lineEnd(piece[i]); ++i) t += piece[i];
    if (t.size() > kMenuTitleChars) t.resize(kMenuTitleChars);
    return t;
}

// The items behind the title of a MENU line, from `i` (just behind the
// title's ","). Reports what the program would cut through `problem`.
void parseItems(const std::string& line, size_t i, MenuDef& out, std::string* problem) {
    // The index may equal the line's size, so a comma at the very end still gives a last, empty
    // item: "A,B," yields "A", "B" and "".
    while (i <= line.size()) {
        if (static_cast<int>(out.items.size()) == kMaxMenuItems) {
            if (problem && i < line.size() && !lineEnd(line[i])) *problem = "a menu has more than 20 items";
            return;
        }
        MenuItem item;
        size_t length = 0;
        // strchr also finds the closing zero of its own string, so a zero byte ends the item's
        // text as well.
        while (i < line.size() && !std::strchr("|!(,\r\n", line[i])) {
            if (item.text.size() < kMenuItemChars) item.text += line[i];
            ++length;
            ++i;
        }
        if (problem && length > kMenuItemChars) *problem = "an item is longer than 64 characters";
        bool more = false;
        // Behind the text the markers may come in any order and other characters are skipped:
        // "Bold|B!" gives the text "Bold", the key B and a check.
        while (i < line.size() && !lineEnd(line[i])) {
            const char c = line[i++];
            if (c == ',') {
                more = true;
                break;
            }
            if (c == '!') item.checked = true;
            if (c == '(') item.disabled = true;
            if (c == '|' && i < line.size() && !lineEnd(line[i])) {
                item.key = static_cast<uint8_t>(line[i++]);
                if (problem && (item.key < 'A' || item.key > 'Z'))
                    *problem = "an Alt equivalent is no capital letter";
            }
        }
        out.items.push_back(item);
        if (!more) return;
    }
}

size_t find(std::span<const uint8_t> file, const char* word, size_t from) {
    const size_t n = std::strlen(word);
    // Comparing i + n with the size keeps memcmp inside the file; a file shorter than the word
    // gives npos.
    for (size_t i = from; i + n <= file.size(); ++i)
        if (std::memcmp(&file[i], word, n) == 0) return i;
    return std::string::npos;
}

}  // namespace

std::vector<std::string> MenuFileLines(std::span<const uint8_t> file, size_t pieceChars) {
    std::vector<std::string> lines;
    std::string piece;
    for (uint8_t c : file) {
        piece += static_cast<char>(c);
        // The line feed stays on its piece, and a longer line goes on in the next one: 40
        // characters in pieces of 18 give 18, 18 and 4.
        if (c == '\n' || piece.size() == pieceChars) {
            lines.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) lines.push_back(piece);
    return lines;
}

std::array<std::string, kMenuCount> ReadMenuTitles(std::span<const uint8_t> file) {
    std::array<std::string, kMenuCount> titles{};
    size_t n = 0;
    for (const std::string& piece : MenuFileLines(file, kTitlePieceChars)) {
        const size_t at = piece.find("MENU");
        if (at == std::string::npos) continue;
        titles[n++] = titleAfter(piece, at + 4);
        if (n == titles.size()) break;
    }
    return titles;
}

bool ParseMenuLine(std::span<const uint8_t> file, int n, MenuDef& out) {
    out = MenuDef{};
    int seen = 0;
    for (const std::string& line : MenuFileLines(file)) {
        const size_t at = line.find("MENU");
        // The count rises only on lines that hold the keyword, since the second test is skipped on
        // the others. An n below 1 matches none.
        if (at == std::string::npos || ++seen != n) continue;
        out.title = titleAfter(line, at + 4);
        // The comma is searched for again from the keyword, because the stored title may have been
        // cut short. Without a comma the menu has a title and no items, and that still counts as
        // found.
        const size_t comma = line.find_first_of(",\r\n", at + 4);
        if (comma != std::string::npos && line[comma] == ',') parseItems(line, comma + 1, out, nullptr);
        return true;
    }
    return false;
}

SpecEntry ReadSpecLine(std::span<const uint8_t> file) {
    SpecEntry spec;
    for (const std::string& piece : MenuFileLines(file)) {
        const size_t at = piece.find("SPEC");
        if (at == std::string::npos) continue;
        std::string line = bare(piece).substr(at + 4);
        if (line.size() > kSpecChars) line.resize(kSpecChars);
        if (line.size() < 3 || !digit(line[0]) || !digit(line[1]) || !digit(line[2])) return spec;
        spec.found = true;
        spec.menu = line[0] - '0';
        // "SPEC315Cut,Paste" gives menu 3, item 15 and the names "Cut" and "Paste".
        spec.item = (line[1] - '0') * 10 + (line[2] - '0');
        std::string name;
        // Running one step past the last character stores the last name too; a line with only the
        // three digits gives one empty name.
        for (size_t i = 3; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                spec.names.push_back(name);
                name.clear();
            } else {
                name += line[i];
            }
        }
        return spec;
    }
    return spec;
}

std::vector<HelpEntry> ListHelpEntries(std::span<const uint8_t> file) {
    std::vector<HelpEntry> entries;
    size_t at = find(file, "HLP", 0);
    while (at != std::string::npos) {
        HelpEntry e;
        const size_t digits = at + 3;
        if (digits + 2 <= file.size() && digit(static_cast<char>(file[digits])) &&
            digit(static_cast<char>(file[digits + 1])))
            e.number = (file[digits] - '0') * 10 + (file[digits + 1] - '0');
        // The two characters are stepped over even when they are no digits, and the clamp covers
        // an "HLP" at the file's end. For "HLP07" at 100 the text starts at 105; with the next
        // "HLP" at 160 its length is 55.
        e.offset = std::min(digits + 2, file.size());
        const size_t next = find(file, "HLP", e.offset);
        e.length = (next == std::string::npos ? file.size() : next) - e.offset;
        entries.push_back(e);
        at = next;
    }
    return entries;
}

bool FindHelpText(std::span<const uint8_t> file, int item, std::string& text) {
    for (const HelpEntry& e : ListHelpEntries(file)) {
        if (e.number != item) continue;
        text.assign(reinterpret_cast<const char*>(file.data()) + e.offset, e.length);
        return true;
    }
    text.clear();
    return false;
}

std::string CheckMenuFile(std::span<const uint8_t> file) {
    int menus = 0;
    // A piece length greater than the file is never reached, so lines arrive whole here and their
    // true length can be measured.
    for (const std::string& line : MenuFileLines(file, file.size() + 1)) {
        if (bare(line).size() > kMenuLineChars) return "a line is longer than 399 characters";
        const size_t at = line.find("MENU");
        if (at == std::string::npos) continue;
        ++menus;
        const size_t end = line.find_first_of(",\r\n", at + 4);
        const size_t titleEnd = end == std::string::npos ? line.size() : end;
        if (titleEnd - (at + 4) > kMenuTitleChars) return "a menu title is longer than 15 characters";
        if (titleEnd > kTitlePieceChars)
            return "a menu title does not fit in the first 18 characters of its line";
        MenuDef def;
        std::string problem;
        if (end != std::string::npos && line[end] == ',') parseItems(line, end + 1, def, &problem);
        if (!problem.empty()) return problem;
    }
    if (menus < kMenuCount) return "it has fewer than six MENU lines";
    for (const HelpEntry& e : ListHelpEntries(file))
        if (e.number < 0) return "an HLP entry has no two-digit number";
    return "";
}

}  // namespace story
