// Picture sets read from 'CBMP' resources: each picture decoded into a
// bottom-up pixel array, its stride the width raised to a multiple of 8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/blitters.h"
#include "math/celset.h"
#include "platform/win16/windows.h"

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
    // Loads every picture of 'CBMP' id (mode 1 opaque, else transparent) and
    // makes picture 0 the current one.
    CImage(int16_t id, int mode);
    virtual ~CImage();
    // Reads the picture set again under the current id; false (and no
    // pictures) when it cannot be read.
    bool Load();
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int count() const { return static_cast<int>(pictures_.size()); }
    void SetFrame(int k) { current_ = k; }
    int frame() const { return current_; }
    // The current picture, or null when the index is outside the set.
    Picture* current();
    // The current picture's height (low word) and width (high word).
    uint32_t GetSize();
    // Stores a new id and returns the old one.
    int16_t SetId(int16_t id);
    void FreeFrame(int k);
    void FreeAll() { pictures_.clear(); }
    int16_t id() const { return id_; }
    int mode() const { return mode_; }
    // Copies rect of the current picture into the work buffer at the same place.
    void Draw(const Bitmap& work, const CelRect& rect);
    // Copies the top-left (rect's size) of the current picture into the
    // window at rect's corner.
    void DrawToWindow(win16::HWND window, const CelRect& rect);
    // Fills the current picture with one colour.
    virtual void Clear(int colour);

protected:
    int16_t id_;
    int mode_;
    int current_ = -1;
    bool ok_ = false;
    std::string error_;
    std::vector<Picture> pictures_;
};

// A picture button of the calculator's keypad: where it sits in its window,
// the key it stands for and the picture it shows.
class CButton : public CImage {
public:
    CButton(int16_t id, const CelRect& rect, char key, int picture, int mode);
    void Draw(win16::HWND window);
    const CelRect& GetRect() const { return rect_; }
    char GetChar() const { return key_; }
    // Left and top edges inside, right and bottom outside; point is {v, h}.
    bool Contains(int v, int h) const;
    // Returns the previous picture; a negative k changes nothing.
    int SetPicture(int k);
    void Reload(int16_t id, char key);

private:
    void fitRect();
    CelRect rect_;
    char key_;
    int picture_;
};

}  // namespace frimble
