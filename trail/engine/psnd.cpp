/*
 * Turns a chunked, block-coded sound into plain 8-bit samples in two layers. The upper stream
 * walks the chunks for format and markers, then gives the source to the lower decoder, which
 * expands bit-packed blocks of 64 bytes; the upper one then undoes the differences in what comes
 * back. Decoding can start only at known points, so a seek goes to an earlier point and leaves a
 * pending count, and the next read decodes and drops that many samples. Filter history and block
 * leftovers carry over from read to read, so samples must pass through in order.
 */
#include "trail/engine/psnd.h"

#include <algorithm>
#include <cstring>

#include "codecs/blockcodec.h"

namespace trail {

namespace {

using codecs::BitReader;
using codecs::readEscapeValue;
using codecs::readPrefixValue;

constexpr uint32_t kBlock = 64;
// A block never needs more bytes than this in one piece.
constexpr uint32_t kBlockReach = 70;
// References may point at references; a chain deeper than this is bad data.
constexpr int kMaxReferenceDepth = 8;
// A stream that keeps answering "try again" is treated as broken.
constexpr int kMaxRetries = 64;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before its shift, because shifting it as an int could reach
// the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Asks again while the stream answers "try again". After the last try that answer itself is
// returned, and callers take anything but kStreamGood as failure.
int bufferOf(Stream& s, const uint8_t*& address, uint32_t& available) {
    int r = kStreamAgain;
    for (int i = 0; i < kMaxRetries && r == kStreamAgain; ++i) r = s.getBuffer(address, available);
    return r;
}

// Copies `n` bytes from the stream's position on, across its buffers.
bool readExact(Stream& s, uint8_t* dst, uint32_t n) {
    while (n > 0) {
        const uint8_t* p = nullptr;
        uint32_t avail = 0;
        // An empty buffer counts as failure, since taking 0 bytes from it would loop forever.
        if (bufferOf(s, p, avail) != kStreamGood || avail == 0) return false;
        const uint32_t take = std::min(avail, n);
        std::memcpy(dst, p, take);
        dst += take;
        n -= take;
        const int r = s.skip(static_cast<int32_t>(take));
        // The end of the stream is acceptable only when it comes with the last byte asked for.
        if (r != kStreamGood && !(r == kStreamEnd && n == 0)) return false;
    }
    return true;
}

// The picture codec's bit reader and value coders, over one buffer.
struct Bits {
    BitReader in;
    Bits(const uint8_t* data, uint32_t size, uint32_t bit) : in(data, size) { in.seek(bit); }
    uint32_t get(int n) { return in.read(n); }
    bool bad() const { return in.failed(); }
    uint8_t escape(int p, int q, uint8_t limit) { return readEscapeValue(in, p, q, limit); }
    uint8_t prefix(int p, int q, uint8_t limit) { return readPrefixValue(in, p, q, limit); }
};

// Chooses the table that the block's values index. Without a selector field, or with selector 0,
// it is the base palette; 3 reuses the local palette kept in the context from an earlier block; 1
// and 2 read a new local palette, which stays there for later blocks.
bool selectPalette(SoundCodecContext& ctx, Bits& bits, const uint8_t*& palette, uint32_t& size) {
    palette = ctx.palette.data();
    size = ctx.paletteSize;
    if (ctx.selectorWidth == 0) return true;
    const uint32_t s = bits.get(ctx.selectorWidth);
    if (s == 0) return true;
    if (s == 3) {
        if (!ctx.haveLocal) return false;
        palette = ctx.local.data();
        size = ctx.localSize;
        return true;
    }
    if (s != 1 && s != 2) return false;
    // Six bits give at most 63, so the count always fits the 64 values below.
    const uint32_t n = bits.get(6);
    const int p = static_cast<int>(bits.get(3)) + 1;
    const int q = static_cast<int>(bits.get(3)) + 1;
    uint8_t values[64];
    const uint8_t limit = static_cast<uint8_t>(ctx.paletteSize - 1);
    for (uint32_t i = 0; i < n; ++i) values[i] = bits.prefix(p, q, limit);
    if (bits.bad()) return false;
    uint32_t made = 0;
    // Local palettes are written as indexes into the base palette. Each one is checked, then
    // replaced by the byte it stands for.
    auto entry = [&](uint32_t c) {
        if (c >= ctx.paletteSize) return false;
        ctx.local[made++] = ctx.palette[c];
        return true;
    };
    // Selector 1 stores steps from 0: the values 3, 2, 4 choose base entries 3, 5 and 9.
    if (s == 1) {
        uint8_t c = 0;
        for (uint32_t i = 0; i < n; ++i) {
            c = static_cast<uint8_t>(c + values[i]);
            if (!entry(c)) return false;
        }
    } else if (n > 0) {
        // Selector 2 starts with an absolute index, and later values are steps. A step of 0 would
        // only repeat an entry, so it marks the next value as a new absolute index: 5, 2, 0, 1
        // chooses entries 5, 7 and 1.
        uint8_t c = values[0];
        if (!entry(c)) return false;
        for (uint32_t i = 1; i < n;) {
            if (values[i] != 0) {
                c = static_cast<uint8_t>(c + values[i]);
                ++i;
            } else {
                if (i + 1 >= n) break;  // an escape without its value
                c = values[i + 1];
                i += 2;
            }
            if (!entry(c)) return false;
        }
    }
    // The size is the number of entries made, which is below n when zeros were used as marks.
    ctx.localSize = static_cast<uint16_t>(made);
    ctx.haveLocal = true;
    palette = ctx.local.data();
    size = made;
    return true;
}

// Decodes one block according to its 2-bit mode: 3 fills it with one byte, 2 takes it from another
// bit position, and 0 and 1 read 64 palette indexes in the escape or the prefix coding.
bool decodeAt(SoundCodecContext& ctx, Bits& bits, uint8_t out[64], uint32_t& repeat, int depth) {
    repeat = 0;
    const uint32_t mode = bits.get(2);
    if (mode == 3) {
        const uint8_t v = static_cast<uint8_t>(bits.get(8));
        std::memset(out, v, kBlock);
        // The count covers only the further blocks, not this one: 3 here means four equal blocks
        // in a row.
        if (bits.get(1)) repeat = bits.get(16);
        return !bits.bad();
    }
    if (mode == 2) {
        const uint32_t target = bits.get(24);
        // The depth limit also ends a reference that leads back to itself.
        if (bits.bad() || depth >= kMaxReferenceDepth) return false;
        // The reference is followed with a copy of the reader, so the caller's own position stays
        // just after the 24-bit target, where the next block begins.
        Bits there = bits;
        there.in.seek(target);
        uint32_t ignored = 0;
        if (!decodeAt(ctx, there, out, ignored, depth + 1)) return false;
        // A repeat count met at the target belongs to that block's own place in the sound and is
        // dropped here.
        repeat = 0;
        return true;
    }
    const uint8_t* palette = nullptr;
    uint32_t size = 0;
    if (!selectPalette(ctx, bits, palette, size)) return false;
    const int p = static_cast<int>(bits.get(3)) + 1;
    const int q = static_cast<int>(bits.get(3)) + 1;
    const uint8_t limit = static_cast<uint8_t>(size - 1);
    for (uint32_t i = 0; i < kBlock; ++i) {
        const uint8_t v = mode == 0 ? bits.escape(p, q, limit) : bits.prefix(p, q, limit);
        // This check also catches an empty local palette: with size 0 the limit wraps to 255, but
        // no value can pass.
        if (v >= size) return false;
        out[i] = palette[v];
    }
    return !bits.bad();
}

}  // namespace

// The base palette runs outward from the middle: 128, 127, 129, 126 and so on to 255, 0. Low
// indexes therefore stand for bytes near 128, which the filter takes as small differences.
SoundCodecContext::SoundCodecContext() {
    for (int i = 0; i < 128; ++i) {
        palette[2 * i] = static_cast<uint8_t>(128 + i);
        palette[2 * i + 1] = static_cast<uint8_t>(127 - i);
    }
}

// `bit` is the start position on entry and the place where reading stopped on return, also after a
// failure.
bool decodeSoundBlock(SoundCodecContext& ctx, const uint8_t* data, uint32_t size, uint32_t& bit, uint8_t out[64],
                      uint32_t& repeat) {
    Bits bits(data, size, bit);
    const bool ok = decodeAt(ctx, bits, out, repeat, 0);
    bit = static_cast<uint32_t>(bits.in.position());
    return ok;
}

// ---------------------------------------------------------------------------

BlockSoundDecoder::BlockSoundDecoder(std::unique_ptr<Stream> source) : source_(std::move(source)) {
    // The status is unusable until the whole header has been accepted, so every early failure
    // leaves it that way.
    status_ = kStreamUnusable;
    if (source_ && parseHeader()) status_ = 0;
}

// Reads the 12 fixed bytes: header length at 0, flags at 3, coded bits at 4, sample count at 8.
// Flag 2 adds a 2-byte count and 8 bytes for each seek entry, so three entries need a header of at
// least 14 + 24 = 38 bytes.
bool BlockSoundDecoder::parseHeader() {
    const int32_t headerStart = source_->tell();
    const int32_t total = source_->size();
    uint8_t h[14];
    if (headerStart < 0 || total < 0 || !readExact(*source_, h, 12)) return false;
    const uint16_t headerLength = le16(h);
    flags_ = h[3];
    codedBits_ = le32(h + 4);
    sampleCount_ = le32(h + 8);
    uint32_t count = 0;
    if (flags_ & 2) {
        if (!readExact(*source_, h + 12, 2)) return false;
        count = le16(h + 12);
    }
    const uint64_t need = (flags_ & 2) ? 14 + 8ull * count : 12;
    if (headerLength < need) return false;
    // The data is found by the declared length, so a header longer than the fields read here is
    // stepped over.
    dataStart_ = static_cast<uint32_t>(headerStart) + headerLength;
    const uint64_t codedBytes = (static_cast<uint64_t>(codedBits_) + 7) / 8;
    // The sum is made in 64 bits so it cannot wrap, and the sample count must fit the signed
    // positions used by seek and tell.
    if (dataStart_ + codedBytes > static_cast<uint64_t>(total) || sampleCount_ > INT32_MAX) return false;
    seekTable_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t e[8];
        if (!readExact(*source_, e, 8)) return false;
        PsndSeekEntry& s = seekTable_[i];
        s.sample = le32(e);
        s.bit = le32(e + 4);
        // Block starts inside the sound and the stream, in order.
        if (s.sample % kBlock != 0 || s.sample >= std::max<uint32_t>(sampleCount_, 1) || s.bit >= codedBits_)
            return false;
        // Both fields must rise strictly; setEnd relies on this when it stops at the first entry
        // that fits.
        if (i > 0 && (s.sample <= seekTable_[i - 1].sample || s.bit <= seekTable_[i - 1].bit)) return false;
    }
    // A last, partly filled block counts as a whole one: 100 samples make 2 blocks.
    blocksRemaining_ = static_cast<uint32_t>((static_cast<uint64_t>(sampleCount_) + kBlock - 1) / kBlock);
    regionEnd_ = static_cast<int32_t>(sampleCount_);
    bit_ = 0;
    next_ = 0;
    return seekSource(dataStart_) == kStreamGood;
}

