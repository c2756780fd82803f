#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace {

namespace fs = std::filesystem;

host::Image readPng(const std::string& path) {
    host::Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb = std::move(rgb);
    return image;
}

host::Screen pixelScreen(int w, int h) {
    host::Screen s;
    s.setPixels(w, h);
    for (int i = 0; i < 256; ++i) s.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 31 + i / 7);
    return s;
}

TEST(Screen, PixelsGoThroughThePalette) {
    // Odd sizes exercise the tail of the fast conversion.
    for (int w : {1, 2, 3, 5, 9, 640}) {
        host::Screen s = pixelScreen(w, 3);
        host::Image image = host::renderScreen(s);
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, 3);
        ASSERT_EQ(image.rgb.size(), static_cast<size_t>(w) * 9);
        for (size_t i = 0; i < s.pixels.size(); ++i) {
            const host::Rgb& c = s.palette[s.pixels[i]];
            ASSERT_EQ(image.rgb[3 * i], c.r) << w << " " << i;
            ASSERT_EQ(image.rgb[3 * i + 1], c.g) << w << " " << i;
            ASSERT_EQ(image.rgb[3 * i + 2], c.b) << w << " " << i;
        }
    }
}

TEST(Screen, ArgbConversionMatchesThePalette) {
    host::Screen s = pixelScreen(37, 1);
    uint32_t table[256];
    host::detail::argbTable(s.palette, table);
    std::vector<uint32_t> out(37);
    host::detail::indicesToArgb(s.pixels.data(), out.size(), table, out.data());
    for (size_t i = 0; i < out.size(); ++i) {
        const host::Rgb& c = s.palette[s.pixels[i]];
        EXPECT_EQ(out[i], 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
}

TEST(Screen, PngRoundTrips) {
    const std::string path = (fs::path(testing::TempDir()) / "host_screen.png").string();
    host::Image image = host::renderScreen(pixelScreen(320, 200));
    ASSERT_TRUE(host::writePng(path, image));
    host::Image back = readPng(path);
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 200);
    EXPECT_EQ(back.rgb, image.rgb);
    EXPECT_FALSE(host::writePng("/nonexistent-dir/x.png", image));
    host::Image broken = image;
    broken.rgb.pop_back();
    EXPECT_FALSE(host::writePng(path, broken));
}

TEST(Screen, TextScreenAsUtf8) {
    host::Screen s;
    s.setText();
    const uint8_t line[] = {'H', 'i', ' ', 0xC9, 0xCD, 0xBB, 0x01, 0x82, 0x00};
    for (size_t i = 0; i < sizeof line; ++i) s.cells[i] = static_cast<uint16_t>(0x1F00 | line[i]);
    s.cells[80 * 24 + 79] = 0x0700 | 'Z';
    const std::string text = host::textScreenUtf8(s);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0].substr(0, 18), "Hi \u2554\u2550\u2557\u263A\u00E9 ");
    EXPECT_EQ(lines[1], std::string(80, ' '));
    EXPECT_EQ(lines[24], std::string(79, ' ') + "Z");
}

TEST(Screen, Cp437TableRoundTrips) {
    for (int c = 1; c < 256; ++c) {
        const char32_t u = host::cp437ToUnicode(static_cast<uint8_t>(c));
        auto back = host::unicodeToCp437(u);
        ASSERT_TRUE(back) << c;
        EXPECT_EQ(*back, c) << c;
    }
    EXPECT_EQ(host::cp437ToUnicode('A'), U'A');
    EXPECT_EQ(host::cp437ToUnicode(0xDB), U'\u2588');
    EXPECT_EQ(host::unicodeToCp437(U'\n'), uint8_t{'\n'});
    EXPECT_FALSE(host::unicodeToCp437(U'\u4E00'));
}

// The pixels of one cell of the rendered text screen, as rows of bits.
std::vector<uint8_t> cellBits(const host::Image& image, int row, int col, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> bits(16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const size_t p = (static_cast<size_t>(row * 16 + y) * 640 + col * 8 + x) * 3;
            if (image.rgb[p] == r && image.rgb[p + 1] == g && image.rgb[p + 2] == b) bits[y] |= 0x80 >> x;
        }
    }
    return bits;
}

TEST(Screen, TextDrawnWithThePcFont) {
    if (!host::detail::pcFontLoaded()) GTEST_SKIP() << "no console font installed";
    host::Screen s;
    s.setText();
    s.cells[0] = 0x1EDB;  // full block, yellow on blue
    s.cells[1] = 0x1E00 | 'H';
    s.cells[2] = 0x9FC4;  // blink bit: shown on the dark background
    s.cursorRow = 3;
    s.cursorCol = 4;
    host::Image image = host::renderScreen(s);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    // The full block fills its cell with the foreground colour.
    EXPECT_EQ(cellBits(image, 0, 0, 0xFF, 0xFF, 0x55), std::vector<uint8_t>(16, 0xFF));
    // "H": two uprights joined by a bar, and blank rows above and below.
    std::vector<uint8_t> h = cellBits(image, 0, 1, 0xFF, 0xFF, 0x55);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[15], 0);
    int bars = 0, uprights = 0;
    for (uint8_t row : h) {
        bars += row == 0xC6 || row == 0xFE || row == 0x7E;
        uprights += row == 0xC6 || row == 0x66 || row == 0x42;
    }
    EXPECT_GE(bars, 1);
    EXPECT_GE(uprights, 4);
    // The blink bit does not make the background bright: blue stays dark blue.
    std::vector<uint8_t> line = cellBits(image, 0, 2, 0x00, 0x00, 0xAA);
    EXPECT_NE(line, std::vector<uint8_t>(16, 0));
    // The cursor is an underline in the cell's colour (light grey on black).
    std::vector<uint8_t> cursor = cellBits(image, 3, 4, 0xAA, 0xAA, 0xAA);
    EXPECT_EQ(cursor[14], 0xFF);
    EXPECT_EQ(cursor[15], 0xFF);
    EXPECT_EQ(cursor[3], 0);
    s.cursorVisible = false;
    EXPECT_EQ(cellBits(host::renderScreen(s), 3, 4, 0xAA, 0xAA, 0xAA), std::vector<uint8_t>(16, 0));
}

}  // namespace

TEST(Screen, EightRowFontOfTheGraphicsModes) {
    if (!host::pcFont8Loaded()) GTEST_SKIP() << "no 8 x 8 console font installed";
    // The full block fills all eight rows, a blank none, and a letter keeps
    // the last row clear for the descenders' neighbours.
    const uint8_t* block = host::pcGlyph8(0xDB);
    const uint8_t* blank = host::pcGlyph8(' ');
    const uint8_t* h = host::pcGlyph8('H');
    int blockRows = 0, blankRows = 0, hRows = 0;
    for (int y = 0; y < 8; ++y) {
        blockRows += block[y] == 0xFF;
        blankRows += blank[y] != 0;
        hRows += h[y] != 0;
    }
    EXPECT_EQ(blockRows, 8);
    EXPECT_EQ(blankRows, 0);
    EXPECT_GE(hRows, 6);
    EXPECT_EQ(h[7], 0);
    // The 16-row glyphs are a different font: rows beyond the eighth are
    // never part of an 8 x 8 glyph's answer.
    EXPECT_NE(host::pcGlyph8('H'), host::detail::pcGlyph('H'));
}
