// The maths game's demo data for its maths: the grade tables, the story
// templates, Zoruviz's speeches and the calculator panel's pictures and
// sounds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/qbl/qbl.h"
#include "tools/ttf/glyphs.h"

namespace frimbledata {

// 'GSUB' of a grade in hundredths (100..690 in tens). `scripted`: the
// tests' grade 1.0, where every plain problem is 4+5 and every encounter one
// group of 3.
qbl::GsubTable gsubTable(int grade, bool scripted = false);
// 'GRAD' template ids of a whole grade (100..600).
std::vector<uint16_t> gradTemplates(int grade);
// Every 'STRP' template: id and text. `scripted`: grade 1's stories are the
// tests' literal sums whose answer is 9.
const std::vector<std::pair<uint16_t, std::string>>& storyTemplates(bool scripted = false);
// 'STR5' speeches: id and text.
const std::vector<std::pair<uint16_t, std::string>>& speeches();

// Picture ids of our own: the memory indicator and the energize clock's face.
constexpr uint16_t kMemoryIndicator = 10180;
constexpr uint16_t kClockFace = 10181;

// Drawing helpers of the demo pictures: a picture of one colour, a filled
// rectangle, a frame of two colours, the labels' bold face and a label
// centred in the picture (`dy` rows lower).
tavikres::Pixels blank(int w, int h, uint8_t c);
void fill(tavikres::Pixels& p, int x, int y, int w, int h, uint8_t c);
void frame(tavikres::Pixels& p, uint8_t light, uint8_t dark);
const ttf::Glyphs& labelFace();
void label(tavikres::Pixels& p, const std::string& text, uint8_t ink, int dy = 0);
// A labelled button or key: its up look (face, ink; white ink when none is
// given) and its pressed look (dark, white ink one row lower).
std::vector<tavikres::Pixels> button(int w, int h, const std::string& text, uint8_t face, uint8_t ink);
std::vector<tavikres::Pixels> button(int w, int h, const std::string& text, uint8_t face);

void addCalculatorData(tavikres::LibraryWriter& w, bool scripted = false);
void addCalculatorSounds(tavikres::LibraryWriter& w);

}  // namespace frimbledata
