// Picture sets read from 'CBMP' resources: each picture decoded into a
// bottom-up pixel array, its stride the width raised to a multiple of 8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/blitters.h"

namespace frimble {

// Decodes a block-coded image into a bottom-up array of `height` rows of
// `rowLength` bytes (the maths game's arithmetic of the prefix code). 0 when
// the whole image was decoded; the pixels stay as decoded.
int DecodeToDib(const uint8_t* image, size_t size, int width, int height, uint8_t* dest, int rowLength);

struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;  // bottom row first
    Bitmap bitmap() {
        return {pixels.data(), static_cast<int16_t>(width), static_cast<int16_t>(height),
                static_cast<int16_t>(stride)};
    }
};

// Largest side of a picture that a 'CBMP' may declare.
constexpr int kMaxPictureSide = 2048;

// Reads the pictures of one 'CBMP' resource held in memory. False (with a
// message) when the table or a picture lies outside the bytes or declares an
// impossible size; a picture whose code stream is damaged stays partly drawn.
bool LoadPictures(const uint8_t* data, size_t size, std::vector<Picture>& out, std::string& error);

class CImage {
public:
    // Loads every picture of 'CBMP' id (mode 1 opaque, else transparent).
    CImage(int16_t id, int mode);
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int count() const { return static_cast<int>(pictures_.size()); }
    void SetFrame(int k) { current_ = k; }
    int frame() const { return current_; }
    // The current picture, or null when the index is outside the set.
    Picture* current();
    int16_t id() const { return id_; }
    int mode() const { return mode_; }
    // Copies rect of the current picture into the work buffer at the same place.
    void Draw(const Bitmap& work, int left, int top, int right, int bottom);

private:
    int16_t id_;
    int mode_;
    int current_ = 0;
    bool ok_ = false;
    std::string error_;
    std::vector<Picture> pictures_;
};

}  // namespace frimble
