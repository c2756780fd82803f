// The whole exhibit game as one DOS program: the modules it plays put in
// the module table, then the engine's start-up.
#pragma once

#include <string>
#include <vector>

namespace exhibit {

int RunVestro(const std::vector<std::string>& args);

}  // namespace exhibit
