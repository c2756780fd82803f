/*
 * Turns the packed bytes of a dialog template into a DialogTemplate, and works out how many pixels
 * a dialog unit covers in a given font. The reader moves one cursor forward and latches its first
 * failure, after which reads give zero or empty values, so the parser can take the fields in
 * stored order and test the outcome once at the end. The font half creates the template's font,
 * measures it on a screen device context and scales rectangles by the result.
 */
#include "platform/win16/dialog.h"

#include "platform/win16/windows.h"

namespace win16 {
namespace {

class TemplateReader {
public:
    TemplateReader(const uint8_t* bytes, size_t size) : p_(bytes), size_(size) {}
    bool ok() const { return ok_; }
    uint8_t u8() {
        if (!need(1)) return 0;
        return p_[pos_++];
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
    std::string sz() {
        std::string s;
        while (ok_) {
            uint8_t c = u8();
            if (!ok_ || c == 0) break;
            s += static_cast<char>(c);
        }
        return s;
    }
    std::vector<uint8_t> bytes(size_t n) {
        if (!need(n)) return {};
        std::vector<uint8_t> v(p_ + pos_, p_ + pos_ + n);
        pos_ += n;
        return v;
    }
    uint8_t peek() {
        if (!need(1)) return 0;
        return p_[pos_];
    }

private:
    bool need(size_t n) {
        // pos_ never passes size_, so the subtraction cannot wrap, and a huge n is refused where
        // pos_ + n could overflow.
        if (!ok_ || size_ - pos_ < n) ok_ = false;
        return ok_;
    }
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

const char* predefinedClass(uint8_t code) {
    switch (code) {
        case 0x80: return "BUTTON";
        case 0x81: return "EDIT";
        case 0x82: return "STATIC";
        case 0x83: return "LISTBOX";
        case 0x84: return "SCROLLBAR";
        case 0x85: return "COMBOBOX";
        default: return nullptr;
    }
}

}  // namespace

bool parseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out) {
    if (!bytes) return false;
    TemplateReader r(bytes, size);
    DialogTemplate t;
    t.style = r.u32();
    const unsigned count = r.u8();
    t.x = static_cast<int16_t>(r.u16());
    t.y = static_cast<int16_t>(r.u16());
    t.cx = static_cast<int16_t>(r.u16());
    t.cy = static_cast<int16_t>(r.u16());
    // 0xFF announces a 16-bit menu number; otherwise a zero-terminated name starts at this very
    // byte, and a lone zero byte is an empty name.
    if (r.peek() == 0xFF) {
        r.u8();
        t.menu.number = r.u16();
    } else {
        t.menu.name = r.sz();
    }
    t.className = r.sz();
    t.caption = r.sz();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.u16();
        t.faceName = r.sz();
    }
    for (unsigned i = 0; i < count && r.ok(); ++i) {
        DialogItemTemplate item;
        item.x = static_cast<int16_t>(r.u16());
        item.y = static_cast<int16_t>(r.u16());
        item.cx = static_cast<int16_t>(r.u16());
        item.cy = static_cast<int16_t>(r.u16());
        item.id = r.u16();
        item.style = r.u32();
        const uint8_t first = r.peek();
        // The high bit marks a one-byte class code, so 0x81 gives EDIT; a code outside 0x80 to
        // 0x85 refuses the whole template.
        if (first & 0x80) {
            r.u8();
            const char* name = predefinedClass(first);
            if (!name) return false;
            item.className = name;
        } else {
            item.className = r.sz();
        }
        if (r.peek() == 0xFF) {
            r.u8();
            item.textIsOrdinal = true;
            item.ordinal = r.u16();
        } else {
            item.text = r.sz();
        }
        item.creationData = r.bytes(r.u8());
        t.items.push_back(std::move(item));
    }
    if (!r.ok()) return false;
    // out is written only on success, so a refused template leaves the caller's value as it was.
    out = std::move(t);
    return true;
}

HFONT dialogFont(WORD pointSize, const std::string& faceName) {
    if (!pointSize) return GetStockObject(SYSTEM_FONT);
    HDC dc = GetDC(HWND{});
    // Adding half of 72 rounds to the nearest pixel: 8 points at 96 pixels per inch give -(768 +
    // 36) / 72 = -11. A negative height asks CreateFont for the character height rather than the
    // cell height.
    const int height = -(pointSize * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
    ReleaseDC(HWND{}, dc);
    return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, faceName.c_str());
}

DialogBaseUnits fontBaseUnits(HFONT font) {
    HDC dc = GetDC(HWND{});
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The average width is measured over the 52 letters, rounded.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    GetTextExtentPoint(dc, letters, 52, &extent);
    DialogBaseUnits units{(extent.cx + 26) / 52, tm.tmHeight};
    // The font has to leave the context first, because dialogBaseUnits may delete it next.
    SelectObject(dc, old);
    ReleaseDC(HWND{}, dc);
    if (units.x <= 0) units.x = 1;
    if (units.y <= 0) units.y = 1;
    return units;
}

DialogBaseUnits dialogBaseUnits(WORD pointSize, const std::string& faceName) {
    HFONT font = dialogFont(pointSize, faceName);
    DialogBaseUnits units = fontBaseUnits(font);
    if (pointSize) DeleteObject(font);
    return units;
}

// Multiplying first keeps the fraction: with u.x at 7, an edge at 10 maps to 70 / 4 = 17. Edges
// are mapped rather than widths, so neighbours that share an edge still meet.
void mapDialogUnits(const DialogBaseUnits& u, RECT& r) {
    r.left = r.left * u.x / 4;
    r.right = r.right * u.x / 4;
    r.top = r.top * u.y / 8;
    r.bottom = r.bottom * u.y / 8;
}

LONG GetDialogBaseUnits() {
    static const DialogBaseUnits units = dialogBaseUnits(0, {});
    return MAKELONG(static_cast<WORD>(units.x), static_cast<WORD>(units.y));
}

}  // namespace win16
