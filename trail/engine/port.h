// Ports: the engine's drawing context over one device context of the
// Windows layer. Every colour is an index into the game palette, passed as a
// palette-index colour, so colours always come from the realized palette.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win16/windows.h"
#include "trail/engine/foundation.h"

namespace trail {

class Picture;

using ColourIndex = uint16_t;

// How copied pixels combine with the destination (0 to 7).
enum TransferMode : int16_t {
    kTransferCopy = 0,
    kTransferOr = 1,
    kTransferXor = 2,
    kTransferNotSource = 4,
    kTransferNotOr = 5,
};
win16::DWORD rasterOperation(int mode);

class PaletteHandle : public RootObject {
public:
    PaletteHandle(win16::HPALETTE palette, bool owned) : owned(owned), palette(palette) {}
    ~PaletteHandle() override;
    uint16_t owned;
    win16::HPALETTE palette;
};

// The number of ports alive; registered fonts are released only at 0.
extern int32_t liveNumberOfPorts;

// Called between the bands of a long picture transfer so that sound keeps
// playing (the sound mixer installs its pump).
using MixerPump = void (*)();
void setMixerPump(MixerPump pump);

class Port : public RootObject {
public:
    Port();
    ~Port() override;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    virtual void copyBits(Port& source, const Rect& sourceRect, const Rect& destRect, int mode);
    virtual void drawPicture(Picture& picture, const Rect& sourceRect, const Rect& destRect, int mode);
    virtual void drawPictureAt(Picture& picture, const Point& point, int mode);
    // A new picture of the rectangle's pixels (the caller owns it), or null.
    virtual Picture* capture(const Rect& rect);
    virtual Point mousePosition();
    virtual bool beginAccess() { return true; }
    virtual void setBackColor(ColourIndex colour);
    virtual void setTextColor(ColourIndex colour);
    virtual void endAccess() {}

    void bind(win16::HDC dc, const Rect& bounds, PaletteHandle* palette);
    void setFillColor(ColourIndex colour);
    void setPen(ColourIndex colour, int16_t width, uint8_t insideFrame);
    void drawLine(int16_t fromV, int16_t fromH, int16_t toV, int16_t toH);
    void drawFilledRect(const Rect& rect, int16_t unused = 0);
    void selectFont(int16_t number);
    int textWidth(const char* text);
    Point drawTextAt(const char* text, const Point& point);
    void drawTextInRect(const char* text, const Rect& rect, int16_t hAlign, int16_t vAlign);
    // Inverts the pixels of a rectangle.
    void invertRect(const Rect& rect);
    // Outlines a rectangle with the current pen and no fill.
    void frameRect(const Rect& rect);

    Rect bounds;
    PaletteHandle* palette = nullptr;
    int16_t state = 0;  // 0 unbound, 1 bound, 2 bound window port
    uint16_t paletteDevice = 0;
    win16::HDC dc;
    ColourIndex penColour = 0;
    uint8_t penInsideFrame = 1;
    ColourIndex brushColour = 0;
    ColourIndex backColour = 255;
    ColourIndex textColour = 0;
    int16_t penWidth = 1;
    int16_t fontNumber = 0;

protected:
    win16::HPEN pen_;
    win16::HBRUSH brush_;
    std::unique_ptr<GlobalBlock> dibHeader_;  // only without a palette device
};

class WindowPort : public Port {
public:
    void bind(win16::HDC dc, const Rect& bounds, PaletteHandle* palette, uint8_t flag);
    Point mousePosition() override;
    uint8_t flag = 0;
};

extern WindowPort* gWindowPort;

}  // namespace trail
