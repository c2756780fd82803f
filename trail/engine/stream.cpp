/*
 * Serves bytes in contiguous runs, from memory or from a range of a file, with positions counted
 * from a movable region start. A reader takes a pointer from getBuffer, then calls skip for what
 * it used, which ends in a seek. The buffered stream keeps one half under the reader and
 * read-ahead in the other; seek swaps them as the reader moves on, and fill reloads the freed half
 * through load. loaded_, current_ and offset_ describe that state together, so they must change
 * together.
 */
#include "trail/engine/stream.h"

#include <algorithm>

namespace trail {

int Stream::read(uint8_t*, uint32_t& length) {
    length = 0;
    return kStreamEnd;
}

int Stream::getBuffer(const uint8_t*& address, uint32_t& available) {
    address = nullptr;
    available = 0;
    return kStreamEnd;
}

int Stream::seek(int32_t) { return kStreamEnd; }
int Stream::skip(int32_t) { return kStreamEnd; }

// Moves the origin, not the reader: a memory stream at byte 100 that had start 0 now tells 0
// instead of 100 after setStart(100).
int Stream::setStart(int32_t position) {
    regionStart_ = position;
    return kStreamGood;
}

int Stream::setEnd(int32_t position) {
    regionEnd_ = position;
    return kStreamGood;
}

// ---------------------------------------------------------------------------

MemoryStream::MemoryStream(const uint8_t* base, uint32_t size) : base_(base), size_(base ? size : 0) {
    regionEnd_ = static_cast<int32_t>(std::min<uint32_t>(size_, INT32_MAX));
}

std::unique_ptr<Stream> MemoryStream::clone() const { return std::make_unique<MemoryStream>(base_, size_); }

int MemoryStream::getBuffer(const uint8_t*& address, uint32_t& available) {
    // A null base was given size 0 in the constructor, so this test also keeps it out of the sum
    // below.
    if (position_ < size_) {
        address = base_ + position_;
        available = size_ - position_;
        return kStreamGood;
    }
    address = nullptr;
    available = 0;
    return kStreamEnd;
}

// Positions count from the region start, so a reader that narrowed the
// region finds the same bytes whatever stream it reads.
int MemoryStream::seek(int32_t position) {
    // Added in 64 bits, since two int32_t values can overflow. A target outside the data still
    // moves the reader: start 10 and position -20 give -10, so it stands at byte 0 and gets
    // kStreamEnd.
    const int64_t p = static_cast<int64_t>(regionStart_) + position;
    if (p < 0) {
        position_ = 0;
        return kStreamEnd;
    }
    if (p > static_cast<int64_t>(size_)) {
        position_ = size_;
        return kStreamEnd;
    }
    position_ = static_cast<uint32_t>(p);
    return kStreamGood;
}

int MemoryStream::skip(int32_t count) { return seek(tell() + count); }

int32_t MemoryStream::tell() { return static_cast<int32_t>(position_) - regionStart_; }

int32_t MemoryStream::size() { return static_cast<int32_t>(std::min<uint32_t>(size_, INT32_MAX)); }

// ---------------------------------------------------------------------------

BufferedFileStream::BufferedFileStream(FileReader file, uint32_t fileStart, uint32_t length, uint32_t bufferSize,
                                       uint16_t overlap)
    : file_(std::move(file)), fileStart_(fileStart), length_(std::min<uint32_t>(length, INT32_MAX)),
      bufferSize_(std::max<uint32_t>(bufferSize, 2)), overlap_(overlap) {
    // Halves must move forward: the overlap stays below half a half.
    overlap_ = static_cast<uint16_t>(std::min<uint32_t>(overlap_, bufferSize_ / 4));
    buffer_.resize(bufferSize_);
    halves_[0].capacity = bufferSize_ / 2;
    halves_[0].data = buffer_.data();
    halves_[1].capacity = bufferSize_ - halves_[0].capacity;
    halves_[1].data = buffer_.data() + halves_[0].capacity;
    regionEnd_ = static_cast<int32_t>(length_);
    load(0, 0);
    current_ = 0;
}

std::unique_ptr<Stream> BufferedFileStream::clone() const {
    // Built through the constructor, because the halves hold raw pointers into buffer_; a plain
    // member copy would leave them aimed at this stream's buffer.
    return std::make_unique<BufferedFileStream>(file_, fileStart_, length_, bufferSize_, overlap_);
}

void BufferedFileStream::load(int index, uint32_t position) {
    Half& h = halves_[index];
    // Read-ahead past the region's end wraps to its start, so a looping
    // reader finds the start already buffered.
    if (regionEnd_ >= 0 && static_cast<int64_t>(regionEnd_) < static_cast<int64_t>(position))
        position = static_cast<uint32_t>(std::max(regionStart_, 0));
    // At the very end nothing is left to want: the file is not read, and the half counts as loaded
    // with 0 bytes and last set.
    position = std::min(position, length_);
    h.position = position;
    h.last = static_cast<uint64_t>(position) + h.capacity >= length_;
    const uint32_t want = std::min(h.capacity, length_ - position);
    int32_t got = 0;
    if (want > 0 && file_) {
        ++fileReads_;
        got = file_(fileStart_ + position, h.data, want);
    }
    if (got < 0 || static_cast<uint32_t>(got) < want) {
        // A failed or short read: the data ends with what this half holds.
        h.bytesRead = got < 0 ? 0 : static_cast<uint32_t>(got);
        h.last = true;
    } else {
        h.bytesRead = static_cast<uint32_t>(got);
    }
    h.empty = false;
    ++loaded_;
}

void BufferedFileStream::fill() {
    if (loaded_ == 0) {
        current_ = 0;
        load(0, pending_);
    } else if (loaded_ == 1) {
        const Half& c = halves_[current_];
        // The next half starts overlap_ bytes before this one ends. Halves of 2048 with an overlap
        // of 16 start at 0, 2032 and 4064.
        load(1 - current_, c.position + c.capacity - overlap_);
    }
}

int BufferedFileStream::getBuffer(const uint8_t*& address, uint32_t& available) {
    fill();
    const Half& c = halves_[current_];
    if (offset_ >= c.bytesRead) {
        address = nullptr;
        available = 0;
        return c.last ? kStreamEnd : kStreamAgain;
    }
    address = c.data + offset_;
    available = c.bytesRead - offset_;
    return kStreamGood;
}

int BufferedFileStream::seek(int32_t position) {
    int64_t p = static_cast<int64_t>(regionStart_) + position;
    int result = kStreamGood;
    if (p < 0) {
        p = 0;
        result = kStreamEnd;
    } else if (p > static_cast<int64_t>(length_)) {
        p = length_;
        result = kStreamEnd;
    }
    const uint32_t abs = static_cast<uint32_t>(p);
    const Half& c = halves_[current_];
    // The last overlap_ bytes of a half belong to the other one, so a reader that stays has more
    // than overlap_ bytes of capacity ahead. With 2048 and 16, offset 2031 stays and 2032 moves
    // on.
    if (loaded_ > 0 && abs >= c.position && abs - c.position < c.capacity - overlap_) {
        offset_ = abs - c.position;
        return result;
    }
    const Half& o = halves_[1 - current_];
    if (loaded_ == 2 && abs >= o.position && abs - o.position < o.capacity - overlap_) {
        current_ = 1 - current_;
        // The half just left is free again; with loaded_ at 1, fill loads it with what follows the
        // new current half.
        loaded_ = 1;
        offset_ = abs - o.position;
        fill();
        return result;
    }
    // Neither half covers the target, so both are dropped and fill starts over at pending_. The
    // other half follows at the next getBuffer.
    offset_ = 0;
    loaded_ = 0;
    pending_ = abs;
    fill();
    return result;
}

int BufferedFileStream::skip(int32_t count) {
    if (loaded_ == 0) fill();
    if (loaded_ == 0) return kStreamAgain;
    return seek(static_cast<int32_t>(halves_[current_].position) - regionStart_ + static_cast<int32_t>(offset_) +
                count);
}

int32_t BufferedFileStream::tell() {
    if (loaded_ == 0) return static_cast<int32_t>(pending_) - regionStart_;
    return static_cast<int32_t>(halves_[current_].position + offset_) - regionStart_;
}

// ---------------------------------------------------------------------------

int SoundStream::setRegion(int32_t start, int32_t loopPoint, int32_t end, int) {
    setStart(start);
    setEnd(end);
    loopPoint_ = loopPoint;
    seek(0);
    return kStreamGood;
}

int SoundStream::copyPosition(SoundStream& other) {
    // When the other stream's region starts at its loop point, this one takes its own loop point
    // as start too. That comes before the seek, since tell() counts from the region start.
    if (other.regionStart() == other.loopPoint()) setStart(loopPoint_);
    return seek(other.tell());
}

}  // namespace trail
