// Bit blits on palette indices: BitBlt, StretchBlt, PatBlt with every raster
// operation, device bitmaps and device-independent bitmaps. A raster
// operation works bit by bit on the index bytes, as it did on an 8-bit
// palette device. SRCCOPY is a row copy; the common operations are loops
// over 8 bytes at a time; any other goes through its truth table.
#include <cstring>

#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {
namespace {

constexpr long kMaxPixels = 64L * 1024 * 1024;

// 16 bytes at a time through the compiler's vector types; loads and stores
// go through memcpy, so rows need no alignment.
using V16 = uint8_t __attribute__((vector_size(16)));

inline V16 load(const uint8_t* p) {
    V16 v;
    std::memcpy(&v, p, 16);
    return v;
}
inline void store(uint8_t* p, V16 v) {
    std::memcpy(p, &v, 16);
}

// The truth table of a ternary raster operation applied bit by bit: bit k of
// `rop` is the result for pattern (k>>2)&1, source (k>>1)&1, dest k&1.
template <class T>
inline T rop3(uint8_t rop, T p, T s, T d) {
    T r = p ^ p;
    for (int k = 0; k < 8; ++k) {
        if (!((rop >> k) & 1)) continue;
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r;
}

// d[i] = f(p, s[i], d[i]) over a row, the pattern's 8 bytes repeating.
template <class F>
inline void rowLoop(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* pat, int n, F f) {
    V16 pv{};
    uint8_t pb[16] = {};
    if (pat)
        for (int i = 0; i < 16; ++i) pb[i] = pat[i & 7];
    std::memcpy(&pv, pb, 16);
    V16 zero{};
    int i = 0;
    for (; i + 16 <= n; i += 16) store(d + i, f(pv, s ? load(s + i) : zero, load(d + i)));
    for (; i < n; ++i) d[i] = static_cast<uint8_t>(f(pb[i & 7], s ? s[i] : uint8_t{0}, d[i]));
}

// d[i] = f(s[i], d[i]): the operations of source and destination only.
template <class F>
inline void srcLoop(uint8_t* __restrict d, const uint8_t* __restrict s, int n, F f) {
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        V16 a0 = load(s + i), a1 = load(s + i + 16), a2 = load(s + i + 32), a3 = load(s + i + 48);
        V16 b0 = load(d + i), b1 = load(d + i + 16), b2 = load(d + i + 32), b3 = load(d + i + 48);
        store(d + i, f(a0, b0));
        store(d + i + 16, f(a1, b1));
        store(d + i + 32, f(a2, b2));
        store(d + i + 48, f(a3, b3));
    }
    for (; i + 16 <= n; i += 16) store(d + i, f(load(s + i), load(d + i)));
    for (; i < n; ++i) d[i] = static_cast<uint8_t>(f(s[i], d[i]));
}

// One row: d[i] = rop(pattern, s[i], d[i]). `s` may be null when the
// operation takes no source; `pat` is 8 bytes starting at the row's phase.
void rowOp(uint8_t rop, uint8_t* d, const uint8_t* s, const uint8_t* pat, int n) {
    switch (rop) {
        case 0xCC: std::memmove(d, s, static_cast<size_t>(n)); return;
        case 0x88: srcLoop(d, s, n, [](auto sv, auto dv) { return sv & dv; }); return;
        case 0xEE: srcLoop(d, s, n, [](auto sv, auto dv) { return sv | dv; }); return;
        case 0x66: srcLoop(d, s, n, [](auto sv, auto dv) { return sv ^ dv; }); return;
        case 0xBB: srcLoop(d, s, n, [](auto sv, auto dv) { return ~sv | dv; }); return;
        case 0x33: rowLoop(d, s, pat, n, [](auto, auto sv, auto) { return ~sv; }); return;
        case 0x44: srcLoop(d, s, n, [](auto sv, auto dv) { return sv & ~dv; }); return;
        case 0x11: srcLoop(d, s, n, [](auto sv, auto dv) { return ~(sv | dv); }); return;
        case 0x55: rowLoop(d, s, pat, n, [](auto, auto, auto dv) { return ~dv; }); return;
        case 0x00: std::memset(d, 0, static_cast<size_t>(n)); return;
        case 0xFF: std::memset(d, 0xFF, static_cast<size_t>(n)); return;
        case 0xF0: rowLoop(d, s, pat, n, [](auto pv, auto, auto) { return pv; }); return;
        case 0x5A: rowLoop(d, s, pat, n, [](auto pv, auto, auto dv) { return pv ^ dv; }); return;
        case 0xC0: rowLoop(d, s, pat, n, [](auto pv, auto sv, auto) { return pv & sv; }); return;
        case 0xAA: return;
        default: rowLoop(d, s, pat, n, [rop](auto pv, auto sv, auto dv) { return rop3(rop, pv, sv, dv); }); return;
    }
}

bool usesSource(uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
bool usesPattern(uint8_t rop) {
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

// The source of a blit: 8-bit indices, or 0/1 values of a mono bitmap.
struct Src {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    bool mono = false;
};

struct BlitColours {
    uint8_t monoZero = 0, monoOne = 255;  // mono source to colour: 0 text colour, 1 background
    uint8_t srcBk = 255;                  // colour source to mono: background colour gives 1
};

// Converts a source row into the destination's form.
void convertRow(const Src& s, const uint8_t* in, uint8_t* out, int n, bool dstMono, const BlitColours& c) {
    if (s.mono == dstMono) {
        std::memcpy(out, in, static_cast<size_t>(n));
    } else if (s.mono) {
        for (int i = 0; i < n; ++i) out[i] = in[i] ? c.monoOne : c.monoZero;
    } else {
        for (int i = 0; i < n; ++i) out[i] = in[i] == c.srcBk ? 1 : 0;
    }
}

// The blit of a w x h block at surface point (x, y) of the target, from
// source point (sx, sy) (when a source is given), scaled from sw x sh.
void blit(Target& t, int x, int y, int w, int h, const Src* src, int sx, int sy, int sw, int sh, uint8_t rop,
          const DC& dc, const BlitColours& colours) {
    if (w == 0 || h == 0) return;
    bool mirrorX = false, mirrorY = false;
    // A negative extent runs from the given point backwards, mirrored.
    if (w < 0) x += w + 1, w = -w, mirrorX = !mirrorX;
    if (h < 0) y += h + 1, h = -h, mirrorY = !mirrorY;
    if (src) {
        if (sw < 0) sx += sw + 1, sw = -sw, mirrorX = !mirrorX;
        if (sh < 0) sy += sh + 1, sh = -sh, mirrorY = !mirrorY;
        if (sw == 0 || sh == 0) return;
    }
    bool stretch = src && (sw != w || sh != h || mirrorX || mirrorY);
    bool needSrc = src && usesSource(rop);
    bool needPat = usesPattern(rop);
    RECT dst{x, y, x + w, y + h};
    if (src && !stretch) {
        // Only where the source has pixels.
        dst = rectAnd(dst, RECT{x - sx, y - sy, x - sx + src->width, y - sy + src->height});
    }
    // An overlapping copy within one surface reads from a snapshot.
    std::vector<uint8_t> snapshot;
    Src s = src ? *src : Src{};
    if (needSrc && s.bits == t.bits) {
        snapshot.assign(s.bits, s.bits + static_cast<size_t>(s.stride) * static_cast<size_t>(s.height));
        s.bits = snapshot.data();
    }
    std::vector<uint8_t> row(static_cast<size_t>(std::max(w, 1)) + 8), conv(row.size());
    for (const RECT& c : t.clip) {
        RECT r = rectAnd(dst, c);
        r = rectAnd(r, RECT{0, 0, t.width, t.height});
        if (rectEmpty(r)) continue;
        int n = r.right - r.left;
        for (int yy = r.top; yy < r.bottom; ++yy) {
            uint8_t* d = t.bits + static_cast<size_t>(yy) * static_cast<size_t>(t.stride) + r.left;
            uint8_t pat[8];
            const uint8_t* patPtr = nullptr;
            if (needPat) {
                uint8_t prow[8];
                if (!brushRow(dc, dc.s.brush, yy - t.originY, prow)) std::memset(prow, 0, 8);
                for (int i = 0; i < 8; ++i) pat[i] = prow[(r.left - t.originX + i) & 7];
                patPtr = pat;
            }
            const uint8_t* sp = nullptr;
            if (needSrc) {
                if (!stretch) {
                    int sxx = r.left - x + sx, syy = yy - y + sy;
                    sp = s.bits + static_cast<size_t>(syy) * static_cast<size_t>(s.stride) + sxx;
                } else {
                    int j = yy - y;
                    if (mirrorY) j = h - 1 - j;
                    int syy = sy + static_cast<int>(static_cast<long>(j) * sh / h);
                    if (syy < 0 || syy >= s.height) continue;
                    const uint8_t* srow = s.bits + static_cast<size_t>(syy) * static_cast<size_t>(s.stride);
                    for (int i = 0; i < n; ++i) {
                        int k = r.left + i - x;
                        if (mirrorX) k = w - 1 - k;
                        int sxx = sx + static_cast<int>(static_cast<long>(k) * sw / w);
                        row[static_cast<size_t>(i)] = sxx >= 0 && sxx < s.width ? srow[sxx] : 0;
                    }
                    sp = row.data();
                }
                if (s.mono != t.mono) {
                    convertRow(s, sp, conv.data(), n, t.mono, colours);
                    sp = conv.data();
                }
            }
            rowOp(rop, d, needSrc ? sp : nullptr, patPtr, n);
            if (t.mono)
                for (int i = 0; i < n; ++i) d[i] &= 1;
        }
    }
}

bool srcOf(HDC h, Src& s, Target& st) {
    if (!targetOf(h, st)) return false;
    s.bits = st.bits;
    s.width = st.width;
    s.height = st.height;
    s.stride = st.stride;
    s.mono = st.mono;
    return true;
}

BlitColours coloursFor(const DC& dst, const DC* src) {
    BlitColours c;
    c.monoZero = colourIndex(dst, dst.s.textColour);
    c.monoOne = colourIndex(dst, dst.s.bkColour);
    if (src) c.srcBk = colourIndex(*src, src->s.bkColour);
    return c;
}

bool bltBetween(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DC* d = dcOf(hdst);
    Target t;
    if (!d || !targetOf(hdst, t)) return false;
    uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    POINT p = toDevice(*d, x, y);
    DC* sdc = hsrc ? dcOf(hsrc) : nullptr;
    if (usesSource(code)) {
        Src s;
        Target st;
        if (!sdc || !srcOf(hsrc, s, st)) return false;
        POINT sp = toDevice(*sdc, sx, sy);
        // The source's own clipping does not limit a blit; its origin does.
        blit(t, p.x + t.originX, p.y + t.originY, w, h, &s, sp.x + st.originX, sp.y + st.originY, sw, sh, code, *d,
             coloursFor(*d, sdc));
    } else {
        blit(t, p.x + t.originX, p.y + t.originY, w, h, nullptr, 0, 0, 0, 0, code, *d, coloursFor(*d, nullptr));
    }
    return true;
}

// --- DIBs ----------------------------------------------------------------

struct DibInfo {
    int width = 0, height = 0;  // height > 0: rows from the bottom
    int bits = 0;
    int stride = 0;
    int colours = 0;
    const uint8_t* table = nullptr;
    bool core = false;
};

bool parseDib(const BITMAPINFO* bmi, UINT usage, DibInfo& out) {
    if (!bmi) return false;
    // Read field by field: the header may sit at any alignment in the
    // caller's memory (right after a 14-byte file header, say).
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bmi);
    auto u16 = [&](int o) { return static_cast<uint16_t>(p[o] | (p[o + 1] << 8)); };
    auto u32 = [&](int o) { return static_cast<uint32_t>(p[o] | (p[o + 1] << 8) | (p[o + 2] << 16) | (static_cast<uint32_t>(p[o + 3]) << 24)); };
    uint32_t size = u32(0);
    if (size == 12) {
        out.width = static_cast<int16_t>(u16(4));
        out.height = static_cast<int16_t>(u16(6));
        out.bits = u16(10);
        out.core = true;
        out.table = p + 12;
        out.colours = out.bits <= 8 ? 1 << out.bits : 0;
    } else if (size >= 40 && size <= 1024) {
        if (u32(16) != BI_RGB) return false;
        out.width = static_cast<int32_t>(u32(4));
        out.height = static_cast<int32_t>(u32(8));
        out.bits = u16(14);
        out.table = p + size;
        uint32_t used = u32(32);
        out.colours = out.bits <= 8 ? (used ? static_cast<int>(std::min<uint32_t>(used, 256)) : 1 << out.bits) : 0;
        if (out.bits <= 8 && out.colours > (1 << out.bits)) out.colours = 1 << out.bits;
    } else {
        return false;
    }
    if (out.bits != 1 && out.bits != 4 && out.bits != 8 && out.bits != 24) return false;
    if (out.width <= 0 || out.height == 0 || out.width > 32767 || std::abs(out.height) > 32767) return false;
    if (static_cast<long>(out.width) * std::abs(out.height) > kMaxPixels) return false;
    out.stride = ((out.width * out.bits + 31) / 32) * 4;
    (void)usage;
    return true;
}

// The translation of a DIB's colour table into hardware indices for a DC.
void dibTranslation(const DibInfo& info, UINT usage, const DC& dc, uint8_t xlat[256]) {
    for (int i = 0; i < 256; ++i) xlat[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < info.colours && i < 256; ++i) {
        if (usage == DIB_PAL_COLORS) {
            WORD w = static_cast<WORD>(info.table[i * 2] | (info.table[i * 2 + 1] << 8));
            xlat[i] = colourIndex(dc, PALETTEINDEX(w));
        } else {
            const uint8_t* q = info.table + i * (info.core ? 3 : 4);
            xlat[i] = colourIndex(dc, PALETTERGB(q[2], q[1], q[0]));
        }
    }
}

// The pixels of a band of DIB rows as hardware indices, rows from the top of
// the band. `firstRow` counts memory rows (from the bottom for bottom-up DIBs).
std::vector<uint8_t> dibToIndices(const DibInfo& info, const uint8_t* bits, int firstRow, int rows,
                                  const uint8_t xlat[256], const DC& dc) {
    std::vector<uint8_t> out(static_cast<size_t>(info.width) * static_cast<size_t>(rows));
    std::map<uint32_t, uint8_t> cache;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* in = bits + static_cast<size_t>(firstRow + r) * static_cast<size_t>(info.stride);
        uint8_t* o = out.data() + static_cast<size_t>(r) * static_cast<size_t>(info.width);
        switch (info.bits) {
            case 8:
                for (int x = 0; x < info.width; ++x) o[x] = xlat[in[x]];
                break;
            case 4:
                for (int x = 0; x < info.width; ++x) o[x] = xlat[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 1:
                for (int x = 0; x < info.width; ++x) o[x] = xlat[(in[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 24:
                for (int x = 0; x < info.width; ++x) {
                    uint32_t key = in[x * 3] | (in[x * 3 + 1] << 8) | (static_cast<uint32_t>(in[x * 3 + 2]) << 16);
                    auto it = cache.find(key);
                    if (it == cache.end())
                        it = cache.emplace(key, colourIndex(dc, PALETTERGB(in[x * 3 + 2], in[x * 3 + 1], in[x * 3])))
                                 .first;
                    o[x] = it->second;
                }
                break;
        }
    }
    return out;
}

GdiObject* newBitmap(int width, int height, int bitsPixel, HBITMAP& h) {
    if (width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxPixels) return nullptr;
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Bitmap;
    o->bitmap.width = width;
    o->bitmap.height = height;
    o->bitmap.bitsPixel = bitsPixel == 1 ? 1 : 8;
    o->bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    GdiObject* raw = o.get();
    h = addGdiObject(std::move(o));
    return h ? raw : nullptr;
}

int rowBytes(const Bitmap& b) {
    return b.bitsPixel == 1 ? ((b.width + 15) / 16) * 2 : (b.width + 1) & ~1;
}

}  // namespace

bool brushRow(const DC& dc, HBRUSH brush, int y, uint8_t row[8]) {
    GdiObject* b = gdiObject(brush, ObjKind::Brush);
    if (!b || b->brushStyle == BS_NULL) return false;
    if (b->brushStyle == BS_PATTERN && b->pattern.size() == 64) {
        const uint8_t* p = b->pattern.data() + ((y & 7) * 8);
        for (int i = 0; i < 8; ++i)
            row[i] = b->patternMono ? (p[i] ? colourIndex(dc, dc.s.bkColour) : colourIndex(dc, dc.s.textColour)) : p[i];
        return true;
    }
    std::memset(row, colourIndex(dc, b->colour), 8);
    return true;
}

void fillRects(Target& t, const Rects& rects, HBRUSH brush, const DC& dc, int rop2) {
    // rop2 < 0: PATCOPY. Otherwise the binary raster operation of the pen/brush
    // and the destination, as the ternary one with the source ignored.
    uint8_t code = 0xF0;
    if (rop2 >= 1 && rop2 <= 16) {
        int m = rop2 - 1;  // bit (P<<1)|D
        code = 0;
        for (int k = 0; k < 8; ++k) {
            int p = (k >> 2) & 1, d = k & 1;
            if ((m >> ((p << 1) | d)) & 1) code |= static_cast<uint8_t>(1 << k);
        }
    }
    for (const RECT& rr : rects) {
        RECT r = rectAnd(rr, RECT{0, 0, t.width, t.height});
        if (rectEmpty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t prow[8], pat[8];
            if (!brushRow(dc, brush, y - t.originY, prow)) return;
            for (int i = 0; i < 8; ++i) pat[i] = prow[(r.left - t.originX + i) & 7];
            uint8_t* d = t.bits + static_cast<size_t>(y) * static_cast<size_t>(t.stride) + r.left;
            rowOp(code, d, nullptr, pat, r.right - r.left);
            if (t.mono)
                for (int i = 0; i < r.right - r.left; ++i) d[i] &= 1;
        }
    }
}

}  // namespace detail

using namespace detail;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    return bltBetween(dst, x, y, width, height, src, sx, sy, width, height, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    return bltBetween(dst, x, y, width, height, src, sx, sy, sw, sh, rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
    uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    if (usesSource(code)) return FALSE;
    return bltBetween(h, x, y, width, height, HDC{}, 0, 0, 0, 0, rop) ? TRUE : FALSE;
}

int SetStretchBltMode(HDC h, int mode) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    int old = dc->s.stretchMode;
    dc->s.stretchMode = mode;
    return old;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    DC* dc = dcOf(h);
    Target t;
    if (!dc || !targetOf(h, t)) return static_cast<COLORREF>(-1);
    POINT p = toDevice(*dc, x, y);
    int px = p.x + t.originX, py = p.y + t.originY;
    uint8_t idx = colourIndex(*dc, c);
    if (t.mono) idx = idx == colourIndex(*dc, RGB(255, 255, 255)) ? 1 : 0;
    for (const RECT& r : t.clip) {
        if (px >= r.left && px < r.right && py >= r.top && py < r.bottom && px < t.width && py < t.height && px >= 0 &&
            py >= 0) {
            t.bits[static_cast<size_t>(py) * static_cast<size_t>(t.stride) + px] = idx;
            const PALETTEENTRY& e = systemPalette()[t.mono ? (idx ? 255 : 0) : idx];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
    }
    return static_cast<COLORREF>(-1);
}

COLORREF GetPixel(HDC h, int x, int y) {
    DC* dc = dcOf(h);
    Target t;
    if (!dc || !targetOf(h, t)) return static_cast<COLORREF>(-1);
    POINT p = toDevice(*dc, x, y);
    int px = p.x + t.originX, py = p.y + t.originY;
    for (const RECT& r : t.clip) {
        if (px >= r.left && px < r.right && py >= r.top && py < r.bottom && px >= 0 && py >= 0 && px < t.width &&
            py < t.height) {
            uint8_t v = t.bits[static_cast<size_t>(py) * static_cast<size_t>(t.stride) + px];
            const PALETTEENTRY& e = systemPalette()[t.mono ? (v ? 255 : 0) : v];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
    }
    return static_cast<COLORREF>(-1);
}

// --- Bitmaps -----------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    HBITMAP h;
    int bpp = planes == 1 && bitsPerPixel == 1 ? 1 : 8;
    GdiObject* o = newBitmap(width, height, bpp, h);
    if (!o) return HBITMAP{};
    if (bits) SetBitmapBits(h, static_cast<DWORD>(rowBytes(o->bitmap) * height), bits);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    return b ? CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits) : HBITMAP{};
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    DC* dc = dcOf(h);
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    // As on Windows, a memory DC that still holds its 1 x 1 monochrome bitmap
    // makes monochrome bitmaps.
    bool mono = false;
    if (dc && dc->kind == DcKind::Memory) {
        GdiObject* b = gdiObject(dc->s.bitmap, ObjKind::Bitmap);
        mono = b && b->bitmap.bitsPixel == 1;
    }
    return CreateBitmap(width, height, 1, mono ? 1 : 8, nullptr);
}

LONG SetBitmapBits(HBITMAP h, DWORD bytes, const void* bits) {
    GdiObject* o = gdiObject(h, ObjKind::Bitmap);
    if (!o || !bits || o->stock) return 0;
    Bitmap& b = o->bitmap;
    const uint8_t* in = static_cast<const uint8_t*>(bits);
    int rb = rowBytes(b);
    DWORD done = 0;
    for (int y = 0; y < b.height && done + static_cast<DWORD>(rb) <= bytes; ++y, done += static_cast<DWORD>(rb)) {
        uint8_t* row = b.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b.width);
        const uint8_t* src = in + done;
        if (b.bitsPixel == 1) {
            for (int x = 0; x < b.width; ++x) row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            std::memcpy(row, src, static_cast<size_t>(b.width));
        }
    }
    return static_cast<LONG>(done);
}

LONG GetBitmapBits(HBITMAP h, LONG bytes, void* bits) {
    GdiObject* o = gdiObject(h, ObjKind::Bitmap);
    if (!o || !bits || bytes <= 0) return 0;
    Bitmap& b = o->bitmap;
    uint8_t* out = static_cast<uint8_t*>(bits);
    int rb = rowBytes(b);
    LONG done = 0;
    for (int y = 0; y < b.height && done + rb <= bytes; ++y, done += rb) {
        const uint8_t* row = b.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b.width);
        uint8_t* dst = out + done;
        std::memset(dst, 0, static_cast<size_t>(rb));
        if (b.bitsPixel == 1) {
            for (int x = 0; x < b.width; ++x)
                if (row[x]) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        } else {
            std::memcpy(dst, row, static_cast<size_t>(b.width));
        }
    }
    return done;
}

int SetDIBits(HDC h, HBITMAP hb, UINT startScan, UINT scans, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    GdiObject* o = gdiObject(hb, ObjKind::Bitmap);
    DibInfo info;
    if (!o || !bits || !parseDib(bmi, usage, info)) return 0;
    HDC tmp;
    DC* dc = dcOf(h);
    if (!dc) {
        tmp = CreateCompatibleDC(HDC{});
        dc = dcOf(tmp);
    }
    uint8_t xlat[256];
    dibTranslation(info, usage, *dc, xlat);
    Bitmap& b = o->bitmap;
    int height = std::abs(info.height);
    int rows = static_cast<int>(std::min<UINT>(scans, static_cast<UINT>(std::max(0, height - static_cast<int>(startScan)))));
    auto px = dibToIndices(info, static_cast<const uint8_t*>(bits), 0, rows, xlat, *dc);
    for (int r = 0; r < rows; ++r) {
        int memRow = static_cast<int>(startScan) + r;
        int y = info.height > 0 ? height - 1 - memRow : memRow;
        if (y < 0 || y >= b.height) continue;
        uint8_t* dst = b.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b.width);
        const uint8_t* src = px.data() + static_cast<size_t>(r) * static_cast<size_t>(info.width);
        int n = std::min(b.width, info.width);
        if (b.bitsPixel == 1) {
            uint8_t white = colourIndex(*dc, RGB(255, 255, 255));
            for (int x = 0; x < n; ++x) dst[x] = src[x] == white ? 1 : 0;
        } else {
            std::memcpy(dst, src, static_cast<size_t>(n));
        }
    }
    if (tmp) DeleteDC(tmp);
    return rows;
}

