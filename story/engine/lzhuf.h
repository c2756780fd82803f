// LZHUF: LZSS over a 4,096-byte ring with adaptive Huffman coding of
// literals and match lengths and a fixed code for the upper bits of match
// positions, the 1988 algorithm with its published tables. Used by the
// sprite sets, the pictures, the music files and the reader export.
//
// A block is a 4-byte little-endian count of the uncompressed bytes (the
// encoder writes a 16-bit count and 16 zero bits, so at most 65,535 bytes)
// followed by the bit stream, most significant bit first, the last byte
// padded with zeros.
//
// Unlike the old code, every entry point is told how large its output is
// and fails rather than write past it, and a stream that ends before its
// count is reached is an error, not zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace story {

// Where compressed bytes come from: a file at its current position, memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte, or -1 at the end.
    virtual int get() = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int get() override { return at_ < size_ ? data_[at_++] : -1; }
    size_t position() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr size_t kLzhufMaxBlock = 65535;
constexpr size_t kLzhufHeader = 4;

// Encodes `length` bytes (at most 65,535) into `destination`; returns the
// bytes written (header included), or -1 when they do not fit in
// `capacity` or the length is too large.
long LzhufEncode(const uint8_t* source, uint8_t* destination, size_t capacity, size_t length);
// The same into a vector (tools, tests); empty on failure.
std::vector<uint8_t> LzhufEncode(const uint8_t* source, size_t length);
// A block of any length with its full 32-bit count, which the decoders
// read: the writers of sprite sets larger than a segment use it.
std::vector<uint8_t> LzhufEncodeLong(const uint8_t* source, size_t length);

// Decodes one block from `stream` into `out`; returns the bytes written, or
// -1 when the count exceeds `capacity` or the stream is short or damaged.
long LzhufDecode(ByteSource& stream, uint8_t* out, size_t capacity);

// One block decoded in pieces through a 60,000-byte output area (a sprite
// set larger than a segment). The first call reads the header and decodes
// at least 60,000 bytes (or up to the count); each later call decodes at
// least 60,000 - kept further bytes after the `kept` bytes the caller
// carried over at the front of its area. A match is always finished, so a
// piece may run 59 bytes past its limit: the area needs kChunkArea + 59
// bytes. Each call returns the bytes in the area (decoded + kept), or -1 on
// an error (a piece past `capacity`, a short stream).
class LzhufDecodeChunked {
public:
    static constexpr size_t kChunkArea = 60000;
    static constexpr size_t kChunkSlack = 59;

    LzhufDecodeChunked();
    ~LzhufDecodeChunked();
    long next(ByteSource& stream, uint8_t* area, size_t capacity, size_t kept);
    bool finished() const;
    uint32_t total() const;  // the header's count (after the first call)

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace story
