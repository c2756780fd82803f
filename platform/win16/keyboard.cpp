// The keyboard: PC scan codes to virtual keys, key states, and the
// characters TranslateMessage makes of them (US layout).
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

std::array<uint8_t, 256> keyState{};  // bit 7 down, bit 0 toggled

// Indexed by the plain scan code, 0x00 to 0x58; 0 marks a code without a key. The keypad block,
// 0x47 to 0x53, holds the navigation keys, which virtualKey replaces by digits under Num Lock.
const uint8_t kMain[0x59] = {
    0,       VK_ESCAPE, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, VK_BACK, VK_TAB,
    'Q',     'W',       'E',  'R',  'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, VK_RETURN, VK_CONTROL, 'A', 'S',
    'D',     'F',       'G',  'H',  'J',  'K',  'L',  0xBA, 0xDE, 0xC0, VK_SHIFT, 0xDC, 'Z',  'X',  'C',  'V',
    'B',     'N',       'M',  0xBC, 0xBE, 0xBF, VK_SHIFT, VK_MULTIPLY, VK_MENU, VK_SPACE, VK_CAPITAL, VK_F1, VK_F2,
    VK_F3,   VK_F4,     VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_NUMLOCK, VK_SCROLL, VK_HOME, VK_UP, VK_PRIOR,
    VK_SUBTRACT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_ADD, VK_END, VK_DOWN, VK_NEXT, VK_INSERT, VK_DELETE, 0, 0, 0,
    VK_F11,  VK_F12};

}  // namespace

// Bit 0x100 marks an extended key, which is looked up apart from kMain: 0x11C is the keypad's
// Enter and 0x135 its slash, while plain 0x35 is the main slash key. Returns 0 for an unknown
// code.
int virtualKey(uint16_t scancode, uint16_t mods) {
    if (scancode & 0x100) {
        switch (scancode & 0xFF) {
            case 0x1C: return VK_RETURN;
            case 0x1D: return VK_CONTROL;
            case 0x35: return VK_DIVIDE;
            case 0x38: return VK_MENU;
            case 0x47: return VK_HOME;
            case 0x48: return VK_UP;
            case 0x49: return VK_PRIOR;
            case 0x4B: return VK_LEFT;
            case 0x4D: return VK_RIGHT;
            case 0x4F: return VK_END;
            case 0x50: return VK_DOWN;
            case 0x51: return VK_NEXT;
            case 0x52: return VK_INSERT;
            case 0x53: return VK_DELETE;
            default: return 0;
        }
    }
    if (scancode >= sizeof kMain) return 0;
    if ((mods & host::ModNum) && scancode >= 0x47 && scancode <= 0x53) {
        // Entries follow the scan codes from 0x47: 0x4F gives pad[8] = 1, so VK_NUMPAD1. -1 leaves
        // minus and plus to kMain, and -2 is the decimal point.
        static const int pad[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -2};
        int d = pad[scancode - 0x47];
        if (d >= 0) return VK_NUMPAD0 + d;
        if (d == -2) return VK_DECIMAL;
    }
    return kMain[scancode];
}

char charOfKey(int vk, bool shift, bool caps) {
    // Shift and Caps Lock cancel each other for letters; adding 32 turns the upper-case code into
    // the lower-case one. Caps Lock touches nothing but letters.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>((shift != caps) ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_TAB: return '\t';
        case VK_BACK: return '\b';
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case 0xBA: return shift ? ':' : ';';
        case 0xBB: return shift ? '+' : '=';
        case 0xBC: return shift ? '<' : ',';
        case 0xBD: return shift ? '_' : '-';
        case 0xBE: return shift ? '>' : '.';
        case 0xBF: return shift ? '?' : '/';
        case 0xC0: return shift ? '~' : '`';
        case 0xDB: return shift ? '{' : '[';
        case 0xDC: return shift ? '|' : '\\';
        case 0xDD: return shift ? '}' : ']';
        case 0xDE: return shift ? '"' : '\'';
        default: return 0;
    }
}

void resetKeyboard() {
    keyState = {};
}

void setKeyDown(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    uint8_t& s = keyState[static_cast<size_t>(vk)];
    // The toggle bit flips on the change from up to down alone, so auto-repeat of a held key
    // leaves it as it was.
    if (down && !(s & 0x80)) s ^= 1;
    s = static_cast<uint8_t>(down ? (s | 0x80) : (s & ~0x80));
}

// Updates the key table and fills message, wParam and lParam of out; its other fields are left to
// the caller. An unknown key still yields a message, with wParam 0.
void keyEvent(uint16_t scancode, bool down, uint16_t mods, MSG& out) {
    int vk = virtualKey(scancode, mods);
    // Read before the table changes, because it becomes the previous-state bit of lParam.
    bool wasDown = vk > 0 && (keyState[static_cast<size_t>(vk)] & 0x80);
    if (vk > 0) setKeyDown(vk, down);
    setKeyDown(VK_SHIFT, mods & host::ModShift);
    setKeyDown(VK_CONTROL, mods & host::ModCtrl);
    setKeyDown(VK_MENU, mods & host::ModAlt);
    // The event of a modifier key itself has the last word, should mods disagree with it.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) setKeyDown(vk, down);
    // The Caps Lock toggle is taken from the host's lock state, overriding what setKeyDown
    // counted.
    keyState[VK_CAPITAL] = static_cast<uint8_t>((keyState[VK_CAPITAL] & 0x80) | ((mods & host::ModCaps) ? 1 : 0));
    bool alt = (mods & host::ModAlt) || (vk == VK_MENU && down);
    bool sys = (alt && !(mods & host::ModCtrl)) || vk == VK_F10 || vk == VK_MENU;
    out.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out.wParam = static_cast<WPARAM>(vk);
    // Repeat count 1 and the scan code in bits 16 to 23. For A (0x1E) without Alt: first press
    // 0x001E0001, repeat 0x401E0001, release 0xC01E0001.
    DWORD l = 1 | (static_cast<DWORD>(scancode & 0xFF) << 16);
    if (scancode & 0x100) l |= 1u << 24;
    if (alt) l |= 1u << 29;
    if (down ? wasDown : true) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    out.lParam = static_cast<LPARAM>(l);
}

}  // namespace detail

using namespace detail;

int virtualKeyOfScanCode(uint16_t scancode) {
    return virtualKey(scancode, 0);
}

int GetKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    uint8_t s = keyState[static_cast<size_t>(vk)];
    // Going through int16_t makes the result negative while the key is down, so callers may test
    // either the sign or bit 0x8000.
    return static_cast<int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

int GetAsyncKeyState(int vk) {
    return GetKeyState(vk) & 0x8000 ? static_cast<int16_t>(0x8000) : 0;
}

// Uses the modifier states in the key table at the time of the call, not those of the message. The
// character is posted, so it arrives through the queue later; keys without a character return
// FALSE.
BOOL TranslateMessage(const MSG* m) {
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    int vk = static_cast<int>(m->wParam);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    char c = charOfKey(vk, shift, caps);
    // Ctrl with a letter gives the control codes 1 to 26, whatever Shift and Caps Lock say: Ctrl+C
    // is 3.
    if (ctrl && vk >= 'A' && vk <= 'Z') c = static_cast<char>(vk - 'A' + 1);
    if (!c) return FALSE;
    PostMessage(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<uint8_t>(c), m->lParam);
    return TRUE;
}

}  // namespace win16
