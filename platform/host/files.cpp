// Files the host writes: screen shots (PNG, text) and the audio of a run (WAV).
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace host {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors by longjmp; keep everything it may skip over plain.
bool writePngRows(FILE* f, const Image& image) {
    // With null handlers libpng uses its own error routine, which ends in the longjmp caught
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in any later call returns here with a nonzero value. Both structures exist by
    // then and are not reassigned, so this one branch can free them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed RGB without padding, three bytes a pixel.
    const size_t stride = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(image.rgb.data() + stride * static_cast<size_t>(y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Low byte first, as WAV requires; put32 builds on it, so 0x00010002 becomes 02 00 01 00.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool writePng(const std::string& path, const Image& image) {
    // The exact size match is what keeps every row pointer in writePngRows inside the pixel data.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
        return false;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (!writePngRows(f.get(), image)) return false;
    // Buffered data may fail to reach the disk only at this point, so both results count.
    // release() gives up ownership so that the file is not closed a second time; if the flush
    // fails, File still closes it.
    return std::fflush(f.get()) == 0 && std::fclose(f.release()) == 0;
}

bool readPng(const std::string& path, Image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // No background is given, so transparent pixels blend onto the zeroed buffer, that is, onto
    // black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The output is touched only once the whole picture has been decoded; a failure leaves it
    // unchanged.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    return true;
}

namespace detail {

bool writeTextFile(const std::string& path, const std::string& text) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) return false;
    return std::fclose(f.release()) == 0;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& stereo, int rate) {
    const uint64_t dataBytes = static_cast<uint64_t>(stereo.size()) * 2;
    // The size fields are 32 bits wide. The RIFF size counts the 44-byte header less its first 8
    // bytes, plus the data: 1000 samples give 2000 data bytes and a field of 2036.
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    put32(header, static_cast<uint32_t>(36 + dataBytes));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(header, 16);
    put16(header, 1);  // PCM
    put16(header, 2);  // stereo
    put32(header, static_cast<uint32_t>(rate));
    // Bytes per second: a stereo frame takes 2 channels * 2 bytes = 4, so a rate of 44100 gives
    // 176400. The next two fields are the frame size and the bits per sample.
    put32(header, static_cast<uint32_t>(rate) * 4);
    put16(header, 4);
    put16(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put32(header, static_cast<uint32_t>(dataBytes));
    std::vector<uint8_t> body;
    body.reserve(stereo.size() * 2);
    for (int16_t s : stereo) put16(body, static_cast<uint16_t>(s));
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (std::fwrite(header.data(), 1, header.size(), f.get()) != header.size()) return false;
    if (!body.empty() && std::fwrite(body.data(), 1, body.size(), f.get()) != body.size()) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace detail
}  // namespace host
