// Register access to the VGA, the BIOS video mode and the DAC, as the engine
// uses them; the device is bound once by the start-up (or a test).
#pragma once

#include <cstdint>

#include "exhibit/engine/memory.h"

namespace dos {
class Vga;
}

namespace exhibit {

void BindVga(dos::Vga* vga);
dos::Vga& Vga();
bool VgaBound();

void OutIndexed(uint16_t port, uint8_t index, uint8_t value);
void OutPair(uint16_t port, uint8_t a, uint8_t b);
void OutByte(uint16_t port, uint8_t value);
uint8_t InByte(uint16_t port);
uint8_t InIndexed(uint16_t port, uint8_t index);
// BIOS video services 00h and 0Fh (the BIOS video of the machine; the
// graphics half lives here).
void SetVideoMode(uint8_t mode);
uint8_t GetVideoMode();
// The BIOS's mode set of the machine (set by the machine wiring).
void SetTextModeHook(void (*hook)(uint8_t mode));

// Waits while the vertical retrace is on, then until the next one begins.
void WaitRetrace();
// Waits until the vertical retrace is on (at once when it is).
void WaitRetraceOn();
// The machine's wait for a retrace (set by the machine wiring): the next
// start, or none when `onIsEnough` and the retrace is on. The retrace is too
// short to catch by polling in a real window.
void SetRetraceWaitHook(void (*hook)(bool onIsEnough));
// Palette blocks: a 16-bit count and count entries {r, g, b, spare}, 0-255.
void LoadDac(Handle palette, int level);

}  // namespace exhibit
