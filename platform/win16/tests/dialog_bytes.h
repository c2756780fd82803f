// Dialog templates for tests, written in the binary form a resource holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16/windows.h"

namespace win16::test {

// Packs a dialog description into the byte layout that the dialog functions read, so a dialog can
// be written as a list of items in code. The header goes first, then the optional font, then the
// items in the order given, which is also their tab order. Numbers are stored low byte first and
// strings end in a zero byte.
struct TemplateItem {
    std::string cls;  // "BUTTON", "EDIT", "STATIC"... (the predefined ones are written as their codes)
    std::string text;
    WORD id = 0;
    DWORD style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

inline std::vector<uint8_t> dialogTemplate(DWORD style, const std::string& caption, int16_t x, int16_t y, int16_t cx,
                                           int16_t cy, const std::vector<TemplateItem>& items,
                                           const std::string& face = "MS Sans Serif") {
    std::vector<uint8_t> b;
    auto u8 = [&](unsigned v) { b.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); };
    auto sz = [&](const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        u8(0);
    };
    // The flag must be set before the style is written, because it tells the reader that a point
    // size and face name follow the caption. An empty face leaves both out.
    if (!face.empty()) style |= DS_SETFONT;
    u16(style & 0xFFFF), u16(style >> 16);
    u8(static_cast<unsigned>(items.size()));
    u16(static_cast<uint16_t>(x)), u16(static_cast<uint16_t>(y)), u16(static_cast<uint16_t>(cx)),
        u16(static_cast<uint16_t>(cy));
    sz("");  // no menu
    sz("");  // the dialog class
    sz(caption);
    if (!face.empty()) u16(8), sz(face);
    static const char* kCodes[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    for (const TemplateItem& i : items) {
        u16(static_cast<uint16_t>(i.x)), u16(static_cast<uint16_t>(i.y)), u16(static_cast<uint16_t>(i.cx)),
            u16(static_cast<uint16_t>(i.cy));
        u16(i.id);
        const DWORD s = i.style | WS_CHILD | WS_VISIBLE;
        u16(s & 0xFFFF), u16(s >> 16);
        unsigned code = 0;
        for (unsigned k = 0; k < 6; ++k)
            if (i.cls == kCodes[k]) code = 0x80 + k;
        if (code) u8(code);
        else sz(i.cls);
        // "#100" becomes FF 64 00, an ordinal in place of text. A lone "#" stays text.
        if (i.text.size() > 1 && i.text[0] == '#') u8(0xFF), u16(static_cast<uint16_t>(std::stoi(i.text.substr(1))));
        else sz(i.text);
        // A zero count: the item has no creation data.
        u8(0);
    }
    return b;
}

}  // namespace win16::test
