// unpack (see unpack.h).
#include "picture/unpack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace picture {

// Decodes a packed image into rows of one byte per pixel. unpack() reads a five-byte header, then
// a control byte at a time: each one either yields a whole line or changes the map that turns
// small indices into pixel bytes. Reader bounds every read of the input, and runDecode(),
// sampleBytes() and samples() turn it into bytes and then into indices. The map lives in the
// UnpackState the caller passes, and unpack() does not reset it, so with the same state it carries
// over from one call to the next.
UnpackState& unpackState() {
    static UnpackState state;
    return state;
}

// The four bounds are little-endian words and inclusive, so xmin 0 and xmax 319 give a width of
// 320. On failure width and height are left untouched.
bool imageHeaderSize(const uint8_t* header, size_t size, int& width, int& height) {
    if (!header || size < 128) return false;
    auto word = [&](int at) { return header[at] | header[at + 1] << 8; };
    const int xmin = word(4), ymin = word(6), xmax = word(8), ymax = word(10);
    if (xmax < xmin || ymax < ymin) return false;
    width = xmax - xmin + 1;
    height = ymax - ymin + 1;
    return true;
}

namespace {

// A map definition can be recalled only if it stood before a line numbered below this.
constexpr int kRememberedLines = 200;

// Cursor over the packed bytes, which it does not own. A read past the end returns false, and pos_
// never exceeds size_.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool byte(uint8_t& out) {
        if (pos_ >= size_) return false;
        out = data_[pos_++];
        return true;
    }
    bool word(int& out) {
        uint8_t lo, hi;
        if (!byte(lo) || !byte(hi)) return false;
        out = lo | hi << 8;
        return true;
    }
    bool take(size_t n, const uint8_t*& out) {
        // Compared by subtraction, so a large n cannot overflow the sum; taking 0 bytes at the
        // very end succeeds.
        if (size_ - pos_ < n) return false;
        out = data_ + pos_;
        pos_ += n;
        return true;
    }
    size_t pos() const { return pos_; }
    const uint8_t* at(size_t p) const { return data_ + p; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A literal of at most 128 bytes, a word at a time: the inlined string move
// costs more to start than these lengths take.
void shortCopy(uint8_t* d, const uint8_t* s, size_t n) {
    for (; n >= 8; n -= 8, d += 8, s += 8) {
        // Going through a local word with memcpy keeps the copy valid for unaligned pointers.
        uint64_t w;
        std::memcpy(&w, s, 8);
        std::memcpy(d, &w, 8);
    }
    for (; n; --n) *d++ = *s++;
}

// Run coding: exactly `want` bytes into `out`; unit 0..6 fixed, 7 per run.
bool runDecode(Reader& in, int unit, uint8_t* out, size_t want) {
    size_t got = 0;
    while (got < want) {
        uint8_t c;
        if (!in.byte(c)) return false;
        if (c >= 0x80) {
            // A literal of 1 to 128 bytes: 0x80 gives 1, 0xFF gives 128. No unit length byte is
            // read here, even when unit is 7.
            const size_t n = c - 127u;
            const uint8_t* p;
            if (n > want - got || !in.take(n, p)) return false;
            shortCopy(out + got, p, n);
            got += n;
            continue;
        }
        size_t u = static_cast<size_t>(unit);
        if (unit == 7) {
            uint8_t len;
            if (!in.byte(len)) return false;
            u = len;
        }
        const uint8_t* p;
        if (!in.take(u, p)) return false;
        // 1 to 128 repeats: with unit 2, control byte 2 and then bytes A B, the output is ABABAB.
        const size_t repeats = c + 1u;
        if (u == 0) continue;  // a run of nothing writes nothing
        // Runs may not cross the end of the wanted bytes; one that is too long fails rather than
        // being cut.
        if (u * repeats > want - got) return false;
        // The unit once, then what is written so far doubled until the run is whole.
        uint8_t* d = out + got;
        const size_t total = u * repeats;
        if (u == 1) {
            std::memset(d, *p, total);
        } else {
            std::memcpy(d, p, u);
            // For a unit of 3 and a total of 15, done goes 3, 6, 12, 15. n is never above done, so
            // source and target do not overlap.
            for (size_t done = u; done < total;) {
                const size_t n = std::min(done, total - done);
                std::memcpy(d + done, d, n);
                done += n;
            }
        }
        got += total;
    }
    return true;
}

// The P-bit samples of a line: stored (S = 0) or run-coded.
bool sampleBytes(Reader& in, int s, size_t bytes, std::vector<uint8_t>& out) {
    out.resize(bytes);
    if (s == 0) {
        const uint8_t* p;
        if (!in.take(bytes, p)) return false;
        if (bytes) std::memcpy(out.data(), p, bytes);
        return true;
    }
    return runDecode(in, s, out.data(), bytes);
}

// The n P-bit samples of a line's bits, lowest bit first, into `out`;
// signed ones extend their top bit.
void samples(const std::vector<uint8_t>& bits, int p, size_t n, bool isSigned, std::vector<int>& out) {
    out.resize(n);
    const uint32_t mask = (1u << p) - 1;
    const int shift = 32 - p;
    uint64_t acc = 0;
    int have = 0;
    size_t next = 0;
    for (size_t j = 0; j < n; ++j) {
        // Samples may straddle bytes: with p = 3, byte 0xD1 gives 1, then 2, and its top two bits
        // begin the third sample. Bits past the end of the input read as 0.
        while (have < p) {
            acc |= static_cast<uint64_t>(next < bits.size() ? bits[next] : 0) << have;
            ++next;
            have += 8;
        }
        const uint32_t v = static_cast<uint32_t>(acc) & mask;
        acc >>= p;
        have -= p;
        // Shifting the sample to the top of the word and back copies its sign bit down: with p =
        // 3, 5 becomes -3.
        out[j] = isSigned ? static_cast<int32_t>(v << shift) >> shift : static_cast<int>(v);
    }
}

}  // namespace

