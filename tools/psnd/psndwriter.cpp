/*
 * Turns samples into a resource in one pass over the differences and one over the blocks. encode
 * first runs the samples through up to four difference levels, saving the filter state at each
 * marker, then writes 64-sample blocks to a BitWriter, either as a solid value with a repeat count
 * or through encodeBlock, which picks the cheapest code. The headers are put together last,
 * because they hold the bit count and the seek table that the block pass produces.
 */
#include "tools/psnd/psndwriter.h"

#include <algorithm>
#include <array>
#include <limits>

namespace psnd {

namespace {

constexpr uint32_t kBlock = 64;

struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    // Bits go in from the top of each byte, with a new zero byte opened at every eighth bit:
    // put(5, 3) on an empty writer gives A0. A width of 0 writes nothing, which prefixBits relies
    // on.
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

void le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(std::vector<uint8_t>& out, uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

// The codec's global palette for sounds maps code 2j to 128 + j and code
// 2j + 1 to 127 - j; this is its inverse.
uint8_t codeOf(uint8_t x) { return x >= 128 ? static_cast<uint8_t>(2 * (x - 128)) : static_cast<uint8_t>(2 * (127 - x) + 1); }

constexpr uint8_t kLimit = 255;  // global palette size - 1

// Escape code of widths p, q: cost in bits, or emits it.
int escapeBits(uint8_t v, int p, int q, BitWriter* w) {
    const uint32_t ones = (1u << p) - 1;
    if (v < ones) {
        if (w) w->put(v, p);
        return p;
    }
    if (w) w->put(ones, p);
    int cost = p;
    uint32_t s = ones;
    uint32_t rest = v - ones;
    const uint32_t chunk = (1u << q) - 1;
    // Throughout the loop s + rest equals v. With p = 2 and q = 3, the value 10 is written as 3,
    // 7, 0 and costs 8 bits. Once s reaches 255 no larger value is possible, so no closing field
    // is written: 255 with p = 8 takes just 8 bits.
    while (s != kLimit) {
        if (rest < chunk) {
            if (w) w->put(rest, q);
            return cost + q;
        }
        if (w) w->put(chunk, q);
        cost += q;
        s += chunk;
        rest -= chunk;
    }
    return cost;
}

// Prefix code of widths p, q (limit 255): cost in bits (max int when the
// value has no code), or emits it.
int prefixBits(uint8_t v, int p, int q, BitWriter* w) {
    if ((kLimit >> p) == 0) return escapeBits(v, p, q, w);
    const int k = p - 1;
    const int m = q + k - 1;
    const int16_t d = static_cast<int16_t>(kLimit - (1 << k) - std::min((1 << (m + 1)) - 1, 255) - 1);
    int classes = (d >> m) + 2;
    if (classes < 0 || classes >= 32) classes = 32;
    // The count z is not stored in the stream, only p and q are, so a reader has to derive the
    // same z from them. With p = 5 and q = 3, k is 4, m is 6, d is 111 and z is 2.
    const uint32_t z = static_cast<uint8_t>(classes - 1);
    if (v < (1u << k)) {
        if (w) {
            w->put(1, 1);
            w->put(v, k);
        }
        return 1 + k;
    }
    const uint32_t u = v - (1u << k);
    const uint32_t j = u >> m;
    // Class j is written as j zeros and a closing 1, then m low bits. With p = 3 and q = 1, the
    // value 10 gives u = 6 and j = 1, hence 0, 0, 1, 10: five bits.
    if (j < z) {
        if (w) {
            w->put(0, 1);
            w->put(0, static_cast<int>(j));
            w->put(1, 1);
            w->put(u & ((1u << m) - 1), m);
        }
        return 2 + static_cast<int>(j) + m;
    }
    // The last class needs no closing 1, since z zeros already identify it, and has one bit more
    // for its value. With p = 5 and q = 3, 255 gives b = 111 and costs 10 bits; with p = 3 and q =
    // 1 it gives b = 127, which does not fit in 3 bits, so there is no code.
    const uint32_t b = u - z * (1u << m);
    if (b >= (1u << (m + 1))) return std::numeric_limits<int>::max();
    if (w) {
        w->put(0, 1);
        for (uint32_t i = 0; i < z; ++i) w->put(0, 1);
        w->put(b, m + 1);
    }
    return 1 + static_cast<int>(z) + m + 1;
}

// Tries all 128 combinations of mode, p and q without writing, then emits with the best. Measuring
// and emitting use the same two functions, so the cost cannot drift from the output. Mode 0 with p
// = 8 can code every value in 8 bits, so a usable choice always exists and costs at most 512 bits.
void encodeBlock(const uint8_t* codes, BitWriter& w) {
    int best = std::numeric_limits<int>::max();
    int bestMode = 0, bestP = 8, bestQ = 1;
    for (int mode = 0; mode < 2; ++mode) {
        for (int p = 1; p <= 8; ++p) {
            for (int q = 1; q <= 8; ++q) {
                long cost = 0;
                for (uint32_t i = 0; i < kBlock && cost < best; ++i) {
                    const int c = mode == 0 ? escapeBits(codes[i], p, q, nullptr) : prefixBits(codes[i], p, q, nullptr);
                    if (c == std::numeric_limits<int>::max()) {
                        // Raising the cost to best makes the comparison below reject widths that
                        // cannot code this block.
                        cost = best;
                        break;
                    }
                    cost += c;
                }
                if (cost < best) {
                    best = static_cast<int>(cost);
                    bestMode = mode;
                    bestP = p;
                    bestQ = q;
                }
            }
        }
    }
    w.put(static_cast<uint32_t>(bestMode), 2);
    w.put(0, 2);  // palette selector: the global palette
    w.put(static_cast<uint32_t>(bestP - 1), 3);
    w.put(static_cast<uint32_t>(bestQ - 1), 3);
    for (uint32_t i = 0; i < kBlock; ++i) {
        if (bestMode == 0)
            escapeBits(codes[i], bestP, bestQ, &w);
        else
            prefixBits(codes[i], bestP, bestQ, &w);
    }
}

}  // namespace

std::vector<uint32_t> markersEvery(uint32_t sampleCount, uint32_t every) {
    std::vector<uint32_t> out;
    // A step of 0 would never advance the loop.
    if (every == 0) return out;
    for (uint32_t s = every; s < sampleCount; s += every) out.push_back(s);
    return out;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, const Options& options) {
    const uint32_t count = static_cast<uint32_t>(samples.size());
    // The filter history has four slots, so a higher order is cut to 4.
    const int order = std::min<int>(options.order, 4);

    // Undo the difference filter the reader runs; note its history at markers.
    std::vector<uint32_t> markers = options.markers;
    std::sort(markers.begin(), markers.end());
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    std::erase_if(markers, [count](uint32_t m) { return m > count; });
    std::vector<std::array<uint8_t, 4>> histories;
    std::vector<uint8_t> diffs(count);
    std::array<uint8_t, 4> h{128, 128, 128, 128};
    size_t nextMarker = 0;
    // Runs one step past the last sample so that a marker placed exactly at the end still gets its
    // history.
    for (uint32_t i = 0; i <= count; ++i) {
        while (nextMarker < markers.size() && markers[nextMarker] == i) {
            histories.push_back(h);
            ++nextMarker;
        }
        if (i == count) break;
        uint8_t cur = samples[i];
        for (int level = 0; level < order; ++level) {
            // The arithmetic wraps at 256 and centres on 128, so an unchanged value yields 128. At
            // order 1 the samples 130, 131 become 130, 129. Each level must store its input before
            // passing the difference on.
            const uint8_t next = static_cast<uint8_t>(cur - h[level] - 128);
            h[level] = cur;
            cur = next;
        }
        diffs[i] = cur;
    }

    // Blocks: solid runs with a repeat count (never across a seek point),
    // everything else packed through the global palette.
    const uint32_t blocks = (count + kBlock - 1) / kBlock;
    auto blockAt = [&](uint32_t b, uint8_t* out) {
        for (uint32_t i = 0; i < kBlock; ++i) {
            const uint32_t s = b * kBlock + i;
            // The tail of the last block is filled with 128, the code for no change; the sample
            // count in the header gives the true length.
            out[i] = s < count ? diffs[s] : 128;
        }
    };
    auto solid = [](const uint8_t* x) { return std::all_of(x, x + kBlock, [x](uint8_t v) { return v == x[0]; }); };
    auto isSeekPoint = [&](uint32_t b) { return options.seekEvery && b % options.seekEvery == 0; };
    BitWriter w;
    std::vector<std::pair<uint32_t, uint32_t>> seekTable;
    uint8_t cur[kBlock], next[kBlock], codes[kBlock];
    for (uint32_t b = 0; b < blocks;) {
        // Records the first sample and the bit position of the block, which need not fall on a
        // byte boundary. Block 0 gets no entry, as it starts at bit 0.
        if (isSeekPoint(b) && b > 0) seekTable.push_back({b * kBlock, static_cast<uint32_t>(w.bits)});
        blockAt(b, cur);
        if (solid(cur)) {
            uint32_t repeat = 0;
            // The repeat stops before a seek point so that the block there starts its own code and
            // has a bit position to record; 0xFFFF is the most the 16-bit field holds.
            while (b + 1 + repeat < blocks && repeat < 0xFFFF && !isSeekPoint(b + 1 + repeat)) {
                blockAt(b + 1 + repeat, next);
                if (!solid(next) || next[0] != cur[0]) break;
                ++repeat;
            }
            w.put(3, 2);
            w.put(cur[0], 8);
            if (repeat) {
                w.put(1, 1);
                w.put(repeat, 16);
            } else {
                w.put(0, 1);
            }
            b += 1 + repeat;
            continue;
        }
        for (uint32_t i = 0; i < kBlock; ++i) codes[i] = codeOf(cur[i]);
        encodeBlock(codes, w);
        ++b;
    }

    std::vector<uint8_t> out;
    // Format chunk.
    out.insert(out.end(), {1, 0});
    le32(out, 12);
    out.insert(out.end(), {1, 8, options.rateCode, 0, static_cast<uint8_t>(order), 0});
    // Marker chunk.
    if (!markers.empty()) {
        out.insert(out.end(), {2, 0});
        // Chunk sizes include their own type and size fields: 10 bytes of header here, then 8 for
        // each marker, four of position and four of history.
        le32(out, static_cast<uint32_t>(10 + 8 * markers.size()));
        out.insert(out.end(), {0, 0});
        le16(out, static_cast<uint32_t>(markers.size()));
        for (size_t i = 0; i < markers.size(); ++i) {
            le32(out, markers[i]);
            out.insert(out.end(), histories[i].begin(), histories[i].end());
        }
    }
    // End of the chunk list.
    out.insert(out.end(), {0, 0});
    le32(out, 6);
    // Coded data header and seek table.
    const bool table = !seekTable.empty();
    // The header is 12 bytes without a table; with one it adds a 2-byte count and 8 bytes an
    // entry, so three entries make 38.
    le16(out, table ? static_cast<uint32_t>(14 + 8 * seekTable.size()) : 12);
    out.insert(out.end(), {0, static_cast<uint8_t>(table ? 2 : 0)});
    le32(out, static_cast<uint32_t>(w.bits));
    le32(out, count);
    if (table) {
        le16(out, static_cast<uint32_t>(seekTable.size()));
        for (const auto& [sample, bit] : seekTable) {
            le32(out, sample);
            le32(out, bit);
        }
    }
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
}

}  // namespace psnd
