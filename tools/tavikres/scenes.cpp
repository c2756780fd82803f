// Writers of the conversation, place and scene-script records.
#include <algorithm>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/byteorder.h"

namespace tavikres {

using trail::putLe16;

namespace {

// Writes in place and never grows the buffer, so callers must size it for the whole record
// beforehand.
void put16(Bytes& out, size_t at, uint16_t v) { putLe16(out.data() + at, v); }
// The low half goes first, which makes the 32-bit value little-endian like the 16-bit ones.
void put32(Bytes& out, size_t at, uint32_t v) {
    put16(out, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, at + 2, static_cast<uint16_t>(v >> 16));
}
// An action takes 8 bytes: code, argument and a 32-bit value. The field offsets after it in each
// record rely on that size.
void putAction(Bytes& out, size_t at, const Action& a) {
    put16(out, at, a.code);
    put16(out, at + 2, a.arg);
    put32(out, at + 4, a.value);
}

}  // namespace

Bytes makeConv(uint16_t speaker, uint16_t picture, uint16_t animation, const std::vector<ConvRecordDef>& records) {
    // Room for one extra record, which is never filled and so forms the closing entry with tree id
    // 0. The stored count includes it: two records give a count of 3 and 16 + 42 = 58 bytes.
    Bytes out(16 + 14 * (records.size() + 1), 0);
    put16(out, 0, speaker);
    put16(out, 2, picture);
    put16(out, 4, animation);
    put16(out, 14, static_cast<uint16_t>(records.size() + 1));
    for (size_t k = 0; k < records.size(); ++k) {
        const size_t at = 16 + 14 * k;
        put16(out, at, records[k].tree);
        // A record has three fixed condition slots of 4 bytes. Missing conditions stay zero and
        // those past the third are dropped.
        for (size_t c = 0; c < std::min<size_t>(3, records[k].conditions.size()); ++c) {
            put16(out, at + 2 + 4 * c, records[k].conditions[c].op);
            put16(out, at + 4 + 4 * c, records[k].conditions[c].arg);
        }
    }
    return out;
}

// The default record has an empty text, which is what makes it a marker; its other fields are
// zero.
TreeRecordDef treeMarker() { return {}; }

Bytes makeTree(const std::vector<TreeRecordDef>& records) {
    // A record is 18 bytes of fields plus a 256-byte text field. The count goes at offset 2, and
    // the first two bytes of the header and of each record stay zero.
    Bytes out(4 + 274 * records.size(), 0);
    put16(out, 2, static_cast<uint16_t>(records.size()));
    for (size_t k = 0; k < records.size(); ++k) {
        const size_t at = 4 + 274 * k;
        const TreeRecordDef& r = records[k];
        put16(out, at + 2, r.level);
        putAction(out, at + 4, r.action);
        put16(out, at + 12, r.condition.op);
        put16(out, at + 14, r.condition.arg);
        put16(out, at + 16, r.speech);
        // Stops at 255 characters so that the last byte of the field stays zero and ends the text.
        std::copy_n(r.text.begin(), std::min<size_t>(r.text.size(), 255), out.begin() + static_cast<std::ptrdiff_t>(at + 18));
    }
    return out;
}

Bytes makeScne(uint16_t picture, uint16_t hotSpots, uint16_t script, uint16_t days) {
    Bytes out(10, 0);
    put16(out, 0, picture);
    // Bytes 2 and 3 are left zero between the picture and the hot spots.
    put16(out, 4, hotSpots);
    put16(out, 6, script);
    put16(out, 8, days);
    return out;
}

Bytes makeHspt(const std::vector<HotSpotDef>& spots) {
    // The extra 16 bytes are the all-zero closing spot and are counted, so an empty list still
    // yields a count of 1 and 18 bytes.
    Bytes out(2 + 16 * (spots.size() + 1), 0);
    put16(out, 0, static_cast<uint16_t>(spots.size() + 1));
    for (size_t k = 0; k < spots.size(); ++k) {
        const size_t at = 2 + 16 * k;
        put16(out, at, spots[k].left);
        put16(out, at + 2, spots[k].right);
        put16(out, at + 4, spots[k].top);
        put16(out, at + 6, spots[k].bottom);
        putAction(out, at + 8, spots[k].action);
    }
    return out;
}

Bytes makeScrp(const std::vector<ScriptRecordDef>& records) {
    // No closing record here: the count is exactly the number given, and an empty list is just two
    // zero bytes.
    Bytes out(2 + 18 * records.size(), 0);
    put16(out, 0, static_cast<uint16_t>(records.size()));
    for (size_t k = 0; k < records.size(); ++k) {
        const size_t at = 2 + 18 * k;
        put16(out, at, records[k].kind);
        put16(out, at + 2, records[k].arg);
        for (size_t c = 0; c < std::min<size_t>(3, records[k].conditions.size()); ++c) {
            // The conditions begin at byte 6 of the record, because bytes 4 and 5 stay zero.
            put16(out, at + 6 + 4 * c, records[k].conditions[c].op);
            put16(out, at + 8 + 4 * c, records[k].conditions[c].arg);
        }
    }
    return out;
}

Bytes makeSprt(const SpriteDef& s) {
    // The fixed part is 38 bytes and each step adds 8. Bytes 20, 21, 34 and 35 are not written and
    // stay zero.
    Bytes out(38 + 8 * s.steps.size(), 0);
    put16(out, 0, s.picture);
    put16(out, 2, s.animation);
    put16(out, 4, s.x);
    put16(out, 6, s.y);
    putAction(out, 8, s.appear);
    // The signed sequence fields keep their bits, so the default -1 is stored as 0xFFFF.
    put16(out, 16, static_cast<uint16_t>(s.appearSequence));
    put16(out, 18, static_cast<uint16_t>(s.afterAppear));
    putAction(out, 22, s.click);
    put16(out, 30, static_cast<uint16_t>(s.clickSequence));
    put16(out, 32, static_cast<uint16_t>(s.afterClick));
    put16(out, 36, static_cast<uint16_t>(s.steps.size()));
    for (size_t k = 0; k < s.steps.size(); ++k) {
        const size_t at = 38 + 8 * k;
        put16(out, at, s.steps[k].sequence);
        put16(out, at + 2, s.steps[k].duration);
        put16(out, at + 4, s.steps[k].repeat);
        put16(out, at + 6, s.steps[k].skip);
    }
    return out;
}

}  // namespace tavikres