// Takes an absolute byte position. The source counts from its own region start, which setStart
// moves, so that start is subtracted.
int BlockSoundDecoder::seekSource(uint32_t byte) {
    const int r = source_->seek(static_cast<int32_t>(byte) - source_->regionStart());
    return r == kStreamGood ? kStreamGood : kStreamUnusable;
}

// Returns null when no entry lies at or below the sample; callers then begin at the start of the
// data.
const PsndSeekEntry* BlockSoundDecoder::entryAtOrBelow(uint32_t sample) const {
    const PsndSeekEntry* best = nullptr;
    for (const PsndSeekEntry& e : seekTable_)
        if (e.sample <= sample && (!best || e.sample > best->sample)) best = &e;
    return best;
}

// Decodes up to n blocks and returns how many were made. Fewer with `result` unchanged means the
// sound has no more blocks; `result` is written only on an error.
uint32_t BlockSoundDecoder::decodeBlocks(uint8_t* out, uint32_t n, int& result) {
    uint32_t done = 0;
    while (done < n && blocksRemaining_ > 0) {
        uint8_t* block = out + done * kBlock;
        if (repeat_ > 0) {
            // Repeats come only from blocks filled with a single byte, so four saved bytes are
            // enough to rebuild the whole block.
            for (uint32_t i = 0; i < kBlock; i += 4) std::memcpy(block + i, repeated_.data(), 4);
            --repeat_;
        } else {
            const uint8_t* data = nullptr;
            uint32_t avail = 0;
            if (bufferOf(*source_, data, avail) != kStreamGood || bit_ / 8 >= avail) {
                result = kStreamError;
                break;
            }
            // With under 8 bits used there is no whole byte to skip, and testing for a short
            // buffer first keeps the subtraction from wrapping. With 100 bytes available the limit
            // is (100 - 70) * 8 = 240 bits: at bit 243 the source moves on 30 bytes and decoding
            // goes on at bit 3.
            if (bit_ >= 8 && (avail < kBlockReach || bit_ >= (avail - kBlockReach) * 8)) {
                // Move the source on so the next block lies in one piece.
                const int r = source_->skip(static_cast<int32_t>(bit_ / 8));
                bit_ %= 8;
                if ((r != kStreamGood && r != kStreamEnd) || bufferOf(*source_, data, avail) != kStreamGood) {
                    result = kStreamError;
                    break;
                }
            }
            uint32_t repeat = 0;
            if (!decodeSoundBlock(ctx_, data, avail, bit_, block, repeat)) {
                result = kStreamError;
                break;
            }
            if (repeat > 0) {
                std::memcpy(repeated_.data(), block, 4);
                repeat_ = repeat;
            }
        }
        ++done;
        --blocksRemaining_;
    }
    return done;
}

