// The resource directory (see resdir.h).
#include "picture/resdir.h"

#include <cstring>

namespace picture {

namespace {

// The index is the type number minus 1, so the order must follow ResType.
constexpr const char* kTags[kResTypes] = {"PCXF", "BTMP", "SCPT", "ISND", "DATA", "CONF", "MENU", "PTCH",
                                          "ADLI", "PSND", "EGAT", "DLOG", "STRG", "PAKF", "PALT"};
constexpr size_t kTypeEntry = 8, kResEntry = 16, kSearchedTypes = 16;

// Low byte first, built bytewise so p needs no alignment.
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) { return word(p) | static_cast<uint32_t>(word(p + 2)) << 16; }

}  // namespace

const char* ResTag(int type) { return type >= 1 && type <= kResTypes ? kTags[type - 1] : nullptr; }

int ResFileOf(int type) { return type == kPCXF || type == kBTMP || type == kPAKF ? 1 : 0; }

const ResTypeEntry* ResDirectory::findType(const char* tag) const {
    // Types past the sixteenth are parsed but cannot be found.
    for (size_t i = 0; i < types.size() && i < kSearchedTypes; ++i)
        if (types[i].tag == tag) return &types[i];
    return nullptr;
}

// With duplicate ids the first entry wins. The pointer leads into the entries vector and holds
// until that vector changes.
ResEntry* ResDirectory::find(const char* tag, uint16_t id) {
    const ResTypeEntry* t = findType(tag);
    if (!t) return nullptr;
    for (uint16_t i = 0; i < t->count; ++i)
        if (entries[t->first + i].id == id) return &entries[t->first + i];
    return nullptr;
}

// Clears `out` first and fills it as it goes, so after a false return it may hold part of a
// directory.
bool ParseResDirectory(const uint8_t* data, size_t size, uint32_t fileSize, ResDirectory& out, std::string& error) {
    out = ResDirectory{};
    if (size < 4) {
        error = "the directory is cut short";
        return false;
    }
    const uint16_t dirSize = word(data), typeCount = word(data + 2);
    // The size counts the 4-byte head too: two types need at least 4 + 2 * 8 = 20 bytes.
    if (dirSize > size || dirSize > fileSize || 4 + typeCount * kTypeEntry > dirSize) {
        error = "the directory's size does not hold its types";
        return false;
    }
    out.size = dirSize;
    for (uint16_t t = 0; t < typeCount; ++t) {
        const uint8_t* e = data + 4 + t * kTypeEntry;
        // The file stores the count less one, so 0 means one entry. Adding 1u in 32 bits keeps
        // 0xFFFF from wrapping to 0; the bounds test then rejects such a count before it is
        // narrowed.
        const uint32_t count = word(e + 4) + 1u, offset = word(e + 6);
        if (offset < 4 + typeCount * kTypeEntry || offset + count * kResEntry > dirSize) {
            error = "a type's entries lie outside the directory";
            return false;
        }
        ResTypeEntry type;
        type.tag.assign(reinterpret_cast<const char*>(e), 4);
        type.first = static_cast<uint16_t>(out.entries.size());
        type.count = static_cast<uint16_t>(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* r = data + offset + i * kResEntry;
            ResEntry entry;
            entry.id = word(r);
            entry.flags = r[2];
            entry.offset = dword(r + 4);
            entry.size = dword(r + 8);
            // Subtracting instead of adding avoids 32-bit wraparound: offset 0x100 with size
            // 0xFFFFFF00 would add up to 0.
            if (entry.offset > fileSize || entry.size > fileSize - entry.offset) {
                error = "a resource lies outside the file";
                return false;
            }
            out.entries.push_back(entry);
        }
        out.types.push_back(type);
    }
    return true;
}

}  // namespace picture
