/*
 * Serves bytes from memory or from a host file through one interface, where reads advance a
 * position and seeks set it. A seek in memory accepts a position past the end, and the next read
 * there returns 0. A host file is measured once, when it is opened.
 */
#include "exhibit/engine/bytefile.h"

#include <algorithm>
#include <cstring>

namespace exhibit {

size_t MemoryFile::read(uint8_t* dst, size_t length) {
    // With 10 bytes held and the position at 8, asking for 5 gives 2. Limiting the position first
    // keeps the subtraction from wrapping.
    size_t n = std::min<size_t>(length, bytes_.size() - std::min<size_t>(pos_, bytes_.size()));
    if (n) std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += static_cast<uint32_t>(n);
    return n;
}

bool MemoryFile::seek(uint32_t position) {
    pos_ = position;
    return true;
}

std::unique_ptr<HostFile> HostFile::open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    return std::unique_ptr<HostFile>(new HostFile(f));
}

HostFile::HostFile(std::FILE* f) : f_(f) {
    std::fseek(f_, 0, SEEK_END);
    long n = std::ftell(f_);
    size_ = n < 0 ? 0 : static_cast<uint32_t>(std::min<long>(n, 0x7FFFFFFF));
    std::fseek(f_, 0, SEEK_SET);
}

HostFile::~HostFile() { std::fclose(f_); }

size_t HostFile::read(uint8_t* dst, size_t length) { return std::fread(dst, 1, length, f_); }

bool HostFile::seek(uint32_t position) { return std::fseek(f_, static_cast<long>(position), SEEK_SET) == 0; }

uint32_t HostFile::tell() const {
    long n = std::ftell(f_);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

}  // namespace exhibit
