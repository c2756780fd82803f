// Builds the exhibit game's demo data set: the archive vestro.NDX/vestro.RES
// with the engine's font and the placeholder sprite sets of the closing
// screens, the closing text VESTRO.TXT and a configuration VESTRO.CFG.
// Usage: gen_vestro_data OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/vestro/archive_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace {

constexpr uint16_t kFontId = 32033;
constexpr uint16_t kStageSet = 1000;     // sequence 13: the closing banner
constexpr uint16_t kPictureSet = 1100;   // sequence 32: the nine exhibit pictures

// A grey ramp in 1-15, the exhibit colours in 16-143 (eight hues of 16
// shades), and black in 0.
vestro::PaletteDef DemoPalette() {
    vestro::PaletteDef p{};
    for (int i = 1; i < 16; ++i)
        for (int c = 0; c < 3; ++c) p[4 * i + c] = static_cast<uint8_t>(i * 17);
    static const int hues[8][3] = {{255, 64, 64}, {255, 160, 32}, {240, 230, 64}, {64, 200, 64},
                                   {64, 200, 220}, {64, 96, 255}, {170, 80, 230}, {230, 120, 180}};
    for (int h = 0; h < 8; ++h)
        for (int s = 0; s < 16; ++s)
            for (int c = 0; c < 3; ++c) p[4 * (16 + h * 16 + s) + c] = static_cast<uint8_t>(hues[h][c] * (s + 4) / 20);
    return p;
}

vestro::CelDef Picture(int n, int w, int h) {
    vestro::CelDef c{static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, {}};
    c.pixels.resize(static_cast<size_t>(w) * h);
    int hue = 16 + (n % 8) * 16;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            int shade = ((x / 12 + y / 12 + n) % 2) ? 12 : 6;
            c.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(frame ? 15 : hue + shade + (y * 4 / h));
        }
    return c;
}

vestro::FontDef Font() {
    vestro::FontDef f;
    f.width = 95 * 8;
    f.height = 10;
    f.ink = 15;
    for (int i = 0; i < 96; ++i) f.characters[i] = static_cast<uint16_t>(i * 8);
    f.ink_.assign(static_cast<size_t>(f.width) * f.height, 0);
    // Placeholder glyphs: each character a small box whose inside shows the
    // bits of its code, so different characters look different.
    for (int ch = 1; ch < 95; ++ch)
        for (int y = 1; y < 9; ++y)
            for (int x = 0; x < 6; ++x) {
                bool edge = y == 1 || y == 8 || x == 0 || x == 5;
                bool bit = ((ch + 32) >> ((y + x) % 7)) & 1;
                if (edge || (bit && x > 1 && x < 4)) f.ink_[static_cast<size_t>(y) * f.width + ch * 8 + x] = 1;
            }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_vestro_data OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    std::filesystem::create_directories(out);
    vestro::ArchiveWriter archive;
    archive.add(kFontId, vestro::BuildFont(Font()), true);

    vestro::SpriteSetDef stage;
    stage.palettes.push_back(DemoPalette());
    stage.cels.push_back(Picture(0, 320, 24));
    stage.sequences.resize(14);
    stage.sequences[13].push_back(vestro::FrameDef{0, {vestro::PlacementDef{0, 0, 0, 0}}});
    vestro::AddSpriteSet(archive, kStageSet, stage, true);

    vestro::SpriteSetDef pictures;
    pictures.palettes.push_back(DemoPalette());
    pictures.sequences.resize(33);
    for (int n = 0; n < 9; ++n) {
        pictures.cels.push_back(Picture(n + 1, 272, 136));
        pictures.sequences[32].push_back(
            vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(n), 0, 0, 0}}});
    }
    vestro::AddSpriteSet(archive, kPictureSet, pictures, true);

    std::string error;
    if (!archive.write(out + "/vestro", error)) {
        std::fprintf(stderr, "gen_vestro_data: %s\n", error.c_str());
        return 1;
    }
    std::string text =
        "This is the closing text of the exhibit game's demo data.\r\n"
        "It stands for the credits and the thanks shown when the player leaves.\r\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    std::string cfg = "-sNODRV -p220 -i7 -d1\r\n";
    std::vector<uint8_t> cfgBytes(cfg.begin(), cfg.end());
    if (!vestro::WriteFileAtomically(out + "/VESTRO.TXT", bytes, error) ||
        !vestro::WriteFileAtomically(out + "/VESTRO.CFG", cfgBytes, error)) {
        std::fprintf(stderr, "gen_vestro_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
