// Writers of the story maker's sprite sets (.act) and pictures (.pic), the
// exact inverse of the readers in story/engine/sprites.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/sprites.h"

namespace storytools {

// A set of kind "LZST", "LZSP" (one LZHUF block, of any length) or "UNCS".
std::vector<uint8_t> WriteSpriteSet(const std::string& kind, const std::vector<story::SpriteRecord>& sprites,
                                    uint16_t word1 = 0, uint16_t word2 = 0);

// A sprite from a plain bitmap (rows of the width taken to the next even
// number, 0 transparent) with its two tint bytes.
story::SpriteRecord MakeSprite(int width, int height, const std::vector<uint8_t>& pixels, uint8_t tint1 = 0,
                               uint8_t tint2 = 0);

struct PictureIn {
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> palette;  // 768 bytes of 6-bit values
    std::vector<uint8_t> pixels;
};
// A picture file of kind "LZPX" or "UNCP"; rows are packed when wider than 64.
std::vector<uint8_t> WritePictureFile(const std::string& kind, const std::vector<PictureIn>& pictures);

}  // namespace storytools
