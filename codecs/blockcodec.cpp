/*
 * Decodes a bit-packed image into 8 x 8 tiles and lays them in a pixel array, top row first or
 * bottom row first. decodeBlocks parses the header and optional palette, has decodeOneBlock fill a
 * 64-byte buffer for each coded block, and hands that buffer to a consumer callback, again for its
 * repeats. The two row decoders supply callbacks whose context is a cursor walking down each
 * column of tiles. The palettes in DecoderState carry over between blocks, so blocks must be
 * decoded in stream order.
 */
#include "codecs/blockcodec.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "codecs/pixelops.h"

namespace codecs {

// Loads four big-endian bytes starting at the one that holds the current bit. Bytes past the end
// count as zero, so a short read near the end stays inside the buffer.
uint32_t BitReader::peek32() const {
    uint64_t byte = pos_ / 8;
    uint64_t bytes = bits_ / 8;
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) {
        w <<= 8;
        if (byte + i < bytes) w |= data_[byte + i];
    }
    return w;
}

uint32_t BitReader::read(int n) {
    // A width of zero must leave here, since the last shift would otherwise be by 32.
    if (n <= 0) return 0;
    // Failure sticks, even across a seek, so callers may make several reads and check once.
    if (failed_ || pos_ + static_cast<uint64_t>(n) > bits_) {
        failed_ = true;
        pos_ = bits_;
        return 0;
    }
    // Up to 7 used bits are shifted out, leaving at least 25 good ones. At position 5 a 3-bit read
    // shifts left 5, then right 29.
    uint32_t w = peek32() << (pos_ % 8);
    pos_ += n;
    return w >> (32 - n);
}

// A p-bit value of all ones is an escape: q-bit chunks are added to it until one is not all ones
// or the sum reaches the limit. With p = 2, q = 2 and limit 10, the bits 11 11 01 give 3 + 3 + 1 =
// 7; with limit 6, 11 11 is complete without a closing chunk.
uint8_t readEscapeValue(BitReader& in, int p, int q, uint8_t limit) {
    const uint32_t allP = (1u << p) - 1;
    uint32_t v = in.read(p);
    if (v < allP) return static_cast<uint8_t>(v);
    uint8_t s = static_cast<uint8_t>(allP);
    const uint32_t allQ = (1u << q) - 1;
    // Each chunk takes q bits, so a stream that runs out ends the loop.
    while (s != limit && !in.failed()) {
        uint32_t e = in.read(q);
        s = static_cast<uint8_t>(s + e);
        if (e < allQ) break;
    }
    return s;
}

// Counts the classes needed to reach the limit after the 2^k short values, the last class being
// twice as wide as the others. For p = 3, q = 2, limit 63: k = 2, m = 3, wide = 15, d = 43, and
// (43 >> 3) + 2 = 7.
int prefixClasses(int p, int q, uint8_t limit, PrefixArithmetic arithmetic) {
    int k = p - 1;
    int m = q + k - 1;
    int wide = std::min((1 << (m + 1)) - 1, 255);
    if (arithmetic == PrefixArithmetic::Signed8) {
        int8_t d = static_cast<int8_t>(static_cast<uint8_t>(limit - (1 << k) - wide - 1));
        return static_cast<int8_t>((d >> m) + 2);
    }
    int16_t d = static_cast<int16_t>(limit - (1 << k) - wide - 1);
    return static_cast<int16_t>((d >> m) + 2);
}

uint8_t readPrefixValue(BitReader& in, int p, int q, uint8_t limit, PrefixArithmetic arithmetic) {
    const bool signed8 = arithmetic == PrefixArithmetic::Signed8;
    // A limit that fits in p bits uses the escape code instead. For p = 8 and limit 200, Wide
    // gives 0 and takes it; Signed8 sees -56, gets -1 and stays with the prefix code.
    const int high = signed8 ? static_cast<int8_t>(limit) >> p : limit >> p;
    if (high == 0) return readEscapeValue(in, p, q, limit);
    const int k = p - 1;
    const int m = q + k - 1;
    int K = prefixClasses(p, q, limit, arithmetic);
    // The comparison is unsigned, so a negative count becomes 32 too.
    if (signed8 ? static_cast<uint8_t>(K) >= 32 : static_cast<uint16_t>(K) >= 32) K = 32;
    const int Z = (K - 1) & 0xFF;
    if (in.read(1)) return static_cast<uint8_t>(in.read(k));
    // Zero bits count up the class and a one bit ends the count. With p = 3, q = 2, limit 63 (Z =
    // 6), the bits 0 0 1 101 give 4 + 1 * 8 + 5 = 17.
    int j = 0;
    while (j < Z) {
        if (in.failed()) return 0;
        if (in.read(1)) return static_cast<uint8_t>((1 << k) + j * (1 << m) + in.read(m));
        ++j;
    }
    // After Z zeros no closing one bit is read; the last class starts at once with its extra bit,
    // here covering 52 to 67.
    return static_cast<uint8_t>((1 << k) + Z * (1 << m) + in.read(m + 1));
}

