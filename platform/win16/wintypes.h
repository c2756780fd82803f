// The basic types of our Windows 3.1 subset.
//
// Handles are 16-bit values, as on Windows 3.1, so that a handle packs into a
// word of a message parameter the way the programs expect (WM_COMMAND carries
// the control's window in the low word of lParam). Each kind of handle is its
// own type, so a brush cannot be passed where a window is meant.
//
// lParam and results are pointer-sized: the programs pass pointers through
// them (WM_CREATE, DialogBoxParam, WM_DRAWITEM), which a 32-bit value could
// not carry on this machine. Packing macros work on the low 32 bits as before.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win16 {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using BOOL = int;
using WPARAM = UINT;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

template <class Tag>
struct Handle {
    WORD value = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(WORD v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const Handle&) const = default;
    constexpr bool operator==(std::nullptr_t) const { return value == 0; }
};

// Generic handle: what GlobalAlloc, LoadResource and SelectObject deal in.
using HANDLE = Handle<struct HANDLE_tag>;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HINSTANCE = Handle<struct HINSTANCE_tag>;
using HMODULE = HINSTANCE;
using HWND = Handle<struct HWND_tag>;
using HDC = Handle<struct HDC_tag>;
using HMENU = Handle<struct HMENU_tag>;
using HACCEL = Handle<struct HACCEL_tag>;
using HICON = Handle<struct HICON_tag>;
using HCURSOR = Handle<struct HCURSOR_tag>;
using HRSRC = Handle<struct HRSRC_tag>;
// GDI objects share one handle space, so SelectObject can take any of them.
using HGDIOBJ = Handle<struct HGDIOBJ_tag>;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HRGN = HGDIOBJ;

constexpr WORD LOWORD(uintptr_t l) { return static_cast<WORD>(l & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>(w >> 8); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (static_cast<DWORD>(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return c & 0xFF; }
constexpr BYTE GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr BYTE GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }

// A resource name is a number (MAKEINTRESOURCE) or a string.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

struct POINT {
    int x = 0, y = 0;
};
struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

}  // namespace win16
