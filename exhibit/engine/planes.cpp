#include "exhibit/engine/planes.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace exhibit {

namespace {

// Dealing pixels into the unchained planes. Sixteen pixels whose first lies
// in plane `a` give four bytes to each plane: plane p takes pixels
// (p - a) & 3, + 4, + 8 and + 12, from its byte `at` on, or `at` + 1 when
// p < a (its first pixel lies in the next plane byte). One shuffle a
// sixteen puts each plane's four bytes together.
struct DealShuffles {
    alignas(16) uint8_t index[4][16];
    constexpr DealShuffles() : index{} {
        for (int a = 0; a < 4; ++a)
            for (int p = 0; p < 4; ++p)
                for (int j = 0; j < 4; ++j) index[a][4 * p + j] = static_cast<uint8_t>(((p - a) & 3) + 4 * j);
    }
};
constexpr DealShuffles kDeal;

// The shuffles that gather sixteen pixels back from their planes' four
// bytes each (laid side by side as the dealing leaves them).
struct GatherShuffles {
    alignas(16) uint8_t index[4][16];
    constexpr GatherShuffles() : index{} {
        for (int a = 0; a < 4; ++a)
            for (int lane = 0; lane < 16; ++lane) index[a][kDeal.index[a][lane]] = static_cast<uint8_t>(lane);
    }
};
constexpr GatherShuffles kGather;

// Where a chunk's bytes go: each plane's first byte of the chunk, for a
// chunk whose first pixel lies in plane `a` at byte `at`.
struct PlaneBytes {
    uint8_t* p[4];
    PlaneBytes(uint8_t* const planes[4], size_t at, int a) {
        for (int i = 0; i < 4; ++i) p[i] = planes[i] + at + (i < a);
    }
    void advance(size_t bytes) {
        for (uint8_t*& q : p) q += bytes;
    }
};

// The final bytes of a chunk of 16 x `Quads` pixels: sixteen bytes of each
// plane for Quads 4, eight for Quads 2, four for Quads 1 (in lanes
// 4p..4p+3 of v[0]). Pixels
// equal to `t` (below 0: none) keep the planes' bytes. The bytes go in and
// out of the registers directly: through a buffer, small stores read back
// by a wide load would stall.
template <int Quads>
struct Chunk {
    __m128i v[Quads];

    [[gnu::always_inline, gnu::target("ssse3")]] inline Chunk(const PlaneBytes& to, __m128i deal, const uint8_t* s,
                                                               int t) {
        if constexpr (Quads == 2) {
            // Planes 0 and 1 in v[0], 2 and 3 in v[1], eight bytes each.
            const __m128i q0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), deal);
            const __m128i q1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), deal);
            v[0] = _mm_unpacklo_epi32(q0, q1);
            v[1] = _mm_unpackhi_epi32(q0, q1);
            if (t < 0) return;
            auto pair = [&](int p) {
                return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(to.p[p])),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to.p[p + 1])));
            };
            v[0] = keep(v[0], pair(0), t);
            v[1] = keep(v[1], pair(2), t);
        } else if constexpr (Quads == 1) {
            v[0] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), deal);
            if (t < 0) return;
            auto word = [&](int p) {
                int32_t w;
                std::memcpy(&w, to.p[p], 4);
                return _mm_cvtsi32_si128(w);
            };
            v[0] = keep(v[0], _mm_unpacklo_epi64(_mm_unpacklo_epi32(word(0), word(1)),
                                                 _mm_unpacklo_epi32(word(2), word(3))),
                        t);
        } else {
            const __m128i q0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), deal);
            const __m128i q1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), deal);
            const __m128i q2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), deal);
            const __m128i q3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48)), deal);
            const __m128i ab0 = _mm_unpacklo_epi32(q0, q1), ab1 = _mm_unpackhi_epi32(q0, q1);
            const __m128i cd0 = _mm_unpacklo_epi32(q2, q3), cd1 = _mm_unpackhi_epi32(q2, q3);
            v[0] = _mm_unpacklo_epi64(ab0, cd0);
            v[1] = _mm_unpackhi_epi64(ab0, cd0);
            v[2] = _mm_unpacklo_epi64(ab1, cd1);
            v[3] = _mm_unpackhi_epi64(ab1, cd1);
            if (t < 0) return;
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p)
                v[p] = keep(v[p], _mm_loadu_si128(reinterpret_cast<const __m128i*>(to.p[p])), t);
        }
    }

    [[gnu::always_inline, gnu::target("ssse3")]] inline void store(const PlaneBytes& to) const {
        if constexpr (Quads == 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to.p[0]), v[0]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to.p[1]), _mm_unpackhi_epi64(v[0], v[0]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to.p[2]), v[1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to.p[3]), _mm_unpackhi_epi64(v[1], v[1]));
        } else if constexpr (Quads == 1) {
            __m128i w = v[0];
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p, w = _mm_srli_si128(w, 4)) {
                const int32_t word = _mm_cvtsi128_si32(w);
                std::memcpy(to.p[p], &word, 4);
            }
        } else {
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p) _mm_storeu_si128(reinterpret_cast<__m128i*>(to.p[p]), v[p]);
        }
    }

    [[gnu::always_inline, gnu::target("ssse3")]] static inline __m128i keep(__m128i v, __m128i old, int t) {
        const __m128i same = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(t)));
        return _mm_or_si128(_mm_and_si128(same, old), _mm_andnot_si128(same, v));
    }
};

