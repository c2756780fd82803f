// Pictures, the off-screen buffer, and the copies between them and the window.
#include "reef/image.h"

#include <algorithm>
#include <cstring>

#include "reef/bytes.h"

namespace reef {

using namespace win16;

// --- "IMAGE" lists ------------------------------------------------------------

std::unique_ptr<IMAGE_LIST> IMAGE_LIST::Read(std::span<const uint8_t> bytes, std::string* error) {
    // The first bad picture rejects the whole list. Later code can then index rows without checks
    // of its own.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() < 4) return fail("shorter than its header");
    const size_t n = getLe16(bytes.data());
    // The 4-byte head is followed by 24 bytes for each picture, so 10 pictures need at least 244
    // bytes.
    if (4 + n * kImageHeaderSize > bytes.size()) return fail("picture headers past the end");
    auto list = std::unique_ptr<IMAGE_LIST>(new IMAGE_LIST);
    // The list keeps its own copy, which lets LoadImages free the resource straight after reading.
    list->bytes_.assign(bytes.begin(), bytes.end());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = bytes.data() + 4 + i * kImageHeaderSize;
        IMAGE m;
        m.height = getLe16(p);
        m.width = getLe16(p + 2);
        m.linelen = getLe16(p + 4);
        m.offsetPnt = {getLeInt(p + 8), getLeInt(p + 10)};
        m.rect = {getLeInt(p + 12), getLeInt(p + 14), getLeInt(p + 16), getLeInt(p + 18)};
        m.offsetData = getLe32(p + 20);
        const std::string which = "picture " + std::to_string(i) + ": ";
        // Each row starts with a 4-byte span header, so a linelen of 104 leaves room for a width
        // of at most 100.
        if (m.linelen < 4 || m.width > m.linelen - 4) return fail(which + "rows shorter than its width");
        if (m.rect.right < 0 || m.rect.bottom < 0 || m.rect.right > m.width || m.rect.bottom > m.height)
            return fail(which + "drawn area outside the picture");
        // The data offset counts from behind the 4-byte head. The sum is made in 64 bits so that a
        // huge offset can't wrap round and pass the test.
        const uint64_t end = 4 + static_cast<uint64_t>(m.offsetData) + static_cast<uint64_t>(m.height) * m.linelen;
        if (end > bytes.size()) return fail(which + "rows past the end");
        list->images_.push_back(m);
    }
    return list;
}

// Checks neither index: i must be below count() and y below the picture's height, the range Read
// has verified.
const uint8_t* IMAGE_LIST::row(int i, int y) const {
    const IMAGE& m = image(i);
    return bytes_.data() + 4 + m.offsetData + static_cast<size_t>(y) * m.linelen;
}
uint8_t* IMAGE_LIST::row(int i, int y) {
    const IMAGE& m = image(i);
    return bytes_.data() + 4 + m.offsetData + static_cast<size_t>(y) * m.linelen;
}

// This and the three functions after it answer a null list or an index out of range with zeros, so
// callers may ask before they know that a picture exists.
int ImageHeight(const IMAGE_LIST* list, int i) { return list && i >= 0 && i < list->count() ? list->image(i).height : 0; }
int ImageWidth(const IMAGE_LIST* list, int i) { return list && i >= 0 && i < list->count() ? list->image(i).width : 0; }
POINT16 ImagePoint(const IMAGE_LIST* list, int i) {
    return list && i >= 0 && i < list->count() ? list->image(i).offsetPnt : POINT16{};
}
RECT16 ImageRect(const IMAGE_LIST* list, int i) {
    return list && i >= 0 && i < list->count() ? list->image(i).rect : RECT16{0, 0, 0, 0};
}

std::vector<uint8_t> ResourceBytes(HINSTANCE instance, int id, LPCSTR type) {
    std::vector<uint8_t> out;
    // Win16 reports a failed LoadLibrary as a small number instead of a handle, so such values
    // count as no library.
    if (!instance || instance.value <= 32) return out;
    HRSRC r = FindResource(instance, MAKEINTRESOURCE(static_cast<WORD>(id)), type);
    HGLOBAL h = r ? LoadResource(instance, r) : HGLOBAL{};
    const auto* p = h ? static_cast<const uint8_t*>(LockResource(h)) : nullptr;
    // The bytes must be copied before the unlock and free below, after which the pointer no longer
    // holds.
    if (p) out.assign(p, p + SizeofResource(instance, r));
    if (h) {
        UnlockResource(h);
        FreeResource(h);
    }
    return out;
}

IMAGE_LIST* LoadImages(HINSTANCE instance, int id, const char* typeName) {
    if (!instance || instance.value <= 32) return nullptr;
    HRSRC r = FindResource(instance, MAKEINTRESOURCE(static_cast<WORD>(id)), typeName);
    if (!r) return nullptr;
    HGLOBAL h = LoadResource(instance, r);
    const void* p = h ? LockResource(h) : nullptr;
    std::unique_ptr<IMAGE_LIST> list;
    if (p) list = IMAGE_LIST::Read({static_cast<const uint8_t*>(p), SizeofResource(instance, r)});
    if (h) {
        UnlockResource(h);
        FreeResource(h);
    }
    // Ownership passes to the caller, who hands the list to DisposeImages. A damaged resource
    // gives null, just as a missing one does.
    return list.release();
}

void DisposeImages(IMAGE_LIST* list) { delete list; }

// --- The off-screen buffer --------------------------------------------------

