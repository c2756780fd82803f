/*
 * Renders a range of characters through FreeType into one-byte-per-pixel cells that share a height
 * and baseline. The face's metrics fix the line first, then each glyph is placed in a cell as wide
 * as its advance.
 */
#include "tools/ttf/glyphs.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ttf {

bool Render(const std::string& path, int pixels, int first, int last, Glyphs& out, std::string& error) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        error = "cannot read the font " + path;
        FT_Done_FreeType(lib);
        return false;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    out = Glyphs{};
    // FreeType metrics are in 1/64 pixel, so shifting by 6 gives whole pixels.
    out.baseline = static_cast<int>(face->size->metrics.ascender >> 6);
    out.height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    for (int c = first; c <= last; ++c) {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        FT_GlyphSlot g = face->glyph;
        const int w = std::max(1, static_cast<int>(g->advance.x >> 6));
        std::vector<uint8_t> ink(static_cast<size_t>(w * out.height), 0);
        const FT_Bitmap& b = g->bitmap;
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x) {
                // Mono bitmaps hold eight pixels a byte, leftmost in the highest bit: x = 10 tests
                // 0x20 in byte 1.
                const bool on = b.buffer[y * static_cast<unsigned>(b.pitch) + x / 8] & (0x80 >> (x % 8));
                const int px = g->bitmap_left + static_cast<int>(x), py = out.baseline - g->bitmap_top + static_cast<int>(y);
                // Ink that overhangs the cell is clipped.
                if (on && px >= 0 && px < w && py >= 0 && py < out.height) ink[static_cast<size_t>(py * w + px)] = 1;
            }
        out.ink.push_back(std::move(ink));
        out.widths.push_back(w);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

}  // namespace ttf
