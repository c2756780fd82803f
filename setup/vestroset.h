// VESTROSET: the exhibit game's sound set-up. The user picks the sound card
// and its port, IRQ and DMA channel, and the program writes the one-line
// VESTRO.CFG into its own directory.
#pragma once

#include <string>
#include <vector>

namespace setup {

int VestrosetMain(const std::vector<std::string>& args);

}  // namespace setup
