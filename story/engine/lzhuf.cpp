/*
 * Compresses and expands blocks by replacing repeats with references into a 4,096-byte ring and
 * coding the symbols with a Huffman tree that adapts after each one. The encoder searches the ring
 * through binary trees, picks a literal or a match and sends it through a bit writer; the decoder
 * reads the same symbols and copies from its own ring. Both must start from the same tree and
 * space-filled ring and change them in the same order, because neither is in the stream.
 * Whole-block and chunked decoding share one decoder, whose state carries over between chunks.
 */
#include "story/engine/lzhuf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace story {

namespace {

constexpr int N = 4096;          // ring size
constexpr int F = 60;            // longest match
constexpr int kThreshold = 2;    // matches this short go as literals
// 256 literals and the 58 match lengths from 3 to 60: length 3 is symbol 256, length 60 is symbol
// 313.
constexpr int kChars = 256 - kThreshold + F;  // 314 symbols
constexpr int T = kChars * 2 - 1;             // tree nodes
constexpr int R = T - 1;                      // root
constexpr unsigned kMaxFreq = 0x8000;
// Marks an empty link in the search trees. It is also a valid index, so the tree code may write
// dad[kNil] without testing for it first.
constexpr int kNil = N;
constexpr int kRingStart = N - F;

// The published code of the upper 6 bits of a match position: lengths, and
// codes left-aligned in a byte. The decoding tables are derived from them.
constexpr std::array<uint8_t, 64> kPLen = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// Codes are handed out in rising order, each taking 2^(8 - length) byte values. Entry 0 has 3 bits
// and owns bytes 0x00 to 0x1F, so entry 1 starts at 0x20. The spans add up to 256, which gives
// every possible byte an entry.
struct PositionTables {
    std::array<uint8_t, 64> code{};
    std::array<uint8_t, 256> dCode{}, dLen{};
    constexpr PositionTables() {
        unsigned next = 0;
        for (int i = 0; i < 64; ++i) {
            code[static_cast<size_t>(i)] = static_cast<uint8_t>(next);
            const unsigned span = 1u << (8 - kPLen[static_cast<size_t>(i)]);
            for (unsigned b = next; b < next + span; ++b) {
                dCode[b] = static_cast<uint8_t>(i);
                dLen[b] = kPLen[static_cast<size_t>(i)];
            }
            next += span;
        }
    }
};
constexpr PositionTables kPos;
static_assert(kPos.code[1] == 0x20 && kPos.code[12] == 0x90 && kPos.code[24] == 0xC0 && kPos.code[63] == 0xFF);

// The adaptive Huffman tree shared by both directions.
struct Huffman {
    // Nodes stand in order of rising count, with siblings side by side and the left one at an even
    // index. Coding and update() both depend on this. The extra slot holds a guard.
    std::array<unsigned, T + 1> freq{};
    // Entries from T up give the node that is the leaf of symbol (index - T).
    std::array<int, T + kChars> prnt{};
    // Below T, the left child, with the right child in the next node; from T up, the node is a
    // leaf for symbol (value - T).
    std::array<int, T> son{};

    // Gives each symbol a count of 1 and pairs nodes from the bottom up, so the root begins with a
    // count of 314.
    void start() {
        for (int i = 0; i < kChars; ++i) {
            freq[i] = 1;
            son[i] = i + T;
            prnt[i + T] = i;
        }
        for (int i = 0, j = kChars; j <= R; i += 2, ++j) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            prnt[i] = prnt[i + 1] = j;
        }
        // Larger than a count can get, so the scan in update() stops here at the latest.
        freq[T] = 0xFFFF;
        // Parent 0 ends the climb in update(). Node 0 cannot be a real parent, because a parent
        // stands above its children.
        prnt[R] = 0;
    }

