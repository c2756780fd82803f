// The program's palette: "PALETTE" 133, a RIFF PAL file, as a logical palette.
#include <cstring>

#include "reef/bytes.h"
#include "reef/image.h"

namespace reef {

using namespace win16;

HPALETTE hPal;
namespace {
HPALETTE oldhPal;
}

bool ReadRiffPalette(std::span<const uint8_t> b, std::vector<PALETTEENTRY>& out) {
    if (b.size() < 24 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "PAL ", 4) != 0 ||
        std::memcmp(b.data() + 12, "data", 4) != 0)
        return false;
    const size_t count = getLe16(b.data() + 22);
    if (count > 256 || 24 + count * 4 > b.size()) return false;
    out.clear();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = b.data() + 24 + 4 * i;
        out.push_back(PALETTEENTRY{p[0], p[1], p[2], 0});
    }
    return true;
}

int LoadPalette(int, HDC dc) {
    std::vector<PALETTEENTRY> entries;
    if (!ReadRiffPalette(ResourceBytes(programInstance(), 133, "PALETTE"), entries)) return 0;
    return UsePalette(entries, dc);
}

int UsePalette(std::span<const PALETTEENTRY> colours, HDC dc) {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(colours.size());
    std::memcpy(lp->palPalEntry, colours.data(), colours.size() * sizeof(PALETTEENTRY));
    // The pictures' indices are the screen's: every entry between the static
    // colours keeps a slot of its own, even where two share a colour, so the
    // game's palette realises as the identity and its copies to the window
    // need no translation.
    for (size_t i = 10; i < colours.size() && i < 246; ++i) lp->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
    HPALETTE pal = CreatePalette(lp);
    if (!pal) return 0;
    HPALETTE previous = SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    if (hPal) DeleteObject(hPal);
    else oldhPal = previous;
    hPal = pal;
    return 1;
}

void DeletePalette(HDC dc) {
    if (!hPal) return;
    if (dc && oldhPal) SelectPalette(dc, oldhPal, FALSE);
    DeleteObject(hPal);
    hPal = HPALETTE{};
}

}  // namespace reef