// Serves a request of any size from 64-byte blocks: first the rest of the last block, then whole
// blocks straight into the output, then part of one more, whose tail is kept. With 10 left over
// and n = 100, it copies 10, decodes 64, takes 26 from block_ and keeps 38.
uint32_t BlockSoundDecoder::produce(uint8_t* out, uint32_t n, int& result) {
    uint32_t got = std::min(leftover_, n);
    // The kept samples are the last ones of block_, so they are addressed from its end.
    std::memcpy(out, block_.data() + kBlock - leftover_, got);
    leftover_ -= got;
    if (got < n) {
        const uint32_t whole = (n - got) / kBlock;
        const uint32_t d = whole ? decodeBlocks(out + got, whole, result) : 0;
        got += d * kBlock;
        // The extra block is decoded only if all whole blocks came, as otherwise it would land
        // after a gap.
        if (d == whole && got < n && decodeBlocks(block_.data(), 1, result) == 1) {
            const uint32_t rest = n - got;
            std::memcpy(out + got, block_.data(), rest);
            leftover_ = kBlock - rest;
            got += rest;
        }
    }
    next_ += got;
    return got;
}

int BlockSoundDecoder::read(uint8_t* buffer, uint32_t& length) {
    if (status_ != 0) {
        length = 0;
        return kStreamUnusable;
    }
    int result = kStreamGood;
    // Drops the samples between the seek entry and the position asked for.
    while (pending_ > 0) {
        const uint32_t piece = std::min<uint32_t>(pending_, static_cast<uint32_t>(scratch_.size()));
        const uint32_t got = produce(scratch_.data(), piece, result);
        pending_ -= got;
        if (got == 0) {
            length = 0;
            // No progress without a reported error is turned into an error, or this loop would
            // never finish.
            return result == kStreamGood ? kStreamError : result;
        }
    }
    // The last block may hold padding after the final sample; cutting the length here keeps it
    // from the caller.
    const uint32_t want = std::min(length, sampleCount_ - std::min(next_, sampleCount_));
    length = produce(buffer, want, result);
    // The end is reported together with the last samples, so `length` can be above 0 with
    // kStreamEnd.
    if (next_ >= sampleCount_) return kStreamEnd;
    return result;
}

