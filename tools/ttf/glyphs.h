// Glyphs of a TrueType face rendered through FreeType in one colour, for
// the demo data's bitmap fonts.
#pragma once

#include <string>
#include <vector>

namespace ttf {

struct Glyphs {
    int height = 0, baseline = 0;          // the line's height and the baseline's row
    std::vector<std::vector<uint8_t>> ink;  // per character: width x height, 1 ink, 0 none
    std::vector<int> widths;               // the advance of each character (at least 1)
};

// Characters `first` to `last` of the face at `path` at `pixels` per em,
// monochrome. False with `error` when the face cannot be read.
bool Render(const std::string& path, int pixels, int first, int last, Glyphs& out, std::string& error);

}  // namespace ttf
