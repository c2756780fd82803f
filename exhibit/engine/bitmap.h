// Bitmaps (display pages in planar video memory, off-screen pictures, sprite
// cels, fonts), the blitter with its flags, colour tables, sprite sets and
// the font resource.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

enum BitmapKind : uint8_t { kLinear = 1, kPlanar = 0x81, kCel = 2, kFont = 4 };

// Blit flags: bits 0-7 a parameter, bits 8-11 the mode.
enum : uint16_t {
    kBlitCopy = 0x0100,
    kBlitFill = 0x0200,
    kBlitBright = 0x0400,
    kBlitGrey = 0x0800,
    kBlitSetPalette = 0x2000,
    kBlitMirrorX = 0x4000,
    kBlitMirrorY = 0x8000,
};

struct Bitmap {
    uint8_t* pixels = nullptr;  // linear kinds, while locked
    Handle pixelBlock = 0;
    ScreenRect bounds;
    uint16_t stride = 0;
    uint8_t kind = kLinear;
    uint8_t transparent = 0;
    ScreenRect dirty = kEmptyForUnion;
    uint16_t set = 0;  // cel: its sprite set; font: character count
    uint16_t cel = 0;  // cel: index; font: glyph height
    std::array<uint16_t, 96> characters{};
    uint16_t vgaOffset = 0;  // planar: the page's first byte in each plane
    int locks = 0;

    int width() const { return bounds.right - bounds.left; }
    int height() const { return bounds.bottom - bounds.top; }
};

// A bitmap over zero-filled memory of the bounds' size (or over `pixels`, a
// block of at least that size).
Handle CreateBitmap(const ScreenRect& bounds, Handle pixels = 0);
// A display page at `offset` in every plane of video memory, `stride` bytes a line.
Handle CreatePageBitmap(const ScreenRect& bounds, uint16_t offset, uint16_t stride);
Handle CreatePicture(int width, int height);
Bitmap* LockBitmap(Handle h);
void UnlockBitmap(Handle h);
void FreeBitmap(Handle h);
Bitmap* BitmapRecord(Handle h);  // the record without locking (null if none)
bool IsBitmap(Handle h);

// Pixel access on a locked bitmap (planar ones through the VGA's map mask and
// read map); false / nothing outside.
bool GetPixel(const Bitmap& b, int x, int y, uint8_t& out);
void PutPixel(Bitmap& b, int x, int y, uint8_t value);
// A rectangle inside a locked bitmap read row by row into `out` (its width
// a row), and written from `in` (rows `stride` bytes apart; pixels equal to
// `transparent`, unless it is negative, leave the bitmap's). A display page
// is read and written straight in the planes' memory when the VGA's write
// path stores bytes unchanged, else pixel by pixel.
void ReadRect(const Bitmap& b, const ScreenRect& r, uint8_t* out);
void WriteRect(Bitmap& b, const ScreenRect& r, const uint8_t* in, int stride, int transparent);

Handle NewPalette(int entries);

// Draws `source`'s `sourceRect` at `destinationRect`'s top-left in
// `destination`, clipped to its bounds, or to `clip` when not 0.
void Blit(Handle destination, Handle source, const ScreenRect& destinationRect, const ScreenRect& sourceRect,
          Handle clip, uint16_t flags);
// Set while a blit writes to video memory (the cursor stays off it).
extern bool PlanarBlitActive;

// Colour tables (rebuilt from the current palette when needed).
const std::array<uint8_t, 256>& BrightnessTable(int parameter);
const std::array<uint8_t, 256>& GreyTable(int parameter);

// ---- sprite sets ----
struct Placement {
    uint16_t cel;
    int16_t dx, dy;
    uint16_t flags;
};
struct Frame {
    uint32_t paletteOffset;
    std::vector<Placement> placements;
};
struct CelHeader {
    uint32_t size, offset;
    uint8_t transparent;
    uint16_t width, height;
};
struct SpriteSet {
    uint16_t id = 0;
    Handle table = 0;  // resource N, kept for the palettes
    std::vector<std::vector<Frame>> sequences;
    std::vector<CelHeader> headers;
    std::vector<Handle> cels;
    // A packed pixel resource, once unpacked for a cel that was discarded:
    // packed pixels can only be read from their start, so later reloads copy
    // from here.
    std::vector<uint8_t> unpacked;
};

Handle LoadSpriteSet(uint16_t id, bool loadNow);
void FreeSpriteSet(Handle set);
SpriteSet* LockSpriteSet(Handle set);
void UnlockSpriteSet(Handle set);
int DrawFrame(Handle set, int sequence, int frame, int x, int y, uint16_t flags);
int FrameCount(Handle set, int sequence);
int SequenceCount(Handle set);
int FrameBounds(Handle set, int sequence, int frame, int x, int y, ScreenRect& out);
int FrameHit(Handle set, int sequence, int frame, int x, int y, uint16_t flags);
Handle FrameRegion(Handle set, int sequence, int frame, int x, int y);
void DiscardFrame(Handle set, int sequence, int frame);
// Checks and parses the three resources of a set (false: damaged).
bool ParseSpriteSet(const std::vector<uint8_t>& table, const std::vector<uint8_t>& headers,
                    uint32_t pixelBytes, SpriteSet& out);

// ---- fonts ----
Handle LoadFont(uint16_t id);
// Decodes a font resource into `out` (a kind-4 bitmap); false when damaged.
bool DecodeFont(const std::vector<uint8_t>& resource, Bitmap& out, std::vector<uint8_t>& pixels);

}  // namespace exhibit
