// Bit blits on palette indices: BitBlt, StretchBlt, PatBlt with every raster
// operation, device bitmaps and device-independent bitmaps. A raster
// operation works bit by bit on the index bytes, as it did on an 8-bit
// palette device. SRCCOPY is a row copy; the common operations are vector
// loops over the block's rows; any other goes through its truth table.
#include <array>
#include <cstring>

#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {
namespace {

constexpr long kMaxPixels = 64L * 1024 * 1024;

// A block of rows for one raster operation: `rows` rows of `n` bytes. `s` is
// null when the operation takes no source; `pat` (or null) holds the eight
// pattern rows already turned to the block's left edge, 8 bytes each, and
// row k of the block uses pattern row (patRow + k) & 7.
struct Block {
    uint8_t* d = nullptr;
    ptrdiff_t dStride = 0;
    const uint8_t* s = nullptr;
    ptrdiff_t sStride = 0;
    const uint64_t* pat = nullptr;
    int patRow = 0;
    size_t n = 0, rows = 0;
};

// The loops run 64 bytes at a time through the compiler's vector types (one
// AVX-512 register, two AVX2 ones or four SSE2 ones: blockOp is built once
// for each and the processor picks), then 16 at a time, then byte by byte.
// The vectors hold 64-bit lanes, native at every width, since bitwise
// operations do not care. Loads and stores go through memcpy, so rows need
// no alignment; operands pass by reference, so no wide vector crosses a call.
using V64 = uint64_t __attribute__((vector_size(64)));
using V16 = uint64_t __attribute__((vector_size(16)));
#define BLIT_INLINE inline __attribute__((always_inline))
#if defined(__x86_64__)
#define BLIT_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define BLIT_CLONES
#endif

// The truth table of a ternary raster operation applied bit by bit: bit k of
// `rop` is the result for pattern (k>>2)&1, source (k>>1)&1, dest k&1.
template <class T>
BLIT_INLINE void rop3(uint8_t rop, T& d, const T& s, const T& p) {
    T r = p ^ p;
    for (int k = 0; k < 8; ++k) {
        if (!((rop >> k) & 1)) continue;
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    d = r;
}

// op(d, s, p) over whole vectors of T from byte i on; returns where it stopped.
template <bool UseSrc, class T, class Op>
BLIT_INLINE size_t vectorRun(uint8_t* __restrict d, const uint8_t* __restrict s, const T& pv, size_t i, size_t n,
                             Op op) {
    for (; i + sizeof(T) <= n; i += sizeof(T)) {
        T dv, sv{};
        std::memcpy(&dv, d + i, sizeof dv);
        if constexpr (UseSrc) std::memcpy(&sv, s + i, sizeof sv);
        op(dv, sv, pv);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    return i;
}

// d[i] = op(d[i], s[i], pattern) over one row; the pattern's 8 bytes repeat.
template <bool UseSrc, class Op>
BLIT_INLINE void rowLoop(uint8_t* __restrict d, const uint8_t* __restrict s, uint64_t pat, size_t n, Op op) {
    // The pattern is broadcast in registers: built byte by byte in memory it
    // would stall every row on the wide load that follows.
    size_t i = vectorRun<UseSrc>(d, s, V64{} + pat, 0, n, op);
    i = vectorRun<UseSrc>(d, s, V16{} + pat, i, n, op);
    uint8_t pb[8];
    std::memcpy(pb, &pat, 8);
    for (; i < n; ++i) {
        uint8_t dv = d[i], sv = 0;
        if constexpr (UseSrc) sv = s[i];
        op(dv, sv, pb[i & 7]);
        d[i] = dv;
    }
}

template <bool UseSrc, class Op>
BLIT_INLINE void blockLoop(const Block& b, Op op) {
    for (size_t k = 0; k < b.rows; ++k) {
        uint64_t pat = b.pat ? b.pat[(static_cast<size_t>(b.patRow) + k) & 7] : 0;
        rowLoop<UseSrc>(b.d + static_cast<ptrdiff_t>(k) * b.dStride, UseSrc ? b.s + static_cast<ptrdiff_t>(k) * b.sStride : nullptr, pat, b.n, op);
    }
}

// Runs `f(d, s, n)` on each row of the block, or once on the whole block
// when its rows lie end to end in the target and in the source.
template <class F>
BLIT_INLINE void eachRun(const Block& b, F f) {
    if (b.dStride == static_cast<ptrdiff_t>(b.n) && (!b.s || b.sStride == static_cast<ptrdiff_t>(b.n))) {
        f(b.d, b.s, b.n * b.rows);
        return;
    }
    for (size_t k = 0; k < b.rows; ++k) f(b.d + static_cast<ptrdiff_t>(k) * b.dStride, b.s ? b.s + static_cast<ptrdiff_t>(k) * b.sStride : nullptr, b.n);
}

// d = rop(pattern, s, d) over a block. The row loop sits inside so that the
// operation is chosen once per block, not once per row.
BLIT_CLONES void blockOp(uint8_t rop, const Block& b) {
    // The source-only operations on contiguous rows are one long row.
    Block flat = b;
    if (!b.pat && b.dStride == static_cast<ptrdiff_t>(b.n) && (!b.s || b.sStride == static_cast<ptrdiff_t>(b.n))) {
        flat.n = b.n * b.rows;
        flat.rows = 1;
    }
    switch (rop) {
        case 0xCC: eachRun(b, [](uint8_t* d, const uint8_t* s, size_t n) { std::memmove(d, s, n); }); return;
        case 0x00: eachRun(b, [](uint8_t* d, const uint8_t*, size_t n) { std::memset(d, 0, n); }); return;
        case 0xFF: eachRun(b, [](uint8_t* d, const uint8_t*, size_t n) { std::memset(d, 0xFF, n); }); return;
        case 0x88: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv &= sv; }); return;
        case 0xEE: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv |= sv; }); return;
        case 0x66: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv ^= sv; }); return;
        case 0xBB: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv = ~sv | dv; }); return;
        case 0x33: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv = ~sv; }); return;
        case 0x44: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv = sv & ~dv; }); return;
        case 0x11: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto&) { dv = ~(sv | dv); }); return;
        case 0x55: blockLoop<false>(flat, [](auto& dv, const auto&, const auto&) { dv = ~dv; }); return;
        case 0xF0: blockLoop<false>(flat, [](auto& dv, const auto&, const auto& pv) { dv = pv; }); return;
        case 0x5A: blockLoop<false>(flat, [](auto& dv, const auto&, const auto& pv) { dv ^= pv; }); return;
        case 0xC0: blockLoop<true>(flat, [](auto& dv, const auto& sv, const auto& pv) { dv = pv & sv; }); return;
        case 0xAA: return;
        default:
            if (b.s) {
                blockLoop<true>(flat, [rop](auto& dv, const auto& sv, const auto& pv) { rop3(rop, dv, sv, pv); });
            } else {
                blockLoop<false>(flat, [rop](auto& dv, const auto& sv, const auto& pv) { rop3(rop, dv, sv, pv); });
            }
            return;
    }
}

