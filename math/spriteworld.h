// The sprite world of a pane: an 8-bit bottom-up work buffer, a backdrop
// picture, cel-set slots shared by figures, and figures that step through
// their sequences. Drawing composes the buffer and copies it to the pane.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/blitters.h"
#include "math/celset.h"
#include "math/image.h"
#include "platform/win16/windows.h"

namespace frimble {

// One loaded cel set: images and tables of one id.
struct CelSlot {
    int16_t id = 0;
    std::unique_ptr<CRLE> cels;
    CelTables tables;
    int users = 0;
};

class CSpriteWorld;

// A figure of the world: a cel set, a position (where the cel's hot spot
// sits), a sequence it plays and whether it is drawn mirrored.
struct CSprite {
    int16_t id = 0;
    int x = 0, y = 0;
    bool mirrored = false;
    bool visible = true;
    int sequence = 0;
    int frame = 0;       // index into the sequence's frames
    int ticksLeft = 0;   // until the next frame
    bool added = false;  // false when the world had no slot for it
    CelSlot* slot = nullptr;

    void Start(int seq);
    // Advances one game tick.
    void Step();
    int cel() const;
    // The figure's rectangle in buffer coordinates.
    CelRect Bounds() const;
    bool Contains(int px, int py) const;
};

class CSpriteWorld {
public:
    // A buffer of width x height at (left, top) of `window`, with `slots` cel-set slots.
    CSpriteWorld(win16::HWND window, int left, int top, int width, int height, int slots);
    ~CSpriteWorld();
    // The backdrop: 'CBMP' id drawn at the buffer's own coordinates.
    bool SetBackdrop(int16_t pictureId);
    // Adds a figure of cel set `id` at (x, y); false (and the figure not in
    // the world) when no slot is free or the cel set cannot be loaded.
    bool Add(CSprite& sprite, int16_t id, int x, int y);
    void Remove(CSprite& sprite);
    // Steps every figure; true when a figure now shows another cel.
    bool Step();
    // Composes the buffer and copies it to the window.
    void Draw(win16::HDC dc);
    // Composes and copies only when something changed since the last draw.
    void DrawChanged(win16::HDC dc);
    void Invalidate() { changed_ = true; }
    Bitmap work() { return {pixels_.data(), static_cast<int16_t>(width_), static_cast<int16_t>(height_), static_cast<int16_t>(width_)}; }
    uint32_t frames() const { return frames_; }
    const std::string& error() const { return error_; }

private:
    CelSlot* slotFor(int16_t id);
    win16::HWND window_;
    int left_, top_, width_, height_;
    std::vector<uint8_t> pixels_;
    std::vector<CelSlot> slots_;
    std::vector<CSprite*> sprites_;
    std::vector<Picture> backdrop_;
    uint32_t frames_ = 0;
    bool changed_ = true;
    std::string error_;
    struct DibHeader {
        win16::BITMAPINFOHEADER header;
        uint16_t indices[256];
    } dib_;
};

}  // namespace frimble
