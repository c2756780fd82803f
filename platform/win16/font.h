// Realised fonts and their one-bit glyphs (font.cpp), for the text routines.
#pragma once

#include "platform/win16/gdi.h"

namespace win16::detail {

struct Glyph {
    bool loaded = false;
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position on the baseline
    int advance = 0;
    std::vector<uint8_t> bits;  // width * height, 1 = ink
};

struct RealFont {
    std::string face;
    void* ftFace = nullptr;
    int em = 0, ascent = 0, descent = 0;
    int aveWidth = 0, maxWidth = 0;
    bool synthBold = false, underline = false, strike = false;
    std::map<uint8_t, Glyph> glyphs;
};

RealFont* realFont(HFONT h);
const Glyph& glyph(RealFont& f, uint8_t c);
std::string faceFile(const std::string& face, BYTE pitchAndFamily, bool bold, bool italic, bool& synthBold);

}  // namespace win16::detail
