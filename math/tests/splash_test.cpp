// The splash's picture reader: core and information headers, every bit
// count the splash shows, the colour count and image size worked out when
// the file leaves them 0, and files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codecs/byteorder.h"
#include "math/splash.h"

namespace {

using frimble::ReadSplashPicture;
using frimble::SplashPicture;

// A BMP file: `core` picks the 12-byte header (3-byte colours), else the
// 40-byte one (4-byte colours) with `used` colours and `imageSize` stored.
std::vector<uint8_t> bmpFile(bool core, int width, int height, int bits, int colours, uint32_t used = 0,
                             uint32_t imageSize = 0, uint32_t compression = 0) {
    const int header = core ? 12 : 40, entry = core ? 3 : 4;
    // Rows are padded to whole 4-byte units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 gives
    // 2 units, so 8 bytes.
    const int stride = (width * bits + 31) / 32 * 4;
    // The pixels follow the 14-byte file header, the picture header and the colours: 14 + 12 + 16
    // * 3 = 74 for the core 4-bit case.
    const uint32_t offset = 14 + header + colours * entry;
    std::vector<uint8_t> f(offset + stride * height, 0);
    f[0] = 'B';
    f[1] = 'M';
    codecs::putLe32(f.data() + 2, static_cast<uint32_t>(f.size()));
    codecs::putLe32(f.data() + 10, offset);
    // This size tells the two layouts apart: the core one holds width and height in 16 bits, the
    // other in 32, so the fields after them sit at different offsets.
    codecs::putLe32(f.data() + 14, static_cast<uint32_t>(header));
    if (core) {
        codecs::putLe16(f.data() + 18, static_cast<uint16_t>(width));
        codecs::putLe16(f.data() + 20, static_cast<uint16_t>(height));
        codecs::putLe16(f.data() + 22, 1);
        codecs::putLe16(f.data() + 24, static_cast<uint16_t>(bits));
    } else {
        codecs::putLe32(f.data() + 18, static_cast<uint32_t>(width));
        codecs::putLe32(f.data() + 22, static_cast<uint32_t>(height));
        codecs::putLe16(f.data() + 26, 1);
        codecs::putLe16(f.data() + 28, static_cast<uint16_t>(bits));
        codecs::putLe32(f.data() + 30, compression);
        codecs::putLe32(f.data() + 34, imageSize);
        codecs::putLe32(f.data() + 46, used);
    }
    for (int c = 0; c < colours; ++c) {  // blue, green, red = c, 2c, 3c
        f[14 + header + c * entry] = static_cast<uint8_t>(c);
        f[14 + header + c * entry + 1] = static_cast<uint8_t>(2 * c);
        f[14 + header + c * entry + 2] = static_cast<uint8_t>(3 * c);
    }
    // The values step by 7 modulo 256 and repeat only after 256 bytes, so pixels taken from a
    // slightly wrong offset would not compare equal.
    for (size_t i = offset; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 7);
    return f;
}

TEST(SplashPicture, ReadsEveryHeaderAndBitCount) {
    // With the stored count 0 the reader must go by the bit count: 2 colours for 1 bit, 256 for 8.
    // The case with 16 used stores its true image size too, 3 rows of 8 bytes.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int colours;
    } cases[] = {
        {"core, 4 bits", bmpFile(true, 10, 3, 4, 16), 16},
        {"core, 24 bits", bmpFile(true, 5, 2, 24, 0), 0},
        {"information, 1 bit, counts 0", bmpFile(false, 33, 4, 1, 2), 2},
        {"information, 8 bits, 16 used", bmpFile(false, 7, 3, 8, 16, 16, 24), 16},
        {"information, 8 bits, all", bmpFile(false, 7, 3, 8, 256), 256},
    };
    for (const Case& c : cases) {
        SplashPicture p;
        ASSERT_TRUE(ReadSplashPicture(c.file.data(), c.file.size(), p)) << c.what;
        EXPECT_EQ(p.colours, c.colours) << c.what;
        // Either header comes out as 40 bytes plus 4 for each colour, 104 for 16 colours. The
        // check is fatal because the reads below use fixed offsets.
        ASSERT_EQ(p.info.size(), 40u + 4u * static_cast<size_t>(c.colours)) << c.what;
        EXPECT_EQ(codecs::getLe32(p.info.data()), 40u) << c.what;
        EXPECT_EQ(codecs::getLe32(p.info.data() + 32), static_cast<uint32_t>(c.colours)) << c.what;
        const uint32_t stride = (static_cast<uint32_t>(p.width) * codecs::getLe16(p.info.data() + 14) + 31) / 32 * 4;
        // The size is filled in even where the file holds 0: 33 pixels of 1 bit take 8 bytes a
        // row, so 4 rows give 32.
        EXPECT_EQ(codecs::getLe32(p.info.data() + 20), stride * static_cast<uint32_t>(p.height)) << c.what;
        // The colour entries keep blue, green, red, whichever header held them.
        if (c.colours > 3) {
            // Entry 3 has three different values, so swapped channels would show.
            const uint8_t* e = p.info.data() + 40 + 4 * 3;
            EXPECT_EQ(e[0], 3);
            EXPECT_EQ(e[1], 6);
            EXPECT_EQ(e[2], 9);
        }
        const uint32_t offset = codecs::getLe32(c.file.data() + 10);
        // Fatal, so that memcmp never reads past the end of shorter pixels.
        ASSERT_EQ(p.bits.size(), stride * static_cast<uint32_t>(p.height)) << c.what;
        EXPECT_EQ(0, std::memcmp(p.bits.data(), c.file.data() + offset, p.bits.size())) << c.what;
    }
}

TEST(SplashPicture, RefusesWhatItCannotShow) {
    // An 8-bit picture with all 256 colours is accepted in the test above, so each refusal below
    // comes down to what its case changes.
    const std::vector<uint8_t> good = bmpFile(false, 8, 8, 8, 256);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> notBm = good;
    notBm[0] = 'X';
    std::vector<uint8_t> wideHeader = good;
    codecs::putLe32(wideHeader.data() + 14, 64);
    std::vector<uint8_t> tooManyColours = good;
    // One more colour than an 8-bit pixel can index.
    codecs::putLe32(tooManyColours.data() + 46, 257);
    // The stored image size of 10 falls short of the 64 bytes that 8 rows of 8 need; a width of 0
    // leaves no pixel bytes at all.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"cut short", cut},
        {"no BM", notBm},
        {"another header", wideHeader},
        {"compressed", bmpFile(false, 8, 8, 8, 256, 0, 0, 1)},
        {"16 bits", bmpFile(false, 8, 8, 16, 0)},
        {"257 colours", tooManyColours},
        {"image size too small", bmpFile(false, 8, 8, 8, 256, 0, 10)},
        {"no pixels", bmpFile(true, 0, 4, 8, 256)},
    };
    for (const auto& c : cases) {
        SplashPicture p;
        EXPECT_FALSE(ReadSplashPicture(c.file.data(), c.file.size(), p)) << c.what;
    }
}

}  // namespace