int GetDIBits(HDC, HBITMAP hb, UINT startScan, UINT scans, void* bits, BITMAPINFO* bmi, UINT usage) {
    GdiObject* o = gdiObject(hb, ObjKind::Bitmap);
    if (!o || !bmi) return 0;
    Bitmap& b = o->bitmap;
    BITMAPINFOHEADER& hd = bmi->bmiHeader;
    if (hd.biBitCount == 0 || !bits) {
        hd.biWidth = b.width;
        hd.biHeight = b.height;
        hd.biPlanes = 1;
        hd.biBitCount = 8;
        hd.biCompression = BI_RGB;
        hd.biSizeImage = static_cast<DWORD>(((b.width + 3) & ~3) * b.height);
        if (!bits) return b.height;
    }
    if (hd.biBitCount != 8 || hd.biWidth != b.width) return 0;
    RGBQUAD* table = bmi->bmiColors;
    for (int i = 0; i < 256; ++i) {
        if (usage == DIB_PAL_COLORS) {
            reinterpret_cast<WORD*>(table)[i] = static_cast<WORD>(i);
        } else {
            const PALETTEENTRY& e = systemPalette()[static_cast<size_t>(i)];
            table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
    }
    int stride = (b.width + 3) & ~3;
    int rows = 0;
    for (UINT r = 0; r < scans && startScan + r < static_cast<UINT>(b.height); ++r, ++rows) {
        int memRow = static_cast<int>(startScan + r);
        int y = hd.biHeight > 0 ? b.height - 1 - memRow : memRow;
        uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(r) * static_cast<size_t>(stride);
        const uint8_t* src = b.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b.width);
        for (int x = 0; x < b.width; ++x) dst[x] = b.bitsPixel == 1 ? (src[x] ? 255 : 0) : src[x];
    }
    return rows;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* bih, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
    DibInfo shape;
    if (!bih || !parseDib(reinterpret_cast<const BITMAPINFO*>(bih), usage, shape)) return HBITMAP{};
    int width = shape.width, height = std::abs(shape.height);
    HBITMAP hb;
    if (!newBitmap(width, height, shape.bits == 1 && !bmi ? 1 : 8, hb)) return HBITMAP{};
    if ((init & CBM_INIT) && bits && bmi) {
        DibInfo info;
        if (!parseDib(bmi, usage, info)) {
            DeleteObject(hb);
            return HBITMAP{};
        }
        SetDIBits(h, hb, 0, static_cast<UINT>(std::abs(info.height)), bits, bmi, usage);
    }
    return hb;
}

