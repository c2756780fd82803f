// The story maker's display: mode 13h, the two offscreen buffers (B, where
// everything is drawn; A, the copy the screen is refreshed from), the map
// of dirty 16 x 16 tiles between them, the sprite blitter on any of them,
// the palette with its fades, and the graphics start-up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "story/engine/toolbox.h"
#include "story/engine/vmem.h"

namespace dos {
class Mouse;
class PitDevice;
class Vga;
}  // namespace dos

namespace story {

struct SpriteRecord;
struct SpriteSpans;

// Where a drawing call goes.
enum DrawKind : int {
    kToScreen = 0,
    kToBufferA = 1,
    kToBufferB = 2,
    kToNothing = 3,
    kToStaging = 4,  // buffer A too
};

// An offscreen buffer: a block of 64,100 bytes of the heap, locked for the
// whole run: width, height, then the pixels row after row.
constexpr uint32_t kOffscreenBytes = 64100;
constexpr size_t kPixelArea = 64000;
struct Offscreen {
    uint16_t width = 320, height = 200;
    std::span<uint8_t> pixels;  // the block's 64,000 pixels; empty until made
    VmHandle handle = 0;
};
Offscreen& BufferA();
Offscreen& BufferB();
// Allocates and locks buffer A, then buffer B, cleared (the heap must run).
void MakeBuffers();
// Buffer A's pixels also serve the file readers as scratch memory, and a
// sprite record whose handle is buffer A's has its streams there: from the
// first pixel, or from this offset for the preview record the scenery
// picker designates.
constexpr size_t kPreviewOffset = 14900;
const SpriteRecord*& PreviewRecord();
// Where a sprite's streams lie: locked (unlock with ReleaseStreams), in
// buffer A, or in the record itself; null code for a free record.
struct SpriteStreams {
    const uint8_t* code = nullptr;
    const uint8_t* pixels = nullptr;
    bool locked = false;
};
SpriteStreams LockStreams(const SpriteRecord& sprite);
void ReleaseStreams(const SpriteRecord& sprite, const SpriteStreams& s);

// The machine's devices the display and the input use: made by
// InitGraphics (tests make them directly); null when not made.
void MakeDevices(bool mouse);
dos::Mouse* MouseDriver();
dos::PitDevice* TimerChip();
dos::Vga* ScreenCard();

void InitGraphics();
// Gives the devices back (safe to call when they were never made).
void ShutdownDisplay();

// The dirty tiles: 20 columns of 16 pixels, 13 rows (the last 8 high).
constexpr int kTileColumns = 20, kTileRows = 13;
using DirtyMap = std::array<uint8_t, kTileColumns * kTileRows>;
// Map 1: tiles of buffer A not yet on the screen; map 2: tiles of buffer
// B not yet in buffer A.
DirtyMap& ScreenDirty();
DirtyMap& BufferDirty();
void MarkDirtyRect(int x, int y, int width, int height);
void MarkDirtyR(const Rect& r);
void TilesToScreen(int from, int to);
void RefreshScreen();

// Copies a rectangle of a buffer into buffer A or B.
void BufferToScreen(const Offscreen& source, int sx, int sy, int tx, int ty, int width, int height, int kind);
// The clip rectangle of sprite drawing (normally the whole screen).
Rect& ClipRectangle();
void ResetClip();
void DrawSprite(const SpriteRecord& sprite, int kind, int x, int y, bool mirrored);
void DrawSprite(int n, int kind, int x, int y, bool mirrored);
// The same with the sprite's streams at hand (a copy being recoloured).
void DrawSpriteFrom(const SpriteRecord& sprite, const uint8_t* code, int kind, int x, int y, bool mirrored);
// A sprite decoded into spans (an object's kept image).
void DrawSpans(const SpriteSpans& spans, int kind, int x, int y, bool mirrored);
void FillRect(int kind, int x, int y, int width, int height, uint8_t colour);
void FillRectR(int kind, const Rect& r, uint8_t colour);
void InvertRect(Offscreen& buffer, int x, int y, int width, int height);
void HiliteRect(const Rect& r);

// The palette: the target (what pictures set) and the current one (what
// the DAC shows); faded while the screen is black or fading.
std::array<uint8_t, 768>& TargetPalette();
std::array<uint8_t, 768>& CurrentPalette();
bool Faded();
void SetPicturePalette(const uint8_t* palette);
void FadePalette();
void BlackPalette();
void ShowPalette();
void FadeIn();
void SetColourCount(int n);
// The number of palette loads so far (each three passes at the retrace).
uint32_t PaletteLoads();

// Picture 0 of qvr.pic into buffer B.
void LoadBackgroundPicture();
// Picture n of qvr.pic into buffer B with its palette, then the whole of
// buffer B on the screen.
void ShowPicture(int n);
// One idle pass of a loop: rests until the next tick or input.
void IdlePass();

}  // namespace story