// Goes to the seek entry at or below the target and leaves the rest to the next read. For target
// 1000 with an entry at sample 960, bit 4003, the source goes to byte 500 of the data, bit_
// becomes 3 and 40 samples are pending.
int BlockSoundDecoder::seek(int32_t position) {
    if (status_ != 0) return kStreamUnusable;
    const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(regionStart_) + position, 0, sampleCount_);
    const PsndSeekEntry* e = entryAtOrBelow(static_cast<uint32_t>(target));
    const uint32_t sample = e ? e->sample : 0;
    const uint32_t bit = e ? e->bit : 0;
    if (seekSource(dataStart_ + bit / 8) != kStreamGood) {
        // A failed move leaves the source at an unknown place, so later reads and seeks are
        // refused too.
        status_ = kStreamUnusable;
        return kStreamUnusable;
    }
    bit_ = bit % 8;
    // The running repeat and the kept samples belong to the old position and would otherwise be
    // played at the new one.
    repeat_ = 0;
    leftover_ = 0;
    next_ = sample;
    blocksRemaining_ = (sampleCount_ - sample + kBlock - 1) / kBlock;
    pending_ = static_cast<uint32_t>(target) - sample;
    return kStreamGood;
}

// Pending samples count as already passed, so right after a seek this gives the target.
int32_t BlockSoundDecoder::tell() { return static_cast<int32_t>(next_ + pending_) - regionStart_; }

