// The graphics kit's state, shared by its files.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/kits/graphics/graphics.h"

namespace kits::graphics::detail {

struct Pointer {
    int counter = -1;  // visible at 0
    bool initialised = false, tracking = false, drawn = false;
    int x = 160, y = 100;
    int style = 0;
    std::array<uint16_t, 16> andMask{}, xorMask{};
    int hotX = 0, hotY = 0;
    std::array<uint16_t, 16> userAnd{}, userXor{};
    int userHotX = 0, userHotY = 0;
    int colour = 255;
    // What the drawn pointer covers.
    int savedX = 0, savedY = 0;
    std::array<uint8_t, 256> saved{};
    int minX = 0, minY = 0, maxX = 319, maxY = 199;
};

struct Kit {
    dos::Vga* vga = nullptr;
    dos::Mouse* mouse = nullptr;
    Allocator allocator;
    std::function<VideoInfo()> videoHook;
    int displayType = 0;
    int fadeDelay = 0;
    uint64_t timerStartUs = 0;
    Pointer pointer;
    uint16_t eventMask = 0;
    std::deque<Event> events;
    DrawState draw;
    int viewX1 = 0, viewY1 = 0, viewX2 = 319, viewY2 = 199;
};

Kit& kit();

// Display memory of mode 13h, without the pointer's care.
void rawWrite(int x, int y, const uint8_t* pixels, int count);
uint8_t rawRead(int x, int y);

// Takes the pointer off the display for a write and puts it back after.
void erasePointer();
void drawPointer();
struct PointerGuard {
    PointerGuard() { erasePointer(); }
    ~PointerGuard() { drawPointer(); }
    PointerGuard(const PointerGuard&) = delete;
    PointerGuard& operator=(const PointerGuard&) = delete;
};

// Keys waiting in the BIOS become events.
void takeKeys();

}  // namespace kits::graphics::detail
