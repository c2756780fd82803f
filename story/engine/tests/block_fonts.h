// Two fonts of block glyphs in ink 158 for the text tests: font 0 glyphs
// 4 x 6, font 1 glyphs 6 x 9 ('i' 2 wide in both), each with a transparent
// last column; with the adjustments of 1 a character of font 0 is 5 wide
// and 7 high, of font 1 7 wide and 10 high.
#pragma once

#include <string>
#include <vector>

#include "story/engine/datafiles.h"
#include "story/engine/drawport.h"
#include "story/engine/sprites.h"

namespace story {

inline void LoadBlockFonts() {
    Sprites().flush(0);
    for (int font = 0; font < 2; ++font) {
        SpriteSetFile set;
        for (int c = 32; c < 128; ++c) {
            const int w = (c == 'i' ? 2 : 4 + 2 * font), h = 6 + 3 * font;
            std::vector<uint8_t> px(static_cast<size_t>(w * h), c == ' ' ? 0 : kGlyphInk);
            for (int y = 0; y < h; ++y) px[static_cast<size_t>(y * w + w - 1)] = 0;
            SpriteRecord r;
            EncodeSprite(r, w, h, px.data());
            set.sprites.push_back(r);
        }
        std::string error;
        Fonts()[static_cast<size_t>(font)].first = static_cast<int16_t>(Sprites().spriteCount());
        Sprites().add(std::move(set), "font", error);
    }
}

inline void ForgetBlockFonts() {
    Sprites().flush(0);
    for (FontEntry& f : Fonts()) f = FontEntry{};
}

}  // namespace story
