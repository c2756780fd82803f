/*
 * Collects resources by tag and id and lays them out as one library: a fixed header, a type table,
 * a resource table, then the payloads. The layout given at construction picks the byte order, the
 * sorting and whether payloads pass through toStored. build does the whole layout in memory, and
 * write hands the result to writeFile, which goes through a temporary file. writeLoose skips the
 * directory and stores one converted payload by itself.
 */
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/byteorder.h"

namespace tavikres {

namespace fs = std::filesystem;
using trail::ResTag;

// Works on its own copy and swaps it in place. The template's four letters are packed first letter
// highest to compare with the tag; with no matching template the bytes come back unchanged.
Bytes LibraryWriter::toStored(ResTag tag, Bytes native) {
    for (const trail::TemplateDef& def : trail::standardTemplates()) {
        ResTag t = static_cast<ResTag>(static_cast<uint8_t>(def.tag[0])) << 24 |
                   static_cast<ResTag>(static_cast<uint8_t>(def.tag[1])) << 16 |
                   static_cast<ResTag>(static_cast<uint8_t>(def.tag[2])) << 8 | static_cast<uint8_t>(def.tag[3]);
        if (t == tag) {
            trail::walkTemplate(def.ops.data(), def.ops.size(), native.data(), native.size(), false);
            break;
        }
    }
    return native;
}

void LibraryWriter::add(ResTag tag, uint16_t id, Bytes native) {
    for (Item& it : items_) {
        if (it.tag == tag && it.id == id) {
            // A replacement keeps the item's old slot, so the order in which types were first
            // added does not change.
            it.native = std::move(native);
            return;
        }
    }
    items_.push_back({tag, id, std::move(native)});
}

Bytes LibraryWriter::build() const {
    const bool little = layout_ == LibraryLayout::Math;
    auto put16 = little ? trail::putLe16 : trail::putBe16;
    auto put32 = little ? trail::putLe32 : trail::putBe32;
    std::vector<ResTag> tags;
    for (const Item& it : items_) {
        if (std::find(tags.begin(), tags.end(), it.tag) == tags.end()) tags.push_back(it.tag);
    }
    if (little) {
        // The tag's fourth letter is the most significant byte.
        auto key = [](ResTag t) { return __builtin_bswap32(t); };
        std::sort(tags.begin(), tags.end(), [&](ResTag a, ResTag b) { return key(a) < key(b); });
    }
    std::vector<const Item*> order;
    for (ResTag t : tags) {
        std::vector<const Item*> ofType;
        for (const Item& it : items_)
            if (it.tag == t) ofType.push_back(&it);
        // The signed comparison matters from id 32768 up: 65535 counts as -1 and comes first in
        // the Math layout, but last in the Trail one.
        std::sort(ofType.begin(), ofType.end(), [little](const Item* a, const Item* b) {
            return little ? static_cast<int16_t>(a->id) < static_cast<int16_t>(b->id) : a->id < b->id;
        });
        order.insert(order.end(), ofType.begin(), ofType.end());
    }
    // Payloads start right after the directory, so its size must be known first. Two types with
    // three resources take 88 + 16 + 42 = 146 bytes.
    const size_t dirSize = 88 + 8 * tags.size() + 14 * order.size();
    Bytes out(dirSize, 0);
    put16(out.data(), 1);
    put16(out.data() + 2, 0);
    put16(out.data() + 84, static_cast<uint16_t>(tags.size()));
    put16(out.data() + 86, static_cast<uint16_t>(order.size()));
    size_t index = 0;
    for (size_t t = 0; t < tags.size(); ++t) {
        uint8_t* e = out.data() + 88 + 8 * t;
        uint16_t n = 0;
        for (const Item* it : order)
            if (it->tag == tags[t]) ++n;
        trail::putBe32(e, tags[t]);  // the letters in file order
        put16(e + 4, n);
        // Index of the type's first entry in the resource table. This holds because order groups
        // the resources in the same sequence as tags.
        put16(e + 6, static_cast<uint16_t>(index));
        index += n;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        Bytes stored = little ? order[i]->native : toStored(order[i]->tag, order[i]->native);
        uint8_t* e = out.data() + 88 + 8 * tags.size() + 14 * i;
        put16(e + 4, order[i]->id);
        // The size excludes the padding byte, and the offset is read before the payload is
        // appended. The directory size is even, so padding each payload to an even length keeps
        // every start even.
        put32(e + 6, static_cast<uint32_t>(stored.size()));
        put32(e + 10, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), stored.begin(), stored.end());
        while (out.size() % 2) out.push_back(0);
    }
    return out;
}

namespace {

bool writeFile(const fs::path& file, const Bytes& bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered data and can fail by itself, so its result counts too. It stands
    // first in the expression so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    // The rename comes only after a complete write, so a failed write leaves an existing target as
    // it was.
    if (ok) fs::rename(temp, file, ec);
    return ok && !ec;
}

}  // namespace

bool LibraryWriter::write(const fs::path& file) const { return writeFile(file, build()); }

bool LibraryWriter::writeLoose(const fs::path& dir, ResTag tag, uint16_t id, const Bytes& native) {
    std::string t = trail::tagText(tag);
    fs::path file = dir / t / (std::to_string(id) + "." + t.substr(0, 3));
    // Converts through the templates whatever the layout, since a static method has no writer to
    // ask.
    return writeFile(file, toStored(tag, native));
}

}  // namespace tavikres
