// A small font for the text tests.
#pragma once

#include "tools/vestro/spriteset_writer.h"

namespace exhibit::testing {

// A font whose glyphs are 6 pixels wide (the space 4), 8 high, each a
// solid block of ink in its first 5 columns (none for the space).
inline vestro::FontDef TestFont() {
    vestro::FontDef f;
    f.height = 8;
    int x = 0;
    for (int c = 32; c <= 127; ++c) {
        f.characters[static_cast<size_t>(c - 32)] = static_cast<uint16_t>(x);
        x += c == ' ' ? 4 : 6;
    }
    f.width = static_cast<uint16_t>((x + 7) / 8 * 8);
    f.ink_.assign(static_cast<size_t>(f.width) * f.height, 0);
    for (int c = 33; c <= 126; ++c)
        for (int y = 0; y < 8; ++y)
            for (int k = 0; k < 5; ++k) f.ink_[static_cast<size_t>(y) * f.width + f.characters[c - 32] + k] = 1;
    return f;
}

}  // namespace exhibit::testing
