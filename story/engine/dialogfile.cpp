/*
 * Parses dialog records out of a byte span and gives each dialog its item list. FindDialog
 * searches for one id, while ListDialogs walks the records from the start and needs each to begin
 * where the last one ended. Both rely on the same two readers, which check the lengths before they
 * touch the bytes, and both fetch the item list by searching the whole span for its id.
 */
#include "story/engine/dialogfile.h"

#include <cstring>

#include "codecs/byteorder.h"

namespace story {

namespace {

constexpr size_t kDlogFixed = 20;  // without its title
constexpr size_t kDitlHeader = 10;
constexpr size_t kItemFixed = 24;  // without its text

int16_t s16(const uint8_t* p) { return static_cast<int16_t>(codecs::getLe16(p)); }

Rect rectAt(const uint8_t* p) { return Rect{s16(p), s16(p + 2), s16(p + 4), s16(p + 6)}; }

// The DLOG record at `at`; false when it runs past the file.
bool readDlog(std::span<const uint8_t> f, size_t at, DialogDef& d, size_t& size) {
    // `at` must not be past the end of the span. The checks subtract from the size rather than add
    // to `at`, so a large length cannot overflow them.
    if (f.size() - at < kDlogFixed) return false;
    const uint8_t* p = &f[at];
    const size_t title = codecs::getLe16(p + 14);
    if (f.size() - at - kDlogFixed < title) return false;
    d.id = codecs::getLe16(p + 4);
    d.rect = rectAt(p + 6);
    // The fields behind the title move with its length: with a title of 10 bytes the list id is at
    // offset 28 and the record is 30 bytes long.
    d.ditl = codecs::getLe16(p + 18 + title);
    size = kDlogFixed + title;
    return true;
}

// The DITL record at `at` into `d`; false (and no items) when an entry
// runs past the file.
bool readDitl(std::span<const uint8_t> f, size_t at, DialogDef& d, size_t& size) {
    d.items.clear();
    d.defaultItem = 0;
    if (f.size() - at < kDitlHeader) return false;
    const size_t count = codecs::getLe16(&f[at + 6]);
    const uint16_t defaultItem = codecs::getLe16(&f[at + 8]);
    size_t pos = at + kDitlHeader;
    // Entries are gathered here and handed to `d` after the last one was read, so a list cut short
    // leaves no half-filled dialog.
    std::vector<DialogItemDef> items;
    for (size_t i = 0; i < count; ++i) {
        if (f.size() - pos < kItemFixed) return false;
        const uint8_t* p = &f[pos];
        const size_t t = codecs::getLe16(p + 12);
        if (f.size() - pos - kItemFixed < t) return false;
        DialogItemDef item;
        item.number = s16(p);
        item.rect = rectAt(p + 2);
        item.kind = s16(p + 10);
        item.text.assign(reinterpret_cast<const char*>(p + 14), t);
        item.visible = p[14 + t];
        item.state = p[16 + t];
        item.value = s16(p + 18 + t);
        item.spare1 = s16(p + 20 + t);
        item.spare2 = s16(p + 22 + t);
        items.push_back(std::move(item));
        // An entry with 6 bytes of text takes 30 bytes, and the next one starts right behind it.
        pos += kItemFixed + t;
    }
    d.items = std::move(items);
    d.defaultItem = defaultItem;
    size = pos - at;
    return true;
}

// The first record of `tag` with `id`, found byte by byte.
size_t findRecord(std::span<const uint8_t> f, const char* tag, uint16_t id) {
    // The bound leaves room for the tag and the id, so a span under 6 bytes is not searched at
    // all.
    for (size_t i = 0; i + 6 <= f.size(); ++i)
        if (std::memcmp(&f[i], tag, 4) == 0 && codecs::getLe16(&f[i + 4]) == id) return i;
    return std::string::npos;
}

}  // namespace

bool FindDialog(std::span<const uint8_t> file, uint16_t id, DialogDef& out) {
    out = DialogDef{};
    out.id = id;
    size_t size = 0;
    const size_t dlog = findRecord(file, "DLOG", id);
    if (dlog == std::string::npos || !readDlog(file, dlog, out, size)) {
        out = DialogDef{};
        out.id = id;
        return false;
    }
    const size_t ditl = findRecord(file, "DITL", out.ditl);
    // The result is ignored on purpose of the interface: a dialog whose list cannot be read is
    // still found, with no items.
    if (ditl != std::string::npos) readDitl(file, ditl, out, size);
    return true;
}

std::vector<DialogDef> ListDialogs(std::span<const uint8_t> file, std::string& error) {
    error.clear();
    std::vector<DialogDef> dialogs;
    size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 6) {
            error = "a record is cut short at offset " + std::to_string(at);
            break;
        }
        size_t size = 0;
        DialogDef d;
        if (std::memcmp(&file[at], "DLOG", 4) == 0) {
            if (!readDlog(file, at, d, size)) {
                error = "the DLOG record at offset " + std::to_string(at) + " runs past the end";
                break;
            }
            dialogs.push_back(d);
        } else if (std::memcmp(&file[at], "DITL", 4) == 0) {
            // The items read here are dropped with `d`; the call checks the record and gives its
            // size for the next step.
            if (!readDitl(file, at, d, size)) {
                error = "the DITL record at offset " + std::to_string(at) + " runs past the end";
                break;
            }
        } else {
            error = "no DLOG or DITL record at offset " + std::to_string(at);
            break;
        }
        // A reader that succeeds gives at least 10 bytes, so the walk moves forward on each turn.
        at += size;
    }
    // Each dialog with its list as the dialog manager finds it.
    for (DialogDef& d : dialogs) {
        // The lists are joined in a second pass because a DITL may stand before or after its DLOG.
        size_t size = 0;
        const size_t ditl = findRecord(file, "DITL", d.ditl);
        if (ditl != std::string::npos) readDitl(file, ditl, d, size);
    }
    return dialogs;
}

}  // namespace story
