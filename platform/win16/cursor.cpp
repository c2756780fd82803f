// Cursors and icons: the system's own, and those of resources (group
// directories pointing at images: a DIB header of twice the height, the
// colour table, the colour bits and the AND mask).
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// `system` holds handles that live in `images`, so the two must be cleared together.
struct CursorState {
    HandleTable<CursorImage> images{0x20};
    std::map<int, WORD> system;  // id -> handle
    HCURSOR current;
    int showCount = 0;
};
CursorState& cs() {
    static CursorState s;
    return s;
}

// Little-endian, with no bounds check: callers must make sure that o + 3 is inside the bytes. The
// top byte is widened before its shift so that it cannot land in the sign bit of an int.
uint32_t rd32(const std::vector<uint8_t>& b, size_t o) {
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
}
uint16_t rd16(const std::vector<uint8_t>& b, size_t o) {
    return static_cast<uint16_t>(b[o] | (b[o + 1] << 8));
}

// An icon or cursor image; `offset` skips a cursor's hot spot.
bool parseImage(const std::vector<uint8_t>& b, size_t offset, CursorImage& out) {
    // The fixed part of the header is 40 bytes, and the reads below rely on this check.
    if (b.size() < offset + 40) return false;
    uint32_t hsize = rd32(b, offset);
    // A header may be longer than 40 bytes; the colour table starts after its stated size.
    if (hsize < 40 || hsize > 1024 || b.size() < offset + hsize) return false;
    int width = static_cast<int32_t>(rd32(b, offset + 4));
    // The stored height counts colour rows and mask rows together: 64 means an image 32 high. A
    // negative height fails the range check below.
    int height = static_cast<int32_t>(rd32(b, offset + 8)) / 2;
    int bits = rd16(b, offset + 14);
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;
    if (bits != 1 && bits != 4 && bits != 8) return false;
    uint32_t used = rd32(b, offset + 32);
    // A count of zero means the full table for the depth, so 4 bits give 16 colours.
    size_t colours = used ? std::min<uint32_t>(used, 256) : (1u << bits);
    size_t table = offset + hsize;
    // Rows are padded to 4 bytes: 32 pixels at 4 bits take 16 bytes, and the mask row of the same
    // width takes 4.
    size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t xorAt = table + colours * 4;
    size_t andAt = xorAt + xorStride * static_cast<size_t>(height);
    // The mask comes last, so this one check covers the table, colour and mask reads of the loop.
    if (andAt + andStride * static_cast<size_t>(height) > b.size()) return false;
    out.width = width;
    out.height = height;
    out.mask.assign(static_cast<size_t>(width * height), 0);
    out.rgb.assign(static_cast<size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) {
        int row = height - 1 - y;  // rows from the bottom
        for (int x = 0; x < width; ++x) {
            size_t xr = xorAt + static_cast<size_t>(row) * xorStride;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 reads byte 2 and,
            // being odd, its low half.
            unsigned idx = bits == 8 ? b[xr + static_cast<size_t>(x)]
                           : bits == 4 ? (b[xr + static_cast<size_t>(x / 2)] >> ((x & 1) ? 0 : 4)) & 15
                                       : (b[xr + static_cast<size_t>(x / 8)] >> (7 - (x & 7))) & 1;
            uint32_t rgb = 0;
            // With a shortened table an index can point past it; such a pixel stays black instead
            // of taking image bytes for a colour.
            if (idx < colours) {
                size_t c = table + idx * 4;
                // The table stores blue, green, red; the result is 0xRRGGBB, which DrawIcon takes
                // apart again.
                rgb = (static_cast<uint32_t>(b[c + 2]) << 16) | (b[c + 1] << 8) | b[c];
            }
            size_t ar = andAt + static_cast<size_t>(row) * andStride;
            out.mask[static_cast<size_t>(y * width + x)] = (b[ar + static_cast<size_t>(x / 8)] >> (7 - (x & 7))) & 1;
            out.rgb[static_cast<size_t>(y * width + x)] = rgb;
        }
    }
    return true;
}

// The entry of a group directory nearest to 32 x 32 (icons) or the first (cursors).
const ResourceEntry* groupImage(HINSTANCE inst, LPCSTR name, bool cursor) {
    const ResourceEntry* g = findResourceEntry(inst, ResId{cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, {}}, resIdOf(name));
    if (!g || g->bytes.size() < 6) return nullptr;
    uint16_t count = rd16(g->bytes, 4);
    // A 6-byte header is followed by 14 bytes per entry, so 3 images need 48 bytes.
    if (6 + static_cast<size_t>(count) * 14 > g->bytes.size() || count == 0) return nullptr;
    int best = 0, bestScore = 1 << 30;
    for (int i = 0; i < count; ++i) {
        size_t e = 6 + static_cast<size_t>(i) * 14;
        // Cursor entries hold the width in 16 bits, icon entries in one byte, where 0 stands for
        // 256.
        int w = cursor ? rd16(g->bytes, e) : g->bytes[e];
        if (w == 0) w = 256;
        int score = std::abs(w - 32);
        // Only the width counts, and the first of equals wins: of 16 and 48, both 16 away, the one
        // listed earlier is taken.
        if (score < bestScore) bestScore = score, best = i;
    }
    uint16_t id = rd16(g->bytes, 6 + static_cast<size_t>(best) * 14 + 12);
    return findResourceEntry(inst, ResId{cursor ? RT_CURSOR : RT_ICON, {}}, ResId{id, {}});
}