// Rows of `n` pixels (at least 16) into unchained memory, in chunks of
// 16 x Quads pixels: pixel k of row y goes to plane (X + k) & 3, byte
// (X + k) >> 2 from `row` + y x `stride` (the row's first byte in the
// planes); the source rows are `step` bytes apart; pixels equal to `t`
// (below 0: none) keep what is there. A row's last chunk ends at the row's
// end, over pixels the one before lays too; it is worked out before anything
// of the row is stored, so its loads of the planes wait on no store (every
// byte ends as its pixel or, for a pixel equal to t, as it was, whichever
// chunk stores it).
template <int Quads>
__attribute__((target("ssse3"))) void rowsToPlanesWide(uint8_t* const planes[4], size_t row, size_t stride, int X,
                                                        const uint8_t* s, ptrdiff_t step, int n, int rows, int t) {
    constexpr int kWidth = 16 * Quads;
    auto deal = [](int a) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kDeal.index[a])); };
    const int last = n - kWidth;
    const __m128i firstDeal = deal(X & 3), lastDeal = deal((X + last) & 3);
    PlaneBytes first(planes, row + static_cast<size_t>(X >> 2), X & 3);
    PlaneBytes tailAt(planes, row + static_cast<size_t>((X + last) >> 2), (X + last) & 3);
    for (int y = 0; y < rows; ++y, s += step, first.advance(stride), tailAt.advance(stride)) {
        const Chunk<Quads> tail(tailAt, lastDeal, s + last, t);
        PlaneBytes at = first;
        for (int k = 0; k < last; k += kWidth, at.advance(kWidth / 4)) Chunk<Quads>(at, firstDeal, s + k, t).store(at);
        tail.store(tailAt);
    }
}

// The same, a pixel at a time, for narrow rows and processors without byte
// shuffles.
void rowsToPlanesNarrow(uint8_t* const planes[4], size_t row, size_t stride, int X, const uint8_t* s, ptrdiff_t step,
                        int n, int rows, int t) {
    for (int y = 0; y < rows; ++y, s += step, row += stride)
        for (int k = 0; k < n; ++k) {
            const int at = X + k;
            if (t < 0 || s[k] != t) planes[at & 3][row + static_cast<size_t>(at >> 2)] = s[k];
        }
}

