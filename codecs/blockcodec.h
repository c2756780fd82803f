// The block codec of still pictures and cels: 8 x 8 tiles, each coded in
// one of four modes (packed values, prefix-coded values, a reference to an
// earlier block's code, a solid block with a repeat count) in one big-endian
// bit stream, optionally with a global palette in front.
//
// Every read is bounded by the image's bytes and every write by the
// destination: a damaged stream stops the decoder with an error and leaves
// the picture partly drawn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs {

enum DecodeResult : int {
    kDecodeOk = 0,
    kDecodeTruncated = 1,    // the header, palette or bit stream ran out
    kDecodeBadReference = 2, // a reference outside the stream, or a chain too long
    kDecodeTooBig = 3,       // more blocks than the destination holds
    kDecodeStopped = 4,      // the consumer asked to stop
};

// Size of the image header in front of the coded data.
constexpr size_t kBlockImageHeader = 12;
// Longest chain of references followed before the stream is taken as looping.
constexpr int kMaxReferenceChain = 256;

// The arithmetic of the prefix code's choice and class count. The trail
// game's decoder computes in 16 bits; the maths game's in 8-bit signed
// numbers, which differs for p = 8 with a limit of 128 or more and for class
// counts whose difference term leaves -128..127.
enum class PrefixArithmetic { Wide, Signed8 };

// Receives each decoded 64-byte block (8 rows of 8, top row first). A non-zero
// result stops decoding.
using BlockConsumer = int (*)(void* context, const uint8_t* block);

// Decodes the image of `size` bytes at `image`.
int decodeBlocks(const uint8_t* image, size_t size, BlockConsumer consumer, void* context,
                 PrefixArithmetic arithmetic = PrefixArithmetic::Wide);

// Decodes into rows top row first: tiles column by column, each column of
// tiles `height` rows tall. `dest` holds `rows` rows of `rowLength` bytes.
int decodeToRows(const uint8_t* image, size_t size, int width, int height, uint8_t* dest, int rowLength,
                 int rows);
// Decodes into a bottom-up pixel array of `height` rows of `rowLength` bytes:
// the same tile order, image row r at (height - 1 - r) * rowLength. `dest`
// holds `height` rows.
int decodeToRowsUp(const uint8_t* image, size_t size, int height, uint8_t* dest, int rowLength,
                   PrefixArithmetic arithmetic);

// The pieces of the value coders, for tests of the bit-level format.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), bits_(static_cast<uint64_t>(size) * 8) {}
    uint32_t read(int n);  // 0..24 bits; sets failed() when the stream runs out
    bool failed() const { return failed_; }
    uint64_t position() const { return pos_; }
    void seek(uint64_t pos) { pos_ = pos; }
    uint64_t bits() const { return bits_; }
    void fail() { failed_ = true; }

private:
    uint32_t peek32() const;
    const uint8_t* data_;
    uint64_t bits_;
    uint64_t pos_ = 0;
    bool failed_ = false;
};

uint8_t readEscapeValue(BitReader& in, int p, int q, uint8_t limit);
uint8_t readPrefixValue(BitReader& in, int p, int q, uint8_t limit,
                        PrefixArithmetic arithmetic = PrefixArithmetic::Wide);
// The number of classes of the prefix code (before the limit of 32).
int prefixClasses(int p, int q, uint8_t limit, PrefixArithmetic arithmetic = PrefixArithmetic::Wide);

}  // namespace codecs
