/*
 * Turns the bytes of an NE file into an NeModule. readNeModule checks the two headers, then walks
 * the resource table, the two name tables and the module references. Its field reads go through
 * one Bytes reader, which answers zero outside the file and remembers the failure, so several
 * reads can be followed by a single ok() test. A failure puts a message in error and gives
 * nullopt, never a half-filled module. The readNeResources functions run the same parse and keep
 * only the resources and the module name.
 */
#include "platform/win16/ne.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace win16 {
namespace {

// Checked little-endian reads of the file; the first failure is kept.
class Bytes {
public:
    // Keeps a reference, so the data must outlive the reader.
    explicit Bytes(const std::vector<uint8_t>& data) : data_(data) {}

    bool has(uint64_t offset, uint64_t size) const {
        // Subtracts instead of adding offset and size, whose sum could overflow; the first test
        // keeps the subtraction from wrapping. In a 10-byte file, (8, 2) fits and (8, 3) does not.
        return offset <= data_.size() && size <= data_.size() - offset;
    }
    uint8_t u8(uint64_t offset) {
        if (!has(offset, 1)) return fail(offset), 0;
        return data_[offset];
    }
    uint16_t u16(uint64_t offset) {
        if (!has(offset, 2)) return fail(offset), 0;
        return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    uint32_t u32(uint64_t offset) {
        if (!has(offset, 4)) return fail(offset), 0;
        return static_cast<uint32_t>(u16(offset)) | (static_cast<uint32_t>(u16(offset + 2)) << 16);
    }
    // A length-prefixed string.
    std::string pascal(uint64_t offset) {
        // If the length byte itself lies outside the file, n is 0 and the next test fails too, so
        // the result is an empty string with ok() false.
        uint8_t n = u8(offset);
        if (!has(offset + 1, n)) return fail(offset), std::string();
        return std::string(data_.begin() + static_cast<long>(offset) + 1,
                           data_.begin() + static_cast<long>(offset) + 1 + n);
    }
    bool ok() const { return ok_; }
    uint64_t badOffset() const { return bad_; }

private:
    // Failure is sticky: ok_ never returns to true, and bad_ keeps the offset of the first bad
    // read.
    void fail(uint64_t offset) {
        if (ok_) bad_ = offset;
        ok_ = false;
    }
    const std::vector<uint8_t>& data_;
    bool ok_ = true;
    uint64_t bad_ = 0;
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Returns false so that a bool function can report and leave in one statement; functions returning
// an optional add nullopt after a comma.
bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// A name table (resident or non-resident): the first entry is the module's
// name or description, the rest are exported names with their ordinals.
bool readNameTable(Bytes& in, uint64_t offset, uint64_t end, bool first, NeModule& module,
                   std::string& error) {
    for (int entry = 0;; ++entry) {
        // Success needs a zero length byte before end. An entry that straddles end is therefore
        // caught here on the next round.
        if (offset >= end) return fail(error, "name table runs past its end");
        uint8_t len = in.u8(offset);
        if (!in.ok()) return fail(error, "name table outside the file");
        if (len == 0) return true;
        std::string name = in.pascal(offset);
        uint16_t ordinal = in.u16(offset + 1 + len);
        if (!in.ok()) return fail(error, "name table entry outside the file");
        if (entry == 0) {
            (first ? module.moduleName : module.description) = name;
        } else {
            module.exports.push_back({name, ordinal});
        }
        // Skips the length byte, the name and the two-byte ordinal: a 4-letter name takes 7 bytes.
        offset += 3u + len;
    }
}

}  // namespace

std::optional<NeModule> readNeModule(const std::vector<uint8_t>& file, std::string& error) {
    Bytes in(file);
    // 0x40 bytes are enough to hold the header offset read at 0x3C.
    if (file.size() < 0x40 || in.u16(0) != 0x5A4D) return fail(error, "not an executable (no MZ header)"), std::nullopt;
    const uint64_t ne = in.u32(0x3C);
    // With 0x40 bytes present, the fixed header fields below, the last ending at 0x40, cannot fail
    // to read.
    if (!in.has(ne, 0x40) || in.u16(ne) != 0x454E)
        return fail(error, "not a Windows 3.x executable (no NE header)"), std::nullopt;

    NeModule module;
    module.flags = in.u16(ne + 0x0C);
    module.targetOs = in.u8(ne + 0x36);
    module.expectedWindows = in.u16(ne + 0x3E);
    const uint64_t segmentTable = ne + in.u16(ne + 0x22);
    const uint64_t resourceTable = ne + in.u16(ne + 0x24);
    const uint64_t residentNames = ne + in.u16(ne + 0x26);
    const uint64_t moduleRefs = ne + in.u16(ne + 0x28);
    const uint64_t importedNames = ne + in.u16(ne + 0x2A);
    // Counted from the start of the file, unlike the other table offsets, which count from the NE
    // header.
    const uint64_t nonResidentNames = in.u32(ne + 0x2C);
    const uint16_t nonResidentSize = in.u16(ne + 0x20);
    const uint16_t moduleRefCount = in.u16(ne + 0x1E);
    (void)segmentTable;

    // The resource table ends where the resident-name table begins; a module
    // without resources has both offsets equal.
    if (resourceTable < residentNames) {
        const uint64_t end = residentNames;
        module.resourceShift = in.u16(resourceTable);
        if (!in.ok()) return fail(error, "resource table outside the file"), std::nullopt;
        if (module.resourceShift > 16)
            return fail(error, "resource alignment shift " + std::to_string(module.resourceShift) + " is too large"), std::nullopt;
        // Data offsets and sizes are stored in this unit: with shift 4 it is 16 bytes, and a
        // stored offset of 0x20 means 0x200.
        const uint64_t unit = uint64_t{1} << module.resourceShift;
        // A word with the high bit set is a number (0x800A is 10); otherwise it is the offset of a
        // length-prefixed name, counted from the start of the resource table. Names are
        // upper-cased, so lookups can compare them directly.
        auto readId = [&](uint16_t word, ResId& id) {
            if (word & 0x8000) {
                id.number = word & 0x7FFF;
                return true;
            }
            const uint64_t at = resourceTable + word;
            if (word == 0 || at >= end) return fail(error, "resource name offset " + hex(word) + " outside the table");
            id.name = upper(in.pascal(at));
            if (!in.ok() || id.name.empty()) return fail(error, "bad resource name at " + hex(at));
            return true;
        };
        uint64_t at = resourceTable + 2;
        for (;;) {
            if (at + 2 > end) return fail(error, "resource table has no end mark"), std::nullopt;
            const uint16_t typeWord = in.u16(at);
            if (typeWord == 0) break;
            if (at + 8 > end) return fail(error, "resource type entry runs past the table"), std::nullopt;
            const uint16_t count = in.u16(at + 2);
            at += 8;
            // The whole block of 12-byte entries is checked before the loop, so a large count
            // cannot lead it past the table.
            if (at + uint64_t{count} * 12 > end)
                return fail(error, "resource type of " + std::to_string(count) + " entries runs past the table"), std::nullopt;
            ResId type;
            if (!readId(typeWord, type)) return std::nullopt;
            for (uint16_t i = 0; i < count; ++i, at += 12) {
                ResourceEntry entry;
                entry.type = type;
                const uint64_t offset = uint64_t{in.u16(at)} * unit;
                // The size is a whole number of units, so bytes may include padding: with 16-byte
                // units, 100 bytes of data come out as 112.
                const uint64_t size = uint64_t{in.u16(at + 2)} * unit;
                entry.flags = in.u16(at + 4);
                if (!readId(in.u16(at + 6), entry.name)) return std::nullopt;
                if (!in.has(offset, size))
                    return fail(error, "resource data at " + hex(offset) + " of " + std::to_string(size) +
                                           " bytes lies outside the file"),
                           std::nullopt;
                entry.bytes.assign(file.begin() + static_cast<long>(offset),
                                   file.begin() + static_cast<long>(offset + size));
                module.resources.push_back(std::move(entry));
            }
        }
        // A failed read answers 0, which looks like the end mark above; this test tells the two
        // apart.
        if (!in.ok()) return fail(error, "resource table outside the file"), std::nullopt;
    }

    // The names: the resident table runs to the module-reference table, the
    // non-resident one for the size the header gives.
    if (residentNames > moduleRefs) return fail(error, "resident-name table misplaced"), std::nullopt;
    if (!readNameTable(in, residentNames, moduleRefs, true, module, error)) return std::nullopt;
    // A size of 0 means there is no such table, and description stays empty.
    if (nonResidentSize > 0 &&
        !readNameTable(in, nonResidentNames, nonResidentNames + nonResidentSize, false, module, error))
        return std::nullopt;

    for (uint16_t i = 0; i < moduleRefCount; ++i) {
        // Each reference is a two-byte offset into the imported-names table.
        const uint16_t nameOffset = in.u16(moduleRefs + 2u * i);
        std::string name = in.pascal(importedNames + nameOffset);
        if (!in.ok()) return fail(error, "module reference " + std::to_string(i) + " outside the file"), std::nullopt;
        module.imports.push_back(name);
    }
    return module;
}

std::optional<std::vector<ResourceEntry>> readNeResources(const std::vector<uint8_t>& file,
                                                          std::string& moduleName,
                                                          std::string& error) {
    auto module = readNeModule(file, error);
    if (!module) return std::nullopt;
    // Set only on success; after a failure the caller's string is unchanged.
    moduleName = module->moduleName;
    return std::move(module->resources);
}

std::optional<std::vector<ResourceEntry>> readNeResources(const std::vector<uint8_t>& file,
                                                          std::string& moduleName) {
    std::string error;
    return readNeResources(file, moduleName, error);
}

std::optional<std::vector<uint8_t>> readNeFileBytes(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail(error, "cannot open " + path), std::nullopt;
    // An empty file gives an empty vector here and is refused later by readNeModule.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return fail(error, "cannot read " + path), std::nullopt;
    return data;
}

}  // namespace win16