// Rows of `n` pixels (at least 64) read from unchained memory: the inverse
// of rowsToPlanesWide<4>, sixteen bytes of each plane gathered into 64
// pixels, the row's last chunk ending at its end.
[[gnu::always_inline, gnu::target("ssse3")]] inline void gatherChunk(const PlaneBytes& from, __m128i g, uint8_t* to) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.p[0]));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.p[1]));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.p[2]));
    const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.p[3]));
    const __m128i ab0 = _mm_unpacklo_epi32(p0, p1), ab1 = _mm_unpackhi_epi32(p0, p1);
    const __m128i cd0 = _mm_unpacklo_epi32(p2, p3), cd1 = _mm_unpackhi_epi32(p2, p3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(_mm_unpacklo_epi64(ab0, cd0), g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_shuffle_epi8(_mm_unpackhi_epi64(ab0, cd0), g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), _mm_shuffle_epi8(_mm_unpacklo_epi64(ab1, cd1), g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), _mm_shuffle_epi8(_mm_unpackhi_epi64(ab1, cd1), g));
}

__attribute__((target("ssse3"))) void rowsFromPlanesWide(uint8_t* const planes[4], size_t row, size_t stride, int X,
                                                          uint8_t* out, ptrdiff_t step, int n, int rows) {
    auto gather = [](int a) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kGather.index[a])); };
    const int last = n - 64;
    const __m128i firstGather = gather(X & 3), lastGather = gather((X + last) & 3);
    PlaneBytes first(planes, row + static_cast<size_t>(X >> 2), X & 3);
    PlaneBytes tailAt(planes, row + static_cast<size_t>((X + last) >> 2), (X + last) & 3);
    for (int y = 0; y < rows; ++y, out += step, first.advance(stride), tailAt.advance(stride)) {
        PlaneBytes at = first;
        for (int k = 0; k < last; k += 64, at.advance(16)) gatherChunk(at, firstGather, out + k);
        gatherChunk(tailAt, lastGather, out + last);
    }
}

// The same, a pixel at a time.
void rowsFromPlanesNarrow(uint8_t* const planes[4], size_t row, size_t stride, int X, uint8_t* out, ptrdiff_t step,
                          int n, int rows) {
    for (int y = 0; y < rows; ++y, out += step, row += stride)
        for (int k = 0; k < n; ++k) {
            const int at = X + k;
            out[k] = planes[at & 3][row + static_cast<size_t>(at >> 2)];
        }
}

#define PERMUTES_TARGET gnu::target("avx512f,avx512bw,avx512vl")
// The compiler's own headers fill unused lanes with undefined values, which
// its flow analysis takes for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// With 64-byte vectors, 64 pixels whose first lies in plane `a` are dealt
// in two steps: each quarter's sixteen pixels shuffled into its four planes'
// dwords, then the dwords transposed, so that lane p (bytes 16p to 16p + 15)
// holds plane p's sixteen bytes, pixels (p - a) & 3, + 4, ... + 60.
[[PERMUTES_TARGET, gnu::always_inline]] inline __m512i transposeDwords(__m512i v) {
    return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), v);
}
[[PERMUTES_TARGET, gnu::always_inline]] inline __m512i quarterShuffle(const uint8_t (&index)[16]) {
    return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(index)));
}
[[PERMUTES_TARGET, gnu::always_inline]] inline __m512i deal64(__m512i shuffle, __m512i pixels) {
    return transposeDwords(_mm512_shuffle_epi8(pixels, shuffle));
}
// The inverse, with the gathering shuffle.
[[PERMUTES_TARGET, gnu::always_inline]] inline __m512i gather64(__m512i shuffle, __m512i lanes) {
    return _mm512_shuffle_epi8(transposeDwords(lanes), shuffle);
}

