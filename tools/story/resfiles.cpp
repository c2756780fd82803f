/*
 * Builds two resource files in memory as byte vectors, appending field after field through small
 * helpers. The menu file is text, whose parts are told apart by keywords and punctuation; the
 * dialog file is binary, with little-endian 16-bit words and a length before each text. Nothing is
 * sorted or checked, so records follow the caller's order.
 */
#include "tools/story/resfiles.h"

#include "codecs/byteorder.h"

namespace storytools {

namespace {

// Keeps the low 16 bits, so -1 is written as FF FF.
void put16(std::vector<uint8_t>& out, int v) {
    uint8_t b[2];
    codecs::putLe16(b, static_cast<uint16_t>(v));
    out.insert(out.end(), b, b + 2);
}

void putRect(std::vector<uint8_t>& out, const story::Rect& r) {
    put16(out, r.top);
    put16(out, r.left);
    put16(out, r.bottom);
    put16(out, r.right);
}

void putText(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

std::vector<uint8_t> WriteMenuFile(const std::vector<story::MenuDef>& menus, const story::SpecEntry& spec,
                                   const std::vector<HelpIn>& help) {
    std::vector<uint8_t> out;
    for (const story::MenuDef& m : menus) {
        // Title "File" with a checked "Grid" of key G and a disabled "Save" gives
        // MENUFile,Grid!|G,Save( and the line end.
        putText(out, "MENU" + m.title);
        for (const story::MenuItem& item : m.items) {
            putText(out, "," + item.text);
            if (item.checked) putText(out, "!");
            if (item.disabled) putText(out, "(");
            if (item.key) putText(out, std::string("|") + static_cast<char>(item.key));
        }
        putText(out, "\r\n");
    }
    if (spec.menu > 0) {
        // One digit for the menu and two for the item: menu 3, item 7 gives SPEC307, directly
        // followed by the names.
        std::string line = "SPEC" + std::to_string(spec.menu % 10) + std::to_string(spec.item / 10 % 10) +
                           std::to_string(spec.item % 10);
        for (size_t i = 0; i < spec.names.size(); ++i) line += (i ? "," : "") + spec.names[i];
        putText(out, line + "\r\n");
    }
    // The number is padded to two digits, as in HLP05; no line end is added, so the text must
    // bring its own.
    for (const HelpIn& h : help)
        putText(out, "HLP" + std::to_string(h.number / 10 % 10) + std::to_string(h.number % 10) + h.text);
    return out;
}

std::vector<uint8_t> WriteDialogFile(const std::vector<DialogIn>& dialogs) {
    std::vector<uint8_t> out;
    for (const DialogIn& d : dialogs) {
        putText(out, "DLOG");
        put16(out, d.id);
        putRect(out, d.rect);
        put16(out, static_cast<int>(d.title.size()));
        putText(out, d.title);
        put16(out, 0);
        put16(out, d.id);
        putText(out, "DITL");
        put16(out, d.id);
        put16(out, static_cast<int>(d.items.size()));
        put16(out, d.defaultItem);
        // An item takes 24 bytes plus its text, with no padding after an odd length.
        for (const story::DialogItemDef& item : d.items) {
            put16(out, item.number);
            putRect(out, item.rect);
            put16(out, item.kind);
            put16(out, static_cast<int>(item.text.size()));
            putText(out, item.text);
            put16(out, item.visible);
            put16(out, item.state);
            put16(out, item.value);
            put16(out, item.spare1);
            put16(out, item.spare2);
        }
    }
    return out;
}

}  // namespace storytools
