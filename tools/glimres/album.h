// The photo album's file written whole: the pictures as pages 1, 2, ... in
// records 1, 2, ... (the reader is the program's, picture/albumfile.h).
#pragma once

#include <cstdint>
#include <vector>

#include "picture/albumfile.h"

namespace glimres {

std::vector<uint8_t> WriteAlbum(const std::vector<picture::AlbumPicture>& pages);

}  // namespace glimres