// The eight pattern rows of a brush turned so that byte 0 of each is the
// pattern at surface column `left`.
void turnedPattern(const uint8_t rows[8][8], int phase, uint64_t out[8]) {
    for (int k = 0; k < 8; ++k) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = rows[k][(phase + i) & 7];
        std::memcpy(&out[k], b, 8);
    }
}

// Keeps only bit 0 of each byte of a block: a monochrome target holds 0 or 1.
void maskMono(const Block& b) {
    for (size_t k = 0; k < b.rows; ++k)
        for (size_t i = 0; i < b.n; ++i) b.d[static_cast<ptrdiff_t>(k) * b.dStride + static_cast<ptrdiff_t>(i)] &= 1;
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
    int width = 0, height = 0, stride = 0;  // stride < 0: rows run backwards in memory
    bool mono = false;
    const uint8_t* rowAt(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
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
    // A copy within one surface reads from a snapshot of the source rows it
    // can reach (rows sy to sy + sh), so overlapping areas come out right.
    std::vector<uint8_t> snapshot;
    Src s = src ? *src : Src{};
    if (needSrc && s.bits == t.bits) {
        int lo = std::clamp(sy, 0, s.height);
        int hi = static_cast<int>(std::clamp(static_cast<long>(sy) + sh, static_cast<long>(lo), static_cast<long>(s.height)));
        // Row by row: a bottom-up surface runs its rows backwards in memory.
        const size_t rowBytes = static_cast<size_t>(std::abs(s.stride));
        snapshot.resize(static_cast<size_t>(hi - lo) * rowBytes);
        for (int r = lo; r < hi; ++r)
            std::memcpy(snapshot.data() + static_cast<size_t>(r - lo) * rowBytes, s.rowAt(r), rowBytes);
        s.bits = snapshot.data();
        s.stride = static_cast<int>(rowBytes);
        s.height = hi - lo;
        sy -= lo;
    }
    // The brush's eight pattern rows, fetched once.
    uint8_t patRows[8][8] = {};
    if (needPat)
        for (int k = 0; k < 8; ++k)
            if (!brushRow(dc, dc.s.brush, k, patRows[k])) std::memset(patRows[k], 0, 8);
    // Scratch rows only where the source row cannot be used in place.
    bool convert = needSrc && s.mono != t.mono;
    std::vector<uint8_t> row(needSrc && stretch ? static_cast<size_t>(w) : 0);
    std::vector<uint8_t> conv(convert ? static_cast<size_t>(w) : 0);
    for (const RECT& c : t.clip) {
        RECT r = rectAnd(dst, c);
        r = rectAnd(r, RECT{0, 0, t.width, t.height});
        if (rectEmpty(r)) continue;
        Block b;
        b.n = static_cast<size_t>(r.right - r.left);
        b.d = t.rowAt(r.top) + r.left;
        b.dStride = t.stride;
        b.rows = static_cast<size_t>(r.bottom - r.top);
        uint64_t pat[8];
        if (needPat) {
            turnedPattern(patRows, r.left - t.originX, pat);
            b.pat = pat;
            b.patRow = (r.top - t.originY) & 7;
        }
        if (!needSrc || (!stretch && !convert)) {
            // The whole clipped block at once, the source read in place.
            if (needSrc) {
                b.s = s.rowAt(r.top - y + sy) + (r.left - x + sx);
                b.sStride = s.stride;
            }
            blockOp(rop, b);
            if (t.mono) maskMono(b);
            continue;
        }
        // Stretched or converted sources: one row at a time through scratch rows.
        Block one = b;
        one.rows = 1;
        for (int yy = r.top; yy < r.bottom; ++yy) {
            one.d = t.rowAt(yy) + r.left;
            one.patRow = (yy - t.originY) & 7;
            const uint8_t* sp = nullptr;
            if (!stretch) {
                sp = s.rowAt(yy - y + sy) + (r.left - x + sx);
            } else {
                int j = yy - y;
                if (mirrorY) j = h - 1 - j;
                int syy = sy + static_cast<int>(static_cast<long>(j) * sh / h);
                if (syy < 0 || syy >= s.height) continue;
                const uint8_t* srow = s.rowAt(syy);
                for (size_t i = 0; i < one.n; ++i) {
                    int k = r.left + static_cast<int>(i) - x;
                    if (mirrorX) k = w - 1 - k;
                    int sxx = sx + static_cast<int>(static_cast<long>(k) * sw / w);
                    row[i] = sxx >= 0 && sxx < s.width ? srow[sxx] : 0;
                }
                sp = row.data();
            }
            if (convert) {
                convertRow(s, sp, conv.data(), static_cast<int>(one.n), t.mono, colours);
                sp = conv.data();
            }
            one.s = sp;
            blockOp(rop, one);
            if (t.mono) maskMono(one);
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

const std::array<uint8_t, 256>& identityTranslation() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        return t;
    }();
    return table;
}

// The translation of a DIB's colour table into hardware indices for a DC.
void dibTranslation(const DibInfo& info, UINT usage, const DC& dc, uint8_t xlat[256]) {
    std::memcpy(xlat, identityTranslation().data(), 256);
    if (usage == DIB_PAL_COLORS && dc.kind != DcKind::Dib) {
        // Palette indices through the DC's palette, looked up once.
        GdiObject* pal = gdiObject(dc.s.palette, ObjKind::Palette);
        const std::vector<uint8_t>* map = pal ? &paletteMap(*pal) : nullptr;
        const uint8_t* to = map ? map->data() : nullptr;
        const size_t known = map ? map->size() : 0;
        const uint8_t* table = info.table;
        for (int i = 0, n = std::min(info.colours, 256); i < n; ++i) {
            const unsigned w = table[i * 2] | (table[i * 2 + 1] << 8);
            xlat[i] = w < known ? to[w] : 0;
        }
        return;
    }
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
    uint8_t patRows[8][8];
    for (int k = 0; k < 8; ++k)
        if (!brushRow(dc, brush, k, patRows[k])) return;
    for (const RECT& rr : rects) {
        RECT r = rectAnd(rr, RECT{0, 0, t.width, t.height});
        if (rectEmpty(r)) continue;
        uint64_t pat[8];
        turnedPattern(patRows, r.left - t.originX, pat);
        Block b;
        b.n = static_cast<size_t>(r.right - r.left);
        b.d = t.rowAt(r.top) + r.left;
        b.dStride = t.stride;
        b.rows = static_cast<size_t>(r.bottom - r.top);
        b.pat = pat;
        b.patRow = (r.top - t.originY) & 7;
        blockOp(code, b);
        if (t.mono) maskMono(b);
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
            t.rowAt(py)[px] = idx;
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
            uint8_t v = t.rowAt(py)[px];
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
// An unstretched copy of 8-bit DIB rows: each row goes straight from the
// caller's memory into the target through the colour translation (a plain
// copy when that is the identity), clipped to the target's rectangles and to
// the rows the caller handed over. `top` counts rows from the picture's top.
// False for a monochrome target, which takes the general path.
bool copyDibRows(HDC h, const DC& dc, const DibInfo& info, const uint8_t* bits, int dx, int dy, int sx, int top,
                int sw, int sh, int bandTop, int bandBottom, int bandFirst, const uint8_t xlat[256]) {
    Target t;
    if (!targetOf(h, t) || t.mono) return false;
    const int height = std::abs(info.height);
    const POINT p = toDevice(dc, dx, dy);
    const int x0 = p.x + t.originX, y0 = p.y + t.originY;
    // Where on the target the source has pixels: inside the picture and the band.
    const int firstRow = std::max({top, 0, bandTop}), endRow = std::min({top + sh, height, bandBottom});
    const int firstCol = std::max(sx, 0), endCol = std::min(sx + sw, info.width);
    if (firstRow >= endRow || firstCol >= endCol) return true;
    const RECT area{x0 + firstCol - sx, y0 + firstRow - top, x0 + endCol - sx, y0 + endRow - top};
    const bool identity = std::memcmp(xlat, identityTranslation().data(), 256) == 0;
    for (const RECT& c : t.clip) {
        RECT r = rectAnd(rectAnd(area, c), RECT{0, 0, t.width, t.height});
        if (rectEmpty(r)) continue;
        const size_t n = static_cast<size_t>(r.right - r.left);
        for (int y = r.top; y < r.bottom; ++y) {
            const int rowTop = top + (y - y0);
            const int memRow = (info.height > 0 ? height - 1 - rowTop : rowTop) - bandFirst;
            const uint8_t* in = bits + static_cast<ptrdiff_t>(memRow) * info.stride + (sx + r.left - x0);
            uint8_t* out = t.rowAt(y) + r.left;
            if (identity) {
                std::memcpy(out, in, n);
            } else {
                for (size_t i = 0; i < n; ++i) out[i] = xlat[in[i]];
            }
        }
    }
    return true;
}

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
    if (info.bits == 8 && rop == SRCCOPY && dw == sw && dh == sh &&
        copyDibRows(h, *dc, info, static_cast<const uint8_t*>(bits), dx, dy, sx, top, sw, sh, bandTop, bandBottom,
                    bandFirst, xlat))
        return sh;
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