// One shared image per id, made on first request. Its systemId is what makes DestroyCursor refuse
// it.
WORD systemImage(int id) {
    auto it = cs().system.find(id);
    if (it != cs().system.end()) return it->second;
    auto img = std::make_unique<CursorImage>();
    img->systemId = id;
    img->width = img->height = 32;
    WORD h = cs().images.add(std::move(img));
    cs().system[id] = h;
    return h;
}

}  // namespace

HCURSOR systemCursor(int id) {
    return HCURSOR{systemImage(id)};
}

// Every handle given out before this call becomes stale, system cursors included.
void resetCursors() {
    cs() = CursorState{};
}

}  // namespace detail

using namespace detail;

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
    if (!name) return HCURSOR{};
    // Without an instance the name pointer itself carries the number of a system cursor.
    if (!inst && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        if (id == 32512 || id == 32513 || id == 32514 || id == 32515 || id == 32516 || id == 32640 || id == 32641)
            return HCURSOR{systemImage(id)};
        return HCURSOR{};
    }
    const ResourceEntry* e = groupImage(inst, name, true);
    if (!e) return HCURSOR{};
    auto img = std::make_unique<CursorImage>();
    // A cursor resource starts with 4 bytes of hot spot, so its header is parsed from offset 4.
    if (e->bytes.size() < 4 || !parseImage(e->bytes, 4, *img)) return HCURSOR{};
    img->hotX = rd16(e->bytes, 0);
    img->hotY = rd16(e->bytes, 2);
    // Each load of a resource adds a new image with its own handle, to be freed with
    // DestroyCursor.
    return HCURSOR{cs().images.add(std::move(img))};
}

HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
    if (!name) return HICON{};
    if (!inst && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        // System icons use the same numbers as system cursors, so they are stored 1000 higher to
        // stay apart in the shared map: 32513 becomes 33513.
        if (id >= 32512 && id <= 32516) return HICON{systemImage(id + 1000)};
        return HICON{};
    }
    const ResourceEntry* e = groupImage(inst, name, false);
    if (!e) return HICON{};
    auto img = std::make_unique<CursorImage>();
    if (!parseImage(e->bytes, 0, *img)) return HICON{};
    return HICON{cs().images.add(std::move(img))};
}

const CursorImage* cursorImage(HCURSOR h) {
    return cs().images.get(h.value);
}

HCURSOR SetCursor(HCURSOR h) {
    HCURSOR old = cs().current;
    cs().current = h;
    return old;
}

HCURSOR GetCursor() {
    return cs().current;
}

BOOL DestroyCursor(HCURSOR h) {
    CursorImage* img = cs().images.get(h.value);
    // Unknown handles and the shared system images are refused.
    if (!img || img->systemId) return FALSE;
    // Cleared before the removal, so that GetCursor never returns the destroyed handle.
    if (cs().current == h) cs().current = HCURSOR{};
    cs().images.remove(h.value);
    return TRUE;
}

// Icons and cursors share one handle table, so the same removal serves both.
BOOL DestroyIcon(HICON h) {
    return DestroyCursor(HCURSOR{h.value});
}

// A running count, not a flag: two hides need two shows to get back to the start.
int ShowCursor(BOOL show) {
    cs().showCount += show ? 1 : -1;
    return cs().showCount;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON h) {
    const CursorImage* img = cs().images.get(h.value);
    if (!img) return FALSE;
    if (img->systemId >= 33512) {
        // The message-box icons: a disc with a sign.
        int id = img->systemId - 1000;
        COLORREF disc = id == 32513 ? RGB(255, 0, 0) : id == 32515 ? RGB(255, 255, 0) : RGB(255, 255, 255);
        COLORREF sign = id == 32513 ? RGB(255, 255, 255) : id == 32515 ? RGB(0, 0, 0) : RGB(0, 0, 255);
        HBRUSH b = CreateSolidBrush(disc);
        HPEN p = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
        Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
        // The old brush and pen go back first, because a GDI object must not be deleted while
        // selected.
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(b);
        DeleteObject(p);
        const char* text = id == 32513 ? "X" : id == 32514 ? "?" : id == 32515 ? "!" : id == 32516 ? "i" : "";
        RECT r{x, y, x + 32, y + 32};
        int mode = SetBkMode(dc, TRANSPARENT);
        COLORREF oc = SetTextColor(dc, sign);
        DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, oc);
        SetBkMode(dc, mode);
        return TRUE;
    }
    for (int yy = 0; yy < img->height; ++yy)
        for (int xx = 0; xx < img->width; ++xx) {
            size_t i = static_cast<size_t>(yy * img->width + xx);
            // A set mask bit leaves the background as it is, whatever the colour bits say.
            if (img->mask[i]) continue;
            uint32_t c = img->rgb[i];
            SetPixel(dc, x + xx, y + yy, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    return TRUE;
}

}  // namespace win16
