// The resource file writer (see resfile.h).
#include "tools/glimres/resfile.h"

#include <stdexcept>

namespace glimres {

// Low byte first: 0x1234 is stored as 34 12. Higher bits are dropped, so callers keep x within 16
// bits.
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Tags may come interleaved; entries of one tag still end up in one group. A type is created
// together with its first entry, so none is ever empty, and bytes() relies on that. Ids are not
// compared, so a repeated one is stored twice.
void ResFileWriter::add(const std::string& tag, uint16_t id, std::vector<uint8_t> bytes) {
    if (tag.size() != 4) throw std::invalid_argument("a resource tag has four letters");
    for (Type& t : types_) {
        if (t.tag == tag) {
            t.entries.push_back({id, std::move(bytes)});
            return;
        }
    }
    types_.push_back({tag, {{id, std::move(bytes)}}});
}

std::vector<uint8_t> ResFileWriter::bytes() const {
    size_t entries = 0;
    for (const Type& t : types_) entries += t.entries.size();
    // Four bytes of head, 8 a type and 16 an entry: two types with three entries take 4 + 16 + 48
    // = 68.
    const size_t dirSize = 4 + 8 * types_.size() + 16 * entries;
    // This limit also covers the entry offsets below, which lie inside the directory.
    if (dirSize > 0xFFFF) throw std::length_error("the directory outgrows its 16-bit size");
    std::vector<uint8_t> out;
    put16(out, static_cast<uint32_t>(dirSize));
    put16(out, static_cast<uint32_t>(types_.size()));
    size_t entryOffset = 4 + 8 * types_.size();
    for (const Type& t : types_) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        // The count is stored less one, so a single entry gives 0.
        put16(out, static_cast<uint32_t>(t.entries.size() - 1));
        put16(out, static_cast<uint32_t>(entryOffset));
        entryOffset += 16 * t.entries.size();
    }
    // Data offsets count from the start of the file. They are summed in the same order in which
    // the last loop appends the bytes; both loops have to change together.
    uint32_t dataOffset = static_cast<uint32_t>(dirSize);
    for (const Type& t : types_) {
        for (const Entry& e : t.entries) {
            put16(out, e.id);
            out.push_back(0);  // flags
            out.push_back(0);  // spare
            put32(out, dataOffset);
            put32(out, static_cast<uint32_t>(e.bytes.size()));
            put32(out, 0);  // the memory word
            dataOffset += static_cast<uint32_t>(e.bytes.size());
        }
    }
    for (const Type& t : types_)
        for (const Entry& e : t.entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

std::vector<uint8_t> StringTable(const std::vector<std::string>& strings) {
    std::vector<uint8_t> out;
    put16(out, static_cast<uint32_t>(strings.size()));
    // Offsets count from the table's own start: "ab" and "c" give the offsets 6 and 9.
    uint32_t offset = static_cast<uint32_t>(2 + 2 * strings.size());
    for (const std::string& s : strings) {
        put16(out, offset);
        offset += static_cast<uint32_t>(s.size() + 1);
    }
    for (const std::string& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    return out;
}

// Twelve bytes a frame and no count in front, so a reader has to take the number of frames from
// the size.
std::vector<uint8_t> FrameTable(const std::vector<FrameRef>& frames) {
    std::vector<uint8_t> out;
    for (const FrameRef& f : frames) {
        put16(out, f.image);
        put16(out, 0);
        put16(out, static_cast<uint16_t>(f.top));
        put16(out, static_cast<uint16_t>(f.left));
        put16(out, static_cast<uint16_t>(f.bottom));
        put16(out, static_cast<uint16_t>(f.right));
    }
    return out;
}

}  // namespace glimres
