// The US keyboard: scan codes (set 1), the characters they give, and the key
// names that scripts use.
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/host/host.h"

namespace host {
namespace {

// One printing key: its scan code, then its character without and with Shift. keyChar searches
// these rows by scan code and charKey by character, so a single row serves both directions. The
// code is eight bits wide, so a code with the 0x100 prefix matches no row.
struct KeyChars {
    uint8_t scan;
    char normal;
    char shifted;
};

// Letters must stand in lower case in the middle column: keyChar subtracts 'a' from it for Ctrl,
// and keyByName lowers a name before comparing.
constexpr KeyChars kChars[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'},  {0x1B, ']', '}'},  {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'},  {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'},  {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'}, {0x31, 'n', 'N'},  {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// Keypad keys that give a digit with Num Lock on.
constexpr std::pair<uint8_t, char> kKeypadDigits[] = {
    {0x47, '7'}, {0x48, '8'}, {0x49, '9'}, {0x4B, '4'}, {0x4C, '5'},
    {0x4D, '6'}, {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x52, '0'}, {0x53, '.'},
};

// A key name as scripts write it. Several names may share one code, and codes here may carry the
// 0x100 prefix.
struct NamedKey {
    std::string_view name;
    uint16_t scan;
};

// The cursor block and the keypad differ only by the prefix: Home is 0x147, KP7 is 0x47. keyChar
// gives digits for the second kind alone.
constexpr NamedKey kNames[] = {
    {"Esc", 0x01},        {"Escape", 0x01},      {"Backspace", 0x0E},  {"Tab", 0x0F},
    {"Enter", 0x1C},      {"Return", 0x1C},      {"Space", 0x39},      {"Ctrl", 0x1D},
    {"LCtrl", 0x1D},      {"RCtrl", 0x11D},      {"Shift", 0x2A},      {"LShift", 0x2A},
    {"RShift", 0x36},     {"Alt", 0x38},         {"LAlt", 0x38},       {"RAlt", 0x138},
    {"CapsLock", 0x3A},   {"NumLock", 0x45},     {"ScrollLock", 0x46}, {"F1", 0x3B},
    {"F2", 0x3C},         {"F3", 0x3D},          {"F4", 0x3E},         {"F5", 0x3F},
    {"F6", 0x40},         {"F7", 0x41},          {"F8", 0x42},         {"F9", 0x43},
    {"F10", 0x44},        {"F11", 0x57},         {"F12", 0x58},        {"Home", 0x147},
    {"Up", 0x148},        {"PgUp", 0x149},       {"PageUp", 0x149},    {"Left", 0x14B},
    {"Right", 0x14D},     {"End", 0x14F},        {"Down", 0x150},      {"PgDn", 0x151},
    {"PageDown", 0x151},  {"Ins", 0x152},        {"Insert", 0x152},    {"Del", 0x153},
    {"Delete", 0x153},    {"KP0", 0x52},         {"KP1", 0x4F},        {"KP2", 0x50},
    {"KP3", 0x51},        {"KP4", 0x4B},         {"KP5", 0x4C},        {"KP6", 0x4D},
    {"KP7", 0x47},        {"KP8", 0x48},         {"KP9", 0x49},        {"KP.", 0x53},
    {"KP+", 0x4E},        {"KP-", 0x4A},         {"KP*", 0x37},        {"KP/", 0x135},
    {"KPEnter", 0x11C},   {"Minus", 0x0C},       {"Equals", 0x0D},     {"LBracket", 0x1A},
    {"RBracket", 0x1B},   {"Semicolon", 0x27},   {"Quote", 0x28},      {"Backquote", 0x29},
    {"Backslash", 0x2B},  {"Comma", 0x33},       {"Period", 0x34},     {"Slash", 0x35},
};

// Compares without regard to case. The casts matter because tolower is undefined for negative
// values, which a plain char above 127 can have.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// Tries the fixed keys first, then the keypad digits, then the printing keys. Cursor keys,
// function keys and the modifiers themselves match nothing and give 0.
char keyChar(uint16_t scancode, uint16_t mods) {
    const bool shift = mods & ModShift;
    const bool ctrl = mods & ModCtrl;
    // Alt outranks the other modifiers, so a caller that wants Alt+X has to go by the scan code.
    if (mods & ModAlt) return 0;
    switch (scancode) {
        case 0x01: return 27;
        case 0x0E: return ctrl ? 127 : 8;
        case 0x0F: return ctrl ? 0 : 9;
        case 0x1C:
        case 0x11C: return ctrl ? 10 : 13;
        // The keypad operators ignore Shift, Ctrl and Num Lock. Its slash is 0x135; plain 0x35 is
        // the main slash key, found in kChars.
        case 0x37: return '*';
        case 0x4A: return '-';
        case 0x4E: return '+';
        case 0x135: return '/';
        default: break;
    }
    if (scancode < 0x100) {
        // With 0x47, Num Lock alone or Shift alone gives '7'; both together, or neither, give 0.
        for (auto [scan, digit] : kKeypadDigits) {
            // Num Lock and Shift cancel each other out on the keypad.
            if (scan == scancode) return ((mods & ModNum) != 0) != shift ? digit : 0;
        }
    }
    for (const KeyChars& k : kChars) {
        if (k.scan != scancode) continue;
        const bool letter = std::isalpha(static_cast<unsigned char>(k.normal));
        // Each path in this block returns, so Shift and Caps Lock have no effect while Ctrl is
        // held.
        if (ctrl) {
            // Ctrl+C: 'c' is 99, 99 - 97 + 1 = 3.
            if (letter) return static_cast<char>(k.normal - 'a' + 1);
            switch (k.normal) {
                case '[': return 27;
                case '\\': return 28;
                case ']': return 29;
                case '6': return 30;
                case '-': return 31;
                case '2': return 0;
                case ' ': return ' ';
                default: return 0;
            }
        }
        bool up = shift;
        // Caps Lock inverts Shift for letters only: with both on, the A key gives 'a', while the 1
        // key still gives '!'.
        if (letter && (mods & ModCaps)) up = !up;
        return up ? k.shifted : k.normal;
    }
    return 0;
}

// The control characters come first because kChars has no rows for them. The result can express
// Shift but not Ctrl, so a code such as 3 (Ctrl+C) yields nullopt.
std::optional<std::pair<uint16_t, bool>> charKey(char c) {
    switch (c) {
        case '\r':
        case '\n': return std::pair<uint16_t, bool>{0x1C, false};
        case '\t': return std::pair<uint16_t, bool>{0x0F, false};
        case '\b': return std::pair<uint16_t, bool>{0x0E, false};
        case 27: return std::pair<uint16_t, bool>{0x01, false};
        default: break;
    }
    for (const KeyChars& k : kChars) {
        // The unshifted column is tested first, so a space, which is in both columns, comes back
        // without Shift.
        if (k.normal == c) return std::pair<uint16_t, bool>{k.scan, false};
        if (k.shifted == c) return std::pair<uint16_t, bool>{k.scan, true};
    }
    return std::nullopt;
}

// Single characters go to the unshifted layout, so "7" is the key in the top row (0x08), not KP7.
// "A" and "a" both give 0x1E and the caller learns nothing of Shift; "!" finds no key.
std::optional<uint16_t> keyByName(const std::string& name) {
    if (name.size() == 1) {
        // A letter names its key whatever the case; so does any character
        // of the unshifted layout.
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        for (const KeyChars& k : kChars) {
            if (k.normal == c) return k.scan;
        }
    }
    for (const NamedKey& k : kNames) {
        if (sameName(k.name, name)) return k.scan;
    }
    return std::nullopt;
}

}  // namespace host
