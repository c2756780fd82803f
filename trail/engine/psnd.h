// Compressed sound resources ('PSND'): a chunked header (sample format,
// seek markers with the difference filter's history) followed by samples
// turned into differences of order 0 to 4 and block-coded 64 at a time.
//
// ChunkedSoundStream parses the chunks, undoes the difference filter, keeps
// the play region and its loop point, and seeks exactly through the markers;
// BlockSoundDecoder below it decodes the blocks and seeks to seek points.
// Every length, count, offset and table entry is checked against the
// resource; bad data ends the stream, it never reads outside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "trail/engine/stream.h"

namespace trail {

// Chunk types of the header.
enum PsndChunk : uint8_t { kPsndEnd = 0, kPsndFormat = 1, kPsndMarkers = 2 };

struct PsndMarker {
    uint32_t sample = 0;
    std::array<uint8_t, 4> history{};
};

struct PsndSeekEntry {
    uint32_t sample = 0;  // a block start
    uint32_t bit = 0;     // that block's bit position in the coded stream
};

// The block codec's state for sounds: a global palette mapping codes to
// differences around 128 (128, 127, 129, 126, ... 255, 0), the width of the
// palette selector, and the local palette decoded most recently.
struct SoundCodecContext {
    uint16_t paletteSize = 256;
    std::array<uint8_t, 256> palette{};
    uint8_t selectorWidth = 2;
    uint16_t localSize = 0;
    bool haveLocal = false;
    std::array<uint8_t, 256> local{};
    SoundCodecContext();
};

// Decodes one 64-sample block at `bit` of `data` (`size` bytes), as the
// picture codec does; `repeat` gets the block's repeat count. Returns false
// when the block is malformed or needs bits beyond `size`.
bool decodeSoundBlock(SoundCodecContext& ctx, const uint8_t* data, uint32_t size, uint32_t& bit,
                      uint8_t out[64], uint32_t& repeat);

class BlockSoundDecoder : public Stream {
public:
    // Parses the coded data header at the source's current position.
    explicit BlockSoundDecoder(std::unique_ptr<Stream> source);

    int read(uint8_t* buffer, uint32_t& length) override;
    int seek(int32_t position) override;
    int32_t tell() override;
    int32_t size() override { return static_cast<int32_t>(sampleCount_); }
    int setStart(int32_t position) override;
    int setEnd(int32_t position) override;

    uint32_t sampleCount() const { return sampleCount_; }
    const std::vector<PsndSeekEntry>& seekTable() const { return seekTable_; }
    Stream* source() { return source_.get(); }

private:
    bool parseHeader();
    // Decodes up to `n` blocks into `out`; returns the number decoded.
    uint32_t decodeBlocks(uint8_t* out, uint32_t n, int& result);
    // Produces up to `n` samples from the leftover and new blocks.
    uint32_t produce(uint8_t* out, uint32_t n, int& result);
    const PsndSeekEntry* entryAtOrBelow(uint32_t sample) const;
    int seekSource(uint32_t byte);

    std::unique_ptr<Stream> source_;
    uint32_t sampleCount_ = 0;
    uint32_t blocksRemaining_ = 0;
    uint8_t flags_ = 0;
    uint32_t bit_ = 0;  // bit position in the source's current buffer
    SoundCodecContext ctx_;
    uint32_t repeat_ = 0;
    std::array<uint8_t, 4> repeated_{};
    std::array<uint8_t, 64> block_{};
    uint32_t leftover_ = 0;  // bytes at the end of block_ not yet delivered
    std::array<uint8_t, 1024> scratch_{};
    uint32_t next_ = 0;  // resource sample of the next byte delivered
    uint32_t dataStart_ = 0;
    uint32_t codedBits_ = 0;
    std::vector<PsndSeekEntry> seekTable_;
    uint32_t pending_ = 0;  // samples to decode and drop before the next read
};

class ChunkedSoundStream : public SoundStream {
public:
    // Parses the chunks at once; status() is 0 on success, 4 otherwise.
    explicit ChunkedSoundStream(std::unique_ptr<Stream> source);

    std::unique_ptr<Stream> clone() const override;
    int read(uint8_t* buffer, uint32_t& length) override;
    int seek(int32_t position) override;
    int32_t tell() override { return position_; }
    int32_t size() override;
    int setStart(int32_t position) override;
    int setEnd(int32_t position) override;
    int channels() override { return channels_; }
    int bitsPerSample() override { return bits_; }
    int rateCode() override { return rateCode_; }

    int order() const { return order_; }
    const std::vector<PsndMarker>& markers() const { return markers_; }
    uint32_t sampleCount() const { return decoder_ ? decoder_->sampleCount() : 0; }

private:
    bool parse();
    void filter(uint8_t* data, uint32_t n);

    std::unique_ptr<BlockSoundDecoder> decoder_;
    int channels_ = 1, bits_ = 8, rateCode_ = 22, order_ = 0;
    std::vector<PsndMarker> markers_;
    std::array<uint8_t, 4> history_{128, 128, 128, 128};
    uint32_t pending_ = 0;
    std::array<uint8_t, 1024> scratch_{};
    int32_t position_ = 0;  // relative to the region start
};

}  // namespace trail
