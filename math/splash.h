// The splash: the logo picture in a bevelled frame in the middle of the
// screen with a short sound, for a few seconds while the game starts.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"

namespace frimble {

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
    std::vector<uint8_t> info_;  // the picture's header and colours
    const uint8_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    win16::HPALETTE palette_{};
};

}  // namespace frimble
