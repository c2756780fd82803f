// Writers of the maths game's formats: the exact inverses of the readers in
// math/. Libraries are written by tavikres::LibraryWriter in its maths
// layout; the cel formats here are stored big-endian, as the game reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavikres/tavikres.h"

namespace qbl {

using tavikres::Bytes;
using tavikres::Pixels;

// An 'RLES' cel set: per row, runs of 1-128 repeats (control 0-127) or of
// 1-128 literal bytes (control 128-255).
Bytes makeRles(const std::vector<Pixels>& cels);
// An 'ACEL' hot-spot table: {x, y} per cel.
Bytes makeAcel(const std::vector<std::array<int16_t, 2>>& hotSpots);

struct Sequence {
    int16_t firstFrame;
    int16_t next;   // negative: the actor is removed
    int16_t delay;  // ticks for frames without their own
    int16_t frames;
};
struct Frame {
    int16_t cel;
    int16_t dx, dy;
    int16_t sound;
    int16_t delay;
};
// An 'ASEQ' table of sequences and frames.
Bytes makeAseq(const std::vector<Sequence>& sequences, const std::vector<Frame>& frames);
// An 'RSND' effect: unsigned 8-bit samples and the 4 bytes the player skips.
Bytes makeRsnd(const std::vector<uint8_t>& samples);
// The colour table (type 500): an 8-byte header, then per entry the value and
// red, green, blue as big-endian 16-bit numbers (the colour in the high byte).
Bytes makeColourTable(const std::array<tavikres::Rgb, 256>& colours);

// The grade tables (little-endian). 'GRAD': the whole grade and its story
// template ids.
Bytes makeGrad(uint16_t grade, const std::vector<uint16_t>& templates);

// One problem type's numbers in a 'GSUB'.
struct GsubBlock {
    uint16_t low1 = 0, high1 = 0, low2 = 0, high2 = 0, lowResult = 0, highResult = 0;
    uint8_t test = 0, count = 0;
    uint16_t regroup = 0;
};
struct GsubTable {
    uint16_t grade = 0;
    std::array<GsubBlock, 17> blocks{};
    uint16_t smallestTotal = 0, largestTotal = 0, mostValues = 0, operations = 0;
    std::vector<uint8_t> types;  // type numbers 1..17, at most 255
};
Bytes makeGsub(const GsubTable& table);
// A text resource ('STRP' story templates, 'STR5' speeches): the bytes of
// the text, without a terminator.
Bytes makeText(const std::string& text);

}  // namespace qbl
