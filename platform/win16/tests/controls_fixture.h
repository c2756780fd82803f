// A parent window for control tests: it records the notifications and
// scroll messages its controls send, and scripted keys reach the control
// that has the focus.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

namespace controls_test {

using namespace win16;

// Scan codes (set 1).
constexpr uint16_t kBack = 0x0E, kTab = 0x0F, kEnter = 0x1C, kEsc = 0x01, kSpace = 0x39, kF4 = 0x3E;
// These keys send an E0 prefix in set 1, shown by adding 0x100 to the code that follows it: Delete
// is E0 53, so 0x153.
constexpr uint16_t kUp = 0x148, kDown = 0x150, kLeft = 0x14B, kRight = 0x14D, kHome = 0x147, kEnd = 0x14F,
                   kDelete = 0x153, kPgUp = 0x149, kPgDn = 0x151;

// Adds the letter's position to the first code of its row: 'c' is third in the bottom row, 0x2C +
// 2 = 0x2E. Only lower-case letters and the space are known; anything else gives 0.
inline uint16_t scanOfLetter(char c) {
    static const char* row = "qwertyuiop";
    static const char* row2 = "asdfghjkl";
    static const char* row3 = "zxcvbnm";
    for (int i = 0; row[i]; ++i)
        if (row[i] == c) return static_cast<uint16_t>(0x10 + i);
    for (int i = 0; row2[i]; ++i)
        if (row2[i] == c) return static_cast<uint16_t>(0x1E + i);
    for (int i = 0; row3[i]; ++i)
        if (row3[i] == c) return static_cast<uint16_t>(0x2C + i);
    if (c == ' ') return kSpace;
    return 0;
}

// A notification or scroll message the parent got.
struct Note {
    UINT message = 0;
    WPARAM wParam = 0;
    // In a Win16 WM_COMMAND the low word is the control's window handle and the high word its
    // notification code. Scroll messages carry the position low and the bar's handle high.
    WORD control = 0, code = 0;  // lParam's words
};

// An inline function's static is one object for the whole program, so parentProc and the tests
// share this list. It outlives each test, and SetUp empties it.
inline std::vector<Note>& notes() {
    static std::vector<Note> n;
    return n;
}

// The owner-drawn items the parent was asked to draw; it measures each 20 high.
inline std::vector<DRAWITEMSTRUCT>& drawn() {
    static std::vector<DRAWITEMSTRUCT> d;
    return d;
}

inline LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 20;
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        // Copied, because the structure behind lParam is only good while the message is being
        // handled.
        drawn().push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
    }
    if (m == WM_COMMAND || m == WM_VSCROLL || m == WM_HSCROLL)
        notes().push_back(Note{m, w, LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l))});
    return DefWindowProc(h, m, w, l);
}

struct ControlsTest : ::testing::Test {
    HWND parent;

    void SetUp() override {
        test::useVirtualBackend();
        notes().clear();
        drawn().clear();
        WNDCLASS wc;
        wc.lpfnWndProc = parentProc;
        // A class background may be a system colour's index plus 1 in place of a real brush.
        wc.hbrBackground = HBRUSH{COLOR_WINDOW + 1};
        wc.lpszClassName = "ControlsTestParent";
        RegisterClass(&wc);
        // A popup without a border or caption at 0,0 makes the parent's client coordinates equal
        // to screen coordinates, so a control's position can be used directly for clicks and for
        // block().
        parent = CreateWindow("ControlsTestParent", "Controls", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{},
                              HINSTANCE{}, nullptr);
        test::pump();
    }
    void TearDown() override { resetForTest(); }

    // For a child window the menu argument carries the control's id. Notifications sent during
    // creation stay in notes() until the caller clears them.
    HWND make(LPCSTR cls, DWORD style, int x, int y, int w, int hgt, int id, LPCSTR text = "") {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, hgt, parent, HMENU{static_cast<WORD>(id)},
                            HINSTANCE{}, nullptr);
    }
    static void type(const std::string& s) {
        for (char c : s) test::pushKey(scanOfLetter(c));
        test::pump();
    }
    static void key(uint16_t scan, uint16_t mods = 0) {
        test::pushKey(scan, mods);
        test::pump();
    }
    static std::string text(HWND h) {
        char buf[2048];
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    // The codes of the WM_COMMAND notifications from a control.
    static std::vector<WORD> codesFrom(HWND h) {
        // Keeps the order of arrival, so tests can compare whole sequences.
        std::vector<WORD> out;
        for (const Note& n : notes())
            if (n.message == WM_COMMAND && n.control == h.value) out.push_back(n.code);
        return out;
    }
    static int countOf(HWND h, WORD code) {
        int k = 0;
        for (WORD c : codesFrom(h)) k += c == code;
        return k;
    }
    // A block of the screen, for comparing two drawings.
    static std::vector<uint8_t> block(int x, int y, int w, int hgt) {
        // Returns palette indices row by row. The block must lie within the screen, which is 640
        // pixels wide.
        std::vector<uint8_t> out;
        const auto& s = test::screen();
        for (int r = y; r < y + hgt; ++r)
            for (int c = x; c < x + w; ++c) out.push_back(s.pixels[static_cast<size_t>(r * 640 + c)]);
        return out;
    }
};

}  // namespace controls_test