namespace {

// Lasts for one image. The local palette is unset until haveLocal is true, and selectorWidth stays
// 0 without a global palette, so such blocks carry no selector.
struct DecoderState {
    PrefixArithmetic arithmetic = PrefixArithmetic::Wide;
    uint16_t globalSize = 256;
    uint8_t global[256];
    int selectorWidth = 0;
    uint16_t localSize = 0;
    uint8_t local[256];
    bool haveLocal = false;
};

// Selects the palette of a mode 0 or 1 block; returns its entries and size.
void selectPalette(BitReader& in, DecoderState& st, const uint8_t*& entries, uint16_t& size) {
    entries = st.global;
    size = st.globalSize;
    if (st.selectorWidth == 0) return;
    uint32_t s = in.read(st.selectorWidth);
    if (s == 0) return;
    if (s == 3) {
        // Before any local palette the global one stands in.
        if (st.haveLocal) {
            entries = st.local;
            size = st.localSize;
        }
        return;
    }
    int n = static_cast<int>(in.read(6));
    int p = static_cast<int>(in.read(3)) + 1;
    int q = static_cast<int>(in.read(3)) + 1;
    uint8_t values[64];
    const uint8_t limit = static_cast<uint8_t>(st.globalSize - 1);
    for (int i = 0; i < n; ++i) values[i] = readPrefixValue(in, p, q, limit, st.arithmetic);
    // Clearing the whole table makes indices beyond the entries built below read as 0.
    std::memset(st.local, 0, sizeof st.local);
    int made = 0;
    // Selector 1 codes global indices as a running sum: 3, 2, 4 picks entries 3, 5 and 9.
    if (s == 1) {
        uint8_t c = 0;
        for (int i = 0; i < n; ++i) {
            c = static_cast<uint8_t>(c + values[i]);
            st.local[made++] = st.global[c];
        }
    } else if (n > 0) {
        // Selector 2 starts from an absolute index and treats a later zero as an escape to another
        // one: 3, 2, 0, 1 picks entries 3, 5 and 1.
        uint8_t c = values[0];
        st.local[made++] = st.global[c];
        for (int i = 1; i < n; ++i) {
            if (values[i] != 0) {
                c = static_cast<uint8_t>(c + values[i]);
            } else {
                if (i + 1 >= n) break;  // an escape with nothing after it
                c = values[++i];
            }
            st.local[made++] = st.global[c];
        }
    }
    st.localSize = static_cast<uint16_t>(made);
    st.haveLocal = true;
    entries = st.local;
    size = st.localSize;
}

// Decodes one block at the reader's position; sets the repeat count.
int decodeOneBlock(BitReader& in, DecoderState& st, uint8_t* block, int32_t& repeat) {
    repeat = 0;
    uint32_t mode = in.read(2);
    if (mode == 2) {
        // The target is a bit offset from the start of the stream, which begins after any global
        // palette.
        uint32_t target = in.read(24);
        uint64_t resume = in.position();
        int chain = 0;
        do {
            if (++chain > kMaxReferenceChain || target >= in.bits()) return kDecodeBadReference;
            in.seek(target);
            mode = in.read(2);
            if (mode == 2) target = in.read(24);
        } while (mode == 2 && !in.failed());
        int32_t ignored = 0;
        int r = kDecodeOk;
        if (!in.failed()) {
            // Steps back over the mode bits so the call reads them again. The chain has ended on
            // another mode, so the recursion goes one level deep. A local palette built by the
            // referenced block replaces the current one.
            in.seek(in.position() - 2);
            r = decodeOneBlock(in, st, block, ignored);
        }
        bool failed = in.failed();
        // Decoding goes on after the reference itself, and a repeat count found at the target is
        // dropped.
        in.seek(resume);
        if (failed) in.fail();
        return r;
    }
    if (mode == 3) {
        uint8_t v = static_cast<uint8_t>(in.read(8));
        // The solid value is a final pixel, not looked up in a palette.
        std::memset(block, v, 64);
        if (in.read(1)) repeat = static_cast<int32_t>(in.read(16));
        return kDecodeOk;
    }
    const uint8_t* entries;
    uint16_t size;
    selectPalette(in, st, entries, size);
    int p = static_cast<int>(in.read(3)) + 1;
    int q = static_cast<int>(in.read(3)) + 1;
    const uint8_t limit = static_cast<uint8_t>(size - 1);
    for (int i = 0; i < 64; ++i) {
        uint8_t v = mode == 0 ? readEscapeValue(in, p, q, limit) : readPrefixValue(in, p, q, limit, st.arithmetic);
        // Both palettes are 256 bytes long, so an 8-bit value cannot index outside them.
        block[i] = entries[v];
    }
    return kDecodeOk;
}

}  // namespace

