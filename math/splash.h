// The splash: the logo picture in a bevelled frame in the middle of the
// screen with a short sound, for a few seconds while the game starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"

namespace frimble {

// A BMP file image as the splash shows it: a 40-byte information header (a
// 12-byte core header is converted, its colour triples widened to 4-byte
// entries), the colour table and the image rows.
struct SplashPicture {
    std::vector<uint8_t> info;  // header and colour table
    std::vector<uint8_t> bits;
    int width = 0, height = 0, colours = 0;
};
// Reads a picture of 1, 4, 8 or 24 bits a pixel, uncompressed; the colour
// count is the header's, or 2 to the power of the bit count (none for 24);
// an image size of 0 is worked out from the width. False when the file is
// not such a picture or is cut short.
bool ReadSplashPicture(const uint8_t* bmp, size_t size, SplashPicture& out);

class CLogo {
public:
    explicit CLogo(win16::HINSTANCE instance) : instance_(instance) {}
    ~CLogo();
    // Shows the frame and starts the sound; 0, or 3 when a splash resource
    // is missing (its message has been shown).
    int Start(int show);
    // The splash's own loop: until the countdown ends, or a click or key once
    // three seconds have passed.
    void Run();

    // For the frame's procedure.
    void Paint(win16::HDC dc);
    void Tick() { --secondsLeft_; }
    void Gone();
    win16::HWND frame() const { return frame_; }

private:
    bool loadPicture();
    win16::HINSTANCE instance_;
    win16::HWND frame_{};
    int secondsLeft_ = 5;
    bool hideRequested_ = false;
    int status_ = 0;
    SplashPicture picture_;
    win16::HPALETTE palette_{};
};

}  // namespace frimble
