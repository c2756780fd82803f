// State of the DOS services that the machine owns; private to platform/dos.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/dos/paths.h"

namespace dos {

// An open DOS file handle.
struct OpenFile {
    int fd = -1;
    fs::path host;        // the file's host name
    fs::path temp;        // non-empty: written here, renamed onto `host` on close
    bool failed = false;  // a write failed: the close keeps the old file
    uint8_t access = 0;   // 0 read, 1 write, 2 both
    DosPath path;
    int owner = 0;        // exec depth of the program that opened it
    bool device = false;  // a character device (the EMS driver's), no host file
    int shareFd = -1;     // holds the handle's sharing locks (files.cpp)
};

// Handles 0 to 4 are the standard devices (console, console, console, AUX, PRN).
constexpr int kFirstFileHandle = 5;
constexpr int kMaxHandles = 40;

struct FileTable {
    std::array<std::optional<OpenFile>, kMaxHandles> handles;
    uint32_t tempCounter = 0;
    uint32_t uniqueCounter = 0;  // crt::createUniqueFile's next name
};

// The keyboard controller and the BIOS keyboard data area.
struct KeyboardState {
    std::deque<uint8_t> bytes;   // scan-code bytes waiting for their int 09h
    uint8_t port60 = 0;          // the byte int 09h reads
    std::deque<uint16_t> buffer; // BIOS type-ahead buffer: scan << 8 | ASCII
    uint8_t shift = 0;           // 0040:0017
    uint8_t shift2 = 0;          // 0040:0018
    bool e0 = false;             // the previous byte was the E0 prefix
    bool rightCtrl = false, rightAlt = false;
    bool breakSeen = false;      // Ctrl-Break since the last DOS check
    int pendingScan = -1;        // DOS input: the scan code after a 0 byte
};

// Closes a handle without an entry point (for clean-up); `commit` false
// throws away a file being created. files.cpp.
Error closeHandle(int handle, bool commit);

// The BIOS keyboard handler (default int 09h), keyboard.cpp.
void biosKeyboardInterrupt();
// Latches the next waiting scan-code byte into port 60h, keyboard.cpp.
void latchKeyboardByte();

}  // namespace dos