    // Halves the counts and rebuilds the tree.
    void reconst() {
        int j = 0;
        // Moves the leaves to the front in their old order. Rounding up (5 becomes 3, 1 stays 1)
        // keeps a count from reaching zero.
        for (int i = 0; i < T; ++i) {
            if (son[i] >= T) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, jj = kChars; jj < T; i += 2, ++jj) {
            const unsigned f = freq[jj] = freq[i] + freq[i + 1];
            // Finds the place that keeps the counts sorted. The search ends at i + 1 at the
            // latest, since the sum is no smaller than either child, so pairs already joined do
            // not move.
            int k = jj - 1;
            while (f < freq[k]) --k;
            ++k;
            std::memmove(&freq[k + 1], &freq[k], sizeof(unsigned) * static_cast<size_t>(jj - k));
            freq[k] = f;
            std::memmove(&son[k + 1], &son[k], sizeof(int) * static_cast<size_t>(jj - k));
            son[k] = i;
        }
        // The parent links are derived from son once the nodes have stopped moving.
        for (int i = 0; i < T; ++i) {
            const int k = son[i];
            if (k >= T)
                prnt[k] = i;
            else
                prnt[k] = prnt[k + 1] = i;
        }
    }

    // Counts one use of symbol c, from its leaf to the root. Both directions must call it after
    // coding the symbol, never before, or their trees drift apart.
    void update(int c) {
        if (freq[R] == kMaxFreq) reconst();
        c = prnt[c + T];
        do {
            const unsigned k = ++freq[c];
            int l = c + 1;
            // The node has outgrown its neighbour, so it trades places with the last node whose
            // count is still smaller. With counts 2, 2, 2, 3 and the first raised to 3, it swaps
            // with the third, giving 2, 2, 3, 3.
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                --l;
                freq[c] = freq[l];
                freq[l] = k;
                const int i = son[c];
                prnt[i] = l;
                if (i < T) prnt[i + 1] = l;
                const int j = son[l];
                son[l] = i;
                prnt[j] = c;
                if (j < T) prnt[j + 1] = c;
                son[c] = j;
                // The climb goes on from the node's new place, whose parent may be a different
                // one.
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

// --- encoding ---

class BitWriter {
public:
    BitWriter(uint8_t* out, size_t capacity, size_t at) : out_(out), capacity_(capacity), at_(at) {}
    void put(int bits, uint32_t value) {  // the low `bits` bits of value, top first
        for (int b = bits - 1; b >= 0; --b) {
            acc_ = static_cast<uint8_t>(acc_ << 1 | ((value >> b) & 1));
            if (++count_ == 8) flushByte();
        }
    }
    // Pads a partly filled last byte with zero bits; with no bits waiting it writes nothing.
    void finish() {
        if (count_) {
            acc_ = static_cast<uint8_t>(acc_ << (8 - count_));
            flushByte();
        }
    }
    bool overflow() const { return overflow_; }
    size_t size() const { return at_; }

private:
    // A byte that does not fit is dropped and the overflow flag stays set, so callers may test it
    // after several puts.
    void flushByte() {
        if (at_ < capacity_)
            out_[at_++] = acc_;
        else
            overflow_ = true;
        acc_ = 0;
        count_ = 0;
    }
    uint8_t* out_;
    size_t capacity_;
    size_t at_;
    uint8_t acc_ = 0;
    int count_ = 0;
    bool overflow_ = false;
};

struct Encoder {
    Huffman huff;
    std::array<uint8_t, N + F - 1> text{};  // cleared: the copy past the ring starts as zeros
    std::array<int, N + 1> lson{}, dad{};
    // Slots N + 1 to N + 256 are the roots of 256 search trees, one for each first byte. A root
    // uses just its right link.
    std::array<int, N + 257> rson{};
    int matchPosition = 0, matchLength = 0;

    void initTree() {
        for (int i = N + 1; i <= N + 256; ++i) rson[i] = kNil;
        for (int i = 0; i < N; ++i) dad[i] = kNil;
    }

    // Adds the string at r to the tree of its first byte and, on the way down, records the longest
    // match in matchLength and matchPosition. The text at r must already hold its F bytes.
    void insertNode(int r) {
        int cmp = 1;
        const uint8_t* key = &text[static_cast<size_t>(r)];
        int p = N + 1 + key[0];
        rson[r] = lson[r] = kNil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != kNil) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != kNil) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            // The strings compared eight bytes at a time while they agree;
            // the first byte that differs is found in its eight (or by the
            // byte loop below).
            const uint8_t* other = &text[static_cast<size_t>(p)];
            // The first byte is equal by the choice of tree. The eight-byte steps stay within F
            // bytes, and the loop below handles the last three.
            int i = 1;
            while (i + 8 <= F) {
                uint64_t a, b;
                std::memcpy(&a, key + i, 8);
                std::memcpy(&b, other + i, 8);
                if (a != b) {
                    if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(a ^ b) / 8;
                    break;
                }
                i += 8;
            }
            cmp = 0;
            for (; i < F; ++i) {
                if ((cmp = key[i] - other[i]) != 0) break;
            }
            if (i > kThreshold) {
                if (i > matchLength) {
                    // The stored distance is one less than the real one: r = 2 and p = 4090 are 8
                    // apart around the ring, giving 7.
                    matchPosition = ((r - p) & (N - 1)) - 1;
                    if ((matchLength = i) >= F) break;
                }
                // Among equally long matches the nearest wins, because small positions have
                // shorter codes.
                if (i == matchLength) {
                    const int c = ((r - p) & (N - 1)) - 1;
                    if (c < matchPosition) matchPosition = c;
                }
            }
        }
        // All F bytes agree, so r takes over p's place and links. The newer copy stays in the ring
        // longer.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        dad[p] = kNil;
    }