OFFSCREENBUFFER* CreateBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    auto* b = new OFFSCREENBUFFER;
    b->width = width;
    b->height = height;
    // Rounds up to a multiple of 4, as DIB rows require: 510 becomes 512, and 512 stays.
    b->stride = (width + 3) & ~3;
    b->block.assign(OFFSCREENBUFFER::kHead + static_cast<size_t>(b->stride) * height + 4, 0);
    uint8_t* h = b->block.data() + 984;
    putLe32(h, 40);
    // The header gives the padded stride as its width, so that GDI steps through the rows just as
    // at() does. The positive height marks the rows as bottom to top.
    putLe32(h + 4, static_cast<uint32_t>(b->stride));
    putLe32(h + 8, static_cast<uint32_t>(height));
    putLe16(h + 12, 1);
    putLe16(h + 14, 8);
    putLe32(h + 16, 0);
    putLe32(h + 20, 0);
    putLe32(h + 24, 2835);
    putLe32(h + 28, 2835);
    // The colour table holds palette indices instead of RGB values, to match DIB_PAL_COLORS in
    // BuffToWind. Pixel value i therefore means entry i of the selected palette. The table ends at
    // 984 + 40 + 512 = 1536, inside the head.
    for (int i = 0; i < 256; ++i) putLe16(h + 40 + 2 * i, static_cast<uint16_t>(i));
    return b;
}

void DeleteBuffer(OFFSCREENBUFFER* buffer) { delete buffer; }

HDC CreateDIBDC(OFFSCREENBUFFER* buffer) {
    // The device context draws straight into the buffer's memory, so the buffer must outlive it.
    return buffer ? CreateDC("DIB", nullptr, nullptr, buffer->packedDib()) : HDC{};
}

// --- Drawing ------------------------------------------------------------------

int ImageToBuff(OFFSCREENBUFFER* buffer, const IMAGE_LIST* list, int i, int sx, int sy, int width, int height,
                int dx, int dy, int transparent, bool flop, int maxRow) {
    if (!buffer || !list || i < 0 || i >= list->count()) return 0;
    if (sx < 0 || sx > 512 || sy < 0 || sy > 342) return 0;
    const IMAGE& m = list->image(i);
    // Mirroring swaps the margins. With width 100, drawn width 90 and offset 3, the plain picture
    // starts 3 columns in and the flopped one 100 - 90 - 3 = 7.
    dx += flop ? m.width - m.rect.right - m.offsetPnt.x : m.offsetPnt.x;
    dy += m.offsetPnt.y;
    // Zero asks for the whole drawn area; either way the size is then cut to what lies beyond sx
    // and sy.
    if (width == 0) width = m.rect.right;
    if (height == 0) height = m.rect.bottom;
    width = std::min(width, m.rect.right - sx);
    height = std::min(height, m.rect.bottom - sy);
    const int bottom = maxRow >= 0 ? std::min(maxRow, buffer->height) : buffer->height;
    if (dx >= buffer->width || dy >= bottom) return -1;
    // Clipping is kept as ranges within the drawn area: dx = -5 starts at column 5, and a 40-wide
    // picture at dx = 500 in a 512-wide buffer stops before column 12.
    BlitArea a{sx, sy, width, std::max(0, -dx), std::min(width, buffer->width - dx), std::max(0, -dy),
               std::min(height, bottom - dy), dx, dy};
    if (a.j1 <= a.j0 || a.r1 <= a.r0) return 0;
    // A negative colour means an opaque copy and is tested first, because the other blitters take
    // the colour as a byte.
    if (transparent < 0) BitBlast(*list, i, *buffer, a);
    else if (flop) BitBlastTransFlop(*list, i, *buffer, a, static_cast<uint8_t>(transparent));
    else BitBlastTrans(*list, i, *buffer, a, static_cast<uint8_t>(transparent));
    return 0;
}

int ImageToImage(IMAGE_LIST* dest, int di, const IMAGE_LIST* src, int si, int sx, int sy, int width, int height,
                 int dx, int dy, int transparent) {
    if (!dest || !src || di < 0 || di >= dest->count() || si < 0 || si >= src->count()) return 0;
    const IMAGE& m = src->image(si);
    const IMAGE& d = dest->image(di);
    if (sx < 0 || sy < 0) return 0;
    dx += m.offsetPnt.x;
    dy += m.offsetPnt.y;
    if (width == 0) width = m.rect.right;
    if (height == 0) height = m.rect.bottom;
    width = std::min(width, m.rect.right - sx);
    height = std::min(height, m.rect.bottom - sy);
    // The destination is bounded by its drawn area, not by its full width and height.
    if (dx >= d.rect.right || dy >= d.rect.bottom) return -1;
    BlitArea a{sx, sy, width, std::max(0, -dx), std::min(width, d.rect.right - dx), std::max(0, -dy),
               std::min(height, d.rect.bottom - dy), dx, dy};
    if (a.j1 <= a.j0 || a.r1 <= a.r0) return 0;
    BitBlastImage(*src, si, *dest, di, a, static_cast<uint8_t>(transparent));
    return 0;
}

// sy counts from the top, but the source row of a bottom-up DIB counts from the bottom. In a
// 342-row buffer, the top 300 rows are therefore asked for as source y 342 - 0 - 300 = 42.
void BuffToWind(HDC dc, const OFFSCREENBUFFER* buffer, int sx, int sy, POINT dest, int width, int height) {
    if (!buffer || !dc) return;
    // The buffer's colours are indices into the palette selected in this context, so it must be in
    // place before the copy.
    if (hPal) {
        SelectPalette(dc, hPal, FALSE);
        RealizePalette(dc);
    }
    if (width == 0) width = buffer->width;
    if (height == 0) height = buffer->height;
    // One copy of the whole rectangle: a flat buffer needs no 64 KB bands.
    StretchDIBits(dc, dest.x, dest.y, width, height, sx, buffer->height - sy - height, width, height, buffer->bits(),
                  buffer->info(), DIB_PAL_COLORS, SRCCOPY);
}

}  // namespace reef
