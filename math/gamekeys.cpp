/*
 * Maps virtual keys to game keys in two steps: TranslateGameKey settles digits, letters and
 * punctuation with Shift, and its result then goes through ApplyControlKey for Ctrl. Neither keeps
 * any state, and 0 means the key is ignored.
 */
#include "math/gamekeys.h"

namespace frimble {

int TranslateGameKey(int vk, bool shift) {
    if (vk >= '0' && vk <= '9') {
        if (!shift) return vk;
        // Shifted digits without an entry here give 0 and do not fall back to the plain digit.
        switch (vk) {
            case '3': return 156;
            case '5': return 155;
            case '8': return 42;
            case '9': return 153;
            case '0': return 154;
            default: return 0;
        }
    }
    if (vk >= 'A' && vk <= 'Z') return vk;
    if (vk >= 96 && vk <= 105) return vk - 96 + '0';
    switch (vk) {
        case 8:
        case 13: return vk;
        case 3: return 149;
        case 18: return 150;
        case 16:
        case 27:
        case 32:
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47: return vk;
        case 106: return 42;
        case 107: return 43;
        case 109:
        case 189: return 45;
        case 110:
        case 190: return 46;
        case 111:
        case 191: return 47;
        case 187: return shift ? 43 : 61;
        case 221: return 152;
        case 222: return 151;
        default: return 0;
    }
}

int ApplyControlKey(int key, bool ctrl) {
    switch (key) {
        case 43: return ctrl ? 147 : key;
        case 45: return ctrl ? 148 : key;
        case 47: return ctrl ? 146 : key;
        case 'C':
        // A plain C is always lowered to 'c', whereas R without Ctrl keeps its case.
        case 'c': return ctrl ? 149 : 'c';
        case 'R':
        case 'r': return ctrl ? 150 : key;
        default: return key;
    }
}

}  // namespace frimble