    // Takes p out of its tree; a p that is not in a tree is left alone.
    void deleteNode(int p) {
        if (dad[p] == kNil) return;
        int q;
        if (rson[p] == kNil) {
            q = lson[p];
        } else if (lson[p] == kNil) {
            q = rson[p];
        } else {
            // With two children, p is replaced by the largest node of its left subtree, which
            // keeps the order. If that node is not the left child itself, it is first unhooked
            // from its parent.
            q = lson[p];
            if (rson[q] != kNil) {
                do {
                    q = rson[q];
                } while (rson[q] != kNil);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        // When p had no children q is kNil, and this write lands in the spare slot.
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = kNil;
    }

    void encodeChar(BitWriter& out, int c) {
        // The path from the leaf up to the root, sent root first.
        uint64_t code = 0;
        int len = 0;
        int k = prntOfLeaf(c);
        do {
            // The low bit of a node's index tells right from left. Bits are gathered from the leaf
            // up, so the loop below sends them in reverse.
            code |= static_cast<uint64_t>(k & 1) << len;
            ++len;
        } while ((k = huff.prnt[k]) != R);
        for (int b = len - 1; b >= 0; --b) out.put(1, static_cast<uint32_t>(code >> b) & 1);
        huff.update(c);
    }
    int prntOfLeaf(int c) const { return huff.prnt[c + T]; }

    // Position 100 splits into upper part 1 and lower part 36: the code 0010 goes out, then
    // 100100.
    static void encodePosition(BitWriter& out, int c) {
        const int i = c >> 6;
        out.put(kPLen[static_cast<size_t>(i)], kPos.code[static_cast<size_t>(i)] >> (8 - kPLen[static_cast<size_t>(i)]));
        out.put(6, static_cast<uint32_t>(c & 0x3F));
    }
};

// --- decoding ---

struct Decoder {
    Huffman huff;
    std::array<uint8_t, N> ring{};
    int r = kRingStart;
    uint32_t count = 0;  // from the header
    uint32_t done = 0;
    // Bit reader: bits waiting in `buf` (top first).
    uint32_t buf = 0;
    int bits = 0;
    size_t bytesRead = 0, pastEnd = 0;
    // A match cut by the end of a piece is never left half done; this
    // only guards the count.

    int getBit(ByteSource& in) {
        if (bits == 0) fill(in);
        --bits;
        return (buf >> bits) & 1;
    }
    int getByte(ByteSource& in) {
        int v = 0;
        for (int i = 0; i < 8; ++i) v = v << 1 | getBit(in);
        return v;
    }
    void fill(ByteSource& in) {
        int c = in.get();
        ++bytesRead;
        // Past the end zeros are supplied, so a symbol in progress can finish; run() then reports
        // the failure through truncated().
        if (c < 0) {
            c = 0;
            ++pastEnd;
        }
        buf = static_cast<uint32_t>(c);
        bits = 8;
    }
    bool truncated() const { return pastEnd > 0; }

    bool start(ByteSource& in) {
        uint8_t h[4];
        for (auto& b : h) {
            const int c = in.get();
            if (c < 0) return false;
            b = static_cast<uint8_t>(c);
        }
        count = static_cast<uint32_t>(h[0] | h[1] << 8 | h[2] << 16) | static_cast<uint32_t>(h[3]) << 24;
        huff.start();
        // The encoder fills its ring with the same spaces, and early matches may point into them.
        std::fill(ring.begin(), ring.begin() + kRingStart, ' ');
        return true;
    }

    int decodeChar(ByteSource& in) {
        // Walks down from the root, each bit picking the left or right child, until the value is a
        // leaf.
        int c = huff.son[R];
        while (c < T) c = huff.son[c + getBit(in)];
        c -= T;
        huff.update(c);
        return c;
    }

    int decodePosition(ByteSource& in) {
        int i = getByte(in);
        const int c = kPos.dCode[static_cast<size_t>(i)] << 6;
        // The first byte already holds 8 - length of the six low bits, so length - 2 are still to
        // come. For position 100 the byte is 0x29, the length is 4, and two more bits complete the
        // 36.
        int j = kPos.dLen[static_cast<size_t>(i)] - 2;
        while (j--) i = (i << 1) + getBit(in);
        return c | (i & 0x3F);
    }

    // Decodes until `limit` more bytes are out (finishing a match) or the
    // count is reached; false when the output would pass `capacity` or the
    // stream ran out.
    bool run(ByteSource& in, uint8_t* out, size_t capacity, size_t limit, size_t& produced) {
        produced = 0;
        // The limit is tested between symbols, so a match begun one byte short of it can run 59
        // bytes over.
        while (done < count && produced < limit) {
            const int c = decodeChar(in);
            if (c < 256) {
                if (produced >= capacity) return false;
                out[produced++] = static_cast<uint8_t>(c);
                ring[static_cast<size_t>(r)] = static_cast<uint8_t>(c);
                r = (r + 1) & (N - 1);
                ++done;
            } else {
                const int from = (r - decodePosition(in) - 1) & (N - 1);
                // The reverse of the encoder's mapping: symbol 256 gives length 3.
                const int length = c - 255 + kThreshold;
                for (int k = 0; k < length && done < count; ++k) {
                    if (produced >= capacity) return false;
                    // Bytes are copied one at a time because source and target may overlap:
                    // position 0 repeats the last byte for the whole length.
                    const uint8_t b = ring[static_cast<size_t>((from + k) & (N - 1))];
                    out[produced++] = b;
                    ring[static_cast<size_t>(r)] = b;
                    r = (r + 1) & (N - 1);
                    ++done;
                }
            }
            if (truncated()) return false;
        }
        return true;
    }
};

}  // namespace

namespace {

// Writes the header and the coded stream, returning the total size or -1. After a failure the
// destination may already be partly written.
long encodeBlock(const uint8_t* source, uint8_t* destination, size_t capacity, size_t length, size_t maxLength) {
    if (length > maxLength || capacity < kLzhufHeader) return -1;
    for (int i = 0; i < 4; ++i) destination[i] = static_cast<uint8_t>(length >> (8 * i));
    if (length == 0) return static_cast<long>(kLzhufHeader);

    auto e = std::make_unique<Encoder>();
    BitWriter out(destination, capacity, kLzhufHeader);
    size_t in = 0;
    auto next = [&]() -> int { return in < length ? source[in++] : -1; };
    e->huff.start();
    e->initTree();
    int s = 0, r = kRingStart;
    std::fill(e->text.begin(), e->text.begin() + r, ' ');
    int len = 0;
    for (int c; len < F && (c = next()) >= 0; ++len) e->text[static_cast<size_t>(r + len)] = static_cast<uint8_t>(c);
    // Enters the strings that start in the spaces before r, so the first bytes can match them. r
    // goes in last because its search sets the match used first.
    for (int i = 1; i <= F; ++i) e->insertNode(r - i);
    e->insertNode(r);
    do {
        // Near the end of the input the search can match stale bytes past the data, so the length
        // is cut to what is left.
        if (e->matchLength > len) e->matchLength = len;
        if (e->matchLength <= kThreshold) {
            e->matchLength = 1;
            e->encodeChar(out, e->text[static_cast<size_t>(r)]);
        } else {
            e->encodeChar(out, 255 - kThreshold + e->matchLength);
            Encoder::encodePosition(out, e->matchPosition);
        }
        if (out.overflow()) return -1;
        // Saved because each insertNode() below overwrites matchLength.
        const int last = e->matchLength;
        int i = 0;
        for (int c; i < last && (c = next()) >= 0; ++i) {
            // The string at s must leave the tree before its bytes change, or the tree's order
            // would no longer hold. s runs F places ahead of r.
            e->deleteNode(s);
            e->text[static_cast<size_t>(s)] = static_cast<uint8_t>(c);
            // The first F - 1 bytes are repeated past the ring, so a string starting near its end
            // can be compared without wrapping.
            if (s < F - 1) e->text[static_cast<size_t>(s + N)] = static_cast<uint8_t>(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            e->insertNode(r);
        }
        // With the input used up, the window still advances over the rest of the match while the
        // lookahead shrinks to zero.
        while (i++ < last) {
            e->deleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) e->insertNode(r);
        }
    } while (len > 0);
    out.finish();
    if (out.overflow()) return -1;
    return static_cast<long>(out.size());
}

std::vector<uint8_t> encodeToVector(const uint8_t* source, size_t length, size_t maxLength) {
    // Huffman codes can be longer than the byte they stand for; a worst case
    // bound is two bytes per input byte.
    std::vector<uint8_t> out(kLzhufHeader + length * 2 + 16);
    const long n = encodeBlock(source, out.data(), out.size(), length, maxLength);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

}  // namespace

long LzhufEncode(const uint8_t* source, uint8_t* destination, size_t capacity, size_t length) {
    return encodeBlock(source, destination, capacity, length, kLzhufMaxBlock);
}

std::vector<uint8_t> LzhufEncode(const uint8_t* source, size_t length) {
    return encodeToVector(source, length, kLzhufMaxBlock);
}

std::vector<uint8_t> LzhufEncodeLong(const uint8_t* source, size_t length) {
    // The largest length the four-byte count can hold.
    return encodeToVector(source, length, 0xFFFFFFFFu);
}

long LzhufDecode(ByteSource& stream, uint8_t* out, size_t capacity) {
    auto d = std::make_unique<Decoder>();
    if (!d->start(stream)) return -1;
    // Rejected before anything is written to out.
    if (d->count > capacity) return -1;
    size_t produced = 0;
    if (!d->run(stream, out, capacity, d->count, produced)) return -1;
    return static_cast<long>(produced);
}

struct LzhufDecodeChunked::State {
    Decoder decoder;
    bool started = false;
};

LzhufDecodeChunked::LzhufDecodeChunked() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr can destroy State only where the type is complete.
LzhufDecodeChunked::~LzhufDecodeChunked() = default;

// The started test matters: before the first call both counters are 0 and would look finished.
bool LzhufDecodeChunked::finished() const { return state_->started && state_->decoder.done >= state_->decoder.count; }

uint32_t LzhufDecodeChunked::total() const { return state_->decoder.count; }

long LzhufDecodeChunked::next(ByteSource& stream, uint8_t* area, size_t capacity, size_t kept) {
    Decoder& d = state_->decoder;
    if (!state_->started) {
        if (!d.start(stream)) return -1;
        state_->started = true;
        kept = 0;
    }
    // Also keeps the two subtractions below from wrapping. With kept = 1,000, decoding stops after
    // at least 59,000 new bytes, or at the count.
    if (kept > kChunkArea || kept > capacity) return -1;
    size_t produced = 0;
    if (!d.run(stream, area + kept, capacity - kept, kChunkArea - kept, produced)) return -1;
    return static_cast<long>(produced + kept);
}

}  // namespace story
