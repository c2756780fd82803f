/*
 * Serves resources by id from a pair of files, a sorted index and a data file. A load looks the id
 * up through a small record cache backed by a binary search, seeks in the data file and then
 * either reads the bytes as they are or walks a row of chunks, unpacking each with the bit-stream
 * decoder. The open files and the cache share one global state, so lookups find nothing until an
 * archive is open. A missing id leaves the destination untouched, whereas damaged data ends in a
 * fatal error.
 */
#include "exhibit/engine/archive.h"

#include <algorithm>
#include <array>
#include <vector>

#include "exhibit/engine/fatal.h"

namespace exhibit {

namespace {

struct Archive {
    std::unique_ptr<ByteFile> data;
    std::unique_ptr<ByteFile> index;
    std::array<ArchiveRecord, 8> cache{};
    // Slots are replaced in turn, so a slot number returned by FindResource holds its record until
    // eight further searches have succeeded.
    int nextSlot = 0;
    uint32_t searches = 0;
};

Archive g_archive;
FileOpener g_opener;

[[noreturn]] void damaged() { FatalError("*** Damaged Resource ***"); }

bool readRecord(ByteFile& f, uint32_t index, ArchiveRecord& r) {
    uint8_t b[ArchiveRecord::kSize];
    if (!f.seek(index * static_cast<uint32_t>(ArchiveRecord::kSize)) || f.read(b, sizeof b) != sizeof b) return false;
    r.id = ReadU16(b);
    r.unused = b[2];
    r.flags = b[3];
    r.offset = ReadU32(b + 4);
    r.unused2 = ReadU32(b + 8);
    r.size = ReadU32(b + 12);
    return true;
}

class BitReader {
public:
    BitReader(const uint8_t* in, size_t size) : in_(in), size_(size) {}
    // Reads `count` bits, least significant first; false when the input ends.
    bool bits(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            // The value is only partly filled when the input ends, so callers must not use it
            // after false.
            if (pos_ >= size_ * 8) return false;
            // Byte 0x05 yields 1, 0, 1 and then five zeros; the first bit read also becomes the
            // lowest bit of the value.
            uint32_t bit = (in_[pos_ >> 3] >> (pos_ & 7)) & 1;
            value |= bit << i;
            ++pos_;
        }
        return true;
    }

private:
    const uint8_t* in_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

void SetFileOpener(FileOpener opener) { g_opener = std::move(opener); }

std::unique_ptr<ByteFile> OpenDataFile(const std::string& name) {
    if (g_opener) return g_opener(name);
    return HostFile::open(name);
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
    size_t dot = name.find_last_of('.');
    size_t sep = name.find_last_of(":\\/");
    // A dot before the last separator belongs to a directory: "A.B\C" with ".RES" becomes
    // "A.B\C.RES".
    if (dot == std::string::npos || (sep != std::string::npos && sep > dot)) return name + extension;
    return name.substr(0, dot) + extension;
}

void OpenArchive(const std::string& name) {
    CloseArchive();
    std::string resName = ReplaceExtension(name, ".RES");
    std::string ndxName = ReplaceExtension(name, ".NDX");
    auto data = OpenDataFile(resName);
    if (!data) FileNotFound(resName);
    auto index = OpenDataFile(ndxName);
    if (!index) FileNotFound(ndxName);
    // Both files are stored together once both are open, so a lookup that finds an index can rely
    // on the data file too.
    g_archive.data = std::move(data);
    g_archive.index = std::move(index);
}

void CloseArchive() {
    // A fresh Archive also empties the cache; records left from the previous archive would answer
    // for the next one's ids.
    g_archive = Archive{};
}

bool ArchiveOpen() { return g_archive.data != nullptr; }
uint32_t IndexSearches() { return g_archive.searches; }

int FindResource(uint16_t id) {
    if (!g_archive.index) return kNotFound;
    // Empty slots carry the id 0xFFFF, so that id is kept from matching them and goes to the index
    // instead.
    for (int i = 0; i < 8; ++i)
        if (g_archive.cache[i].id == id && id != 0xFFFF) return i;
    ++g_archive.searches;
    ByteFile& f = *g_archive.index;
    // The division drops an incomplete record at the end. An empty index gives high = -1 and the
    // loop does not run.
    int32_t n = static_cast<int32_t>(f.size() / ArchiveRecord::kSize);
    int32_t low = 0, high = n - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        ArchiveRecord r;
        if (!readRecord(f, static_cast<uint32_t>(mid), r)) return kNotFound;
        if (r.id < id) {
            low = mid + 1;
        } else if (r.id > id) {
            high = mid - 1;
        } else {
            int slot = g_archive.nextSlot;
            g_archive.nextSlot = (slot + 1) % 8;
            g_archive.cache[slot] = r;
            return slot;
        }
    }
    return kNotFound;
}

// The mask keeps the subscript in range but turns kNotFound, 8, into slot 0, so callers test for
// kNotFound first.
const ArchiveRecord& CachedRecord(int slot) { return g_archive.cache[slot & 7]; }

uint32_t ResourceSize(uint16_t id) {
    int slot = FindResource(id);
    return slot == kNotFound ? 0 : g_archive.cache[slot].size;
}

void LoadResource(uint16_t id, uint8_t* destination, uint32_t skip, uint32_t length) {
    int slot = FindResource(id);
    if (slot == kNotFound || length == 0) return;
    const ArchiveRecord r = g_archive.cache[slot];
    ByteFile& f = *g_archive.data;
    // Added in 64 bits so that a large offset plus skip cannot wrap round to a valid position. For
    // a packed record skip counts stored bytes, so it has to land on a chunk head.
    uint64_t start = static_cast<uint64_t>(r.offset) + skip;
    if (start > f.size() || !f.seek(static_cast<uint32_t>(start))) damaged();
    if (!r.packed()) {
        uint32_t remaining = length;
        while (remaining) {
            uint32_t piece = std::min(remaining, kChunkSize);
            if (f.read(destination, piece) != piece) damaged();
            destination += piece;
            remaining -= piece;
        }
        return;
    }
    // Chunks: every one but the last unpacks to exactly 32 KB, and together
    // they make up the record's size. A caller asking for less than the
    // whole resource gets the front of it and nothing more is written.
    uint32_t remaining = length;
    uint32_t total = 0;
    std::vector<uint8_t> tail;
    while (remaining > 0) {
        uint8_t head[8];
        if (f.read(head, 8) != 8) damaged();
        uint32_t unpacked = ReadU32(head);
        uint32_t packed = ReadU32(head + 4);
        if (unpacked == 0 || unpacked > kChunkSize) damaged();
        if (static_cast<uint64_t>(total) + unpacked > r.size) damaged();
        // Only the last chunk may be short: 40000 bytes come as 32768 and 7232, and the second
        // passes because the total then equals the record's size.
        if (unpacked < kChunkSize && total + unpacked < r.size) damaged();
        // The sum can wrap in 32 bits; the test for next lying before the current position catches
        // that.
        uint32_t next = f.tell() + packed;
        if (packed > f.size() || next > f.size() || next < f.tell()) damaged();
        // A chunk is unpacked whole, so it goes straight to the destination only if it fits. For
        // 33000 of 40000 bytes, the second chunk's 7232 go to tail and 232 are copied.
        if (unpacked <= remaining) {
            LzUnpack(f, destination, packed, unpacked);
        } else {
            tail.resize(unpacked);
            LzUnpack(f, tail.data(), packed, unpacked);
            std::copy_n(tail.begin(), remaining, destination);
        }
        if (!f.seek(next)) damaged();
        total += unpacked;
        uint32_t step = std::min(unpacked, remaining);
        destination += step;
        remaining -= step;
    }
}

void LoadWholeResource(uint16_t id, uint8_t* destination) {
    LoadResource(id, destination, 0, ResourceSize(id));
}

LzStatus LzDecode(const uint8_t* in, size_t inSize, uint8_t* out, uint32_t outSize) {
    BitReader br(in, inSize);
    uint32_t pos = 0;
    while (pos < outSize) {
        uint32_t bit;
        if (!br.bits(1, bit)) return LzStatus::InputEnded;
        // A set bit announces a literal of 8 bits. A clear one announces a match: a width bit, 10
        // or 13 distance bits, then the length.
        if (bit) {
            uint32_t literal;
            if (!br.bits(8, literal)) return LzStatus::InputEnded;
            out[pos++] = static_cast<uint8_t>(literal);
            continue;
        }
        uint32_t wide, distance;
        if (!br.bits(1, wide) || !br.bits(wide ? 13 : 10, distance)) return LzStatus::InputEnded;
        int zeros = 0;
        for (;;) {
            if (!br.bits(1, bit)) return LzStatus::InputEnded;
            if (bit) break;
            if (++zeros > 7) return LzStatus::BadLength;
        }
        uint32_t v;
        if (!br.bits(zeros + 2, v)) return LzStatus::InputEnded;
        // The count of zeros selects a length range and v the place in it, without gaps: no zeros
        // gives 2 to 5, one gives 6 to 13, seven give 510 to 1021.
        uint32_t length = v + (1u << (zeros + 2)) - 2;
        // The stored distance is one less than the real one, so 0 means the byte just written; a
        // match may not begin before the output does.
        if (distance + 1 > pos) return LzStatus::BadDistance;
        // A last match that runs past the end is cut there.
        length = std::min(length, outSize - pos);
        uint32_t from = pos - distance - 1;
        // Bytewise and forward, since a match may read what it has just written: distance 0 and
        // length 5 repeat the last byte five times.
        for (uint32_t i = 0; i < length; ++i) out[pos++] = out[from + i];
    }
    return LzStatus::Ok;
}

void LzUnpack(ByteFile& file, uint8_t* destination, uint32_t packedSize, uint32_t unpackedSize) {
    // A chunk of literals only takes 9 bits a byte; anything much larger is damaged.
    if (packedSize > 2 * kChunkSize) damaged();
    std::vector<uint8_t> in(packedSize);
    if (file.read(in.data(), packedSize) != packedSize) damaged();
    if (LzDecode(in.data(), in.size(), destination, unpackedSize) != LzStatus::Ok) damaged();
}

}  // namespace exhibit