int BlockSoundDecoder::setStart(int32_t position) {
    const int32_t v = std::clamp<int32_t>(position, 0, static_cast<int32_t>(sampleCount_));
    regionStart_ = v;
    const PsndSeekEntry* e = entryAtOrBelow(static_cast<uint32_t>(v));
    // The source's region opens at the entry at or below v rather than at v itself, because that
    // is where decoding for v has to begin.
    if (status_ == 0) source_->setStart(static_cast<int32_t>(dataStart_ + (e ? e->bit : 0) / 8));
    return kStreamGood;
}

int BlockSoundDecoder::setEnd(int32_t position) {
    const int32_t v = std::clamp<int32_t>(position, 0, static_cast<int32_t>(sampleCount_));
    regionEnd_ = v;
    // Without an entry at or after the new end, all the coded data stays readable.
    uint32_t bit = codedBits_;
    for (const PsndSeekEntry& e : seekTable_) {
        if (e.sample >= static_cast<uint32_t>(v)) {
            bit = e.bit;
            break;
        }
    }
    // Rounded up, since the last block needed may stop inside a byte: bit 4003 keeps 501 bytes.
    if (status_ == 0) source_->setEnd(static_cast<int32_t>(dataStart_ + (static_cast<uint64_t>(bit) + 7) / 8));
    return kStreamGood;
}

// ---------------------------------------------------------------------------

