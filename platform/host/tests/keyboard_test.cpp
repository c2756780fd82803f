/*
 * Checks the key tables in both directions: key names to scan codes, scan codes with modifiers to
 * characters, and characters back to a key and its Shift state. The functions are called directly,
 * with no session started.
 */
#include <gtest/gtest.h>

#include "platform/host/host.h"

namespace {

using host::keyByName;

TEST(Keyboard, NamesGiveSetOneScanCodes) {
    // Names ignore case, as a and A show. Adding 0x100 tells apart keys with the same low byte:
    // Enter is 0x1C, KPEnter 0x11C.
    const std::vector<std::pair<std::string, uint16_t>> cases = {
        {"a", 0x1E},      {"A", 0x1E},     {"z", 0x2C},      {"1", 0x02},   {"0", 0x0B},     {"Enter", 0x1C},
        {"enter", 0x1C},  {"Esc", 0x01},   {"Space", 0x39},  {"Tab", 0x0F}, {"Backspace", 0x0E},
        {"Up", 0x148},    {"Down", 0x150}, {"Left", 0x14B},  {"Right", 0x14D}, {"Home", 0x147},
        {"End", 0x14F},   {"PgUp", 0x149}, {"PgDn", 0x151},  {"Ins", 0x152}, {"Del", 0x153},
        {"F1", 0x3B},     {"F10", 0x44},   {"F11", 0x57},    {"F12", 0x58}, {"-", 0x0C},      {"/", 0x35},
        {"KPEnter", 0x11C}, {"KP5", 0x4C},
    };
    for (const auto& [name, scan] : cases) {
        auto got = keyByName(name);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(*got, scan) << name;
    }
    EXPECT_FALSE(keyByName("F13"));
    EXPECT_FALSE(keyByName(""));
    EXPECT_FALSE(keyByName("?"));  // a shifted character, not a key
}

TEST(Keyboard, CharactersFromKeysWithModifiers) {
    struct Case {
        uint16_t scan;
        uint16_t mods;
        char expected;
    };
    // Caps Lock and Shift cancel for letters, so both together give a. Ctrl with a gives 1, and a
    // result of 0 means no character.
    const Case cases[] = {
        {0x1E, 0, 'a'},
        {0x1E, host::ModShift, 'A'},
        {0x1E, host::ModCaps, 'A'},
        {0x1E, host::ModCaps | host::ModShift, 'a'},
        {0x02, host::ModCaps, '1'},  // Caps Lock leaves digits alone
        {0x02, host::ModShift, '!'},
        {0x35, host::ModShift, '?'},
        {0x28, host::ModShift, '"'},
        {0x1C, 0, '\r'},
        {0x11C, 0, '\r'},
        {0x01, 0, 27},
        {0x0E, 0, 8},
        {0x39, 0, ' '},
        {0x1E, host::ModCtrl, 1},
        {0x1E, host::ModAlt, 0},
        {0x3B, 0, 0},                 // F1 gives no character
        {0x148, 0, 0},                // nor the grey arrow
        {0x4F, host::ModNum, '1'},    // keypad with Num Lock
        {0x4F, 0, 0},
        {0x37, 0, '*'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::keyChar(c.scan, c.mods), c.expected) << std::hex << c.scan << " mods " << c.mods;
    }
}

TEST(Keyboard, EveryPrintableCharacterRoundTrips) {
    for (int c = 32; c < 127; ++c) {
        auto key = host::charKey(static_cast<char>(c));
        ASSERT_TRUE(key) << c;
        // The second member says whether Shift is needed; feeding it back must give the same
        // character, so the two mappings have to change together.
        EXPECT_EQ(host::keyChar(key->first, key->second ? host::ModShift : 0), static_cast<char>(c)) << c;
    }
    // Both Enter keys produce this character, and the main one is chosen over 0x11C.
    EXPECT_EQ(host::charKey('\r')->first, 0x1C);
    EXPECT_FALSE(host::charKey('\x80'));
}

}  // namespace
