// Private to the host back ends: what the back ends share with each other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/player.h"

namespace host::detail {

// A back end: SDL2 (a window) or headless (virtual clock and a script).
class Backend {
public:
    virtual ~Backend() = default;
    virtual uint64_t now() = 0;
    virtual void waitUntil(uint64_t untilUs) = 0;
    virtual bool poll(Event& e) = 0;
    virtual void present() = 0;
    virtual void pumpAudio() = 0;
    virtual int audioRate() const = 0;
    // The pointer moved by the program (warpMouse); headless, nothing.
    virtual void warpMouse(int x, int y) { (void)x; (void)y; }
    // The program has ended: last shots, audio file. Returns false when a
    // file the run had to write could not be written.
    virtual bool finish() { return true; }
    // Times the back end has slept (given the processor back) so far.
    uint64_t sleeps = 0;
};

std::unique_ptr<Backend> makeHeadless(const Options& options, const std::string& scriptText,
                                      const std::string& scriptName, const PlayerOptions& player = {});
// Null with a message when no window can be opened.
std::unique_ptr<Backend> makeSdl(const Options& options, std::string& error);

// An SDL scancode as a PC scan code (0 for keys the PC has not).
uint16_t pcScancodeFromSdl(int sdlScancode);

// Keyboard and mouse state as the delivered events leave it; both back ends
// feed every event they deliver through here.
void noteEvent(Event& e);
void resetInput();
// The lock keys' state as the real keyboard has it at start.
void setLocks(bool caps, bool num);

// The audio source set by the layer (may be empty).
const AudioRender& audioSource();
std::vector<int16_t>& renderedAudioBuffer();

// Palette indices to 0xAARRGGBB words and to packed RGB bytes through a
// 256-entry table, no branch per pixel. argbTable fills the table for the
// first; rgbTable (the bytes r, g, b in memory order) for the second.
void argbTable(const std::array<Rgb, 256>& palette, uint32_t table[256]);
void rgbTable(const std::array<Rgb, 256>& palette, uint32_t table[256]);
void indicesToArgb(const uint8_t* src, size_t count, const uint32_t table[256], uint32_t* dst);
void indicesToRgb(const uint8_t* src, size_t count, const uint32_t table[256], uint8_t* dst);

// Text mode drawn into 0xAARRGGBB words, 640 x 400.
void renderTextArgb(const Screen& s, uint32_t* dst);
// The 16 colours of the text screen.
uint32_t textColour(int index);

// The PC font: 256 glyphs of 16 rows, bit 7 the leftmost pixel. Loaded once
// from the console font; characters it lacks are boxes (blank for spaces).
const uint8_t* pcGlyph(uint8_t c);
bool pcFontLoaded();

bool writeWav(const std::string& path, const std::vector<int16_t>& stereo, int rate);
bool writeTextFile(const std::string& path, const std::string& text);

// The default user directory for a program name.
std::string defaultUserDir(const std::string& programName);

}  // namespace host::detail