ChunkedSoundStream::ChunkedSoundStream(std::unique_ptr<Stream> source) {
    // Every early return below leaves the stream unusable; only the last line makes it ready.
    status_ = kStreamUnusable;
    if (!source) return;
    decoder_ = nullptr;
    // Parse with the source, then hand it to the decoder.
    std::unique_ptr<Stream> src = std::move(source);
    const int32_t total = src->size();
    int32_t chunkStart = src->tell();
    bool ended = false;
    // Walks the chunks. Each has a 6-byte header with its type at 0 and, at 2, a length that
    // includes the header itself.
    while (!ended) {
        uint8_t h[6];
        if (total < 0 || chunkStart < 0 || !readExact(*src, h, 6)) return;
        const uint8_t type = h[0];
        const uint32_t length = le32(h + 2);
        // A chunk shorter than its own header would never move on.
        if (length < 6 || static_cast<uint64_t>(chunkStart) + length > static_cast<uint64_t>(total)) return;
        if (type == kPsndFormat) {
            uint8_t f[5];
            if (length < 11 || !readExact(*src, f, 5)) return;
            channels_ = f[0];
            bits_ = f[1];
            rateCode_ = f[2];
            order_ = f[4];
        } else if (type == kPsndMarkers) {
            uint8_t m[4];
            if (length < 10 || !readExact(*src, m, 4)) return;
            const uint32_t count = le16(m + 2);
            // Checked before the list is sized, so the count cannot ask for more markers than the
            // chunk holds: three need 34 bytes.
            if (10 + 8ull * count > length) return;
            markers_.resize(count);
            for (PsndMarker& marker : markers_) {
                uint8_t e[8];
                if (!readExact(*src, e, 8)) return;
                marker.sample = le32(e);
                // The filter's state at the marker's sample, which lets decoding resume there
                // without the samples before it.
                std::memcpy(marker.history.data(), e + 4, 4);
            }
        }
        // Moving by the declared length passes over unknown chunk types and any bytes not read
        // above.
        if (src->seek(chunkStart + static_cast<int32_t>(length)) != kStreamGood) return;
        // The end chunk is stepped over as well, so the source then stands at the block header,
        // which the decoder looks for at the current position.
        ended = type == kPsndEnd;
        chunkStart += static_cast<int32_t>(length);
    }
    decoder_ = std::make_unique<BlockSoundDecoder>(std::move(src));
    if (decoder_->status() != 0) return;
    // A marker past the sound's end could never be reached by a seek.
    std::erase_if(markers_, [this](const PsndMarker& m) { return m.sample > decoder_->sampleCount(); });
    regionStart_ = 0;
    regionEnd_ = static_cast<int32_t>(decoder_->sampleCount());
    status_ = 0;
}

// The copy parses the chunks again from a cloned source; this stream's position, region and filter
// history are not carried over.
std::unique_ptr<Stream> ChunkedSoundStream::clone() const {
    if (!decoder_ || !decoder_->source()) return nullptr;
    auto source = decoder_->source()->clone();
    if (!source) return nullptr;
    return std::make_unique<ChunkedSoundStream>(std::move(source));
}

int32_t ChunkedSoundStream::size() { return static_cast<int32_t>(sampleCount()); }

// Undoes differencing in place with as many nested running sums as the order says; other orders
// leave the data as it is. A byte of 128 means no change, since 128 + 128 wraps to 0. In order 1,
// from a history of 128, the bytes 130, 127 become 130, 129.
void ChunkedSoundStream::filter(uint8_t* data, uint32_t n) {
    uint8_t* h = history_.data();
    switch (order_) {
    case 1:
        for (uint32_t i = 0; i < n; ++i) data[i] = h[0] = static_cast<uint8_t>(h[0] + data[i] + 128);
        break;
    case 2:
        // h[1] is the running step and h[0] the sample. From a history of 128s, the bytes 129, 128
        // give 129, 130: the second byte keeps the step of 1 going.
        for (uint32_t i = 0; i < n; ++i) {
            h[1] = static_cast<uint8_t>(h[1] + data[i] + 128);
            data[i] = h[0] = static_cast<uint8_t>(h[0] + h[1] + 128);
        }
        break;
    case 3:
        for (uint32_t i = 0; i < n; ++i) {
            h[2] = static_cast<uint8_t>(h[2] + data[i] + 128);
            h[1] = static_cast<uint8_t>(h[1] + h[2] + 128);
            data[i] = h[0] = static_cast<uint8_t>(h[0] + h[1] + 128);
        }
        break;
    case 4:
        // The sums run from the highest order down, as each needs the value just updated before
        // it.
        for (uint32_t i = 0; i < n; ++i) {
            h[3] = static_cast<uint8_t>(h[3] + data[i] + 128);
            h[2] = static_cast<uint8_t>(h[2] + h[3] + 128);
            h[1] = static_cast<uint8_t>(h[1] + h[2] + 128);
            data[i] = h[0] = static_cast<uint8_t>(h[0] + h[1] + 128);
        }
        break;
    default: break;
    }
}

