/*
 * Checks the conversion of SDL key positions to PC scan codes, first against literal codes and
 * inputs that have none, then against the codes that script key names give.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/host/host_internal.h"

namespace {

TEST(SdlKeys, PositionsBecomePcScanCodes) {
    // Keys that share a low byte differ by 0x100: Return is 0x1C and keypad Enter 0x11C, keypad 8
    // is 0x48 and Up 0x148.
    const std::pair<SDL_Scancode, uint16_t> cases[] = {
        {SDL_SCANCODE_A, 0x1E},       {SDL_SCANCODE_Q, 0x10},       {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_RETURN, 0x1C},  {SDL_SCANCODE_KP_ENTER, 0x11C}, {SDL_SCANCODE_UP, 0x148},
        {SDL_SCANCODE_KP_8, 0x48},    {SDL_SCANCODE_RCTRL, 0x11D},  {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_F11, 0x57},     {SDL_SCANCODE_KP_DIVIDE, 0x135}, {SDL_SCANCODE_GRAVE, 0x29},
    };
    for (auto [sdl, pc] : cases) EXPECT_EQ(host::detail::pcScancodeFromSdl(sdl), pc) << static_cast<int>(sdl);
    // A key without a code, a negative number and the first number past SDL's range must all give
    // 0.
    EXPECT_EQ(host::detail::pcScancodeFromSdl(SDL_SCANCODE_F20), 0);
    EXPECT_EQ(host::detail::pcScancodeFromSdl(-1), 0);
    EXPECT_EQ(host::detail::pcScancodeFromSdl(SDL_NUM_SCANCODES), 0);
}

// Every script key name reaches the same scan code as the real key.
TEST(SdlKeys, AgreeWithScriptNames) {
    const std::pair<const char*, SDL_Scancode> cases[] = {
        {"Home", SDL_SCANCODE_HOME}, {"PgDn", SDL_SCANCODE_PAGEDOWN}, {"Del", SDL_SCANCODE_DELETE},
        {"Esc", SDL_SCANCODE_ESCAPE}, {"/", SDL_SCANCODE_SLASH},      {"F12", SDL_SCANCODE_F12},
    };
    for (auto [name, sdl] : cases) EXPECT_EQ(host::keyByName(name), host::detail::pcScancodeFromSdl(sdl)) << name;
}

}  // namespace
