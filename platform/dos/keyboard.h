// The BIOS keyboard (int 16h) and DOS console input.
//
// Key events from the host reach the machine as scan-code bytes at port 60h,
// each with its int 09h; the default int 09h is the BIOS handler, which keeps
// the shift state and turns make codes into BIOS key words (scan code << 8 |
// ASCII) in the 15-key type-ahead buffer, with the US layout. Ctrl-Break
// empties the buffer, stores 0000h and calls int 1Bh; Ctrl-C stores 2E03h,
// which DOS console input turns into int 23h.
#pragma once

#include <cstdint>
#include <optional>

namespace dos {

// Shift byte bits (0040:0017).
enum ShiftFlag : uint8_t {
    kShiftRight = 0x01,
    kShiftLeft = 0x02,
    kShiftCtrl = 0x04,
    kShiftAlt = 0x08,
    kShiftScrollLock = 0x10,
    kShiftNumLock = 0x20,
    kShiftCapsLock = 0x40,
    kShiftInsert = 0x80,
};

namespace bios {

uint16_t readKey();                          // 00h: waits; no enhanced-only keys
std::optional<uint16_t> peekKey();           // 01h
uint8_t shiftFlags();                        // 02h
bool storeKey(uint16_t key);                 // 05h: false when the buffer is full
uint16_t readKeyExtended();                  // 10h: E0h in the ASCII byte for grey keys
std::optional<uint16_t> peekKeyExtended();   // 11h
uint16_t extendedShiftFlags();               // 12h
// Empties the type-ahead buffer (what programs do with 01h/00h loops).
void flushKeys();

}  // namespace bios

// DOS console input: 07h (no break check) and 08h (Ctrl-C calls int 23h);
// an extended key gives 0 and then its scan code on the next call.
uint8_t consoleReadChar(bool checkBreak);
// 0Bh: a key is waiting.
bool consoleKeyReady();

}  // namespace dos