int decodeBlocks(const uint8_t* image, size_t size, BlockConsumer consumer, void* context,
                 PrefixArithmetic arithmetic) {
    if (!image || size < kBlockImageHeader) return kDecodeTruncated;
    DecoderState st;
    st.arithmetic = arithmetic;
    // Without a global palette values stand for themselves.
    for (int i = 0; i < 256; ++i) st.global[i] = static_cast<uint8_t>(i);
    size_t pos = getLe16(image);
    const bool hasPalette = image[3] & 1;
    const uint32_t pixels = getLe32(image + 8);
    if (pos > size) return kDecodeTruncated;
    if (hasPalette) {
        if (pos + 1 > size) return kDecodeTruncated;
        // The count is stored less one, giving 1 to 256 entries; indices past them keep standing
        // for themselves.
        size_t n = static_cast<size_t>(image[pos]) + 1;
        if (pos + 1 + n > size) return kDecodeTruncated;
        std::memcpy(st.global, image + pos + 1, n);
        st.globalSize = static_cast<uint16_t>(n);
        st.selectorWidth = 2;
        pos += 1 + n;
    }
    BitReader in(image + pos, size - pos);
    // A partial tile counts as a whole block: 100 pixels make 2.
    uint32_t blocksLeft = pixels / 64 + (pixels % 64 ? 1 : 0);
    uint8_t block[64];
    while (blocksLeft > 0) {
        int32_t repeat = 0;
        int r = decodeOneBlock(in, st, block, repeat);
        if (r != kDecodeOk) return r;
        // decodeOneBlock can return kDecodeOk after the bits ran out, so this test keeps a
        // half-read block from the consumer.
        if (in.failed()) return kDecodeTruncated;
        if (consumer(context, block) != 0) return kDecodeStopped;
        // The repeat count is of extra copies: 2 delivers the tile three times, unless the image's
        // blocks run out first.
        for (;;) {
            --blocksLeft;
            --repeat;
            if (repeat < 0 || blocksLeft == 0) break;
            if (consumer(context, block) != 0) return kDecodeStopped;
        }
    }
    return kDecodeOk;
}

namespace {

struct RowPlacer {
    uint8_t* dest;
    int rowLength;
    int rows;
    int height;
    int x = 0;
    int y = 0;
    bool tooBig = false;
};

int placeTile(void* context, const uint8_t* block) {
    RowPlacer& pl = *static_cast<RowPlacer*>(context);
    // Tiles are written at full width, so all 8 columns must fit in the row.
    if (pl.x + 8 > pl.rowLength) {
        pl.tooBig = true;
        return 1;
    }
    // Rows below the image or the destination are dropped while the cursor still advances. At
    // height 20 the third tile lays 4 rows.
    int n = std::min(8, pl.height - pl.y);
    n = std::min(n, pl.rows - pl.y);
    if (n > 0) tileRowsDown(block, pl.dest + static_cast<size_t>(pl.y) * pl.rowLength + pl.x, n, pl.rowLength);
    pl.y += 8;
    if (pl.y >= pl.height) {
        pl.y = 0;
        pl.x += 8;
    }
    return 0;
}

}  // namespace

int decodeToRows(const uint8_t* image, size_t size, int /*width*/, int height, uint8_t* dest, int rowLength,
                 int rows) {
    if (height <= 0 || rowLength <= 0 || rows <= 0) return kDecodeTooBig;
    RowPlacer pl{dest, rowLength, rows, height};
    int r = decodeBlocks(image, size, placeTile, &pl);
    // The consumer's stop comes back as kDecodeStopped; the flag turns it into the real cause.
    if (pl.tooBig) return kDecodeTooBig;
    return r;
}

namespace {

// start is the offset of the image's top row, the last in memory, and current that of the next
// tile's top row.
struct UpPlacer {
    uint8_t* dest;
    size_t rowLength;
    int height;
    size_t start;
    size_t current;
    int x = 0;
    int y = 0;
    bool tooBig = false;
};

int placeTileUp(void* context, const uint8_t* block) {
    UpPlacer& pl = *static_cast<UpPlacer*>(context);
    if (static_cast<size_t>(pl.x) + 8 > pl.rowLength) {
        pl.tooBig = true;
        return 1;
    }
    tileRowsUp(block, pl.dest + pl.current, std::min(8, pl.height - pl.y), static_cast<ptrdiff_t>(pl.rowLength));
    pl.y += 8;
    // Moving back only while rows remain keeps the unsigned offset from wrapping. With height 20
    // and rowLength 64, tiles start at 1216, 704 and 192, then at 1224 for the next column.
    if (pl.y < pl.height) {
        pl.current -= 8 * pl.rowLength;
    } else {
        pl.y = 0;
        pl.x += 8;
        pl.current = pl.start + pl.x;
    }
    return 0;
}

}  // namespace

int decodeToRowsUp(const uint8_t* image, size_t size, int height, uint8_t* dest, int rowLength,
                   PrefixArithmetic arithmetic) {
    if (height <= 0 || rowLength <= 0) return kDecodeTooBig;
    const size_t start = static_cast<size_t>(height - 1) * rowLength;
    UpPlacer pl{dest, static_cast<size_t>(rowLength), height, start, start};
    int r = decodeBlocks(image, size, placeTileUp, &pl, arithmetic);
    if (pl.tooBig) return kDecodeTooBig;
    return r;
}

}  // namespace codecs
