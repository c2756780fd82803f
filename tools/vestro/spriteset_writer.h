// Writers of the exhibit game's sprite sets (three resources: sequence
// table, cel pixels, cel headers) and of its font resource.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/vestro/archive_writer.h"

namespace vestro {

struct CelDef {
    uint16_t width = 0, height = 0;
    uint8_t transparent = 0;
    std::vector<uint8_t> pixels;  // width x height, row by row
};
struct PlacementDef {
    uint16_t cel = 0;
    int16_t dx = 0, dy = 0;
    uint16_t flags = 0;
};
struct FrameDef {
    int palette = 0;  // index into SpriteSetDef::palettes
    std::vector<PlacementDef> placements;
};
using PaletteDef = std::array<uint8_t, 1024>;  // 256 x {r, g, b, spare}
struct SpriteSetDef {
    std::vector<PaletteDef> palettes;
    std::vector<std::vector<FrameDef>> sequences;
    std::vector<CelDef> cels;
};

struct SpriteSetBytes {
    std::vector<uint8_t> table, pixels, headers;
};
SpriteSetBytes BuildSpriteSet(const SpriteSetDef& def);
// Adds resources id, id + 1 and id + 2.
void AddSpriteSet(ArchiveWriter& archive, uint16_t id, const SpriteSetDef& def, bool packed);

struct FontDef {
    uint16_t width = 0, height = 0;  // the glyph strip; width a multiple of 8
    uint8_t ink = 15;
    std::array<uint16_t, 96> characters{};
    std::vector<uint8_t> ink_;  // width x height, non-zero = ink
};
std::vector<uint8_t> BuildFont(const FontDef& def);

}  // namespace vestro