// The first `count` of 64 bits.
inline uint64_t lowBits(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// A chunk's four lanes to their planes from byte `at` on, the bytes whose
// bits in `m` are clear left as they are.
[[PERMUTES_TARGET, gnu::always_inline]] inline void storeLanes(uint8_t* const p[4], size_t at, __m512i v, __mmask64 m) {
    _mm_mask_storeu_epi8(p[0] + at, static_cast<__mmask16>(m), _mm512_castsi512_si128(v));
    _mm_mask_storeu_epi8(p[1] + at, static_cast<__mmask16>(m >> 16), _mm512_extracti32x4_epi32(v, 1));
    _mm_mask_storeu_epi8(p[2] + at, static_cast<__mmask16>(m >> 32), _mm512_extracti32x4_epi32(v, 2));
    _mm_mask_storeu_epi8(p[3] + at, static_cast<__mmask16>(m >> 48), _mm512_extracti32x4_epi32(v, 3));
}

// The same for a chunk drawn whole: plain stores, which take the lanes
// straight from the vector.
[[PERMUTES_TARGET, gnu::always_inline]] inline void storeWhole(uint8_t* const p[4], size_t at, __m512i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0] + at), _mm512_castsi512_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[1] + at), _mm512_extracti32x4_epi32(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[2] + at), _mm512_extracti32x4_epi32(v, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[3] + at), _mm512_extracti32x4_epi32(v, 3));
}

// The pixels of a chunk that are drawn: those not equal to t's in `tv`.
template <bool Transparent>
[[PERMUTES_TARGET, gnu::always_inline]] inline __mmask64 kept(__m512i v, __m512i tv) {
    if constexpr (Transparent) return _mm512_cmpneq_epi8_mask(v, tv);
    return ~__mmask64{0};
}

// A row's chunks of 64 pixels all start in the same plane, 16 bytes apart in
// each plane; a short last chunk is loaded and stored under masks, so no
// byte beyond the row is touched. Pixels equal to t are masked out of the
// stores, so the planes are never read; a chunk with none is stored plainly,
// one with nothing else skipped.
template <bool Transparent>
[[PERMUTES_TARGET]] void rowsToPlanesPermutes(uint8_t* const planes[4], size_t row, size_t stride, int X,
                                              const uint8_t* s, ptrdiff_t step, int n, int rows, int t) {
    const int a = X & 3;
    const __m512i deal = quarterShuffle(kDeal.index[a]);
    const __m512i tv = _mm512_set1_epi8(static_cast<char>(t));
    const int full = n / 64, rest = n % 64;
    const __mmask64 restLoad = lowBits(rest);
    // The bytes of the short chunk in each plane's lane.
    const __mmask64 restStore = _mm512_movepi8_mask(deal64(deal, _mm512_movm_epi8(restLoad)));
    uint8_t* p[4];
    for (int i = 0; i < 4; ++i) p[i] = planes[i] + row + static_cast<size_t>(X >> 2) + (i < a);
    for (int y = 0; y < rows; ++y, s += step) {
        const size_t line = static_cast<size_t>(y) * stride;
        for (int c = 0; c < full; ++c) {
            const __m512i v = deal64(deal, _mm512_loadu_si512(s + 64 * c));
            const __mmask64 m = kept<Transparent>(v, tv);
            if (m == ~__mmask64{0}) storeWhole(p, line + 16 * static_cast<size_t>(c), v);
            else if (m) storeLanes(p, line + 16 * static_cast<size_t>(c), v, m);
        }
        if (rest) {
            const __m512i v = deal64(deal, _mm512_maskz_loadu_epi8(restLoad, s + 64 * full));
            storeLanes(p, line + 16 * static_cast<size_t>(full), v, restStore & kept<Transparent>(v, tv));
        }
    }
}

