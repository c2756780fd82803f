// The BIOS keyboard handler and int 16h (see keyboard.h).
#include "platform/dos/keyboard.h"

#include "platform/dos/internal.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"

namespace dos {

namespace {

constexpr size_t kBufferKeys = 15;

KeyboardState& kb() { return machine().keyboard(); }

// Drops the key silently when 15 are waiting; bios::storeKey reports that case instead.
void store(uint16_t key) {
    if (kb().buffer.size() < kBufferKeys) kb().buffer.push_back(key);
}

uint16_t word(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

// Scan codes of the keys that move the cursor, in the keypad's order
// 47h..53h, and what Ctrl and Alt make of them (0: nothing).
uint8_t ctrlNav(uint8_t code) {
    switch (code) {
    case 0x47: return 0x77;  // Home
    case 0x48: return 0x8D;  // Up
    case 0x49: return 0x84;  // PgUp
    case 0x4B: return 0x73;  // Left
    case 0x4D: return 0x74;  // Right
    case 0x4F: return 0x75;  // End
    case 0x50: return 0x91;  // Down
    case 0x51: return 0x76;  // PgDn
    case 0x52: return 0x92;  // Ins
    case 0x53: return 0x93;  // Del
    default: return 0;
    }
}

// Leaves out 4Ah and 4Eh, the keypad's minus and plus, which translate handles with the ordinary
// keys.
bool isNavKey(uint8_t code) { return code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4E; }

// The BIOS key word for a make code, 0 when the key gives none.
uint16_t translate(uint8_t code, bool ext, uint8_t shift) {
    bool alt = shift & kShiftAlt;
    bool ctrl = shift & kShiftCtrl;
    bool sh = shift & (kShiftLeft | kShiftRight);

    // Function keys.
    if ((code >= 0x3B && code <= 0x44) || code == 0x57 || code == 0x58) {
        bool f11 = code >= 0x57;
        // F11 and F12 become 85h and 86h, and each modifier adds 2 more: Shift-F11 is 87h,
        // Ctrl-F11 89h, Alt-F11 8Bh. F1 (3Bh) gives 54h, 5Eh and 68h.
        uint8_t base = f11 ? static_cast<uint8_t>(0x85 + (code - 0x57)) : code;
        if (alt) return word(f11 ? base + 6 : base + 0x2D, 0);
        if (ctrl) return word(f11 ? base + 4 : base + 0x23, 0);
        if (sh) return word(f11 ? base + 2 : base + 0x19, 0);
        return word(base, 0);
    }
    // Grey keys and the keypad.
    if (isNavKey(code)) {
        // Shift inverts Num Lock, so the keypad types digits when exactly one of the two is on.
        // Grey keys never do.
        bool digits = !ext && ((shift & kShiftNumLock) != 0) != sh;
        // Grey Up (48h) with Alt gives 98h. Alt with the keypad's own keys stores nothing.
        if (alt) return ext ? word(static_cast<uint8_t>(code + 0x50), 0) : 0;
        if (ctrl) return word(ctrlNav(code), 0);
        if (digits) {
            static constexpr char kPad[] = "789-456+1230.";
            // The string is indexed from 47h, so it needs its '-' and '+' as fillers for 4Ah and
            // 4Eh: 4Bh is index 4, '4', and 53h is index 12, '.'.
            return word(code, static_cast<uint8_t>(kPad[code - 0x47]));
        }
        // The E0h tells a grey key from its keypad twin; forStandard takes it out again for the
        // old services.
        return word(code, ext ? 0xE0 : 0);
    }
    if (ext && code == 0x1C) return word(0xE0, ctrl ? 0x0A : 0x0D);  // keypad Enter
    if (ext && code == 0x35) return alt ? word(0xA4, 0) : word(0xE0, '/');
    if (ext) return 0;  // other E0 keys (Windows keys...) give nothing

    switch (code) {
    case 0x01: return alt ? word(0x01, 0) : word(0x01, 0x1B);
    case 0x0E: return alt ? word(0x0E, 0) : ctrl ? word(0x0E, 0x7F) : word(0x0E, 0x08);
    case 0x0F: return alt ? word(0xA5, 0) : ctrl ? word(0x94, 0) : sh ? word(0x0F, 0) : word(0x0F, 0x09);
    case 0x1C: return alt ? word(0xA6, 0) : ctrl ? word(0x1C, 0x0A) : word(0x1C, 0x0D);
    case 0x39: return word(0x39, ' ');
    case 0x37: return ctrl ? word(0x96, 0) : word(0x37, '*');  // keypad *
    case 0x4A: return ctrl ? word(0x8E, 0) : word(0x4A, '-');
    case 0x4E: return ctrl ? word(0x90, 0) : word(0x4E, '+');
    default: break;
    }
    if (alt) {
        // The digit row moves up to 78h..83h, so Alt-1 (02h) gives 7800h.
        if (code >= 0x02 && code <= 0x0D) return word(static_cast<uint8_t>(code + 0x76), 0);
        char c = host::keyChar(code, 0);
        // The character only shows whether the key prints at all; the word carries the scan code
        // with ASCII 0.
        return c ? word(code, 0) : 0;
    }
    if (ctrl) {
        char c = host::keyChar(code, 0);
        // Letters map to 1..26 whatever Shift and Caps Lock say, so Ctrl-C gives ASCII 3.
        if (c >= 'a' && c <= 'z') return word(code, static_cast<uint8_t>(c - 'a' + 1));
        switch (c) {
        // ASCII 0 is the real result here. The scan code keeps the word from being 0, which would
        // mean no key.
        case '2': return word(0x03, 0);
        case '6': return word(0x07, 0x1E);
        case '-': return word(0x0C, 0x1F);
        case '[': return word(0x1A, 0x1B);
        case ']': return word(0x1B, 0x1D);
        case '\\': return word(0x2B, 0x1C);
        default: return 0;
        }
    }
    uint16_t mods = 0;
    if (sh) mods |= host::ModShift;
    if (shift & kShiftCapsLock) mods |= host::ModCaps;
    char c = host::keyChar(code, mods);
    return c ? word(code, static_cast<uint8_t>(c)) : 0;
}

// Words the old services (00h, 01h) do not know, and what they give instead.
std::optional<uint16_t> forStandard(uint16_t key) {
    uint8_t scan = static_cast<uint8_t>(key >> 8), ascii = static_cast<uint8_t>(key);
    // Keypad Enter and slash get the scan codes of the main keys back: E00Dh becomes 1C0Dh, E02Fh
    // becomes 352Fh.
    if (scan == 0xE0) return word(ascii == '/' ? 0x35 : 0x1C, ascii);
    if (scan >= 0x85 && scan != 0xFF) return std::nullopt;  // F11, F12, Alt-arrows...
    // Grey Up, 48E0h, becomes 4800h. With scan code 0 the E0h is taken as a character and passes
    // unchanged.
    if (ascii == 0xE0 && scan != 0) return word(scan, 0);
    return key;
}

}  // namespace

void latchKeyboardByte() {
    KeyboardState& k = kb();
    // Port 60h keeps its last byte when nothing is waiting.
    if (k.bytes.empty()) return;
    k.port60 = k.bytes.front();
    k.bytes.pop_front();
}

void biosKeyboardInterrupt() {
    KeyboardState& k = kb();
    uint8_t byte = k.port60;
    // The prefix comes with an interrupt of its own, so it is remembered here and used up by the
    // next byte.
    if (byte == 0xE0) {
        k.e0 = true;
        return;
    }
    bool ext = k.e0;
    k.e0 = false;
    bool release = byte & 0x80;
    uint8_t code = byte & 0x7F;

    auto hold = [&](uint8_t bit) {
        if (release) k.shift &= static_cast<uint8_t>(~bit);
        else k.shift |= bit;
    };
    switch (code) {
    case 0x2A: if (!ext) hold(kShiftLeft); return;
    case 0x36: if (!ext) hold(kShiftRight); return;
    case 0x1D:
        if (ext) k.rightCtrl = !release;
        else k.shift2 = static_cast<uint8_t>(release ? k.shift2 & ~0x01 : k.shift2 | 0x01);
        // Left and right Ctrl share one shift bit, so letting go of one must not clear it while
        // the other is held. This key's own state is updated first for that test. Alt works the
        // same way.
        if (release && (k.rightCtrl || (k.shift2 & 0x01))) return;
        hold(kShiftCtrl);
        return;
    case 0x38:
        if (ext) k.rightAlt = !release;
        else k.shift2 = static_cast<uint8_t>(release ? k.shift2 & ~0x02 : k.shift2 | 0x02);
        if (release && (k.rightAlt || (k.shift2 & 0x02))) return;
        hold(kShiftAlt);
        return;
    case 0x3A: if (!release) k.shift ^= kShiftCapsLock; return;
    case 0x45: if (!release && !ext) k.shift ^= kShiftNumLock; return;
    default: break;
    }
    // Releases matter only to the shift keys above; a release must not type a key.
    if (release) return;
    // Ctrl-Break: Ctrl with Scroll Lock's key (or the Pause key).
    if ((k.shift & kShiftCtrl) && (code == 0x46 || (ext && code == 0x45))) {
        // Emptying first puts the 0000h word at the front of the buffer, where Machine::dosEntry
        // looks for it, and guarantees it room.
        k.buffer.clear();
        store(0);
        k.breakSeen = true;
        machine().callInterrupt(0x1B);
        return;
    }
    if (code == 0x46) {
        k.shift ^= kShiftScrollLock;
        return;
    }
    if (code == 0x52 && !(k.shift & (kShiftCtrl | kShiftAlt))) k.shift ^= kShiftInsert;
    // A 0 from translate means no key and is not stored, which keeps it apart from the 0000h of
    // Ctrl-Break.
    if (uint16_t key = translate(code, ext, k.shift)) store(key);
}

namespace bios {

std::optional<uint16_t> peekKey() {
    machine().entry();
    auto& buf = kb().buffer;
    // Words the old services do not know are removed even by a peek, or they would block the keys
    // behind them. The word returned stays at the front in its stored form, so readKey can pop it.
    while (!buf.empty()) {
        if (auto key = forStandard(buf.front())) return key;
        buf.pop_front();
    }
    return std::nullopt;
}

uint16_t readKey() {
    for (;;) {
        if (auto key = peekKey()) {
            kb().buffer.pop_front();
            return *key;
        }
        machine().idle();
    }
}

std::optional<uint16_t> peekKeyExtended() {
    machine().entry();
    auto& buf = kb().buffer;
    if (buf.empty()) return std::nullopt;
    return buf.front();
}

uint16_t readKeyExtended() {
    for (;;) {
        if (auto key = peekKeyExtended()) {
            kb().buffer.pop_front();
            return *key;
        }
        machine().idle();
    }
}

uint8_t shiftFlags() {
    machine().entry();
    return kb().shift;
}

uint16_t extendedShiftFlags() {
    machine().entry();
    const KeyboardState& k = kb();
    // Bits 0 and 1 are left Ctrl and left Alt, bits 2 and 3 the right ones. Right Ctrl alone gives
    // 0404h: its own bit above, the common Ctrl bit below.
    uint8_t hi = k.shift2 & 0x03;
    if (k.rightCtrl) hi |= 0x04;
    if (k.rightAlt) hi |= 0x08;
    return static_cast<uint16_t>(hi << 8 | k.shift);
}

bool storeKey(uint16_t key) {
    machine().entry();
    if (kb().buffer.size() >= kBufferKeys) return false;
    kb().buffer.push_back(key);
    return true;
}

void flushKeys() {
    machine().entry();
    kb().buffer.clear();
}

}  // namespace bios

uint8_t consoleReadChar(bool checkBreak) {
    // Second half of an extended key: its scan code is delivered before the keyboard is looked at
    // again.
    if (kb().pendingScan >= 0) {
        auto scan = static_cast<uint8_t>(kb().pendingScan);
        kb().pendingScan = -1;
        return scan;
    }
    for (;;) {
        uint16_t key = bios::readKey();
        auto ascii = static_cast<uint8_t>(key);
        // If the int 23h handler returns, the key is swallowed and the wait goes on. Without the
        // check, Ctrl-C is returned as an ordinary 3, while the 0000h of Ctrl-Break is skipped
        // below.
        if (checkBreak && (key == 0 || ascii == 3)) {
            machine().callInterrupt(0x23);
            continue;
        }
        if (key == 0) continue;
        // F1 (3B00h) returns 0 now and 3Bh on the next call.
        if (ascii == 0) kb().pendingScan = key >> 8;
        return ascii;
    }
}

// An undelivered scan code counts as a key, so a program that polls before each read gets both
// halves.
bool consoleKeyReady() { return kb().pendingScan >= 0 || bios::peekKey().has_value(); }

}  // namespace dos