namespace {
int dibToDevice(HDC h, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* bits,
                const BITMAPINFO* bmi, UINT usage, DWORD rop, int bandFirst, int bandRows) {
    DC* dc = dcOf(h);
    DibInfo info;
    if (!dc || !bits || !parseDib(bmi, usage, info)) return 0;
    int height = std::abs(info.height);
    // The source rectangle in rows from the top of the picture.
    int top = info.height > 0 ? height - (sy + sh) : sy;
    RECT want{sx, top, sx + sw, top + sh};
    RECT have = rectAnd(want, RECT{0, 0, info.width, height});
    if (rectEmpty(have)) return 0;
    // Only the rows the caller handed over (a band of SetDIBitsToDevice).
    int bandTop, bandBottom;
    if (info.height > 0) {
        bandTop = height - (bandFirst + bandRows);
        bandBottom = height - bandFirst;
    } else {
        bandTop = bandFirst;
        bandBottom = bandFirst + bandRows;
    }
    uint8_t xlat[256];
    dibTranslation(info, usage, *dc, xlat);
    // Convert the rows of the source rectangle, top first.
    std::vector<uint8_t> px(static_cast<size_t>(info.width) * static_cast<size_t>(sh), 0);
    for (int r = 0; r < sh; ++r) {
        int rowTop = top + r;
        if (rowTop < 0 || rowTop >= height || rowTop < bandTop || rowTop >= bandBottom) continue;
        int memRow = info.height > 0 ? height - 1 - rowTop : rowTop;
        int offset = memRow - bandFirst;
        auto one = dibToIndices(info, static_cast<const uint8_t*>(bits), offset, 1, xlat, *dc);
        std::memcpy(px.data() + static_cast<size_t>(r) * static_cast<size_t>(info.width), one.data(), one.size());
    }
    Target t;
    if (!targetOf(h, t)) return 0;
    Src s;
    s.bits = px.data();
    s.width = info.width;
    s.height = sh;
    s.stride = info.width;
    POINT p = toDevice(*dc, dx, dy);
    if (t.mono) {
        BlitColours c = coloursFor(*dc, nullptr);
        c.srcBk = colourIndex(*dc, RGB(255, 255, 255));
        blit(t, p.x + t.originX, p.y + t.originY, dw, dh, &s, sx, 0, sw, sh, static_cast<uint8_t>(rop >> 16), *dc, c);
    } else {
        blit(t, p.x + t.originX, p.y + t.originY, dw, dh, &s, sx, 0, sw, sh, static_cast<uint8_t>(rop >> 16), *dc,
             coloursFor(*dc, nullptr));
    }
    return sh;
}
}  // namespace

