/*
 * Builds cursor, icon and bitmap files as byte vectors, field by field, and writes such a vector
 * to disk. The small append helpers emit little-endian values, and the picture makers share one
 * header writer. Cursors and icons are drawn from text rows: the colour rows come first, then a
 * transparency mask made from the same characters. That image is finished before the 22-byte
 * directory in front of it, because the directory records its size.
 */
#include "tools/rc/iconfile.h"

#include <cstdio>
#include <fstream>

namespace tools::rc {
namespace {

void u8(std::vector<uint8_t>& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
// Low byte first: 0x1234 is appended as 34 12. The cast in u8 drops the higher bits, so callers
// need not mask.
void u16(std::vector<uint8_t>& b, uint32_t v) { u8(b, v), u8(b, v >> 8); }
void u32(std::vector<uint8_t>& b, uint32_t v) { u16(b, v), u16(b, v >> 16); }

// The height is written as a positive number, which in this format means the rows follow
// bottom-up; the loops below count y downwards to match.
void infoHeader(std::vector<uint8_t>& b, int width, int height, int bits, uint32_t imageSize, int colours) {
    u32(b, 40), u32(b, static_cast<uint32_t>(width)), u32(b, static_cast<uint32_t>(height));
    u16(b, 1), u16(b, static_cast<uint32_t>(bits));
    u32(b, 0), u32(b, imageSize), u32(b, 0), u32(b, 0), u32(b, static_cast<uint32_t>(colours)), u32(b, 0);
}

// Rows that are missing or too short read as blanks, so a ragged drawing still gives a full 32 x
// 32 image. A negative x is not checked; callers count up from 0.
char at(const std::vector<std::string>& rows, int x, int y) {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[y].size())) return ' ';
    return rows[y][x];
}

// The AND mask: 1 where transparent (or inverted), rows bottom-up.
void andMask(std::vector<uint8_t>& b, const std::vector<std::string>& rows, bool (*opaque)(char)) {
    for (int y = 31; y >= 0; --y)
        for (int byte = 0; byte < 4; ++byte) {
            // The leftmost pixel is the highest bit. 32 pixels fill exactly 4 bytes, so rows need
            // no padding and the mask takes 128 bytes.
            uint8_t m = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!opaque(at(rows, byte * 8 + bit, y))) m |= static_cast<uint8_t>(0x80 >> bit);
            u8(b, m);
        }
}

}  // namespace

std::vector<uint8_t> makeCursorFile(const std::vector<std::string>& rows, int hotX, int hotY) {
    std::vector<uint8_t> dib;
    // The height is 64 because it covers both 32-row masks, and 256 is their joint size, 2 * 128.
    infoHeader(dib, 32, 64, 1, 256, 2);
    u32(dib, 0x000000), u32(dib, 0xFFFFFF);
    for (int y = 31; y >= 0; --y)
        for (int byte = 0; byte < 4; ++byte) {
            uint8_t v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                char c = at(rows, byte * 8 + bit, y);
                // With the AND mask below, the bit pairs (AND, XOR) are 0,0 for '#', 0,1 for 'o',
                // 1,1 for '~' and 1,0 for transparent.
                if (c == 'o' || c == '~') v |= static_cast<uint8_t>(0x80 >> bit);
            }
            u8(dib, v);
        }
    andMask(dib, rows, [](char c) { return c == '#' || c == 'o'; });
    std::vector<uint8_t> f;
    u16(f, 0), u16(f, 2), u16(f, 1);
    u8(f, 32), u8(f, 32), u8(f, 0), u8(f, 0);
    // In a cursor entry the hot spot takes the two fields that hold planes and bit count in an
    // icon entry.
    u16(f, static_cast<uint32_t>(hotX)), u16(f, static_cast<uint32_t>(hotY));
    // The image starts at 22: a 6-byte header plus one 16-byte entry.
    u32(f, static_cast<uint32_t>(dib.size())), u32(f, 22);
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

std::vector<uint8_t> makeIconFile(const std::vector<std::string>& rows) {
    static const uint32_t vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};  // as BGR words
    std::vector<uint8_t> dib;
    // 32 * 32 pixels at 4 bits take 512 bytes, and the mask adds 128.
    infoHeader(dib, 32, 64, 4, 512 + 128, 16);
    for (uint32_t c : vga) u32(dib, c);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // Transparent pixels must have colour 0, since their colour is XORed onto the screen.
        // Other characters that are not hex digits become opaque black.
        return 0;
    };
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2)
            u8(dib, static_cast<uint32_t>(digit(at(rows, x, y)) << 4 | digit(at(rows, x + 1, y))));
    andMask(dib, rows, [](char c) { return c != '.' && c != ' '; });
    std::vector<uint8_t> f;
    u16(f, 0), u16(f, 1), u16(f, 1);
    u8(f, 32), u8(f, 32), u8(f, 16), u8(f, 0);
    u16(f, 1), u16(f, 4);
    u32(f, static_cast<uint32_t>(dib.size())), u32(f, 22);
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

std::vector<uint8_t> makeBitmapFile(int width, int height, const std::vector<uint8_t>& pixels,
                                    const std::vector<std::array<uint8_t, 3>>& palette) {
    // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8.
    const int stride = (width + 3) & ~3;
    std::vector<uint8_t> f;
    // Offset of the pixels: file header, info header, then 4 bytes per palette entry. 256 colours
    // give 1078.
    const uint32_t bits = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    u8(f, 'B'), u8(f, 'M'), u32(f, bits + static_cast<uint32_t>(stride * height)), u32(f, 0), u32(f, bits);
    infoHeader(f, width, height, 8, static_cast<uint32_t>(stride * height), static_cast<int>(palette.size()));
    for (const auto& c : palette) u8(f, c[2]), u8(f, c[1]), u8(f, c[0]), u8(f, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // Pixels missing from a short vector become index 0.
            u8(f, i < pixels.size() ? pixels[i] : 0);
        }
        for (int x = width; x < stride; ++x) u8(f, 0);
    }
    return f;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace tools::rc
