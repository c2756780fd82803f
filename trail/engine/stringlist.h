// The game's string lists (CSTR resources: a count, then that many
// NUL-terminated strings) and the little text helpers around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"
#include "trail/engine/resourcefile.h"

namespace trail {

class StringList {
public:
    explicit StringList(uint16_t id, ResourceFile* file = gResourceFile);
    // A list over CSTR bytes in native order (tools, tests).
    explicit StringList(std::vector<uint8_t> bytes);
    // String n. A string that the list does not hold, or one that runs past
    // the end of the resource, reads as the empty string.
    const char* get(int n) const;
    int count() const;

private:
    void index();
    std::vector<uint8_t> data_;  // the resource plus a closing NUL
    std::vector<uint32_t> starts_;
};

// Copies string n of CSTR id into dest (capacity bytes, always terminated).
void loadString(char* dest, size_t capacity, uint16_t id, int n);

// Replaces the first '%' of the template by the text, in place; the result is
// cut to capacity - 1 characters (the game's templates stay below 256).
void insertAtPercent(char* templ, const char* text, size_t capacity = 256);

// Writes a signed 32-bit number in decimal (at most 12 bytes with the NUL).
void formatLong(int32_t value, char* dest);

// The game's alert box: owned by the main window, caption "Yikes!", OK.
void showAlert(const char* text);
// The window that owns the alert box (the main window sets itself).
void setAlertOwner(win16::HWND owner);

}  // namespace trail