[[PERMUTES_TARGET]] void rowsFromPlanesPermutes(uint8_t* const planes[4], size_t row, size_t stride, int X,
                                                uint8_t* out, ptrdiff_t step, int n, int rows) {
    const int a = X & 3;
    const __m512i deal = quarterShuffle(kDeal.index[a]);
    const __m512i gather = quarterShuffle(kGather.index[a]);
    const int full = n / 64, rest = n % 64;
    const __mmask64 restStore = lowBits(rest);
    const __mmask64 restLoad = _mm512_movepi8_mask(deal64(deal, _mm512_movm_epi8(restStore)));
    const uint8_t* p[4];
    for (int i = 0; i < 4; ++i) p[i] = planes[i] + row + static_cast<size_t>(X >> 2) + (i < a);
    for (int y = 0; y < rows; ++y, out += step) {
        const size_t line = static_cast<size_t>(y) * stride;
        for (int c = 0; c <= full; ++c) {
            const size_t at = line + 16 * static_cast<size_t>(c);
            const __mmask64 m = c < full ? ~__mmask64{0} : restLoad;
            if (!m) break;
            __m512i v = _mm512_castsi128_si512(_mm_maskz_loadu_epi8(static_cast<__mmask16>(m), p[0] + at));
            v = _mm512_inserti32x4(v, _mm_maskz_loadu_epi8(static_cast<__mmask16>(m >> 16), p[1] + at), 1);
            v = _mm512_inserti32x4(v, _mm_maskz_loadu_epi8(static_cast<__mmask16>(m >> 32), p[2] + at), 2);
            v = _mm512_inserti32x4(v, _mm_maskz_loadu_epi8(static_cast<__mmask16>(m >> 48), p[3] + at), 3);
            _mm512_mask_storeu_epi8(out + 64 * c, c < full ? ~__mmask64{0} : restStore,
                                    gather64(gather, v));
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef PERMUTES_TARGET

PlaneVectors bestVectors() {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return PlaneVectors::kPermutes;
    if (__builtin_cpu_supports("ssse3")) return PlaneVectors::kShuffles;
    return PlaneVectors::kBytes;
}
const PlaneVectors kBest = bestVectors();
PlaneVectors g_used = kBest;

}  // namespace

PlaneVectors BestPlaneVectors() { return kBest; }
PlaneVectors UsedPlaneVectors() { return g_used; }
PlaneVectors LimitPlaneVectors(PlaneVectors limit) {
    const PlaneVectors was = g_used;
    g_used = std::min(limit, kBest);
    return was;
}

void RowsToPlanes(uint8_t* const planes[4], size_t row, size_t stride, int X, const uint8_t* s, ptrdiff_t step, int n,
                  int rows, int t) {
    if (n <= 0 || rows <= 0) return;
    if (g_used == PlaneVectors::kPermutes) {
        if (t < 0) return rowsToPlanesPermutes<false>(planes, row, stride, X, s, step, n, rows, t);
        return rowsToPlanesPermutes<true>(planes, row, stride, X, s, step, n, rows, t);
    }
    if (g_used == PlaneVectors::kShuffles) {
        if (n >= 64) return rowsToPlanesWide<4>(planes, row, stride, X, s, step, n, rows, t);
        if (n >= 32) return rowsToPlanesWide<2>(planes, row, stride, X, s, step, n, rows, t);
        if (n >= 16) return rowsToPlanesWide<1>(planes, row, stride, X, s, step, n, rows, t);
    }
    rowsToPlanesNarrow(planes, row, stride, X, s, step, n, rows, t);
}

void RowsFromPlanes(uint8_t* const planes[4], size_t row, size_t stride, int X, uint8_t* out, ptrdiff_t step, int n,
                    int rows) {
    if (n <= 0 || rows <= 0) return;
    if (g_used == PlaneVectors::kPermutes) return rowsFromPlanesPermutes(planes, row, stride, X, out, step, n, rows);
    if (g_used == PlaneVectors::kShuffles && n >= 64) return rowsFromPlanesWide(planes, row, stride, X, out, step, n, rows);
    rowsFromPlanesNarrow(planes, row, stride, X, out, step, n, rows);
}

}  // namespace exhibit
