/*
 * Turns sprite set and font definitions into resource bytes. A sprite set's table is laid out
 * front to back: sequence count, sequence offsets, palettes, then each sequence with its frame
 * offsets and frames. Offsets are unknown when their slots are reserved, so put16 fills each slot
 * once its target's place is reached. They count from the table's start and have sixteen bits, so
 * they hold only while the table stays within 64 KB.
 */
#include "tools/vestro/spriteset_writer.h"

#include <cstring>

#include "exhibit/engine/bytefile.h"

namespace vestro {

namespace {
void put16(std::vector<uint8_t>& v, size_t at, uint32_t value) { exhibit::WriteU16(&v[at], static_cast<uint16_t>(value)); }
void push16(std::vector<uint8_t>& v, uint32_t value) {
    v.push_back(static_cast<uint8_t>(value));
    v.push_back(static_cast<uint8_t>(value >> 8));
}
}  // namespace

SpriteSetBytes BuildSpriteSet(const SpriteSetDef& def) {
    SpriteSetBytes out;
    std::vector<uint8_t>& t = out.table;
    push16(t, static_cast<uint32_t>(def.sequences.size()));
    // Kept as an index, because growing the vector can move its bytes. With two sequences and one
    // palette the slots lie at 2 to 5, the palette at 6 and the first sequence at 1030.
    size_t seqOffsets = t.size();
    t.resize(t.size() + 2 * def.sequences.size());
    std::vector<uint32_t> paletteAt;
    for (const PaletteDef& p : def.palettes) {
        paletteAt.push_back(static_cast<uint32_t>(t.size()));
        t.insert(t.end(), p.begin(), p.end());
    }
    for (size_t s = 0; s < def.sequences.size(); ++s) {
        const auto& frames = def.sequences[s];
        put16(t, seqOffsets + 2 * s, static_cast<uint32_t>(t.size()));
        push16(t, static_cast<uint32_t>(frames.size()));
        size_t frameOffsets = t.size();
        t.resize(t.size() + 2 * frames.size());
        for (size_t f = 0; f < frames.size(); ++f) {
            put16(t, frameOffsets + 2 * f, static_cast<uint32_t>(t.size()));
            push16(t, static_cast<uint32_t>(frames[f].placements.size()));
            // Without palettes the offset is 0 and the frame's index is not looked at; otherwise
            // an index out of range throws.
            push16(t, paletteAt.empty() ? 0 : paletteAt.at(static_cast<size_t>(frames[f].palette)));
            for (const PlacementDef& p : frames[f].placements) {
                push16(t, p.cel);
                push16(t, static_cast<uint16_t>(p.dx));
                push16(t, static_cast<uint16_t>(p.dy));
                push16(t, p.flags);
            }
        }
    }
    for (const CelDef& c : def.cels) {
        uint8_t h[16] = {};
        exhibit::WriteU32(h + 2, static_cast<uint32_t>(c.pixels.size()));
        // Taken before this cel's pixels are appended: cels of 6 and 10 bytes get the offsets 0
        // and 6.
        exhibit::WriteU32(h + 6, static_cast<uint32_t>(out.pixels.size()));
        h[11] = c.transparent;
        exhibit::WriteU16(h + 12, c.width);
        exhibit::WriteU16(h + 14, c.height);
        out.headers.insert(out.headers.end(), h, h + 16);
        out.pixels.insert(out.pixels.end(), c.pixels.begin(), c.pixels.end());
    }
    return out;
}

void AddSpriteSet(ArchiveWriter& archive, uint16_t id, const SpriteSetDef& def, bool packed) {
    SpriteSetBytes b = BuildSpriteSet(def);
    archive.add(id, b.table, packed);
    archive.add(static_cast<uint16_t>(id + 1), b.pixels, packed);
    // The headers are stored plain even when the other two resources are packed.
    archive.add(static_cast<uint16_t>(id + 2), b.headers, false);
}

std::vector<uint8_t> BuildFont(const FontDef& def) {
    // The fixed part ends with the ink at 404; the 96 character words fill 20 to 211, and the
    // bytes from there to the ink stay zero.
    std::vector<uint8_t> r(405, 0);
    std::memcpy(r.data(), "FONT", 4);
    exhibit::WriteU16(&r[16], def.width);
    exhibit::WriteU16(&r[18], def.height);
    for (int i = 0; i < 96; ++i) exhibit::WriteU16(&r[20 + 2 * i], def.characters[i]);
    r[404] = def.ink;
    int bytesPerRow = (def.width + 7) / 8;
    for (int y = 0; y < def.height; ++y) {
        r.push_back(0);  // the row's unused first byte
        std::vector<uint8_t> row(static_cast<size_t>(bytesPerRow), 0);
        // The leftmost pixel is the highest bit: x = 7 sets 0x01 in byte 0, x = 8 sets 0x80 in
        // byte 1.
        for (int x = 0; x < def.width; ++x)
            if (def.ink_[static_cast<size_t>(y) * def.width + x]) row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        // A run's length is one byte, so a row of 300 bytes becomes runs of 255 and 45.
        for (size_t at = 0; at < row.size(); at += 255) {
            size_t n = std::min<size_t>(255, row.size() - at);
            r.push_back(static_cast<uint8_t>(n));
            r.insert(r.end(), row.begin() + static_cast<long>(at), row.begin() + static_cast<long>(at + n));
        }
    }
    return r;
}

}  // namespace vestro
