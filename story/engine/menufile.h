// The menu and help text file FABLOR.RES: CR LF lines of which three kinds
// count, each found by its keyword anywhere in the line. MENU lines give
// the six menus (title up to the first ",", then items separated by ","
// with their markers "!" check, "(" disabled, "|" and a letter the Alt
// equivalent); the first SPEC line gives the names of the one item whose
// text is made at run time; HLP entries give the help texts. Everything
// here reads the file's bytes and never past them: an over-long line,
// title or item is cut, a 21st item is not read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace story {

constexpr int kMenuCount = 6;
constexpr int kMaxMenuItems = 20;
constexpr size_t kMenuItemChars = 64;
constexpr size_t kMenuTitleChars = 15;
constexpr size_t kMenuLineChars = 399;
constexpr size_t kTitlePieceChars = 18;
constexpr size_t kSpecChars = 200;

struct MenuItem {
    uint8_t key = 0;  // the Alt equivalent, a capital letter; 0: none
    bool checked = false;
    bool disabled = false;
    std::string text;
    bool separator() const { return !text.empty() && text[0] == '_'; }
};

struct MenuDef {
    std::string title;
    std::vector<MenuItem> items;
};

// The titles as the start-up reads them: the file in pieces of at most 18
// characters; each piece holding "MENU" gives the next title (the text
// behind the keyword up to a "," or the piece's end). Missing ones are "".
std::array<std::string, kMenuCount> ReadMenuTitles(std::span<const uint8_t> file);

// The n-th line (from 1) that holds "MENU", parsed; false when the file
// has no such line (the menu is then empty).
bool ParseMenuLine(std::span<const uint8_t> file, int n, MenuDef& out);

struct SpecEntry {
    bool found = false;
    int menu = 0, item = 0;
    std::vector<std::string> names;
};
// The first SPEC line.
SpecEntry ReadSpecLine(std::span<const uint8_t> file);

// The text of the first HLP entry numbered `item`: from behind its two
// digits to the next "HLP" or the file's end; false when there is none.
bool FindHelpText(std::span<const uint8_t> file, int item, std::string& text);

struct HelpEntry {
    int number = -1;  // -1: its two characters are no number
    size_t offset = 0, length = 0;
};
// Every HLP entry in file order.
std::vector<HelpEntry> ListHelpEntries(std::span<const uint8_t> file);

// The file's lines as the menu code reads them (pieces of at most 399
// characters, each ending after its line feed).
std::vector<std::string> MenuFileLines(std::span<const uint8_t> file, size_t pieceChars = kMenuLineChars);

// What makes a file unfit for the program, for the tools: fewer than six
// MENU lines, a line longer than 399 characters, a title longer than 15 or
// not within the first 18 characters of its line, an item longer than 64,
// more than 20 items, an Alt equivalent that is no capital letter, an HLP
// entry without its two digits. "" when it is fit.
std::string CheckMenuFile(std::span<const uint8_t> file);

}  // namespace story
