// The story maker's demo menu and help text file (FABLOR.RES) and dialog
// file (DIALOGS.RES).
#pragma once

#include <cstdint>
#include <vector>

namespace storydata {

std::vector<uint8_t> MenuFile();
std::vector<uint8_t> DialogFile();

// The id of the music dialog.
constexpr uint16_t kMusicDialog = 135;
// The story files' dialogs are named in story/engine/dialogs.h.

}  // namespace storydata
