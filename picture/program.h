// The picture program on the machine: its devices (VGA, timer chip, mouse)
// bound to the graphics kit, then the program's own start.
#pragma once

#include <string>
#include <vector>

namespace picture {

int GlimmrpdProgram(const std::vector<std::string>& args);

}  // namespace picture
