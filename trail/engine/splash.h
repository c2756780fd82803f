// The splash window: while the game loads, a borderless 500 x 300 window plays
// the logo animation (the first logo, a rainbow fan wiping across and back,
// the second logo, a pulsing circle with the third logo) and then holds for
// five seconds, which a key or a click ends early. It runs on a window timer
// and reports its progress through the phase of a record start-up owns.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16/windows.h"

namespace trail {

// An 8-bit picture's header and full colour table, laid out as the layer's
// DIB functions read a BITMAPINFO.
struct Dib256 {
    win16::BITMAPINFOHEADER header;
    win16::RGBQUAD colours[256];
    const win16::BITMAPINFO* info() const { return reinterpret_cast<const win16::BITMAPINFO*>(this); }
};

// One logo: its resource, kept locked while the splash lives, the header and
// colour table in its own colours, and the same with every colour but pure
// white made black (its mask).
struct SplashLogo {
    win16::HGLOBAL resource;
    const uint8_t* bits = nullptr;  // the rows, bottom row first
    int width = 0, height = 0, stride = 0;
    Dib256 own;
    Dib256 mask;
};

// Where the animation is. Phase 4 comes before phase 3.
enum SplashPhase : uint16_t {
    kSplashShowFirst = 0,
    kSplashWipeIn = 1,
    kSplashWipeBack = 2,
    kSplashPulse = 3,
    kSplashSecondLogo = 4,
    kSplashHoldStart = 5,
    kSplashHold = 6,
    kSplashDone = 7,
};

inline constexpr char kSplashOutOfMemory[] = "Out of memory.";
inline constexpr char kSplashQuit[] = "Quit";
inline constexpr char kSplashClassName[] = "QUOBSplash";

// Owned by start-up. A default-made record is the cleared one.
struct SplashRecord {
    win16::HINSTANCE instance;
    uint16_t phase = kSplashShowFirst;
    const char* error = nullptr;  // kSplashOutOfMemory or kSplashQuit
    uint16_t height = 300, width = 500;
    win16::HWND window;
    uint16_t timer = 0;
    uint16_t paletteAnimation = 0;  // the pulse redraws the circle instead
    uint16_t firstAnimated = 12;
    uint16_t graded = 0;  // 220 on a display of 8 or more bits a pixel
    uint16_t deepDisplay = 0;
    std::vector<uint8_t> circle;  // 296 x 296 rows, bottom row first
    Dib256 circleHeader;
    uint16_t radius = 148;
    int32_t fadeLevel = 100;
    uint16_t halfWidth = 250;
    uint16_t stripeStart = 0, stripeHeight = 42;
    uint16_t wipeIn = 0, wipeBack = 0;
    uint16_t wipeInMs = 300, pauseMs = 225, wipeBackMs = 200;
    SplashLogo logos[3];
    uint32_t phaseStart = kNotTiming;
    win16::HDC dc, fullDC, fanDC;
    win16::HPALETTE previousPalette, palette;
    win16::HBITMAP full, fan;
    win16::HGDIOBJ fullOld, fanOld;  // what the memory contexts held first
    bool registeredClass = false;
    bool built = false;  // a destroy after the first finds nothing to do

    static constexpr uint32_t kNotTiming = 0xFFFFFFFFu;
};

// Builds the window, its pictures and palette and starts the timer: 1, or 0
// with everything made so far released and the error "Out of memory.".
int createSplash(SplashRecord& splash);
// Releases everything the record holds, each thing once; a second call does nothing.
void destroySplash(SplashRecord& splash);
win16::LRESULT splashWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

// One step of the current phase, drawing on `dc` (the window's or the paint's).
void splashStep(SplashRecord& splash, win16::HDC dc);

// Start-up's side. runSplashToHold makes the splash and takes messages until
// the animation has reached the hold; finishSplash takes them until the hold
// is over and destroys the splash. Each returns the error text, null when all
// went well. The mixer is pumped on every pass, so the title sound plays on.
const char* runSplashToHold(SplashRecord& splash);
const char* finishSplash(SplashRecord& splash);

}  // namespace trail
