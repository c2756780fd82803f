// A display on a VGA of its own, for the engine's drawing tests, and PNG
// comparison of the scanned-out screen with stored golden pictures.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/video.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"

namespace exhibit::testing {

struct DisplayRig {
    MemoryRig memory{0x8000, 0};
    dos::Vga vga;
    host::Screen screen;
    dos::Mouse mouse{true};
    explicit DisplayRig(bool withMouse = false) {
        vga.setScreen(&screen);
        BindVga(&vga);
        InputDevices d;
        if (withMouse) d.mouse = &mouse;
        BindInputDevices(d);
        OpenDisplay(320, 200);
    }
    ~DisplayRig() {
        CloseDisplay();
        BindVga(nullptr);
        BindInputDevices(InputDevices{});
    }
    std::vector<uint8_t> rgb() {
        vga.present();
        std::vector<uint8_t> out;
        for (uint8_t p : screen.pixels) {
            const host::Rgb& c = screen.palette[p];
            out.insert(out.end(), {c.r, c.g, c.b});
        }
        return out;
    }
};

inline bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

inline bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// Compares with tests/golden/NAME.png; CLASSICS_UPDATE_GOLDEN=1 rewrites it.
inline ::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& rgb, const std::string& name) {
    std::string path = std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png";
    if (std::getenv("CLASSICS_UPDATE_GOLDEN")) WritePng(path, rgb, 320, 200);
    std::vector<uint8_t> want;
    int w = 0, h = 0;
    if (!ReadPng(path, want, w, h)) return ::testing::AssertionFailure() << "no golden picture " << path;
    if (w != 320 || h != 200 || want != rgb) {
        WritePng(std::string(CLASSICS_BINARY_DIR) + "/" + name + ".actual.png", rgb, 320, 200);
        return ::testing::AssertionFailure() << "screen differs from " << path << " (actual in the build directory)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace exhibit::testing