int ChunkedSoundStream::read(uint8_t* buffer, uint32_t& length) {
    if (status_ != 0 || !decoder_) {
        length = 0;
        return kStreamUnusable;
    }
    // Dropped samples still go through the filter, because the history must be right when the
    // target is reached.
    while (pending_ > 0) {
        uint32_t got = std::min<uint32_t>(pending_, static_cast<uint32_t>(scratch_.size()));
        const int r = decoder_->read(scratch_.data(), got);
        filter(scratch_.data(), got);
        pending_ -= std::min(got, pending_);
        // An end or error matters here only if samples are still missing; one that comes with the
        // last pending sample is let through.
        if (r != kStreamGood && pending_ > 0) {
            length = 0;
            return r;
        }
        if (got == 0) {
            length = 0;
            return r == kStreamGood ? kStreamError : r;
        }
    }
    const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(regionEnd_) - regionStart_ - position_);
    uint32_t got = static_cast<uint32_t>(std::min<int64_t>(length, room));
    int result = kStreamGood;
    if (got > 0) result = decoder_->read(buffer, got);
    filter(buffer, got);
    position_ += static_cast<int32_t>(got);
    length = got;
    // Once the loop point is passed, the position is counted from it: with start 0, loop point 500
    // and position 600, the position becomes 100. The test against regionStart_ keeps this from
    // happening twice.
    if (loopPoint_ > 0 && loopPoint_ != regionStart_ && regionStart_ + position_ >= loopPoint_) {
        // From now on the region begins at the loop point: a seek to 0 goes there.
        position_ += regionStart_ - loopPoint_;
        // This must follow the change of position_, which needs the old regionStart_.
        setStart(loopPoint_);
    }
    if (regionStart_ + position_ >= regionEnd_) return kStreamEnd;
    return result;
}

// The filter history is known only at markers and at the start of the sound, so decoding resumes
// at the nearest of these at or below the target. With region start 500, position 20 and a marker
// at 448, `from` is -52 and 72 samples are pending.
int ChunkedSoundStream::seek(int32_t position) {
    if (status_ != 0 || !decoder_) return kStreamUnusable;
    const int32_t span = std::max(0, regionEnd_ - regionStart_);
    const int32_t p = std::clamp(position, 0, span);
    const uint32_t target = static_cast<uint32_t>(regionStart_ + p);
    const PsndMarker* best = nullptr;
    for (const PsndMarker& m : markers_)
        if (m.sample <= target && (!best || m.sample > best->sample)) best = &m;
    int32_t from;
    if (best) {
        from = static_cast<int32_t>(best->sample) - regionStart_;
        history_ = best->history;
    } else {
        from = -regionStart_;
        // 128 throughout is the neutral history, from which an unchanging input of 128 gives
        // silence at 128.
        history_ = {128, 128, 128, 128};
    }
    const int r = decoder_->seek(from);
    pending_ = static_cast<uint32_t>(p - from);
    // Already set to the target, although the samples before it are dropped only by the next read.
    position_ = p;
    return r;
}

// position_ is left alone and so counts from the new start at once; it needs a seek afterwards, or
// adjusting beforehand as read does at the loop point.
int ChunkedSoundStream::setStart(int32_t position) {
    const int32_t v = std::clamp<int32_t>(position, 0, static_cast<int32_t>(sampleCount()));
    regionStart_ = v;
    if (decoder_) decoder_->setStart(v);
    return kStreamGood;
}

// The exact end is kept by read through regionEnd_; the decoder only narrows its source to the
// coded bytes needed.
int ChunkedSoundStream::setEnd(int32_t position) {
    const int32_t v = std::clamp<int32_t>(position, 0, static_cast<int32_t>(sampleCount()));
    regionEnd_ = v;
    if (decoder_) decoder_->setEnd(v);
    return kStreamGood;
}

}  // namespace trail
