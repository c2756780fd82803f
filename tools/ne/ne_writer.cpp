/*
 * Builds a 16-bit Windows library (NE format) that carries resources, in memory and from front to
 * back: DOS stub, room for the header, tables, two small segments, resource data. Positions not
 * yet known are written as zero, remembered, and patched once the data has its place. The NE
 * header comes last because it needs the place of every table. Failures return a message through
 * error and no bytes.
 */
#include "tools/ne/ne_writer.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace tools::ne {
namespace {

// A growing little-endian byte buffer. The patch methods overwrite bytes that are already there
// and never extend the buffer, so the slot has to be written first.
class Out {
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    // The length goes into one byte, so a string must not exceed 255 bytes; writeLibrary checks
    // the names and the description before they get here.
    void pascal(const std::string& s) {
        u8(static_cast<uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void raw(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
    void patch16(size_t at, uint16_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void patch32(size_t at, uint32_t v) {
        patch16(at, static_cast<uint16_t>(v));
        patch16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    // Pads with zeros to a multiple of 2^shift: with shift 4, a size of 35 grows to 48.
    void align(unsigned shift) {
        while (bytes.size() % (size_t{1} << shift) != 0) u8(0);
    }
    size_t size() const { return bytes.size(); }
    std::vector<uint8_t> bytes;
};

constexpr size_t kNeOffset = 0x80;
constexpr unsigned kSegmentShift = 4;

// The DOS stub: prints a line and ends.
void writeStub(Out& out) {
    // The header size field is 4 paragraphs, 64 bytes, so the stub's code has to start at 0x40.
    // The padding to 0x3C and the 32-bit offset after it end exactly there.
    const uint8_t header[] = {'M', 'Z', 0x80, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
                              0xFF, 0xFF, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x40, 0x00};
    for (uint8_t b : header) out.u8(b);
    while (out.size() < 0x3C) out.u8(0);
    out.u32(kNeOffset);
    // push cs; pop ds; mov dx,msg; mov ah,9; int 21h; mov ax,4C01h; int 21h
    const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    for (uint8_t b : code) out.u8(b);
    // The code is 14 bytes long, so the text starts at 0x0E, the address loaded into dx. From here
    // to kNeOffset there is room for 50 bytes; a longer text would push the NE header away from
    // the offset stored above.
    for (char c : std::string("This program needs Windows 3.0 or later.\r\n$")) out.u8(static_cast<uint8_t>(c));
    while (out.size() < kNeOffset) out.u8(0);
}

bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> writeLibrary(const Library& library, std::string& error) {
    // Besides the length limit, the module name may not be empty: a zero length byte is what ends
    // the name table.
    if (library.moduleName.empty() || library.moduleName.size() > 255 || library.description.size() > 255)
        return fail(error, "bad module name or description"), std::nullopt;
    if (library.resourceShift > 15) return fail(error, "resource alignment shift too large"), std::nullopt;

    // Resources grouped by type, in the order each type first appears.
    std::vector<win16::ResId> types;
    // Keyed by the index into types, so both have to be filled together. The pointers refer to the
    // caller's library and are used only during this call.
    std::map<size_t, std::vector<const win16::ResourceEntry*>> byType;
    for (const auto& r : library.resources) {
        size_t t = 0;
        while (t < types.size() && !(types[t] == r.type)) ++t;
        if (t == types.size()) types.push_back(r.type);
        byType[t].push_back(&r);
        for (const win16::ResId* id : {&r.type, &r.name}) {
            // A name has to fit its length byte. A number has to leave the top bit free, because
            // the tables set that bit to tell numbers from name offsets.
            if (id->isName() ? id->name.size() > 255 : id->number > 0x7FFF)
                return fail(error, "resource type or name out of range"), std::nullopt;
        }
    }

    Out out;
    writeStub(out);
    const size_t ne = out.size();
    // Reserves the 64 bytes of the NE header, which are copied in at the end; table offsets in it
    // count from ne.
    out.bytes.resize(ne + 0x40, 0);

    // Segment table: code (1), data (2).
    const size_t segmentTable = out.size();
    // The positions matter: the header starts the library at offset 0 and the entry table points
    // at offset 4 for WEP. A change in the length of the first routine has to be carried over
    // there.
    const uint8_t code[] = {0xB8, 0x01, 0x00, 0xCB,         // 0: library entry: mov ax,1; retf
                            0xB8, 0x01, 0x00, 0xCA, 0x02, 0x00};  // 4: WEP: mov ax,1; retf 2
    const uint16_t dataSize = 16;
    // Each row is four words: place, length, flags, memory size. The place stays zero until the
    // segment is written and patched.
    out.u16(0), out.u16(sizeof code), out.u16(0x0D50), out.u16(sizeof code);  // moveable, pure, preload, discardable
    out.u16(0), out.u16(dataSize), out.u16(0x0C51), out.u16(dataSize);        // data, moveable, preload

    // Resource table; names follow the types.
    const size_t resourceTable = out.size();
    out.u16(library.resourceShift);
    std::vector<std::pair<size_t, const win16::ResourceEntry*>> dataSlots;  // patch position, entry
    std::vector<std::pair<size_t, std::string>> namePatches;
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t typePos = out.size();
        // Type number 10 becomes 0x800A. A named type gets zero for now and later the offset of
        // its name, counted from the start of the resource table.
        out.u16(types[t].isName() ? 0 : static_cast<uint16_t>(0x8000 | types[t].number));
        if (types[t].isName()) namePatches.push_back({typePos, types[t].name});
        const auto& entries = byType[t];
        if (entries.size() > 0x7FFF) return fail(error, "too many resources of one type"), std::nullopt;
        out.u16(static_cast<uint16_t>(entries.size()));
        out.u32(0);
        for (const win16::ResourceEntry* r : entries) {
            dataSlots.push_back({out.size(), r});
            // Offset and length, in alignment units, are patched at the remembered position and
            // two bytes after it.
            out.u16(0), out.u16(0), out.u16(r->flags);
            const size_t namePos = out.size();
            out.u16(r->name.isName() ? 0 : static_cast<uint16_t>(0x8000 | r->name.number));
            if (r->name.isName()) namePatches.push_back({namePos, r->name.name});
            out.u16(0), out.u16(0);
        }
    }
    // A zero type ends the list; the names begin right behind it.
    out.u16(0);
    // A name used several times is stored once, and all its users are patched to the same offset.
    std::map<std::string, uint16_t> nameOffsets;
    for (const auto& [pos, name] : namePatches) {
        auto it = nameOffsets.find(name);
        if (it == nameOffsets.end()) {
            // A larger offset would set the top bit and be read as a number.
            if (out.size() - resourceTable > 0x7FFF) return fail(error, "resource names too long"), std::nullopt;
            it = nameOffsets.emplace(name, static_cast<uint16_t>(out.size() - resourceTable)).first;
            out.pascal(name);
        }
        out.patch16(pos, it->second);
    }
    out.u8(0);

    const size_t residentNames = out.size();
    out.pascal(library.moduleName), out.u16(0);
    out.pascal("WEP"), out.u16(1);
    out.u8(0);

    const size_t moduleRefs = out.size();
    out.u16(1);  // KERNEL, at offset 1 of the imported names
    const size_t importedNames = out.size();
    // An empty name takes offset 0, which puts KERNEL at offset 1 as the module reference says.
    out.u8(0);
    out.pascal("KERNEL");

    // Entry table: one moveable bundle holding WEP (ordinal 1) in segment 1.
    const size_t entryTable = out.size();
    // One entry, 0xFF for moveable; then the flags, the bytes CD 3F (int 3Fh), segment 1 and
    // offset 4 within it.
    out.u8(1), out.u8(0xFF);
    out.u8(0x03), out.u8(0xCD), out.u8(0x3F), out.u8(1), out.u16(4);
    out.u8(0);
    const size_t entryEnd = out.size();

    const size_t nonResident = out.size();
    out.pascal(library.description), out.u16(0);
    out.u8(0);
    const size_t nonResidentSize = out.size() - nonResident;

    // Segment contents.
    out.align(kSegmentShift);
    // Segment places count in units of 16 bytes, so the alignment just before is needed for the
    // shift to lose nothing.
    out.patch16(segmentTable, static_cast<uint16_t>(out.size() >> kSegmentShift));
    for (uint8_t b : code) out.u8(b);
    out.align(kSegmentShift);
    // Rows are 8 bytes long, so this is the first word of the data segment's row.
    out.patch16(segmentTable + 8, static_cast<uint16_t>(out.size() >> kSegmentShift));
    for (uint16_t i = 0; i < dataSize; ++i) out.u8(0);

    // Resource contents, each aligned, in table order.
    for (const auto& [pos, r] : dataSlots) {
        out.align(library.resourceShift);
        const uint64_t unit = uint64_t{1} << library.resourceShift;
        const uint64_t offset = out.size() / unit;
        // Lengths round up to whole units: 20 bytes at shift 4 are stored as 2. A reader therefore
        // sees the padding as part of the resource.
        const uint64_t length = (r->bytes.size() + unit - 1) / unit;
        if (offset > 0xFFFF || length > 0xFFFF)
            return fail(error, "library too large for alignment shift " + std::to_string(library.resourceShift)),
                   std::nullopt;
        out.patch16(pos, static_cast<uint16_t>(offset));
        out.patch16(pos + 2, static_cast<uint16_t>(length));
        out.raw(r->bytes);
    }
    // Pads the last resource too, so that its rounded length does not reach past the end of the
    // file.
    out.align(library.resourceShift);

    // The NE header.
    const auto rel = [&](size_t at) { return static_cast<uint16_t>(at - ne); };
    // The fields add up to exactly the 64 bytes reserved; one more would overwrite the start of
    // the segment table.
    Out h;
    h.u8('N'), h.u8('E'), h.u8(5), h.u8(10);
    h.u16(rel(entryTable)), h.u16(static_cast<uint16_t>(entryEnd - entryTable));
    h.u32(0);                  // CRC
    h.u16(0x8000 | 0x0001 | 0x0300);  // library, single data, Windows API
    h.u16(2);                  // automatic data segment
    h.u16(0), h.u16(0);        // heap, stack
    h.u16(0), h.u16(1);        // CS:IP = 1:0000, the library entry
    h.u32(0);                  // SS:SP
    h.u16(2);                  // segments
    h.u16(1);                  // module references
    h.u16(static_cast<uint16_t>(nonResidentSize));
    h.u16(rel(segmentTable)), h.u16(rel(resourceTable)), h.u16(rel(residentNames));
    h.u16(rel(moduleRefs)), h.u16(rel(importedNames));
    // Counts from the start of the file, unlike the table offsets above, which count from the NE
    // header.
    h.u32(static_cast<uint32_t>(nonResident));
    h.u16(1);                  // moveable entries
    h.u16(kSegmentShift);
    h.u16(0);                  // resource segments
    h.u8(2), h.u8(0);          // Windows
    h.u16(0), h.u16(0), h.u16(0);
    h.u16(0x0300);             // Windows 3.0
    std::copy(h.bytes.begin(), h.bytes.end(), out.bytes.begin() + static_cast<long>(ne));
    return std::move(out.bytes);
}

// The library is built before any file is opened, so bad input leaves the disk untouched. The data
// goes to a temporary name beside the target and takes the final name only once written, so a
// failed write does not damage an existing file.
bool writeLibraryFile(const Library& library, const std::string& path, std::string& error) {
    auto bytes = writeLibrary(library, error);
    if (!bytes) return false;
    const std::string temp = path + ".tmp";
    {
        // The block ends the stream's life, so the file is flushed and closed before it is
        // renamed.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return fail(error, "cannot create " + temp);
        f.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        if (!f) return fail(error, "cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(error, "cannot rename " + temp + " to " + path);
    return true;
}

}  // namespace tools::ne
