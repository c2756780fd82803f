// The maths game's demo data for its maths: the grade tables, the story
// templates, Zoruviz's speeches and the calculator panel's pictures and
// sounds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/qbl/qbl.h"

namespace frimbledata {

// 'GSUB' of a grade in hundredths (100..690 in tens).
qbl::GsubTable gsubTable(int grade);
// 'GRAD' template ids of a whole grade (100..600).
std::vector<uint16_t> gradTemplates(int grade);
// Every 'STRP' template: id and text.
const std::vector<std::pair<uint16_t, std::string>>& storyTemplates();
// 'STR5' speeches: id and text.
const std::vector<std::pair<uint16_t, std::string>>& speeches();

// Picture ids of our own: the memory indicator and the energize clock's face.
constexpr uint16_t kMemoryIndicator = 10180;
constexpr uint16_t kClockFace = 10181;

void addCalculatorData(tavikres::LibraryWriter& w);
void addCalculatorSounds(tavikres::LibraryWriter& w);

}  // namespace frimbledata
