// Pictures ("IMAGE" lists of 8-bit pictures with hot points and per-row
// spans), the off-screen buffer in the layout of a packed DIB, and the copies
// between pictures, buffer and window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/win16/windows.h"
#include "reef/reefinit.h"

namespace reef {

struct IMAGE {
    uint16_t height = 0, width = 0, linelen = 0;
    POINT16 offsetPnt;
    RECT16 rect{0, 0, 0, 0};
    uint32_t offsetData = 0;
};
constexpr size_t kImageHeaderSize = 24;

// An "IMAGE" resource, checked whole when it is read: every byte a blitter
// may read lies inside it.
class IMAGE_LIST {
public:
    static std::unique_ptr<IMAGE_LIST> Read(std::span<const uint8_t> bytes, std::string* error = nullptr);
    int count() const { return static_cast<int>(images_.size()); }
    const IMAGE& image(int i) const { return images_[static_cast<size_t>(i)]; }
    // Row y of picture i: its 4-byte span header, then the pixels.
    const uint8_t* row(int i, int y) const;
    uint8_t* row(int i, int y);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<IMAGE> images_;
};

// The off-screen buffer: a 2048-byte head (header at 984, colour words at
// 1024) and rows bottom to top, each padded to 4 bytes.
struct OFFSCREENBUFFER {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> block;
    uint8_t* bits() { return block.data() + kHead; }
    const uint8_t* bits() const { return block.data() + kHead; }
    // Pixel (x, y) counted from the top.
    uint8_t* at(int x, int y) { return bits() + static_cast<size_t>(height - 1 - y) * stride + x; }
    const uint8_t* at(int x, int y) const { return bits() + static_cast<size_t>(height - 1 - y) * stride + x; }
    const win16::BITMAPINFO* info() const { return reinterpret_cast<const win16::BITMAPINFO*>(block.data() + 984); }
    const void* packedDib() const { return block.data() + 984; }
    static constexpr size_t kHead = 2048;
};
OFFSCREENBUFFER* CreateBuffer(int width, int height);
void DeleteBuffer(OFFSCREENBUFFER* buffer);
win16::HDC CreateDIBDC(OFFSCREENBUFFER* buffer);

// A copy of one resource's bytes (RCDATA unless a type is named); empty when
// the library or the resource is missing.
std::vector<uint8_t> ResourceBytes(win16::HINSTANCE instance, int id, win16::LPCSTR type = win16::RT_ID(10));

IMAGE_LIST* LoadImages(win16::HINSTANCE instance, int id, const char* typeName);
void DisposeImages(IMAGE_LIST* list);

int ImageHeight(const IMAGE_LIST* list, int i);
int ImageWidth(const IMAGE_LIST* list, int i);
POINT16 ImagePoint(const IMAGE_LIST* list, int i);
RECT16 ImageRect(const IMAGE_LIST* list, int i);

// Draws picture i into the buffer: 0 when drawn or nothing to draw, -1 when
// the destination lies wholly right of or below the buffer. Rows from
// maxRow down are never drawn.
int ImageToBuff(OFFSCREENBUFFER* buffer, const IMAGE_LIST* list, int i, int sx, int sy, int width, int height,
                int dx, int dy, int transparent, bool flop, int maxRow = -1);
int ImageToImage(IMAGE_LIST* dest, int di, const IMAGE_LIST* src, int si, int sx, int sy, int width, int height,
                 int dx, int dy, int transparent);
void BuffToWind(win16::HDC dc, const OFFSCREENBUFFER* buffer, int sx, int sy, win16::POINT dest, int width,
                int height);

// The blitters: one rectangle, row by row. src points at picture i's first
// drawn row; columns j of [j0, j1) of a w-wide drawn area.
struct BlitArea {
    int sx, sy;          // source origin in the picture
    int w;               // drawn width (the flop mirrors within it)
    int j0, j1, r0, r1;  // visible columns and rows of the drawn area
    int dx, dy;          // destination of column 0, row 0
};
void BitBlast(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a);
void BitBlastTrans(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a, uint8_t t);
void BitBlastTransFlop(const IMAGE_LIST& list, int i, OFFSCREENBUFFER& buffer, const BlitArea& a, uint8_t t);
void BitBlastImage(const IMAGE_LIST& src, int si, IMAGE_LIST& dest, int di, const BlitArea& a, uint8_t t);

// The palette: "PALETTE" 133, a RIFF PAL file. ReadRiffPalette is false on a
// damaged file.
bool ReadRiffPalette(std::span<const uint8_t> bytes, std::vector<win16::PALETTEENTRY>& out);
int LoadPalette(int id, win16::HDC dc);
// Selects and realises these colours as the game's palette (hPal) in `dc`.
int UsePalette(std::span<const win16::PALETTEENTRY> colours, win16::HDC dc);
void DeletePalette(win16::HDC dc);
extern win16::HPALETTE hPal;

}  // namespace reef
