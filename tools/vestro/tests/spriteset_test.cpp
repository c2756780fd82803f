/*
 * Gives the writers' bytes to the engine's own parsers, so that a difference between the two sides
 * over the format shows up as a failure. Sample is the sprite set that both sprite tests build;
 * the font test makes its own small strip. After the good round trips, bytes are cut or
 * overwritten and the parsers must refuse them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/bytefile.h"
#include "tools/vestro/spriteset_writer.h"

namespace vestro {
namespace {

// The second sequence starts with a frame without placements, and the cels differ in size, so that
// an empty frame and a non-zero pixel offset are both covered.
SpriteSetDef Sample() {
    SpriteSetDef d;
    PaletteDef p{};
    p[4] = 200;
    d.palettes.push_back(p);
    d.cels.push_back(CelDef{3, 2, 0, {0, 1, 2, 3, 4, 5}});
    d.cels.push_back(CelDef{10, 1, 9, std::vector<uint8_t>(10, 7)});
    // The offset -3 is stored as 0xFFFD and has to come back negative.
    d.sequences.push_back({FrameDef{0, {PlacementDef{0, 1, 2, 0}, PlacementDef{1, -3, 0, 0x4000}}}});
    d.sequences.push_back({FrameDef{0, {}}, FrameDef{0, {PlacementDef{1, 0, 0, 0}}}});
    return d;
}

TEST(SpriteSetWriter, RoundTripsThroughTheParser) {
    SpriteSetBytes b = BuildSpriteSet(Sample());
    exhibit::SpriteSet set;
    ASSERT_TRUE(exhibit::ParseSpriteSet(b.table, b.headers, static_cast<uint32_t>(b.pixels.size()), set));
    ASSERT_EQ(set.sequences.size(), 2u);
    EXPECT_EQ(set.sequences[1].size(), 2u);
    const exhibit::Placement& pl = set.sequences[0][0].placements[1];
    EXPECT_EQ(pl.cel, 1);
    EXPECT_EQ(pl.dx, -3);
    EXPECT_EQ(pl.flags, 0x4000);
    // The palette offset counts from the table's start: after the count and two sequence offsets
    // it is 6, so the 200 lies at byte 10.
    EXPECT_EQ(b.table[set.sequences[0][0].paletteOffset + 4], 200);
    EXPECT_EQ(set.headers[1].offset, 6u);
    EXPECT_EQ(set.headers[1].transparent, 9);
}

TEST(SpriteSetWriter, DamagedTablesAreRefused) {
    // Each case damages a fresh copy of this set. The cels need 16 pixel bytes, so 10 are too few,
    // and a single 16-byte header leaves cel 1 missing while placements still name it.
    SpriteSetBytes good = BuildSpriteSet(Sample());
    exhibit::SpriteSet set;
    struct Case {
        const char* what;
        std::function<void(SpriteSetBytes&)> damage;
    } cases[] = {
        {"table cut short", [](SpriteSetBytes& b) { b.table.resize(b.table.size() - 3); }},
        {"sequence offset past the end", [](SpriteSetBytes& b) { exhibit::WriteU16(&b.table[2], 0xFFF0); }},
        {"cel headers not whole records", [](SpriteSetBytes& b) { b.headers.pop_back(); }},
        {"cel pixels past resource N+1", [](SpriteSetBytes& b) { b.pixels.resize(10); }},
        {"placement of a missing cel", [](SpriteSetBytes& b) { b.headers.resize(16); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteSetBytes b = good;
        c.damage(b);
        EXPECT_FALSE(exhibit::ParseSpriteSet(b.table, b.headers, static_cast<uint32_t>(b.pixels.size()), set));
    }
}

TEST(FontWriter, RoundTripsAndRefusesDamage) {
    FontDef f;
    f.width = 16;
    f.height = 3;
    f.ink = 12;
    f.characters[0] = 0;
    f.characters[1] = 5;
    f.ink_.assign(48, 0);
    // Inks the strip's first and last pixels, the end of row 0 and column 7 of row 1, the lowest
    // bit of that row's first byte.
    f.ink_[0] = f.ink_[15] = f.ink_[16 + 7] = f.ink_[47] = 1;
    std::vector<uint8_t> r = BuildFont(f);
    exhibit::Bitmap b;
    std::vector<uint8_t> px;
    ASSERT_TRUE(exhibit::DecodeFont(r, b, px));
    EXPECT_EQ(b.width(), 16);
    EXPECT_EQ(b.cel, 3);
    EXPECT_EQ(b.characters[1], 5);
    EXPECT_EQ(px[0], 12);
    EXPECT_EQ(px[1], 1);  // transparent
    EXPECT_EQ(px[15], 12);
    EXPECT_EQ(px[23], 12);
    EXPECT_EQ(px[47], 12);
    // Each row is 0, the count 2 and two pixel bytes, so this cut leaves the last row's count with
    // nothing behind it.
    std::vector<uint8_t> cut(r.begin(), r.end() - 2);
    EXPECT_FALSE(exhibit::DecodeFont(cut, b, px));
    std::vector<uint8_t> bad = r;
    bad[0] = 'X';
    EXPECT_FALSE(exhibit::DecodeFont(bad, b, px));
}

}  // namespace
}  // namespace vestro
