// INSTGLIM: the picture program's installer, run from the disc. It asks for
// a target drive and subdirectory, makes the directory, copies the program's
// files from the disc's \GLIMMRPD, renames the packed program file, and runs
// the printer-selection utility in the new directory.
#pragma once

#include <string>
#include <vector>

namespace setup {

int InstglimMain(const std::vector<std::string>& args);

}  // namespace setup