int unpack(const uint8_t* body, size_t size, uint8_t* dest, int width, int height, int skip, int limit,
           UnpackState& state) {
    Reader in(body, size);
    int lineLength = 0, lines = 0;
    uint8_t spare;
    if (!in.word(lineLength) || !in.word(lines) || !in.byte(spare)) return kUnpackBadData;
    if (lineLength != width || lines > height || lines > kUnpackMaxLines) return kUnpackBadData;
    if (limit < lines) lines = limit;
    const size_t L = static_cast<size_t>(lineLength);
    // For each line, the offset in body of the last map defined just before it, or -1. Offsets
    // mean nothing in another body, so this is local to the call.
    std::vector<long> definitions(kRememberedLines, -1);
    std::vector<uint8_t> bits, line(L);
    std::vector<int> values;
    auto row = [&](int i) { return dest + static_cast<size_t>(i - skip) * L; };
    auto kept = [&](int i) { return i >= skip && i < height + skip; };
    auto mapped = [&](int index, uint8_t& out) {
        if (index < 0 || index >= state.count) return false;
        out = state.map[static_cast<size_t>(index)];
        return true;
    };
    // Earlier lines are read back from dest, so a line dropped by `skip` cannot be a source and
    // fails the call.
    auto copyLine = [&](int current, int k) {
        if (k < 0 || k >= height || !kept(k)) return false;
        std::memcpy(line.data(), row(k), L);
        (void)current;
        return true;
    };
    // Needs no bounds check on the entries: an offset is stored only after its whole definition
    // has been read. `own` takes every entry, otherwise just the first `count`.
    auto loadMap = [&](long at, int count, bool own) {
        if (at < 0) return false;
        const uint8_t* p = body + at;  // the definition's count byte, then its entries
        const int have = *p;
        const int n = own ? have : count;
        if (n > have) return false;
        state.count = n;
        for (int i = 0; i < n; ++i) state.map[static_cast<size_t>(i)] = p[1 + i];
        return true;
    };
    int current = 0;
    while (current < lines) {
        uint8_t control;
        if (!in.byte(control)) return kUnpackBadData;
        const int method = control >> 6, p = (control >> 3) & 7, s = control & 7;
        bool produced = true;
        if (method == 0 || method == 1) {
            int n;
            if (!in.word(n)) return kUnpackBadData;
            // Widths this small leave no sample that is not an escape, so no pixel could come out:
            // with method 0 and p = 1, the two values 0 and -1 are both escapes.
            if (p == 0 || (method == 0 && p < 2)) return kUnpackBadData;
            if (!sampleBytes(in, s, (static_cast<size_t>(p) * n + 7) / 8, bits)) return kUnpackBadData;
            size_t x = 0;
            if (method == 0) {
                // Samples are differences from the previous index. The two extreme values add to
                // acc without yielding a pixel: with p = 3, a step of 5 is stored as 3, 2, and a
                // step of 3 as 3, 0.
                const int escHigh = (1 << (p - 1)) - 1, escLow = -(1 << (p - 1));
                int8_t acc = 0;
                samples(bits, p, static_cast<size_t>(n), true, values);
                for (int j = 0; j < n; ++j) {
                    const int v = values[static_cast<size_t>(j)];
                    acc = static_cast<int8_t>(acc + v);
                    if (v == escHigh || v == escLow) continue;
                    // Indices wrap around the map: with 10 entries, 8 plus 3 gives 11, which
                    // becomes 1.
                    if (acc < 0) acc = static_cast<int8_t>(acc + state.count);
                    else if (acc > state.count - 1) acc = static_cast<int8_t>(acc - state.count);
                    if (x >= L || !mapped(acc, line[x])) return kUnpackBadData;
                    ++x;
                }
            } else {
                // Each index stands alone as a sum: with p = 3, 9 is stored as 7, 2, and 7 itself
                // as 7, 0.
                const int esc = (1 << p) - 1;
                uint8_t sum = 0;
                samples(bits, p, static_cast<size_t>(n), false, values);
                for (int j = 0; j < n; ++j) {
                    const int v = values[static_cast<size_t>(j)];
                    sum = static_cast<uint8_t>(sum + v);
                    if (v == esc) continue;
                    if (x >= L || !mapped(sum, line[x])) return kUnpackBadData;
                    ++x;
                    sum = 0;
                }
            }
            // Escapes make n differ from the pixel count, so the line's length can be checked only
            // here.
            if (x != L) return kUnpackBadData;
        } else if (method == 2) {
            // One index per pixel, without escapes. With p = 0 every index is 0 and the line is
            // filled with the map's first entry.
            if (!sampleBytes(in, s, (static_cast<size_t>(p) * L + 7) / 8, bits)) return kUnpackBadData;
            samples(bits, p, L, false, values);
            for (size_t x = 0; x < L; ++x)
                if (!mapped(values[x], line[x])) return kUnpackBadData;
        } else {
            // From here p picks the operation. Cases 0, 1 and 5 store their bytes directly,
            // bypassing the map.
            switch (p) {
            case 0: {
                const uint8_t* raw;
                if (!in.take(L, raw)) return kUnpackBadData;
                std::memcpy(line.data(), raw, L);
                break;
            }
            case 1: {
                uint8_t v;
                if (!in.byte(v)) return kUnpackBadData;
                std::memset(line.data(), v, L);
                break;
            }
            case 2: {
                uint8_t k;
                if (!in.byte(k) || !copyLine(current, k)) return kUnpackBadData;
                break;
            }
            case 3: {
                int k;
                if (!in.word(k) || !copyLine(current, k)) return kUnpackBadData;
                break;
            }
            case 4:
                if (!copyLine(current, current - 1)) return kUnpackBadData;
                break;
            case 5:
                if (!runDecode(in, s, line.data(), L)) return kUnpackBadData;
                break;
            case 6: {
                produced = false;
                if (s == 0) {
                    // Taken before the count byte is read, because loadMap starts from that byte.
                    const size_t at = in.pos();
                    uint8_t n;
                    const uint8_t* entries;
                    if (!in.byte(n) || !in.take(n, entries)) return kUnpackBadData;
                    state.count = n;
                    std::memcpy(state.map.data(), entries, n);
                    if (current < kRememberedLines) definitions[static_cast<size_t>(current)] = static_cast<long>(at);
                } else if (s == 1 || s == 2) {
                    uint8_t n = 0, k;
                    if (s == 2 && !in.byte(n)) return kUnpackBadData;
                    if (!in.byte(k)) return kUnpackBadData;
                    const int from = current - k;
                    if (from < 0 || from >= kRememberedLines) return kUnpackBadData;
                    if (!loadMap(definitions[static_cast<size_t>(from)], n, s == 1)) return kUnpackBadData;
                }
                break;
            }
            default:
                produced = false;
                break;
            }
        }
        // Map changes yield no pixels, so the line number stays and the next control byte is for
        // the same line.
        if (!produced) continue;
        if (kept(current)) std::memcpy(row(current), line.data(), L);
        ++current;
    }
    return kUnpackOk;
}

}  // namespace picture