int StretchDIBits(HDC h, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    DibInfo info;
    if (!parseDib(bmi, usage, info) || sw <= 0 || sh <= 0) return 0;
    return dibToDevice(h, dx, dy, dw, dh, sx, sy, sw, sh, bits, bmi, usage, rop, 0, std::abs(info.height));
}

int SetDIBitsToDevice(HDC h, int dx, int dy, int width, int height, int sx, int sy, UINT startScan, UINT scans,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
    if (width <= 0 || height <= 0) return 0;
    return dibToDevice(h, dx, dy, width, height, sx, sy, width, height, bits, bmi, usage, SRCCOPY,
                       static_cast<int>(startScan), static_cast<int>(scans))
               ? static_cast<int>(scans)
               : 0;
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) {
    if (!name) return HBITMAP{};
    const ResourceEntry* e = findResourceEntry(inst, ResId{RT_BITMAP, {}}, resIdOf(name));
    if (!e || e->bytes.size() < 12) return HBITMAP{};
    // A packed DIB: header, colour table, bits. Every part is checked against
    // the resource's size before it is read.
    std::vector<uint8_t> copy = e->bytes;
    copy.resize(copy.size() + 4, 0);  // alignment slack for the header struct
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(copy.data());
    DibInfo info;
    if (!parseDib(bmi, DIB_RGB_COLORS, info)) return HBITMAP{};
    size_t headerSize = info.core ? 12 : (copy[0] | (copy[1] << 8));
    size_t tableSize = static_cast<size_t>(info.colours) * (info.core ? 3 : 4);
    size_t need = headerSize + tableSize + static_cast<size_t>(info.stride) * static_cast<size_t>(std::abs(info.height));
    if (need > e->bytes.size()) return HBITMAP{};
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP hb = CreateDIBitmap(screen, &bmi->bmiHeader, CBM_INIT, copy.data() + headerSize + tableSize, bmi,
                                DIB_RGB_COLORS);
    DeleteDC(screen);
    return hb;
}

}  // namespace win16
