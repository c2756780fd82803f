// Byte streams for the compressed sounds: a memory stream over a resource
// read whole, a buffered file stream over a resource's byte range inside the
// resource library, and the sound-stream interface with a sample format and
// a play region. Readers mostly ask for a pointer to the next bytes and skip
// what they used, so the streams hand out contiguous runs without copying.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trail {

// Results of read, getBuffer, seek and skip.
enum StreamResult : int {
    kStreamGood = 0,
    kStreamEnd = 1,
    kStreamAgain = 2,  // nothing buffered yet: call again
    kStreamError = 3,
    kStreamUnusable = 4,
};

class Stream {
public:
    virtual ~Stream() = default;

    // A new, independent stream over the same bytes at position 0.
    virtual std::unique_ptr<Stream> clone() const { return nullptr; }
    // Reads up to `length` bytes; `length` becomes the count delivered.
    virtual int read(uint8_t* buffer, uint32_t& length);
    // The next bytes in place, without copying.
    virtual int getBuffer(const uint8_t*& address, uint32_t& available);
    // Positions are relative to the region start.
    virtual int seek(int32_t position);
    virtual int skip(int32_t count);
    virtual int32_t tell() { return 0; }
    virtual int32_t size() { return -1; }
    virtual int setStart(int32_t position);
    virtual int setEnd(int32_t position);

    uint16_t status() const { return status_; }
    int32_t regionStart() const { return regionStart_; }
    int32_t regionEnd() const { return regionEnd_; }

protected:
    uint16_t status_ = 0;  // 0 good, 4 unusable
    int32_t regionStart_ = 0;
    int32_t regionEnd_ = 0;
};

// Over bytes it does not own.
class MemoryStream : public Stream {
public:
    MemoryStream(const uint8_t* base, uint32_t size);
    std::unique_ptr<Stream> clone() const override;
    int getBuffer(const uint8_t*& address, uint32_t& available) override;
    int seek(int32_t position) override;
    int skip(int32_t count) override;
    int32_t tell() override;
    int32_t size() override;

private:
    const uint8_t* base_;
    uint32_t size_;
    uint32_t position_ = 0;  // from the first byte
};

// Reads `length` bytes at `offset` of the underlying file into `dst`;
// returns the count read (short or negative on failure). The library file
// is shared, so every call positions the file itself.
using FileReader = std::function<int32_t(uint32_t offset, uint8_t* dst, uint32_t length)>;

// Reads a byte range of a file through two halves of one buffer, which
// share `overlap` bytes so a reader always gets that many in one piece.
class BufferedFileStream : public Stream {
public:
    BufferedFileStream(FileReader file, uint32_t fileStart, uint32_t length, uint32_t bufferSize, uint16_t overlap);
    std::unique_ptr<Stream> clone() const override;
    int getBuffer(const uint8_t*& address, uint32_t& available) override;
    int seek(int32_t position) override;
    int skip(int32_t count) override;
    int32_t tell() override;
    int32_t size() override { return static_cast<int32_t>(length_); }

    // Counts file reads (for tests of the read-ahead).
    uint32_t fileReads() const { return fileReads_; }

private:
    struct Half {
        uint32_t bytesRead = 0;
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
        uint32_t position = 0;
        bool last = false;
        bool empty = true;
    };
    void load(int index, uint32_t position);
    void fill();

    FileReader file_;
    uint32_t fileStart_;
    uint32_t length_;
    uint32_t bufferSize_;
    uint16_t overlap_;
    std::vector<uint8_t> buffer_;
    Half halves_[2];
    int loaded_ = 0;
    int current_ = 0;
    uint32_t offset_ = 0;
    uint32_t pending_ = 0;
    uint32_t fileReads_ = 0;
};

// A stream of samples with a format and a play region with a loop point.
class SoundStream : public Stream {
public:
    virtual int channels() { return 1; }
    virtual int bitsPerSample() { return 8; }
    // Sample rate in kHz: 11 means 11025 a second, 22 means 22050.
    virtual int rateCode() { return 22; }
    virtual int setRegion(int32_t start, int32_t loopPoint, int32_t end, int flag);
    virtual int copyPosition(SoundStream& other);

    int32_t loopPoint() const { return loopPoint_; }

protected:
    int32_t loopPoint_ = -1;
};

}  // namespace trail
