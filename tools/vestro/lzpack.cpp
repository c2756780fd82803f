/*
 * Packs bytes greedily: LzPack looks up earlier places with the same three-byte hash, takes the
 * longest agreement it finds and hands BitWriter either a back-reference or one literal. The table
 * head holds the newest position for each hash and prev links a position to the one before it, so
 * a lookup walks backwards through the data. The stream carries no length and no end mark.
 */
#include "tools/vestro/lzpack.h"

#include <algorithm>

namespace vestro {

namespace {
constexpr uint32_t kWindow = 8192;
constexpr uint32_t kMaxLength = 1021;
constexpr int kHashBits = 13;
constexpr int kMaxChain = 96;

uint32_t hash3(const uint8_t* p) {
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}
}  // namespace

void BitWriter::put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        if (used_ == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << used_));
        used_ = (used_ + 1) & 7;
    }
}

void BitWriter::literal(uint8_t byte) {
    put(1, 1);
    put(byte, 8);
}

void BitWriter::match(uint32_t distance, uint32_t length) {
    uint32_t d = distance - 1;
    put(0, 1);
    if (d < 1024) {
        put(0, 1);
        put(d, 10);
    } else {
        put(1, 1);
        put(d, 13);
    }
    // Length 10 gives l = 12 and n = 1: the bits 0 and 1, then 12 - 8 = 4 in three bits. The
    // longest, 1021, gives l = 1023, n = 7 and 511 in nine bits.
    uint32_t l = length + 2;
    int n = 0;
    while ((l >> (n + 3)) != 0) ++n;  // l lies in [2^(n+2), 2^(n+3))
    put(0, n);
    put(1, 1);
    put(l - (1u << (n + 2)), n + 2);
}

std::vector<uint8_t> LzPack(const uint8_t* data, size_t size) {
    BitWriter out;
    std::vector<int32_t> head(1u << kHashBits, -1);
    std::vector<int32_t> prev(size, -1);
    auto insert = [&](size_t i) {
        if (i + 3 > size) return;
        uint32_t h = hash3(data + i);
        prev[i] = head[h];
        head[h] = static_cast<int32_t>(i);
    };
    size_t i = 0;
    while (i < size) {
        uint32_t bestLen = 0, bestDist = 0;
        if (i + 3 <= size) {
            uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxLength, size - i));
            int chain = 0;
            for (int32_t c = head[hash3(data + i)]; c >= 0 && chain < kMaxChain; c = prev[c], ++chain) {
                uint32_t dist = static_cast<uint32_t>(i - c);
                // The chain runs from new to old, so once one candidate is too far, the rest are
                // too.
                if (dist > kWindow) break;
                // The candidate may run on into the bytes being matched: a run of one value
                // becomes a match at distance 1, which a byte-by-byte copy rebuilds.
                uint32_t len = 0;
                while (len < limit && data[c + len] == data[i + len]) ++len;
                if (len > bestLen || (len == bestLen && dist < bestDist)) {
                    bestLen = len;
                    bestDist = dist;
                }
                if (len == limit) break;
            }
        }
        // A short far match costs more than its literals.
        if (bestLen >= 3 && !(bestLen == 3 && bestDist > 1024)) {
            out.match(bestDist, bestLen);
            // Positions inside the match are entered too, so that later matches can start there.
            for (uint32_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            out.literal(data[i]);
            insert(i);
            ++i;
        }
    }
    return out.finish();
}

}  // namespace vestro
