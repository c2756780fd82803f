// The maths game's demo data for its scenes around the levels: the
// crossover's figures, the hi-score picture, stars and holiday figures, the
// status bar's pictures, the puzzle chambers' pictures, the intro's pictures
// and figures with its narration, and their sounds.
#pragma once

#include <string>
#include <vector>

#include "tools/qbl/qbl.h"

namespace frimbledata {

// The narration of the intro (set 513) and of its tutorial (set 518): one
// sentence per sequence.
const std::vector<std::string>& introSentences();
const std::vector<std::string>& tutorialSentences();

void addSceneData(tavikres::LibraryWriter& w);
void addSceneSounds(tavikres::LibraryWriter& w);

}  // namespace frimbledata
