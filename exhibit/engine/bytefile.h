// A readable file the engine reads data through: the game's DOS files, a host
// file for the tools, or bytes in memory for tests and fuzzing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace exhibit {

class ByteFile {
public:
    virtual ~ByteFile() = default;
    // Reads up to `length` bytes; returns how many were read.
    virtual size_t read(uint8_t* dst, size_t length) = 0;
    virtual bool seek(uint32_t position) = 0;
    virtual uint32_t tell() const = 0;
    virtual uint32_t size() const = 0;
};

class MemoryFile : public ByteFile {
public:
    explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    size_t read(uint8_t* dst, size_t length) override;
    bool seek(uint32_t position) override;
    uint32_t tell() const override { return pos_; }
    uint32_t size() const override { return static_cast<uint32_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t pos_ = 0;
};

class HostFile : public ByteFile {
public:
    static std::unique_ptr<HostFile> open(const std::string& path);
    ~HostFile() override;
    size_t read(uint8_t* dst, size_t length) override;
    bool seek(uint32_t position) override;
    uint32_t tell() const override;
    uint32_t size() const override { return size_; }

private:
    explicit HostFile(std::FILE* f);
    std::FILE* f_;
    uint32_t size_ = 0;
};

// Little-endian readers over a byte span.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace exhibit
