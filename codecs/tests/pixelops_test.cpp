// The transparent row copy against a pixel-by-pixel model, at every width
// its steps divide a row into (below eight, eight, between eight and
// sixteen, sixteen and past it), with rows of transparent, opaque and mixed
// pixels, inside wider images so that nothing beside the copy is touched.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codecs/pixelops.h"

namespace codecs {
namespace {

TEST(PixelOps, TransparentCopyEqualsThePixelModelAtEveryWidth) {
    std::mt19937 random(7);
    constexpr int kStride = 64, kRows = 5;
    for (int width = 1; width <= 40; ++width) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> src(kStride * kRows), dest(kStride * kRows);
        for (size_t i = 0; i < src.size(); ++i) {
            const int row = static_cast<int>(i / kStride);
            // Row 0 transparent, row 1 opaque, the others mixed.
            src[i] = row == 0 ? 0 : row == 1 ? static_cast<uint8_t>(1 + random() % 255)
                                             : static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 256);
            dest[i] = static_cast<uint8_t>(random() % 256);
        }
        std::vector<uint8_t> model = dest;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < width; ++x)
                if (uint8_t s = src[static_cast<size_t>(y * kStride + 3 + x)]) model[static_cast<size_t>(y * kStride + 5 + x)] = s;
        transparentCopy(src.data() + 3, kStride, dest.data() + 5, kStride, width, kRows);
        EXPECT_EQ(dest, model);
    }
}

}  // namespace
}  // namespace codecs
