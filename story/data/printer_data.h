// The story maker's printer description table QVR.PDT (the printer kit's
// format) and the placeholders of the reading program's files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace storydata {

// Printers of type letters "P", "D" and "E", and one whose name begins
// with the name that has its red and blue exchanged.
std::vector<uint8_t> PrinterTable();
// The names and texts of READER.EXE, READER.ACT and READER.PIC.
std::vector<std::pair<std::string, std::string>> ReaderFiles();

}  // namespace storydata
