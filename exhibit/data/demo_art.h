// What the parts of the exhibit game's demo data generator share: the
// palette, the fonts drawn from a TrueType face, the placeholder pictures
// (rooms, people, labels, boxes) and the builders of sprite sets and texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/ttf/glyphs.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/itemlist_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace demo {

using vestro::CelDef;
using vestro::FrameDef;
using vestro::ItemDef;
using vestro::PlacementDef;
using vestro::SpriteSetDef;
using Glyphs = ttf::Glyphs;

constexpr uint8_t kText = 255, kButton = 253;

// The engine's fixed colours, a grey ramp (0 ... 15) and eight hues of
// sixteen shades from 96 on.
vestro::PaletteDef DemoPalette();
int Hue(int h, int shade);

// Writes `text` into a cel in colour `ink`, centred on (cx, cy).
void Label(CelDef& c, const Glyphs& g, const std::string& text, int cx, int cy, uint8_t ink);
CelDef Blank(int w, int h, uint8_t fill, uint8_t transparent = 0);
void FillBox(CelDef& c, int l, int t, int r, int b, uint8_t v);
void FillEllipse(CelDef& c, int cx, int cy, int rx, int ry, uint8_t v);
// A view picture: a room in one hue, a floor, and its name.
CelDef Room(const Glyphs& g, int hue, const std::string& name);
// A person: head and body in a hue, facing or walking (a step of `phase`).
CelDef Person(int hue, int phase, bool small);

struct SetBuilder {
    SpriteSetDef def;
    explicit SetBuilder(int sequences);
    // A frame of one cel placed with its hot spot at (hx, hy).
    void frame(int sequence, CelDef cel, int hx = 0, int hy = 0);
};

using TextList = std::pair<uint16_t, std::vector<ItemDef>>;
std::vector<ItemDef> Text(const std::string& text);
std::vector<ItemDef> Ask(const std::string& text, std::vector<std::pair<std::string, int>> buttons);

// The exhibits' own sets and texts, each in a file of its own.
void AddExhibitFourData(vestro::ArchiveWriter& archive, const Glyphs& small, const Glyphs& large);
void AddExhibitFiveData(vestro::ArchiveWriter& archive, const Glyphs& small, const Glyphs& large);

}  // namespace demo
