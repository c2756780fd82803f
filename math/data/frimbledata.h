// The maths game's demo data: the title picture, the title's cel sets, its
// sounds and tune, drawn by code. The generator writes them to a directory;
// the tests read the same definitions back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/qbl/qbl.h"

namespace frimbledata {

// The demo palette: entries 10..245 are a 6 x 6 x 6 colour cube (10..225)
// and greys (226..245); 0..9 and 246..255 are the system's.
const std::array<tavikres::Rgb, 256>& demoPalette();
uint8_t colour(int r, int g, int b);  // 0..5 each
// A filled disc of radius r about (cx, cy).
void disc(tavikres::Pixels& p, int cx, int cy, int r, uint8_t c);

// The title picture, 512 x 364.
tavikres::Pixels titlePicture();
// A cel set's cels: the buttons 601..606 have an up and a down look, the
// decorations 607..609 four frames of a loop.
std::vector<tavikres::Pixels> celSet(int id);

// The game's data library. `scripted`: the tests' library, whose grade 1.0
// asks 4+5 and sends groups of 3, and whose grade-1 stories all answer 9.
tavikres::Bytes dataLibrary(bool scripted = false);
tavikres::Bytes soundLibrary();
std::vector<uint8_t> titleTune();
// Samples of an effect: a tone of `hz` at `rate` for `ms` milliseconds.
std::vector<uint8_t> tone(int hz, int rate, int ms);

}  // namespace frimbledata
