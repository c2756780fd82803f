// The story maker's display: the 320 x 200, 256-colour mode, the pictures
// of qvr.pic shown whole, the palette, and the rest between ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace story {

// Reads a data file of the program's directory whole; false when it cannot.
bool ReadDataFile(const std::string& name, std::vector<uint8_t>& out);

// Sets the 256-colour mode and starts the timer and the mouse.
void InitGraphics();
// Gives the devices back (safe to call when they were never made).
void ShutdownDisplay();
// Shows picture n of qvr.pic with its palette; a picture that cannot be
// read ends the program with its message.
void ShowPicture(int n);
// Sets the palette (256 x red, green, blue of 6 bits).
void SetPalette(const uint8_t* palette);
// One idle pass of a loop: rests until the next tick or input.
void IdlePass();

}  // namespace story
