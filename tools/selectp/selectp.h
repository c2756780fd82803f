// SELECTP: our stand-in for the printer kit's selection utility. Started in
// a directory that holds the printer table BD.PDT, it lists the table's
// printers, lets the user pick one, and records the choice as the table's
// installed printer. Exit code 0 when a printer was recorded, 1 otherwise.
#pragma once

#include <string>
#include <vector>

namespace selectp {

int SelectpMain(const std::vector<std::string>& args);

}  // namespace selectp
